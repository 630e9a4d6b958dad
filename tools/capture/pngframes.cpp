#include "pngframes.h"

#include <cstdio>

#include "files.h"
#include "pngwriter.h"
#include "session.h"

namespace capture {

PngFrames::PngFrames(const std::string& directory) : directory(directory) {}

void PngFrames::prepare()
{
    std::string why;
    if (!makeDirectories(directory, &why) || !checkWritableDirectory(directory, &why))
        fail("cannot write the frames: " + why);
}

void PngFrames::frame(const FrameInfo& info, SDL_Surface* image)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06ld.png", info.index);
    std::string why;
    if (!writePng(image, directory + name, &why)) fail("cannot write a frame: " + why);
}

std::string PngFrames::describe() const
{
    return std::to_string(written) + " PNG frames in " + directory;
}

}  // namespace capture
