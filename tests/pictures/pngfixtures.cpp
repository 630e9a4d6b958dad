/*
 * Builds PNG byte strings in memory along two paths. One hands a Picture to libpng's writer, whose
 * output callback appends to a local string that becomes the result. The other assembles
 * signature, lengths, types and CRCs by hand without checking the fields, so a test can produce
 * files libpng would refuse to write. The remaining helpers work on finished bytes, inserting data
 * after the IHDR or finding a chunk's data by walking the length fields.
 */
#include "pngfixtures.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

namespace pngfixtures {

namespace {

void append(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Nothing to do: append has already put the bytes in the string.
void flush(png_structp) {}

// A fixture the writer refuses is a mistake in the test.
[[noreturn]] void refuse(png_structp, png_const_charp message)
{
    std::fprintf(stderr, "fixture refused by libpng: %s\n", message);
    // libpng requires its error handler not to return; aborting here also spares encode a setjmp.
    std::abort();
}

std::string bigEndian(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

uint32_t crc(const std::string& bytes)
{
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        // One bit per step: 0u - (c & 1u) is all ones when the low bit is set and zero otherwise,
        // so the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

}  // namespace

std::string encode(const Picture& p)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, refuse, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, append, flush);
    png_set_IHDR(png, info, p.width, p.height, p.bitDepth, p.colourType,
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // An incomplete triple at the end is dropped.
    for (size_t i = 0; i + 2 < p.palette.size(); i += 3) palette.push_back({p.palette[i], p.palette[i + 1], p.palette[i + 2]});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    std::vector<png_byte> alpha(p.paletteAlpha.begin(), p.paletteAlpha.end());
    png_color_16 colour{};
    if (!alpha.empty()) png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
    if (p.transparent.size() == 1) {
        colour.gray = p.transparent[0];
        png_set_tRNS(png, info, nullptr, 0, &colour);
    } else if (p.transparent.size() == 3) {
        colour.red = p.transparent[0];
        colour.green = p.transparent[1];
        colour.blue = p.transparent[2];
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);

    // Pack the samples of each row at the bit depth of the file.
    const int channels = png_get_channels(png, info);
    const size_t perRow = size_t(p.width) * channels;
    // The row size is rounded up to whole bytes; the zero fill matters because samples below 8
    // bits are ORed in.
    std::vector<std::vector<png_byte>> rows(p.height, std::vector<png_byte>(png_get_rowbytes(png, info), 0));
    for (int y = 0; y < p.height; ++y) {
        for (size_t i = 0; i < perRow; ++i) {
            // Unchecked: samples must hold at least height * perRow values.
            const unsigned v = p.samples[y * perRow + i];
            std::vector<png_byte>& row = rows[y];
            if (p.bitDepth == 16) {
                row[2 * i] = png_byte(v >> 8);
                row[2 * i + 1] = png_byte(v);
            } else if (p.bitDepth == 8) {
                row[i] = png_byte(v);
            } else {
                const size_t bit = i * p.bitDepth;
                // The leftmost sample takes the high bits. At depth 2, sample 5 starts at bit 10,
                // so it goes into byte 1 shifted left by 8 - 2 - 2 = 4.
                row[bit / 8] |= png_byte(v << (8 - p.bitDepth - bit % 8));
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    // Takes full rows even for an interlaced picture; libpng makes the Adam7 passes itself.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string chunk(const std::string& type, const std::string& data)
{
    // The length counts the data alone, while the CRC covers type and data.
    return bigEndian(uint32_t(data.size())) + type + data + bigEndian(crc(type + data));
}

std::string header(uint32_t width, uint32_t height, int bitDepth, int colourType)
{
    const std::string fields = bigEndian(width) + bigEndian(height) + char(bitDepth) + char(colourType) + '\0' + '\0' + '\0';
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", fields);
}

std::string afterHeader(const std::string& png, const std::string& extra)
{
    // 33 bytes, which holds only if png starts with a signature and a 13-byte IHDR.
    const size_t end = 8 + 8 + 13 + 4;  // signature, IHDR length and type, its 13 bytes, CRC
    return png.substr(0, end) + extra + png.substr(end);
}

size_t chunkData(const std::string& png, const std::string& type)
{
    size_t at = 8;
    while (at + 8 <= png.size()) {
        const uint32_t length = uint32_t((unsigned char)png[at]) << 24 | uint32_t((unsigned char)png[at + 1]) << 16 |
                                uint32_t((unsigned char)png[at + 2]) << 8 | uint32_t((unsigned char)png[at + 3]);
        if (png.compare(at + 4, 4, type) == 0) return at + 8;
        // Steps over length, type and CRC (12 bytes) plus the data.
        at += 12 + length;
    }
    std::abort();
}

}  // namespace pngfixtures
