// The PNG reader of the browser build, where libpng is not to be had: the
// file's chunks are checked the way libpng's sequential reader checks them,
// and stb_image decodes the picture. It gives what the libpng reader gives
// (pngreader.cpp): the same pixels in the drawing layout, and the same fatal
// message for a file it refuses. The native tests hold the two to that over
// every generated picture, the PNG test corpus and a table of damaged files.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>

namespace tio {

// Decodes the PNG file at path into a new surface of the drawing layout,
// owned by the caller. Every failure is fatal, with the messages of
// Texture::loadPNG; the reason goes to standard error first. held: the
// pixels the store has read before, against its budget (png::kBudgetPixels).
SDL_Surface* loadPngWithStb(const char* path, std::uint64_t held = 0);

}  // namespace tio
