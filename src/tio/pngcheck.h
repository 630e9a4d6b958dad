// What both PNG readers share, so that they refuse the same files with the
// same messages and give the same pixels: opening a picture file and checking
// its signature, the size limits of a surface, the two stages a damaged file
// can fail in, and the last pass that turns 8-bit RGBA words into the drawing
// layout. libpng's reader (pngreader.cpp) and the stb_image reader of the
// browser build (web/stbpng.cpp) are built on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tio::png {

// The largest picture a surface holds: SDL 1.2 keeps the pitch in 16 bits,
// and more than kMaxPixels would be a surface of over 256 MiB.
constexpr std::uint32_t kMaxWidth = 16383;
constexpr std::uint32_t kMaxHeight = 65535;
constexpr std::uint64_t kMaxPixels = std::uint64_t(1) << 26;

// The most pixels the pictures one texture store reads may hold together:
// 256 MiB of surfaces, far above the demo's own (about 4.2 million pixels,
// 17 MB), and below what a machine can be asked to give a demo. A picture
// that would take the store past it is refused before its surface is made.
constexpr std::uint64_t kBudgetPixels = std::uint64_t(1) << 26;

// True when a width x height picture fits beside `held` pixels already read.
bool withinBudget(std::uint64_t held, std::uint32_t width, std::uint32_t height);
// The fatal message for one that does not: the file, its size and the figures.
std::string overBudget(const char* path, std::uint32_t width, std::uint32_t height, std::uint64_t held);

// The fatal messages of a damaged file: while reading the header and the
// chunks before the image data, and while reading the image data. The second
// names the reader "loadPNG" where every other message says "load_png": the
// messages are the program's output, matched line for line by whoever reads
// it, so keep both spellings as they are.
constexpr const char* kInitIoError = "[tio::texture::load_png] Error during init_io.";
constexpr const char* kReadImageError = "[tio::texture::loadPNG] Error during read_image.";

// Opens path for reading and checks the 8-byte PNG signature, which is read;
// stores the file's size in bytes in *size when size is given. Only a regular
// file is opened (regularfile.h): a FIFO, a device or a directory is refused
// at once. A file that cannot be opened or is not a PNG file is fatal, with
// the message naming the path.
std::FILE* openPicture(const char* path, long long* size = nullptr);

// True when the width and height fit a surface (the limits above).
bool fitsSurface(std::uint32_t width, std::uint32_t height);

// Deflate's best case: a run of 258 bytes in little more than two bits, about
// 1032 bytes of data from one compressed byte.
constexpr std::uint64_t kDeflateMaxRatio = 1032;

// False when a file of fileSize bytes cannot hold the pixels of the header
// (width x height at bitDepth per channel): fewer bytes than the pixel data
// / kDeflateMaxRatio. The file is damaged; this is known before anything is
// allocated for the picture.
bool holdsItsPixels(long long fileSize, std::uint32_t width, std::uint32_t height, int bitDepth, int channels);

// Words 0xAARRGGBB to the drawing layout: less than half opaque (alpha below
// 128) becomes the transparent colour, every other pixel its own colour with
// the top byte cleared.
void toDrawingWords(std::uint32_t* words, std::size_t count);

// libpng's rounding of a 16-bit sample to 8 bits (png_set_scale_16).
inline std::uint8_t scale16(std::uint16_t v)
{
    const int high = v >> 8;
    const int low = v & 0xFF;
    return static_cast<std::uint8_t>(high + (((low - high + 128) * 65535) >> 24));
}

}  // namespace tio::png
