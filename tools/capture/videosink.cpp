#include "videosink.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files.h"
#include "music.h"
#include "session.h"

namespace capture {

VideoSink::VideoSink(const std::string& output, const std::string& modulePath, int fps, const std::string& preset)
    : output(output), modulePath(modulePath), fps(fps), preset(preset), videoPart(output + ".video-part"),
      audioPart(output + ".audio-part.wav")
{
}

void VideoSink::prepare()
{
    program = findProgram("ffmpeg");
    if (program.empty())
        fail("ffmpeg not found on the PATH: install Debian's ffmpeg package (apt-get install ffmpeg), "
                      "or write PNG frames with --frames DIR");
    if (!modulePath.empty() && !isReadableFile(modulePath))
        fail("music module not found: " + modulePath + " (--no-audio makes a video without sound)");
    std::string why;
    if (!checkWritableFile(output, &why) || !checkWritableFile(videoPart, &why))
        fail("cannot write the video: " + why);
}

void VideoSink::begin()
{
    const std::vector<std::string> args = {
        "-hide_banner", "-loglevel", "error", "-nostats", "-y",
        "-f", "rawvideo", "-pixel_format", "bgr0", "-video_size", "640x480",
        "-framerate", std::to_string(fps), "-i", "pipe:0",
        "-an", "-c:v", "libx264", "-preset", preset, "-crf", "18", "-pix_fmt", "yuv420p",
        "-f", "mp4", videoPart};
    std::string why;
    if (!encoder.start(program, args, true, &why)) fail("cannot start ffmpeg: " + why);
}

void VideoSink::frame(const FrameInfo&, SDL_Surface* image)
{
    // The back buffer's words are 0x00RRGGBB: bytes B, G, R, 0 in memory, which
    // is ffmpeg's bgr0. Rows are written one by one in case of a wider pitch.
    const size_t rowBytes = static_cast<size_t>(image->w) * 4;
    const uint8_t* pixels = static_cast<const uint8_t*>(image->pixels);
    bool ok = true;
    if (static_cast<size_t>(image->pitch) == rowBytes) {
        ok = encoder.write(pixels, rowBytes * image->h);
    } else {
        for (int y = 0; ok && y < image->h; ++y) ok = encoder.write(pixels + static_cast<size_t>(y) * image->pitch, rowBytes);
    }
    if (!ok) fail("ffmpeg stopped reading frames (its messages are above)");
}

void VideoSink::finish(long frames)
{
    const int status = encoder.finish();
    if (status != 0) fail("ffmpeg failed while encoding the video (status " + std::to_string(status) + ")");

    if (modulePath.empty()) {
        if (std::rename(videoPart.c_str(), output.c_str()) != 0)
            fail("cannot write the video: " + output + ": " + std::strerror(errno));
        return;
    }

    // Exactly as many sample frames as the pictures last.
    const long sampleFrames = static_cast<long>(static_cast<long long>(frames) * kAudioRate / fps);
    std::vector<int16_t> samples;
    std::string why;
    if (!renderModule(modulePath, sampleFrames, &samples, &why)) fail("cannot render the music: " + why);
    if (!writeWav(audioPart, samples, kAudioRate, &why)) fail("cannot write the music: " + why);

    const std::vector<std::string> args = {
        "-hide_banner", "-loglevel", "error", "-nostats", "-y",
        "-i", videoPart, "-i", audioPart,
        "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy", "-c:a", "aac", "-b:a", "192k",
        "-movflags", "+faststart", "-f", "mp4", output};
    outputWritten = true;
    if (!muxer.start(program, args, false, &why)) fail("cannot start ffmpeg: " + why);
    const int muxStatus = muxer.finish();
    if (muxStatus != 0)
        fail("ffmpeg failed while adding the music (status " + std::to_string(muxStatus) + ")");
    removeTemporaries();
    outputWritten = false;
}

void VideoSink::abort()
{
    encoder.kill();
    muxer.kill();
    removeTemporaries();
    // A half-written video is worse than none; an older file that was never
    // touched stays.
    if (outputWritten) unlink(output.c_str());
}

void VideoSink::removeTemporaries()
{
    unlink(videoPart.c_str());
    unlink(audioPart.c_str());
}

std::string VideoSink::describe() const
{
    return modulePath.empty() ? "video " + output + " (no sound)" : "video " + output;
}

}  // namespace capture
