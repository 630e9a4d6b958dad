// pngfile: the one PNG writer of the tools, the tests and the benchmarks
// (texgen's pictures, the capture's frames and stills, the benchmarks'
// pictures). It writes 8-bit RGB files holding IHDR, IDAT and IEND only (no
// time, no text), with libpng's default filters and the zlib level given, so
// the same pixels at the same level always give the same bytes: the
// generated pictures and the capture's stills are compared byte for byte.
// Draws on libpng only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace pngfile {

// zlib levels: fast for frames written by the thousand, smallest for the
// pictures of the data directory.
constexpr int kFast = 3;
constexpr int kDefault = 6;
constexpr int kSmallest = 9;

// Row y of the picture: width R, G, B byte triples. Asked for once per row,
// from the top row down; the bytes need only last until the next call.
using RgbRows = std::function<const uint8_t*(int y)>;

// Writes a width x height picture to path. Returns false with the reason in
// *error (the system's, such as "No space left on device"; without the path)
// when the file cannot be created, written or closed; what was written of it
// is left for the caller to remove.
bool writeRgb(const std::string& path, int width, int height, int level, const RgbRows& rows, std::string* error);

// The same for a 32-bit picture in the programs' layout: rows of 0x00RRGGBB
// words (the top byte is ignored), pitch bytes apart.
bool writeXrgb(const std::string& path, const uint32_t* pixels, int width, int height, size_t pitch, int level,
               std::string* error);

}  // namespace pngfile
