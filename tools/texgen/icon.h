// The application icon: the demo's title letter in a midsummer wreath on an
// evening sky, for the desktop menu. Unlike the demo's pictures it keeps its
// soft edges and a real alpha channel, as desktops draw icons over anything.
#pragma once

#include <cairo.h>

namespace texgen {

// The icon at size x size pixels, drawn for that size (thicker lines and
// fewer, larger flowers when small). The caller destroys the surface.
cairo_surface_t* paintIcon(int size);

}  // namespace texgen
