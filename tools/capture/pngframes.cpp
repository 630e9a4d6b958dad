/*
 * Stages every frame as a PNG and puts them all in place in one go. prepare() checks the target
 * paths before anything is written, begin() makes the directory, and frame() adds files to
 * pending, which finish() commits and abort() discards. Each failure goes to fail() with its
 * reason.
 */
#include "pngframes.h"

#include <cstdio>

#include "pngwriter.h"
#include "session.h"

namespace capture {

PngFrames::PngFrames(const std::string& directory) : directory(directory) {}

std::string PngFrames::pathOf(long index) const
{
    char name[32];
    // The six digits are a minimum width: index 42 gives /frame-000042.png, while index 1000000
    // takes seven digits.
    std::snprintf(name, sizeof name, "/frame-%06ld.png", index);
    return directory + name;
}

void PngFrames::prepare(long frames)
{
    std::string why;
    if (!checkNewDirectory(directory, &why)) fail("cannot write the frames: " + why);
    for (long k = 0; k < frames; ++k) {
        const std::string kind = nonRegularKind(pathOf(k));
        if (!kind.empty()) fail("cannot write the frames: " + pathOf(k) + " exists and is " + kind + ", not a regular file");
    }
}

void PngFrames::begin()
{
    std::string why;
    if (!makeDirectories(directory, &madeDirectories, &why)) fail("cannot write the frames: " + why);
}

void PngFrames::frame(const FrameInfo& info, SDL_Surface* image)
{
    std::string why;
    if (!writePngFile(image, pathOf(info.index), &pending, &why)) fail("cannot write a frame: " + why);
}

void PngFrames::finish(long frames)
{
    std::string why;
    if (!pending.commit(&why)) fail("cannot write the frames: " + why);
    written = frames;
}

void PngFrames::settle() { pending.settle(); }

void PngFrames::abort()
{
    // The frames are discarded before the directories that begin() made.
    pending.discard();
    removeDirectories(&madeDirectories);
}

std::string PngFrames::describe() const
{
    return std::to_string(written) + " PNG frames in " + directory;
}

}  // namespace capture
