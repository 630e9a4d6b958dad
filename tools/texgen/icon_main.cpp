// texgen-icon: writes the application icon (icon.h) as an RGBA PNG file.
//
//   texgen-icon <size> <file.png>
//
// Like texgen, the output depends on nothing but this source and the library
// and font versions.
#include <cstdlib>
#include <string>

#include "icon.h"
#include "image.h"
#include "lettering.h"

using namespace texgen;

int main(int argc, char** argv)
{
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < 16 || size > 1024) fail("usage: texgen-icon <size 16..1024> <file.png>");
    checkFonts();
    cairo_surface_t* icon = paintIcon(size);
    const cairo_status_t status = cairo_surface_write_to_png(icon, argv[2]);
    cairo_surface_destroy(icon);
    if (status != CAIRO_STATUS_SUCCESS)
        fail(std::string("cannot write ") + argv[2] + ": " + cairo_status_to_string(status));
    return 0;
}
