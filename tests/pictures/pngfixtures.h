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

// One chunk: length, type, data and CRC.
std::string chunk(const std::string& type, const std::string& data);
// The PNG signature and an IHDR chunk with the given fields.
std::string header(uint32_t width, uint32_t height, int bitDepth = 8, int colourType = 2);
// png with extra inserted right after its IHDR chunk.
std::string afterHeader(const std::string& png, const std::string& extra);
// The offset of the data of the first chunk of that type in png.
size_t chunkData(const std::string& png, const std::string& type);

}  // namespace pngfixtures
