// Frames at a larger output size (--size): each frame scaled by the largest
// whole factor that fits, every pixel repeated factor x factor times (nearest
// neighbour: pixel art stays crisp, all pixels the same size), centred on
// black. The offsets are rounded down to even numbers, so that the 2 x 2
// chroma blocks of a yuv420p video line up with the scaled pixels when the
// factor is even. Wraps the sink that gets the scaled frames: PNG frames and
// stills. The video gets the frames as they are and has ffmpeg scale them the
// same way (videosink.h).
#pragma once

#include <SDL/SDL.h>

#include <memory>
#include <string>

#include "framesink.h"

namespace capture {

// Where a frame of w x h goes in an output of width x height: the factor
// (0 when even one copy does not fit) and the top-left corner.
struct Placement {
    int factor;
    int x;
    int y;
};
Placement placeFrame(int w, int h, int width, int height);

// Scales source into target as placeFrame says: the scaled frame's pixels
// only, the rest of target is left as it is. Both are 32-bit surfaces.
void scaleFrame(SDL_Surface* source, SDL_Surface* target);

class ScaledSink : public FrameSink {
public:
    // The frames handed to inner are width x height (at least 640 x 480).
    ScaledSink(std::unique_ptr<FrameSink> inner, int width, int height);
    ~ScaledSink() override;

    void prepare(long frames) override { inner->prepare(frames); }
    void begin() override { inner->begin(); }
    void frame(const FrameInfo& info, SDL_Surface* image) override;
    bool needs(long index) const override { return inner->needs(index); }
    bool complete() const override { return inner->complete(); }
    long long lastNeededUs() const override { return inner->lastNeededUs(); }
    void finish(long frames) override { inner->finish(frames); }
    void settle() override { inner->settle(); }
    void abort() override { inner->abort(); }
    std::string describe() const override;

private:
    std::unique_ptr<FrameSink> inner;
    SDL_Surface* scaled;
};

}  // namespace capture
