/*
 * Picks single frames out of the stream by their index. The constructor turns each time into a
 * frame number and a path, prepare refuses unusable targets before a picture is written, and frame
 * walks the targets with one cursor, next, which also decides when the output is complete. Written
 * pictures are held in pending until finish commits them.
 */
#include "stills.h"

#include "options.h"
#include "pngwriter.h"
#include "session.h"

namespace capture {

Stills::Stills(const std::string& output, const std::vector<long long>& times, int fps)
    : output(output), fps(fps), singleFile(times.size() == 1 && hasPngExtension(output))
{
    for (long long t : times) {
        // Multiplies before dividing, and the division rounds down: 1990000 us at 60 fps is
        // 119400000 / 1000000, frame 119.
        const long frame = static_cast<long>(t * fps / 1000000);
        targets.push_back({t, frame, singleFile ? output : output + "/at-" + formatTime(t) + ".png"});
    }
}

void Stills::pastTheEnd(const Target& target, long frames) const
{
    fail("--at " + formatExactTime(target.timeUs) + " is past the end of the demo (" + formatEnd(frames, fps) + ")");
}

// Frames count from 0, so with 300 frames a target of 300 is already too late. Comparing
// neighbours finds equal names because the times come sorted.
void Stills::prepare(long frames)
{
    for (const Target& target : targets)
        if (target.frame >= frames) pastTheEnd(target, frames);
    // Names keep whole milliseconds: two times within one would write one file.
    for (size_t i = 1; i < targets.size(); ++i)
        if (targets[i].path == targets[i - 1].path)
            fail("--at " + formatExactTime(targets[i - 1].timeUs) + " and --at " + formatExactTime(targets[i].timeUs) +
                 " would both be written to " + targets[i].path + ": give times that differ in the milliseconds");
    std::string why;
    if (singleFile) {
        if (!checkNewFile(output, &why)) fail("cannot write the picture: " + why);
        return;
    }
    if (!checkNewDirectory(output, &why)) fail("cannot write the pictures: " + why);
    for (const Target& target : targets) {
        const std::string kind = nonRegularKind(target.path);
        if (!kind.empty())
            fail("cannot write the pictures: " + target.path + " exists and is " + kind + ", not a regular file");
    }
}

void Stills::begin()
{
    std::string why;
    if (!singleFile && !makeDirectories(output, &madeDirectories, &why)) fail("cannot write the pictures: " + why);
}

void Stills::frame(const FrameInfo& info, SDL_Surface* image)
{
    // A loop, since two times can share a frame: 0 and 10000 us at 60 fps are both frame 0. A
    // target passed over here would hold next back for good, as its index does not come again.
    while (next < targets.size() && targets[next].frame == info.index) {
        std::string why;
        if (!writePngFile(image, targets[next].path, &pending, &why)) fail("cannot write the picture: " + why);
        ++next;
    }
}

long long Stills::lastNeededUs() const
{
    return targets.empty() ? 0 : targets.back().timeUs;
}

void Stills::finish(long frames)
{
    // Reached only when the scenes end before their lengths say.
    if (next < targets.size()) pastTheEnd(targets[next], frames);
    std::string why;
    if (!pending.commit(&why)) fail((singleFile ? "cannot write the picture: " : "cannot write the pictures: ") + why);
}

void Stills::settle() { pending.settle(); }

void Stills::abort()
{
    // The pictures go before the directories that hold them.
    pending.discard();
    next = 0;
    removeDirectories(&madeDirectories);
}

std::string Stills::describe() const
{
    if (targets.size() == 1) return targets[0].path;
    return std::to_string(targets.size()) + " pictures in " + output;
}

}  // namespace capture
