#include "stills.h"

#include "files.h"
#include "options.h"
#include "pngwriter.h"
#include "session.h"

namespace capture {

Stills::Stills(const std::string& output, const std::vector<long long>& times, int fps) : output(output), fps(fps)
{
    const bool singleFile = times.size() == 1 && endsWith(output, ".png");
    for (long long t : times) {
        const long frame = static_cast<long>(t * fps / 1000000);
        targets.push_back({t, frame, singleFile ? output : output + "/at-" + formatTime(t) + ".png"});
    }
}

void Stills::prepare()
{
    std::string why;
    if (targets.size() == 1 && targets[0].path == output) {
        if (!checkWritableFile(output, &why)) fail("cannot write the picture: " + why);
        return;
    }
    if (!makeDirectories(output, &why) || !checkWritableDirectory(output, &why))
        fail("cannot write the pictures: " + why);
}

void Stills::frame(const FrameInfo& info, SDL_Surface* image)
{
    while (next < targets.size() && targets[next].frame == info.index) {
        std::string why;
        if (!writePng(image, targets[next].path, &why)) fail("cannot write the picture: " + why);
        ++next;
    }
}

long long Stills::lastNeededUs() const
{
    return targets.empty() ? 0 : targets.back().timeUs;
}

void Stills::finish(long frames)
{
    if (next == targets.size()) return;
    fail("--at " + formatTime(targets[next].timeUs) + " is past the end of the demo (" +
                  formatTime(static_cast<long long>(frames) * 1000000 / fps) + ")");
}

std::string Stills::describe() const
{
    if (targets.size() == 1) return targets[0].path;
    return std::to_string(targets.size()) + " pictures in " + output;
}

}  // namespace capture
