// The video output: the 640 x 480 frames, raw, through a pipe into ffmpeg,
// which scales them to the output size (--size) as ScaledSink does and
// encodes them (H.264, yuv420p, into a temporary MP4 beside the output); then
// the music, rendered offline for exactly the captured length, through a
// second pipe into ffmpeg, which adds it as AAC to another temporary MP4; that
// one is moved to the output path. The audio's first sample belongs to the
// first frame, as the demo starts its music right before its first frame.
// Until that last move the output path is never touched, and a capture that
// does not complete kills ffmpeg and removes the temporary files; the older
// video the move replaced is kept until the closing line has been written,
// and put back when it cannot be.
#pragma once

#include <string>

#include "ffmpeg.h"
#include "files.h"
#include "framesink.h"

namespace capture {

class VideoSink : public FrameSink {
public:
    // modulePath "" for a video without sound; a video of width x height,
    // made of the 640 x 480 frames frame() gets.
    VideoSink(const std::string& output, const std::string& modulePath, int fps, const std::string& preset, int width,
              int height);

    void prepare(long frames) override;
    void begin() override;
    void frame(const FrameInfo& info, SDL_Surface* image) override;
    void finish(long frames) override;
    void settle() override;
    void abort() override;
    std::string describe() const override;

private:
    void addMusic(long frames);

    std::string output;
    std::string modulePath;
    int fps;
    std::string preset;
    int width;
    int height;
    std::string program;
    Ffmpeg encoder;
    Ffmpeg muxer;
    PendingFile pictures;  // the encoded frames
    PendingFile video;     // the finished video, music included
};

}  // namespace capture
