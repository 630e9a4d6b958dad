// Every frame as a numbered PNG file: DIR/frame-000000.png is the first frame,
// shown from time 0; frame n is shown from n / fps seconds. The frames are
// written under temporary names and all take their names when the last one
// is written, so that frames of an earlier capture in the directory stay as
// they were until then; a capture that does not complete removes what it
// wrote and the directories it made, and leaves the earlier frames.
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
    void finish(long frames) override;
    void settle() override;
    void abort() override;
    std::string describe() const override;

private:
    std::string pathOf(long index) const;

    std::string directory;
    std::vector<std::string> madeDirectories;
    PendingFiles pending;
    long written = 0;
};

}  // namespace capture
