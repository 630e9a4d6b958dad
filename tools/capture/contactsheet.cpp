/*
 * Builds a grid of small frame copies in memory and writes it as one PNG at the end. The frame
 * count given to prepare fixes the sheet's size and lets a bad size or path be refused early;
 * frame then keeps a thumbnail for each matching index, and finish lays them out, encodes them
 * into a pending file and commits it. The thumbnails stay in memory until the destructor, so
 * memory use grows with their number.
 */
#include "contactsheet.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "options.h"
#include "session.h"
#include "signals.h"

namespace capture {

namespace {

// The thumbnail size times this must not exceed the captured image: shrink reads 640 x 480 pixels
// without checking the surface's size.
constexpr int kScale = 4;  // 640 x 480 frames, 160 x 120 thumbnails
constexpr int kMargin = 12;
constexpr int kGap = 8;
constexpr int kHeader = 26;
constexpr int kLabel = 18;

// Box filter: each thumbnail pixel is the rounded mean of a 4 x 4 block.
void shrink(SDL_Surface* image, cairo_surface_t* thumb)
{
    // Cairo needs a flush before its pixels are touched directly, and the mark_dirty at the end so
    // that it drops anything cached from before.
    cairo_surface_flush(thumb);
    uint8_t* out = cairo_image_surface_get_data(thumb);
    const int stride = cairo_image_surface_get_stride(thumb);
    const uint8_t* in = static_cast<const uint8_t*>(image->pixels);
    for (int y = 0; y < ContactSheet::kThumbHeight; ++y) {
        uint32_t* d = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * stride);
        for (int x = 0; x < ContactSheet::kThumbWidth; ++x) {
            unsigned r = 0, g = 0, b = 0;
            for (int j = 0; j < kScale; ++j) {
                // The pitch is in bytes, so the row offset is added before the cast and the column
                // offset, in pixels, after it. Pixels must be 32 bits wide with red in bits 16 to
                // 23.
                const uint32_t* s = reinterpret_cast<const uint32_t*>(in + static_cast<size_t>(y * kScale + j) * image->pitch) + x * kScale;
                for (int i = 0; i < kScale; ++i) {
                    r += (s[i] >> 16) & 0xFF;
                    g += (s[i] >> 8) & 0xFF;
                    b += s[i] & 0xFF;
                }
            }
            constexpr unsigned n = kScale * kScale;
            // Adding half the divisor rounds to nearest: a sum of 40 gives 48 / 16 = 3. The
            // largest sum, 4080, gives 255, so no channel spills into the next.
            d[x] = ((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((b + n / 2) / n);
        }
    }
    cairo_surface_mark_dirty(thumb);
}

// "1:02.5" for 62.5 s.
std::string clockText(long long us)
{
    // Cuts to tenths without rounding up: 62570000 becomes 625, shown as 1:02.5.
    const long long tenths = us / 100000;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld.%lld", tenths / 600, tenths / 10 % 60, tenths % 10);
    return buffer;
}

// Where cairo writes the PNG: a file, with the system's reason kept when a
// write fails (a full disk), and given up at a stop signal.
struct PngStream {
    FILE* file;
    std::string error;
};

cairo_status_t writeToStream(void* closure, const unsigned char* data, unsigned int length)
{
    PngStream* stream = static_cast<PngStream*>(closure);
    // The error text stays empty here, so finish falls back on cairo's own wording for the status.
    if (stopSignal()) return CAIRO_STATUS_WRITE_ERROR;
    if (std::fwrite(data, 1, length, stream->file) != length) {
        stream->error = std::strerror(errno);
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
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

void ContactSheet::sizeFor(long count, long* width, long* height) const
{
    const long cols = count < columns ? (count > 0 ? count : 1) : columns;
    // Rounds up to whole rows. Five thumbnails in 4 columns need 2 rows: 688 wide (24 + 640 + 24)
    // and 334 high (12 + 26 + 276 + 8 + 12).
    const long rows = (count + cols - 1) / cols;
    *width = 2 * kMargin + cols * kThumbWidth + (cols - 1) * kGap;
    *height = kMargin + kHeader + rows * (kThumbHeight + kLabel) + (rows > 0 ? (rows - 1) * kGap : 0) + kMargin;
}

void ContactSheet::prepare(long frames)
{
    // An index equal to the frame count lies past the end and is left out: 300 frames at 30 fps,
    // one every 2 s, give 0, 60, 120, 180 and 240. The loop ends only because frameOf grows with
    // n.
    long count = 0;
    while (frameOf(count) < frames) ++count;
    long width = 0, height = 0;
    sizeFor(count, &width, &height);
    if (width > kMaxSide || height > kMaxSide) {
        fail("the contact sheet would be " + std::to_string(width) + " x " + std::to_string(height) + " pixels for " +
             std::to_string(count) + " frames, larger than the " + std::to_string(kMaxSide) +
             " pixels a side it can have: give a longer --every or more --columns");
    }
    std::string why;
    if (!checkNewFile(path, &why)) fail("cannot write the contact sheet: " + why);
}

long ContactSheet::frameOf(long n) const
{
    // Multiplies before dividing, so rounding never adds up: every 0.1 s at 24 fps gives frames 0,
    // 2, 4, 7.
    return static_cast<long>(n * everyUs * fps / 1000000);
}

void ContactSheet::frame(const FrameInfo& info, SDL_Surface* image)
{
    // Two thumbnails can fall on one frame only when N is below a frame; the
    // option parser keeps N at 0.1 s or more.
    while (info.index == frameOf(static_cast<long>(cells.size()))) {
        cairo_surface_t* thumb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kThumbWidth, kThumbHeight);
        shrink(image, thumb);
        // The label is the nominal time n * everyUs, which can be slightly later than the frame's
        // own time, as frameOf rounds down.
        cells.push_back({thumb, *info.sceneName, static_cast<long long>(cells.size()) * everyUs});
    }
}

void ContactSheet::finish(long frames)
{
    const int count = static_cast<int>(cells.size());
    // Must give the same column count as sizeFor, or cells would fall outside the sheet.
    const int cols = count < columns ? (count > 0 ? count : 1) : columns;
    const int cellH = kThumbHeight + kLabel;
    long width = 0, height = 0;
    sizeFor(count, &width, &height);

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width),
                                                        static_cast<int>(height));
    if (cairo_surface_status(sheet) != CAIRO_STATUS_SUCCESS) {
        const std::string reason = cairo_status_to_string(cairo_surface_status(sheet));
        cairo_surface_destroy(sheet);
        fail("cannot make the contact sheet (" + std::to_string(width) + " x " + std::to_string(height) +
             "): " + reason);
    }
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
        // Fills row by row: with 4 columns, cell 5 is in column 1 of row 1, at x = 180, y = 184.
        const double x = kMargin + (i % cols) * (kThumbWidth + kGap);
        const double y = kMargin + kHeader + (i / cols) * (cellH + kGap);
        // The offset places the thumbnail; outside it the source is transparent, so painting
        // leaves the rest of the sheet alone.
        cairo_set_source_surface(cr, cells[i].thumb, x, y);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        text(cr, x, y + kThumbHeight + 13, cells[i].scene, false);
        cairo_set_source_rgb(cr, 0.95, 0.8, 0.35);
        text(cr, x + kThumbWidth, y + kThumbHeight + 13, clockText(cells[i].timeUs), true);
    }
    cairo_destroy(cr);

