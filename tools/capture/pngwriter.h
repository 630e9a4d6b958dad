// Writes a 32-bit surface of the program's layout (0x00RRGGBB) as an 8-bit RGB
// PNG file through pngfile (tools/pngfile) at its fast level: the same frame
// always gives the same bytes.
#pragma once

#include <SDL/SDL.h>

#include <string>

#include "files.h"

namespace capture {

// Returns false with the reason (without the path) in *error when the file
// cannot be written.
bool writePng(SDL_Surface* surface, const std::string& path, std::string* error);

// Writes the picture for path to a new temporary file of pending, which moves
// it to path with its other files on commit. Returns false with "PATH:
// reason"; the temporary file is pending's to discard.
bool writePngFile(SDL_Surface* surface, const std::string& path, PendingFiles* pending, std::string* error);

}  // namespace capture
