// Where captured frames go. The session hands every frame to one sink, in
// order, right after the scene manager has presented it; the sink writes a
// video, PNG files or a contact sheet. Every failure is fatal (fail() in
// session.h), and any end of the process before the capture is complete (a
// failure, a stop signal, a closing line that cannot be written) calls abort,
// which removes whatever the sink began and puts back what it replaced.
#pragma once

#include <SDL/SDL.h>

#include <string>

namespace capture {

struct FrameInfo {
    long index;              // 0 for the first frame of the demo
    long long timeUs;        // when the frame is shown: index * 1 000 000 / fps
    int scene;               // the scene that drew it, from 0
    const std::string* sceneName;
    long t;                  // what that scene's draw was given
    float f;
};

class FrameSink {
public:
    virtual ~FrameSink() = default;

    // Before anything is loaded or rendered: checks everything that can be
    // checked (the output paths, the tools and the music it needs, requested
    // times against the demo's length of `frames` frames, computed from the
    // scenes' lengths) and fails at once. Makes nothing.
    virtual void prepare(long frames) { (void)frames; }
    // Right before the first frame.
    virtual void begin() {}
    // Every frame, in order. image is the frame (640 x 480, or the output size
    // when it is scaled): read it, keep no pointer.
    virtual void frame(const FrameInfo& info, SDL_Surface* image) = 0;
    // False for a frame the sink does nothing with (it gets it all the same):
    // nothing need be done to it.
    virtual bool needs(long index) const { (void)index; return true; }
    // True once the sink needs no later frame: the capture ends early.
    virtual bool complete() const { return false; }
    // The demo time up to which frames are needed, or -1 for all of them.
    virtual long long lastNeededUs() const { return -1; }
    // After the last frame (the demo's or the one complete() waited for):
    // completes the output and gives it its names, keeping the older files
    // it replaced until settle.
    virtual void finish(long frames) { (void)frames; }
    // After finish and the closing lines: the output is final, the older
    // files it replaced are removed.
    virtual void settle() {}
    // The process ends before settle: stop helpers, remove partial files and
    // whatever was begun, and put back the older files a finish replaced.
    // May come at any point after prepare, a finish that failed half way
    // included.
    virtual void abort() {}
    // What was written, for the closing line ("" for nothing).
    virtual std::string describe() const = 0;
};

// Renders only.
class NullSink : public FrameSink {
public:
    void frame(const FrameInfo&, SDL_Surface*) override {}
    std::string describe() const override { return ""; }
};

}  // namespace capture