    std::string why;
    if (!pending.create(path, &why)) {
        cairo_surface_destroy(sheet);
        fail("cannot write the contact sheet: " + why);
    }
    PngStream stream{std::fopen(pending.path().c_str(), "wb"), ""};
    if (!stream.file) {
        cairo_surface_destroy(sheet);
        fail("cannot write the contact sheet: " + path + ": " + std::strerror(errno));
    }
    const cairo_status_t status = cairo_surface_write_to_png_stream(sheet, writeToStream, &stream);
    cairo_surface_destroy(sheet);
    // Small writes may still sit in the stdio buffer, so a full disk can show up only here. The
    // first reason found is kept.
    bool closed = std::fflush(stream.file) == 0;
    if (!closed && stream.error.empty()) stream.error = std::strerror(errno);
    // The order of the operands matters: fclose must run even when the flush failed.
    closed = std::fclose(stream.file) == 0 && closed;
    if (!closed && stream.error.empty()) stream.error = std::strerror(errno);
    if (status != CAIRO_STATUS_SUCCESS || !closed) {
        fail("cannot write the contact sheet: " + path + ": " +
             (stream.error.empty() ? cairo_status_to_string(status) : stream.error));
    }
    // Comes after the close, when all buffered data has been handed to the system.
    if (!pending.commit(&why)) fail("cannot write the contact sheet: " + why);
}

void ContactSheet::settle() { pending.settle(); }

void ContactSheet::abort()
{
    pending.discard();
}

std::string ContactSheet::describe() const
{
    return "contact sheet " + path + " (" + std::to_string(cells.size()) + " frames)";
}

}  // namespace capture
