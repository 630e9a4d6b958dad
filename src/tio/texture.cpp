/*
 * Fills and searches the key-to-surface map. loadAll passes this object through the directory
 * listing as context, so loadEntry can call loadOne for each PNG name; get and add work on the
 * same map.
 */
#include "tio/texture.h"

#include <cstring>
#include <string>
#include <string_view>

#include "services/errormanager.h"
#include "tio/dirlist.h"

namespace tio {

namespace {

// The text after the last dot of s, or all of s when it has none.
const char* extension(const char* s)
{
    const char* dot = std::strrchr(s, '.');
    return dot ? dot + 1 : s;
}

void loadEntry(const char* directory, const char* name, void* context)
{
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return;
    if (std::strcmp(extension(name), "png") != 0) return;
    const std::string path = std::string(directory) + "/" + name;
    static_cast<Texture*>(context)->loadOne(path.c_str());
}

}  // namespace

Texture::Texture() = default;

void Texture::loadAll(const char* directory)
{
    listDirectory(directory, loadEntry, this);
}

void Texture::loadOne(const char* path)
{
    if (std::strcmp(extension(path), "png") != 0) return;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    // "sky.old.png" gets the key "sky", so a later "sky.png" replaces it in the map.
    const std::string key(name, std::strcspn(name, "."));
    SDL_Surface* surface = loadPNG(path);
    // Counted after loadPNG, which takes pixels as what is already held; the casts make the
    // product 64-bit.
    pixels += std::uint64_t(surface->w) * std::uint64_t(surface->h);
    textures[key] = surface;
}

SDL_Surface* Texture::get(const char* key)
{
    const auto it = textures.find(std::string_view(key));
    // Also catches a null surface filed through add. The error call must not return, since the
    // next line dereferences it.
    if (it == textures.end() || !it->second)
        ts::error.add(std::string("texture \"") + key + "\" does not exist!");
    return it->second;
}

void Texture::add(SDL_Surface* surface, const char* key)
{
    textures[key] = surface;
}

}  // namespace tio
