// The contact sheet: one PNG with the frame shown every N seconds (0, N, 2N,
// ... up to the end of the demo), each a quarter-size thumbnail labelled with
// its scene and its time, in rows of a fixed number of columns. Its size is
// known before the first frame from the demo's length, and one too large for
// a picture is refused then.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "files.h"
#include "framesink.h"

namespace capture {

class ContactSheet : public FrameSink {
public:
    ContactSheet(const std::string& path, long long everyUs, int columns, int fps);
    ~ContactSheet() override;

    void prepare(long frames) override;
    void frame(const FrameInfo& info, SDL_Surface* image) override;
    void finish(long frames) override;
    void settle() override;
    void abort() override;
    std::string describe() const override;

    static constexpr int kThumbWidth = 160;
    static constexpr int kThumbHeight = 120;
    // The largest side of a cairo image surface, which draws and writes the
    // sheet.
    static constexpr long kMaxSide = 32767;

private:
    struct Cell {
        cairo_surface_t* thumb;
        std::string scene;
        long long timeUs;
    };
    // The frame index of the n-th thumbnail.
    long frameOf(long n) const;
    // The sheet's width and height for count thumbnails.
    void sizeFor(long count, long* width, long* height) const;

    std::string path;
    long long everyUs;
    int columns;
    int fps;
    std::vector<Cell> cells;
    PendingFile pending;
};

}  // namespace capture
