// The texture store's PNG reader in the browser build: stb_image behind
// libpng's checks (stbpng.cpp), with the desktop reader's results.
#include "tio/texture.h"
#include "tio/web/stbpng.h"

namespace tio {

SDL_Surface* Texture::loadPNG(const char* path)
{
    return loadPngWithStb(path, pixels);
}

}  // namespace tio
