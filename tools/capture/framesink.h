// Where captured frames go. The session hands every frame to one sink, in
// order, right after the scene manager has presented it; the sink writes a
// video, PNG files or a contact sheet. Every failure is fatal (ts::error), and
// a process that ends before the capture is finished calls abort.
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

    // Before anything is loaded: checks that the output can be written and
    // that the tools it needs are there.
    virtual void prepare() {}
    // Right before the first frame.
    virtual void begin() {}
    // Every frame, in order. image is the back buffer: read it, keep no pointer.
    virtual void frame(const FrameInfo& info, SDL_Surface* image) = 0;
    // True once the sink needs no later frame: the capture ends early.
    virtual bool complete() const { return false; }
    // The demo time up to which frames are needed, or -1 for all of them.
    virtual long long lastNeededUs() const { return -1; }
    // After the last frame (the demo's or the one complete() waited for).
    virtual void finish(long frames) { (void)frames; }
    // The process ends before finish has completed: stop helpers, remove
    // partial files. May follow a finish that failed half way.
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
