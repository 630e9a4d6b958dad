// Lettering with pango over a fixed set of font files from Debian's font
// packages. The font map sees only these files (a private fontconfig set, no
// user configuration, no hinting), so the same text gives the same outline on
// every machine with the same packages; a missing file is an error, never a
// silent fallback to another face.
#pragma once

#include <cairo.h>

#include <string>

namespace texgen {

// The faces the pictures use, by role.
struct Face {
    const char* family;   // as pango names it, e.g. "DejaVu Sans"
    const char* style;    // pango style words, e.g. "Bold"
};
extern const Face kLogoFace;     // the group's logo
extern const Face kTitleFace;    // the demo's title and the banners
extern const Face kGlyphFace;    // the bitmap font and small captions

struct TextBox {
    double x, y, w, h;  // ink rectangle relative to the layout origin
    double baseline;    // distance from the layout top to the first baseline
    double advance;     // logical width
};

// Measures text at size px (the em size in pixels).
TextBox measureText(cairo_t* cr, const Face& face, double px, const std::string& text);
// Adds the outline of text to the current path with the layout's top-left at
// (x, y); letterSpacing is extra space between letters in pixels.
void textPath(cairo_t* cr, const Face& face, double px, const std::string& text, double x, double y,
              double letterSpacing = 0);

// Fails unless every face resolves to its own file.
void checkFonts();

}  // namespace texgen
