/*
 * Lays out text with Pango in three fixed faces and turns it into measurements or cairo paths. A
 * private font map, built on first use and kept for the rest of the run, knows only the files in
 * kFiles, so fonts installed elsewhere on the system cannot change the output. measureText and
 * textPath both go through makeLayout and therefore share its font options. checkFonts uses the
 * same map to confirm that each face leads to its own file.
 */
#include "lettering.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>

#include "image.h"

namespace texgen {

const Face kLogoFace{"League Spartan", "Black"};
const Face kTitleFace{"Lobster Two", "Bold Italic"};
const Face kGlyphFace{"DejaVu Sans", "Bold"};

namespace {

struct FontFile {
    const Face* face;
    const char* path;
    const char* package;
};

const FontFile kFiles[] = {
    {&kLogoFace, "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf", "fonts-league-spartan"},
    {&kTitleFace, "/usr/share/fonts/opentype/lobster/lobster.otf", "fonts-lobster"},
    {&kGlyphFace, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "fonts-dejavu-core"},
};

PangoFontMap* fontMap()
{
    static PangoFontMap* map = [] {
        // A newly created configuration holds no fonts, so the loop adds all that Pango can find.
        FcConfig* config = FcConfigCreate();
        for (const FontFile& f : kFiles) {
            if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(f.path)))
                fail(std::string("font file ") + f.path + " is missing (Debian package " + f.package + ")");
        }
        PangoFontMap* m = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m), config);
        // The font map keeps its own reference to the configuration, so only ours is dropped here.
        FcConfigDestroy(config);
        return m;
    }();
    return map;
}

// The caller owns the returned layout and releases it with g_object_unref.
PangoLayout* makeLayout(cairo_t* cr, const Face& face, double px, const std::string& text, double spacing)
{
    PangoContext* context = pango_font_map_create_context(fontMap());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // Without hinting, glyph shapes and advances are not snapped to the pixel grid, so text keeps
    // its proportions at any scale.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    // Takes over cr's current transformation, so cr has to be scaled before the layout is made.
    pango_cairo_update_context(cr, context);

    PangoLayout* layout = pango_layout_new(context);
    g_object_unref(context);
    PangoFontDescription* desc = pango_font_description_from_string((std::string(face.family) + " " + face.style).c_str());
    // An absolute size does not depend on the screen resolution. Pango counts in 1/1024 units, so
    // 22 px is passed as 22528.
    pango_font_description_set_absolute_size(desc, px * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    if (spacing != 0) {
        PangoAttrList* attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(int(std::lround(spacing * PANGO_SCALE))));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

}  // namespace

// Lays the text out without letter spacing, so text drawn by textPath with a positive
// letterSpacing comes out wider than measured here. The ink box covers the visible marks and may
// start off the layout's origin, while the last value is the logical advance width.
TextBox measureText(cairo_t* cr, const Face& face, double px, const std::string& text)
{
    PangoLayout* layout = makeLayout(cr, face, px, text, 0);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    TextBox box{ink.x / double(PANGO_SCALE), ink.y / double(PANGO_SCALE), ink.width / double(PANGO_SCALE),
                ink.height / double(PANGO_SCALE), pango_layout_get_baseline(layout) / double(PANGO_SCALE),
                logical.width / double(PANGO_SCALE)};
    g_object_unref(layout);
    return box;
}

void textPath(cairo_t* cr, const Face& face, double px, const std::string& text, double x, double y,
              double letterSpacing)
{
    PangoLayout* layout = makeLayout(cr, face, px, text, letterSpacing);
    // Pango places the layout's top-left corner at the current point, so y is the top of the line
    // and not its baseline. The outlines join the current path, and the caller fills them.
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, layout);
    g_object_unref(layout);
}

void checkFonts()
{
    for (const FontFile& f : kFiles) {
        PangoFontDescription* desc =
            pango_font_description_from_string((std::string(f.face->family) + " " + f.face->style).c_str());
        PangoContext* context = pango_font_map_create_context(fontMap());
        PangoFont* font = pango_font_map_load_font(fontMap(), context, desc);
        std::string file;
        if (font) {
            FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
            FcChar8* name = nullptr;
            // The string belongs to the font's pattern, so it is copied before the font is
            // released.
            if (FcPatternGetString(pattern, FC_FILE, 0, &name) == FcResultMatch) file = reinterpret_cast<char*>(name);
            g_object_unref(font);
        }
        g_object_unref(context);
        pango_font_description_free(desc);
        // Pango may silently substitute another face for one it cannot match, which only the file
        // path reveals. When no font loads at all, file stays empty and fails this test too.
        if (file != f.path)
            fail(std::string("face ") + f.face->family + " " + f.face->style + " resolves to '" + file +
                 "' instead of " + f.path);
    }
}

}  // namespace texgen
