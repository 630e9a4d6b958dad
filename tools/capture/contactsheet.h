// The contact sheet: one PNG with the frame shown every N seconds (0, N, 2N,
// ... up to the end of the demo), each a quarter-size thumbnail labelled with
// its scene and its time, in rows of a fixed number of columns.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "framesink.h"

namespace capture {

class ContactSheet : public FrameSink {
public:
    ContactSheet(const std::string& path, long long everyUs, int columns, int fps);
    ~ContactSheet() override;

    void prepare() override;
    void frame(const FrameInfo& info, SDL_Surface* image) override;
    void finish(long frames) override;
    std::string describe() const override;

    static constexpr int kThumbWidth = 160;
    static constexpr int kThumbHeight = 120;

private:
    struct Cell {
        cairo_surface_t* thumb;
        std::string scene;
        long long timeUs;
    };
    // The frame index of the n-th thumbnail.
    long frameOf(long n) const;

    std::string path;
    long long everyUs;
    int columns;
    int fps;
    std::vector<Cell> cells;
};

}  // namespace capture
