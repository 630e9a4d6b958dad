// Small PNG files made on the spot for the reader's tests: every colour type
// and bit depth through libpng's writer, and raw chunks for damaged files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pngfixtures {

struct Picture {
    int width = 1;
    int height = 1;
    int colourType = 2;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint16_t> samples;              // row by row, every channel of every pixel
    std::vector<uint8_t> palette;               // r, g, b per entry
    std::vector<uint8_t> paletteAlpha;          // tRNS of a palette picture
    std::vector<uint16_t> transparent;          // tRNS of a grey (1 value) or RGB (3) picture
};

// The PNG file of the picture.
std::string encode(const Picture& picture);

// Raw files, chunk by chunk, for damaged input.

// The fields of an IHDR chunk; the defaults describe a valid 1 x 1 8-bit RGB
// picture.
struct Header {
    uint32_t width = 1;
    uint32_t height = 1;
    int bitDepth = 8;
    int colourType = 2;
    int compression = 0;
    int filter = 0;
    int interlace = 0;
};

const std::string& signature();
// One chunk: length, type, data and CRC.
std::string chunk(const std::string& type, const std::string& data);
// A chunk whose length field says `length` whatever the data holds.
std::string chunkClaiming(uint32_t length, const std::string& type, const std::string& data);
std::string ihdr(const Header& header);
// The signature and the IHDR chunk.
std::string header(const Header& header);
std::string header(uint32_t width, uint32_t height, int bitDepth = 8, int colourType = 2);
// A zlib stream holding bytes.
std::string zlib(const std::string& bytes);
// An IDAT chunk holding the zlib stream of the filtered rows.
std::string idat(const std::string& rows);
std::string iend();
// bytes with the byte at `at` (from the end when negative) changed.
std::string flipped(std::string bytes, long at);
// png with extra inserted right after its IHDR chunk.
std::string afterHeader(const std::string& png, const std::string& extra);
// The offset of the data of the first chunk of that type in png.
size_t chunkData(const std::string& png, const std::string& type);

// A damaged file: a small valid picture with one fault, whether the reader
// finds it in the image data (or after it) rather than in the header and the
// chunks before, and the cause as libpng's own line on standard error says it.
struct Damaged {
    std::string what;
    std::string bytes;
    bool inImage;
    const char* libpng;
};

// The table of damaged files: checksums, cuts, impossible header values,
// chunk lengths, zlib streams, filter bytes, PLTE and tRNS misuse. The base
// pictures are 2 x 2: RGB, palette (two entries) and grey.
std::vector<Damaged> damagedFiles();

}  // namespace pngfixtures
