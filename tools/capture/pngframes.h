// Every frame as a numbered PNG file: DIR/frame-000000.png is the first frame,
// shown from time 0; frame n is shown from n / fps seconds. A capture that
// does not complete removes the frames it wrote and the directories it made.
#pragma once

#include <string>
#include <vector>

#include "files.h"
#include "framesink.h"

namespace capture {

class PngFrames : public FrameSink {
public:
    explicit PngFrames(const std::string& directory);

    void prepare(long frames) override;
    void begin() override;
    void frame(const FrameInfo& info, SDL_Surface* image) override;
    void finish(long frames) override { written = frames; }
    void abort() override;
    std::string describe() const override;

private:
    std::string pathOf(long index) const;

    std::string directory;
    std::vector<std::string> madeDirectories;
    PendingFile pending;
    long written = 0;
};

}  // namespace capture
