// Single frames at chosen times (--at): the frame shown at time T is frame
// floor(T * fps), the last one to start at or before T. With one time and an
// output ending in ".png" the picture goes to that file; otherwise to
// at-<seconds>.png files in the output directory. The capture ends as soon as
// the last one is written. The pictures take their names together, when the
// last one is written: a capture that does not complete (its closing line
// that cannot be written included) removes what it wrote and the directories
// it made, and leaves earlier pictures as they were. Two times whose names
// would be the same (names keep whole milliseconds) are refused.
#pragma once

#include <string>
#include <vector>

#include "files.h"
#include "framesink.h"

namespace capture {

class Stills : public FrameSink {
public:
    // times in microseconds, sorted.
    Stills(const std::string& output, const std::vector<long long>& times, int fps);

    void prepare(long frames) override;
    void begin() override;
    void frame(const FrameInfo& info, SDL_Surface* image) override;
    bool needs(long index) const override { return next < targets.size() && targets[next].frame == index; }
    bool complete() const override { return next == targets.size(); }
    long long lastNeededUs() const override;
    void finish(long frames) override;
    void settle() override;
    void abort() override;
    std::string describe() const override;

private:
    struct Target {
        long long timeUs;
        long frame;
        std::string path;
    };
    // A time past the end of a demo of `frames` frames.
    [[noreturn]] void pastTheEnd(const Target& target, long frames) const;

    std::string output;
    int fps;
    bool singleFile;
    std::vector<Target> targets;
    size_t next = 0;
    std::vector<std::string> madeDirectories;
    PendingFiles pending;
};

}  // namespace capture
