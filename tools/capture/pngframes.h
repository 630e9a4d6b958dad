// Every frame as a numbered PNG file: DIR/frame-000000.png is the first frame,
// shown from time 0; frame n is shown from n / fps seconds.
#pragma once

#include <string>

#include "framesink.h"

namespace capture {

class PngFrames : public FrameSink {
public:
    explicit PngFrames(const std::string& directory);

    void prepare() override;
    void frame(const FrameInfo& info, SDL_Surface* image) override;
    void finish(long frames) override { written = frames; }
    std::string describe() const override;

private:
    std::string directory;
    long written = 0;
};

}  // namespace capture
