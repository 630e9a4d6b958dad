// The picture store: every PNG file of the data directories, decoded once at
// start-up into a 32-bit surface (0x00RRGGBB) and filed under its key, the
// file name up to its first dot. Scenes fetch pictures by key and file
// snapshots of their own. Surfaces are never freed.
//
// Memory has a ceiling: the pictures the store reads may hold
// png::kBudgetPixels pixels in all (256 MiB). The picture that would pass it
// is fatal, before its surface is made.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace tio {

class Texture {
public:
    Texture();

    // Loads every "*.png" file of the directory (not its sub-directories) in
    // listing order. A directory that cannot be opened is fatal.
    void loadAll(const char* directory);
    // Loads path under its key if its extension is exactly "png".
    void loadOne(const char* path);
    // Decodes one PNG file into a new surface owned by the caller. Every
    // failure is fatal, a picture too large for what is left of the budget
    // beside the pictures loaded so far included. Other kinds than 8-bit RGB
    // are converted to it; pixels less than half opaque become magenta.
    SDL_Surface* loadPNG(const char* path);
    // The surface under key; a missing key is fatal.
    SDL_Surface* get(const char* key);
    // Files surface under key, replacing (not freeing) an earlier one.
    void add(SDL_Surface* surface, const char* key);

private:
    // std::less<> finds a key given as const char* without making a string.
    std::map<std::string, SDL_Surface*, std::less<>> textures;
    // Pixels of every picture loadOne has read (replaced ones too: nothing is
    // freed), against the budget.
    std::uint64_t pixels = 0;
};

}  // namespace tio
