/*
 * Encodes a surface as a PNG, either straight to a path or into a temporary file held by pending.
 */
#include "pngwriter.h"

#include <cstdint>

#include "pngfile.h"

namespace capture {

bool writePng(SDL_Surface* surface, const std::string& path, std::string* error)
{
    // Frames are written by the thousand: fast compression, small enough files.
    return pngfile::writeXrgb(path, static_cast<const uint32_t*>(surface->pixels), surface->w, surface->h,
                              size_t(surface->pitch), pngfile::kFast, error);
}

bool writePngFile(SDL_Surface* surface, const std::string& path, PendingFiles* pending, std::string* error)
{
    const PendingFile* file = pending->create(path, error);
    if (!file) return false;
    // The pixels go to the temporary name, but an error is prefixed with path, the final name.
    if (!writePng(surface, file->path(), error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

}  // namespace capture
