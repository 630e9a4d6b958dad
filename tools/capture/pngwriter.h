// Writes a 32-bit surface of the program's layout (0x00RRGGBB) as an 8-bit RGB
// PNG file. The file holds nothing but the pixels (no time or text chunks), so
// the same frame always gives the same bytes.
#pragma once

#include <SDL/SDL.h>

#include <string>

#include "files.h"

namespace capture {

// Returns false with the reason (without the path) in *error when the file
// cannot be written.
bool writePng(SDL_Surface* surface, const std::string& path, std::string* error);

// Writes the picture to path through pending: under a temporary name, moved
// to path when complete. Returns false with "PATH: reason"; the temporary file
// is then gone or, after a fatal end, pending's to discard.
bool writePngFile(SDL_Surface* surface, const std::string& path, PendingFile* pending, std::string* error);

}  // namespace capture
