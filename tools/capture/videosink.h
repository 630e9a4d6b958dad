// The video output: raw frames through a pipe into ffmpeg (H.264, yuv420p,
// into a temporary MP4 beside the output), then the music rendered offline for
// exactly the captured length and muxed in as AAC. The audio's first sample
// belongs to the first frame, as the demo starts its music right before its
// first frame.
#pragma once

#include <string>

#include "ffmpeg.h"
#include "framesink.h"

namespace capture {

class VideoSink : public FrameSink {
public:
    // modulePath "" for a video without sound.
    VideoSink(const std::string& output, const std::string& modulePath, int fps, const std::string& preset);

    void prepare() override;
    void begin() override;
    void frame(const FrameInfo& info, SDL_Surface* image) override;
    void finish(long frames) override;
    void abort() override;
    std::string describe() const override;

private:
    void removeTemporaries();

    std::string output;
    std::string modulePath;
    int fps;
    std::string preset;
    std::string program;
    std::string videoPart;
    std::string audioPart;
    Ffmpeg encoder;
    Ffmpeg muxer;
    bool outputWritten = false;  // the output is being replaced
};

}  // namespace capture
