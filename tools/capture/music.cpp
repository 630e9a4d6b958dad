/*
 * Loads a module into a player of its own for each call and mixes it in fixed chunks, which go to
 * a callback or, through the second renderModule, into a vector.
 */
#include "music.h"

#include "files.h"
#include "moduleplayer.h"

namespace capture {

namespace {

// The module at path in *player; false with the reason when it cannot be.
bool load(const std::string& path, mix::ModulePlayer* player, std::string* error)
{
    // Tested before loading, since opening a FIFO for reading can block until a writer comes.
    const std::string kind = nonRegularKind(path);
    if (!kind.empty()) {
        *error = path + " is " + kind + ", not a regular file";
        return false;
    }
    return player->loadFile(path, kAudioRate, error);
}

}  // namespace

bool checkModule(const std::string& path, std::string* error)
{
    mix::ModulePlayer player;
    return load(path, &player, error);
}

bool renderModule(const std::string& path, long frames, const std::function<bool(const int16_t*, long)>& take,
                  std::string* error)
{
    mix::ModulePlayer player;
    if (!load(path, &player, error)) return false;
    int16_t chunk[mix::kChunkFrames * 2];
    for (long done = 0; done < frames; done += mix::kChunkFrames) {
        player.mixChunk(chunk);
        // mixChunk takes no length and mixes a whole chunk, so only the count handed on is cut for
        // the last block.
        const long n = frames - done < mix::kChunkFrames ? frames - done : mix::kChunkFrames;
        if (!take(chunk, n)) {
            // An empty text is how the caller tells its own stop from a load failure.
            error->clear();
            return false;
        }
    }
    return true;
}

bool renderModule(const std::string& path, long frames, std::vector<int16_t>* samples, std::string* error)
{
    samples->clear();
    // Two values, left and right, for each sample frame.
    samples->reserve(static_cast<size_t>(frames) * 2);
    return renderModule(
        path, frames,
        [samples](const int16_t* block, long n) {
            samples->insert(samples->end(), block, block + n * 2);
            return true;
        },
        error);
}

}  // namespace capture
