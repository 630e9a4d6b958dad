#include "contactsheet.h"

#include <cstdint>
#include <cstdio>

#include "files.h"
#include "options.h"
#include "session.h"

namespace capture {

namespace {

constexpr int kScale = 4;  // 640 x 480 frames, 160 x 120 thumbnails
constexpr int kMargin = 12;
constexpr int kGap = 8;
constexpr int kHeader = 26;
constexpr int kLabel = 18;

// Box filter: each thumbnail pixel is the rounded mean of a 4 x 4 block.
void shrink(SDL_Surface* image, cairo_surface_t* thumb)
{
    cairo_surface_flush(thumb);
    uint8_t* out = cairo_image_surface_get_data(thumb);
    const int stride = cairo_image_surface_get_stride(thumb);
    const uint8_t* in = static_cast<const uint8_t*>(image->pixels);
    for (int y = 0; y < ContactSheet::kThumbHeight; ++y) {
        uint32_t* d = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * stride);
        for (int x = 0; x < ContactSheet::kThumbWidth; ++x) {
            unsigned r = 0, g = 0, b = 0;
            for (int j = 0; j < kScale; ++j) {
                const uint32_t* s = reinterpret_cast<const uint32_t*>(in + static_cast<size_t>(y * kScale + j) * image->pitch) + x * kScale;
                for (int i = 0; i < kScale; ++i) {
                    r += (s[i] >> 16) & 0xFF;
                    g += (s[i] >> 8) & 0xFF;
                    b += s[i] & 0xFF;
                }
            }
            constexpr unsigned n = kScale * kScale;
            d[x] = ((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((b + n / 2) / n);
        }
    }
    cairo_surface_mark_dirty(thumb);
}

// "1:02.5" for 62.5 s.
std::string clockText(long long us)
{
    const long long tenths = us / 100000;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld.%lld", tenths / 600, tenths / 10 % 60, tenths % 10);
    return buffer;
}

void text(cairo_t* cr, double x, double y, const std::string& s, bool alignRight)
{
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_move_to(cr, alignRight ? x - e.x_advance : x, y);
    cairo_show_text(cr, s.c_str());
}

}  // namespace

ContactSheet::ContactSheet(const std::string& path, long long everyUs, int columns, int fps)
    : path(path), everyUs(everyUs), columns(columns), fps(fps)
{
}

ContactSheet::~ContactSheet()
{
    for (auto& c : cells) cairo_surface_destroy(c.thumb);
}

void ContactSheet::prepare()
{
    std::string why;
    if (!checkWritableFile(path, &why)) fail("cannot write the contact sheet: " + why);
}

long ContactSheet::frameOf(long n) const
{
    return static_cast<long>(n * everyUs * fps / 1000000);
}

void ContactSheet::frame(const FrameInfo& info, SDL_Surface* image)
{
    // Two thumbnails can fall on one frame only when N is below a frame; the
    // option parser keeps N at 0.1 s or more.
    while (info.index == frameOf(static_cast<long>(cells.size()))) {
        cairo_surface_t* thumb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kThumbWidth, kThumbHeight);
        shrink(image, thumb);
        cells.push_back({thumb, *info.sceneName, static_cast<long long>(cells.size()) * everyUs});
    }
}

void ContactSheet::finish(long frames)
{
    const int count = static_cast<int>(cells.size());
    const int cols = count < columns ? (count > 0 ? count : 1) : columns;
    const int rows = (count + cols - 1) / cols;
    const int cellH = kThumbHeight + kLabel;
    const int width = 2 * kMargin + cols * kThumbWidth + (cols - 1) * kGap;
    const int height = kMargin + kHeader + rows * cellH + (rows > 0 ? (rows - 1) * kGap : 0) + kMargin;

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.09, 0.09, 0.11);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 13);
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
    text(cr, kMargin, kMargin + 14, "tr-003: Lindoria", false);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_set_source_rgb(cr, 0.65, 0.65, 0.7);
    char caption[96];
    std::snprintf(caption, sizeof caption, "a frame every %g s of %s at %d fps", everyUs / 1e6,
                  clockText(static_cast<long long>(frames) * 1000000 / fps).c_str(), fps);
    text(cr, width - kMargin, kMargin + 14, caption, true);

    for (int i = 0; i < count; ++i) {
        const double x = kMargin + (i % cols) * (kThumbWidth + kGap);
        const double y = kMargin + kHeader + (i / cols) * (cellH + kGap);
        cairo_set_source_surface(cr, cells[i].thumb, x, y);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        text(cr, x, y + kThumbHeight + 13, cells[i].scene, false);
        cairo_set_source_rgb(cr, 0.95, 0.8, 0.35);
        text(cr, x + kThumbWidth, y + kThumbHeight + 13, clockText(cells[i].timeUs), true);
    }
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(sheet, path.c_str());
    cairo_surface_destroy(sheet);
    if (status != CAIRO_STATUS_SUCCESS)
        fail("cannot write the contact sheet: " + path + ": " + cairo_status_to_string(status));
}

std::string ContactSheet::describe() const
{
    return "contact sheet " + path + " (" + std::to_string(cells.size()) + " frames)";
}

}  // namespace capture
