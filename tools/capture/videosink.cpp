#include "videosink.h"

#include <cstdint>
#include <vector>

#include "music.h"
#include "options.h"
#include "scaledsink.h"
#include "session.h"

namespace capture {

namespace {

// How an ffmpeg that closed its input and then ended well ended.
const char* const kEndedEarly = "it ended with status 0 before it had read them all";

}  // namespace

VideoSink::VideoSink(const std::string& output, const std::string& modulePath, int fps, const std::string& preset,
                     int width, int height)
    : output(output), modulePath(modulePath), fps(fps), preset(preset), width(width), height(height)
{
}

void VideoSink::prepare(long)
{
    program = findProgram("ffmpeg");
    if (program.empty())
        fail("ffmpeg not found on the PATH: install Debian's ffmpeg package (apt-get install ffmpeg), "
             "or write PNG frames with --frames DIR");
    std::string why;
    if (!modulePath.empty() && !checkModule(modulePath, &why))
        fail("cannot load the music: " + why + " (--no-audio makes a video without sound)");
    if (!checkNewFile(output, &why)) fail("cannot write the video: " + why);
}

void VideoSink::begin()
{
    std::string why;
    if (!pictures.create(output, &why)) fail("cannot write the video: " + why);
    // Made for sharing at any size: H.264 at a constant quality (CRF 18, no
    // visible loss however many pixels), yuv420p with BT.709 colours, tagged
    // so that players and video sites read them as they are meant. Without
    // music the encoded frames are the video, with the index at the front for
    // streaming. -xerror: without it, ffmpeg 5.1 ends with status 0 when it
    // cannot write the end of the file (a full disk).
    //
    // The pipe carries the 640 x 480 frames, whatever the size: piping the
    // scaled ones and converting all their pixels cost about as much as the
    // encoding. At 640 x 480 chroma is the mean of each 2 x 2 block
    // ("area"). At a larger size every pixel is repeated by the whole factor
    // that fits ("neighbor": copies, no blending) and the picture padded with
    // black, as placeFrame says. With an even factor (2 in 1080p, 4 in 4K)
    // and even offsets each 2 x 2 chroma block of yuv420p lies inside one
    // source pixel, so one conversion does it all: straight from the RGB
    // frame to yuv420p at the scaled size, each pixel's colour exact, the
    // same colours as scaled RGB frames averaged by "area", with 40 % less
    // work than scaling in full-colour YUV first. With an odd factor the blocks
    // straddle source pixels: the frame is scaled with a chroma sample per
    // pixel, padded, and then averaged ("area"), as at 640 x 480.
    const Placement at = placeFrame(show::kScreenWidth, show::kScreenHeight, width, height);
    const std::string colours = "out_color_matrix=bt709:out_range=tv";
    const std::string scaled = std::to_string(show::kScreenWidth * at.factor) + ":" + std::to_string(show::kScreenHeight * at.factor);
    const std::string pad = "pad=" + std::to_string(width) + ":" + std::to_string(height) + ":" +
                            std::to_string(at.x) + ":" + std::to_string(at.y) + ":black";
    std::string filters;
    if (width == show::kScreenWidth && height == show::kScreenHeight)
        filters = "scale=" + colours + ":flags=area,format=yuv420p";
    else if (at.factor % 2 == 0)
        filters = "scale=" + scaled + ":" + colours + ":flags=neighbor,format=yuv420p," + pad;
    else
        filters = "scale=" + colours + ":flags=area,format=yuv444p,scale=" + scaled + ":flags=neighbor," + pad +
                  ",scale=flags=area,format=yuv420p";
    std::vector<std::string> args = {
        "-hide_banner", "-loglevel", "error", "-nostats", "-xerror", "-y",
        "-f", "rawvideo", "-pixel_format", "bgr0",
        "-video_size", std::to_string(show::kScreenWidth) + "x" + std::to_string(show::kScreenHeight),
        "-framerate", std::to_string(fps), "-i", "pipe:0",
        "-an", "-vf", filters,
        "-c:v", "libx264", "-preset", preset, "-crf", "18", "-pix_fmt", "yuv420p",
        "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv"};
    if (modulePath.empty()) args.insert(args.end(), {"-movflags", "+faststart"});
    args.insert(args.end(), {"-f", "mp4", pictures.path()});
    if (!encoder.start(program, args, true, &why)) fail(why);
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
    if (!ok) {
        std::string how;
        if (encoder.finish(&how)) how = kEndedEarly;
        fail("ffmpeg stopped reading the frames: " + how);
    }
}

void VideoSink::finish(long frames)
{
    std::string how;
    if (!encoder.finish(&how)) fail("ffmpeg failed while encoding the video: " + how);
    if (!modulePath.empty()) {
        addMusic(frames);
        pictures.discard();
    }
    PendingFile& done = modulePath.empty() ? pictures : video;
    if (!done.commit(&how)) fail("cannot write the video: " + how);
}

void VideoSink::addMusic(long frames)
{
    std::string why;
    if (!video.create(output, &why)) fail("cannot write the video: " + why);
    const std::vector<std::string> args = {
        "-hide_banner", "-loglevel", "error", "-nostats", "-xerror", "-y",
        "-i", pictures.path(),
        "-f", "s16le", "-sample_rate", std::to_string(kAudioRate), "-channels", "2", "-i", "pipe:0",
        "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy", "-c:a", "aac", "-b:a", "320k",
        "-movflags", "+faststart", "-f", "mp4", video.path()};
    if (!muxer.start(program, args, true, &why)) fail(why);

    // Exactly as many sample frames as the pictures last.
    const long sampleFrames = static_cast<long>(static_cast<long long>(frames) * kAudioRate / fps);
    const bool rendered = renderModule(
        modulePath, sampleFrames,
        [this](const int16_t* block, long n) {
            stopIfSignalled();
            return muxer.write(block, static_cast<size_t>(n) * 4);
        },
        &why);
    if (!rendered && !why.empty()) fail("cannot render the music: " + why);
    if (!rendered) {
        std::string how;
        if (muxer.finish(&how)) how = kEndedEarly;
        fail("ffmpeg stopped reading the music: " + how);
    }
    std::string how;
    if (!muxer.finish(&how)) fail("ffmpeg failed while adding the music: " + how);
}

void VideoSink::settle()
{
    pictures.settle();
    video.settle();
}

void VideoSink::abort()
{
    encoder.kill();
    muxer.kill();
    pictures.discard();
    video.discard();
}

std::string VideoSink::describe() const
{
    std::string what = "video " + output;
    if (width != show::kScreenWidth || height != show::kScreenHeight)
        what += " at " + std::to_string(width) + " x " + std::to_string(height);
    return modulePath.empty() ? what + " (no sound)" : what;
}

}  // namespace capture
