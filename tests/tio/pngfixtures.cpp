/*
 * Builds PNG files in memory, in two ways. encode() has libpng write a valid picture from raw
 * samples, while the chunk functions join bytes by hand and so can also produce files that libpng
 * would refuse to write. The chunk functions stack up: chunkClaiming() adds length and checksum,
 * chunk() gives it the true length, and ihdr(), idat() and iend() build on chunk(). damagedFiles()
 * combines these pieces, sometimes cutting them or flipping a bit, into a list of broken files
 * with the error text expected for them.
 */
#include "pngfixtures.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <utility>

namespace pngfixtures {

namespace {

void append(png_structp png, png_bytep data, png_size_t length)
{
    // The I/O pointer is the output string that encode() registers. libpng calls this many times
    // per file, so the bytes must be appended, not assigned.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// There is nothing to flush, but a null pointer in its place would make libpng fall back to its
// default, which treats the I/O pointer as a FILE*.
void flush(png_structp) {}

// A fixture the writer refuses is a mistake in the test.
[[noreturn]] void refuse(png_structp, png_const_charp message)
{
    // libpng requires that an error callback does not return, and encode() sets no jump point to
    // come back to, so the process is stopped here.
    std::fprintf(stderr, "fixture refused by libpng: %s\n", message);
    std::abort();
}

std::string bigEndian(uint32_t v)
{
    // PNG stores its integers with the highest byte first. The casts keep the low 8 bits of each
    // shift: 13 becomes 00 00 00 0D.
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// CRC-32 as PNG uses it, computed bit by bit without a table. It is separate from libpng, so
// hand-made chunks can carry a correct checksum whatever else is wrong with them. For the bytes
// "IEND" it gives 0xAE426082.
uint32_t crc(const std::string& bytes)
{
    uint32_t c = 0xFFFFFFFFu;
    // The loop variable is unsigned char because a signed char of 0x89 would widen to 0xFFFFFF89
    // and spoil the upper bits of c.
    for (unsigned char b : bytes) {
        c ^= b;
        // 0u - (c & 1u) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

}  // namespace

// Writes the picture as a complete PNG and returns its bytes. The header must be set first,
// because the channel count and row size are derived from it; palette and transparency must be set
// before png_write_info() writes them out. An invalid combination ends in refuse().
std::string encode(const Picture& p)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, refuse, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, append, flush);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, p.width, p.height, p.bitDepth, p.colourType,
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // The palette is a flat list of red, green and blue values. Comparing i + 2 with the size
    // drops an incomplete last entry, so 7 values give 2 colours, and it also works for an empty
    // list, where size() - 2 would wrap round.
    for (size_t i = 0; i + 2 < p.palette.size(); i += 3) palette.push_back({p.palette[i], p.palette[i + 1], p.palette[i + 2]});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    std::vector<png_byte> alpha(p.paletteAlpha.begin(), p.paletteAlpha.end());
    png_color_16 colour{};
    // The alpha list may be shorter than the palette; PNG treats the remaining entries as opaque.
    if (!alpha.empty()) png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
    // One value names a transparent grey level and three name a transparent RGB colour. With any
    // other count this step writes no tRNS chunk.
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
    // Samples per row, not pixels: an RGB picture 2 pixels wide has 6. p.samples must hold this
    // many for every row, channels interleaved and rows from top to bottom, since the index below
    // is not checked.
    const size_t perRow = size_t(p.width) * channels;
    // The zero fill is needed because samples below 8 bits are merged in with OR.
    std::vector<std::vector<png_byte>> rows(p.height, std::vector<png_byte>(png_get_rowbytes(png, info), 0));
    for (int y = 0; y < p.height; ++y) {
        for (size_t i = 0; i < perRow; ++i) {
            const unsigned v = p.samples[y * perRow + i];
            std::vector<png_byte>& row = rows[y];
            if (p.bitDepth == 16) {
                // 16-bit samples go high byte first: 0x1234 is stored as 12 34.
                row[2 * i] = png_byte(v >> 8);
                row[2 * i + 1] = png_byte(v);
            } else if (p.bitDepth == 8) {
                row[i] = png_byte(v);
            } else {
                // Samples fill each byte from its high end. At depth 2, sample 5 starts at bit 10,
                // which is byte 1, and is shifted left by 8 - 2 - 2 = 4, so a value of 3 adds
                // 0x30. Depths 1, 2 and 4 divide 8, so a sample never straddles two bytes. A value
                // too large for the depth would spill into its neighbours.
                const size_t bit = i * p.bitDepth;
                row[bit / 8] |= png_byte(v << (8 - p.bitDepth - bit % 8));
            }
        }
    }
    std::vector<png_bytep> pointers;
    // The pointers refer into rows, which must not be resized until the image is written.
    // png_write_image() takes the whole picture and makes the interlace passes itself.
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

const std::string& signature()
{
    // The length is given explicitly, and the static string lets callers keep the reference.
    static const std::string bytes("\x89PNG\r\n\x1a\n", 8);
    return bytes;
}

std::string chunk(const std::string& type, const std::string& data)
{
    return chunkClaiming(uint32_t(data.size()), type, data);
}

// Writes the given length unchecked, while the checksum covers the type and the data really
// present. PNG leaves the length out of the checksum, so a false length is the only fault in the
// chunk. The honest length counts the data alone, without type or checksum.
std::string chunkClaiming(uint32_t length, const std::string& type, const std::string& data)
{
    return bigEndian(length) + type + data + bigEndian(crc(type + data));
}

std::string ihdr(const Header& h)
{
    // Two 4-byte sizes and five single bytes make the 13 data bytes PNG prescribes, or 25 with
    // length, type and checksum. Values are not checked, so impossible headers can be written too.
    return chunk("IHDR", bigEndian(h.width) + bigEndian(h.height) + char(h.bitDepth) + char(h.colourType) +
                             char(h.compression) + char(h.filter) + char(h.interlace));
}

std::string header(const Header& h)
{
    return signature() + ihdr(h);
}

std::string header(uint32_t width, uint32_t height, int bitDepth, int colourType)
{
    // Compression, filter and interlace keep the defaults of Header.
    Header h;
    h.width = width;
    h.height = height;
    h.bitDepth = bitDepth;
    h.colourType = colourType;
    return header(h);
}

std::string zlib(const std::string& bytes)
{
    // compressBound() gives the largest size the result can take. compress2() then replaces size
    // with the real one, and the string is cut to it.
    uLongf size = compressBound(uLong(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  uLong(bytes.size()), 9) != Z_OK)
        std::abort();
    out.resize(size);
    return out;
}

// The rows must already contain the filter type byte that PNG puts before each row; it is not
// added here.
std::string idat(const std::string& rows)
{
    return chunk("IDAT", zlib(rows));
}

std::string iend()
{
    return chunk("IEND", "");
}

// Returns a copy with the lowest bit of one byte inverted. A negative position counts from the
// end, so -1 on a chunk hits the last byte of its checksum and leaves the data intact. A position
// outside the string makes at() throw.
std::string flipped(std::string bytes, long at)
{
    const size_t i = at < 0 ? bytes.size() - size_t(-at) : size_t(at);
    bytes.at(i) = char(bytes[i] ^ 0x01);
    return bytes;
}

std::string afterHeader(const std::string& png, const std::string& extra)
{
    // The sum is 33, so the extra bytes land directly before the chunk that follows IHDR. This
    // holds for a file that starts with the signature and a regular IHDR.
    const size_t end = 8 + 8 + 13 + 4;  // signature, IHDR length and type, its 13 bytes, CRC
    return png.substr(0, end) + extra + png.substr(end);
}

// Finds the first chunk of the given type and returns the offset of its data, not of the chunk. It
// walks from chunk to chunk, so the same four letters inside image data cannot match. An absent
// type aborts.
size_t chunkData(const std::string& png, const std::string& type)
{
    size_t at = 8;
    while (at + 8 <= png.size()) {
        const uint32_t length = uint32_t((unsigned char)png[at]) << 24 | uint32_t((unsigned char)png[at + 1]) << 16 |
                                uint32_t((unsigned char)png[at + 2]) << 8 | uint32_t((unsigned char)png[at + 3]);
        if (png.compare(at + 4, 4, type) == 0) return at + 8;
        // Length, type and checksum take 4 bytes each. From IHDR at offset 8, with 13 data bytes,
        // the next chunk is at 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    std::abort();
}


namespace {

std::string pngOf(std::initializer_list<std::string> chunks)
{
    // Neither order nor completeness is checked, so a missing, repeated or misplaced chunk is
    // simply a different list.
    std::string file = signature();
    for (const std::string& c : chunks) file += c;
    return file;
}

// w x h 8-bit RGB of random colours.
std::string randomRgb(int w, int h)
{
    // The fixed seed gives the same file on each run. Random colours hardly compress, so a 64 x 64
    // picture with 64 * 64 * 3 = 12288 sample bytes stays long enough for the cut at 8000 bytes to
    // fall inside its image data.
    std::mt19937 random(5);
    Picture p;
    p.width = w;
    p.height = h;
    for (int i = 0; i < w * h * 3; ++i) p.samples.push_back(uint16_t(random() & 0xFF));
    return encode(p);
}

}  // namespace

std::vector<Damaged> damagedFiles()
{
    Header rgb;
    rgb.width = rgb.height = 2;
    // Two rows of a filter byte 0 and two RGB pixels, 7 bytes each. The length 14 is needed
    // because the text contains zero bytes, at which a plain C string would end.
    const std::string rgbRows("\0\1\2\3\4\5\6\0\7\10\11\12\13\14", 14);
    const std::string rgbData = idat(rgbRows);
    const std::string good = pngOf({ihdr(rgb), rgbData, iend()});
    // The first chunk after IHDR starts at 33, be it IDAT or PLTE. A cut at idatAt + 10 thus
    // leaves 2 data bytes of PLTE, and one at idatAt + 12 leaves 4 of IDAT.
    const size_t idatAt = 8 + 25;

    Header indexed = rgb;
    indexed.colourType = 3;
    // Each row is a filter byte and two palette indexes, which point into the two colours, red and
    // green, defined next.
    const std::string indexRows("\0\0\1\0\1\0", 6);
    const std::string plte = chunk("PLTE", std::string("\xFF\0\0\0\xFF\0", 6));
    const std::string goodIndexed = pngOf({ihdr(indexed), plte, idat(indexRows), iend()});

    Header rgba = rgb;
    rgba.colourType = 6;
    Header grey = rgb;
    grey.colourType = 0;
    const std::string text = chunk("tEXt", std::string("Title\0Lindoria", 14));
    // The image data stays that of the 2 x 2 picture whatever the header says, so the header is
    // the part that varies between these cases.
    auto headerOnly = [&](const Header& h) { return pngOf({ihdr(h), rgbData, iend()}); };

    // An entry has a name, the file, a flag and the expected error text. The flag is true for
    // faults that show once image data is read or later, and false for those met before. Damage is
    // kept to one layer: the wrong zlib checksum is flipped before chunk() computes the CRC, so
    // the chunk itself stays valid. The stored block declares length 0x000E = 14, but the
    // following field, which must be its complement 0xFFF1, is 0.
    std::vector<Damaged> cases = {
        // Checksums.
        {"IHDR checksum wrong", pngOf({flipped(ihdr(rgb), -1), rgbData, iend()}), false, "IHDR: CRC error"},
        {"PLTE checksum wrong", pngOf({ihdr(indexed), flipped(plte, -1), idat(indexRows), iend()}), false,
         "PLTE: CRC error"},
        {"ancillary chunk checksum wrong", pngOf({ihdr(rgb), flipped(text, -1), rgbData, iend()}), false,
         "tEXt: CRC error"},
        {"IDAT checksum wrong", pngOf({ihdr(rgb), flipped(rgbData, -1), iend()}), true, "IDAT: CRC error"},
        {"IEND checksum wrong", pngOf({ihdr(rgb), rgbData, flipped(iend(), -1)}), true, "IEND: CRC error"},
        // Cut short.
        {"signature only", good.substr(0, 8), false, "Read Error"},
        {"cut in IHDR", good.substr(0, 20), false, "Read Error"},
        {"cut in PLTE", goodIndexed.substr(0, idatAt + 10), false, "Read Error"},
        {"cut in IDAT", good.substr(0, idatAt + 12), true, "Read Error"},
        {"cut by 12 bytes: no IEND", good.substr(0, good.size() - 12), true, "Read Error"},
        {"cut by 1 byte, in IEND's checksum", good.substr(0, good.size() - 1), true, "Read Error"},
        {"cut in the image data of a larger picture", randomRgb(64, 64).substr(0, 8000), true, "Read Error"},
        {"IHDR and nothing after it", pngOf({ihdr(rgb)}), false, "Read Error"},
        // Impossible header values.
        {"width zero", headerOnly({0, 2}), false, "Image width is zero"},
        {"height zero", headerOnly({2, 0}), false, "Image height is zero"},
        {"width beyond 31 bits", headerOnly({0x80000000u, 2}), false, "out of range"},
        {"too wide for a surface", headerOnly({16384, 1}), false, "exceeds user limit"},
        {"too tall for a surface", headerOnly({1, 65536}), false, "exceeds user limit"},
        {"too many pixels", headerOnly({8193, 8193}), false, "too large"},
        {"larger than libpng allows", headerOnly({0x7FFFFFFF, 0x7FFFFFFF}), false, "IHDR"},
        {"interlace method 2", headerOnly({2, 2, 8, 2, 0, 0, 2}), false, "interlace"},
        {"compression method 1", headerOnly({2, 2, 8, 2, 1, 0, 0}), false, "compression"},
        {"filter method 1", headerOnly({2, 2, 8, 2, 0, 1, 0}), false, "filter"},
        {"IHDR of 12 bytes", pngOf({chunk("IHDR", ihdr(rgb).substr(8, 12)), rgbData, iend()}), false, "IHDR: invalid"},
        {"two IHDR chunks", pngOf({ihdr(rgb), ihdr(rgb), rgbData, iend()}), false, "IHDR"},
        {"IDAT before IHDR", pngOf({rgbData, ihdr(rgb), iend()}), false, "IHDR"},
        {"IEND before any IDAT", pngOf({ihdr(rgb), iend()}), false, "IEND: out of place"},
        // Chunk lengths beyond what a chunk or the file can hold.
        {"chunk length beyond 31 bits", pngOf({ihdr(rgb), chunkClaiming(0x80000000u, "tEXt", "x"), rgbData, iend()}),
         false, "out of range"},
        {"ancillary chunk longer than the file", pngOf({ihdr(rgb), chunkClaiming(0x7FFFFF00u, "tEXt", "x")}), false,
         "tEXt"},
        {"IDAT longer than the file", pngOf({ihdr(rgb), chunkClaiming(100000, "IDAT", zlib(rgbRows))}), true,
         "Read Error"},
        // 69 bytes cannot hold 8192 x 8192 pixels, whatever the compression.
        {"8192 x 8192 declared in 69 bytes", headerOnly({8192, 8192}), true, "too small for the image"},
        // Broken zlib streams.
        {"IDAT not a zlib stream", pngOf({ihdr(rgb), chunk("IDAT", "no zlib stream"), iend()}), true,
         "incorrect header check"},
        {"stored block with wrong lengths",
         pngOf({ihdr(rgb), chunk("IDAT", std::string("\x78\x01\x01\x0E\x00\x00\x00", 7) + rgbRows), iend()}), true,
         "invalid stored block lengths"},
        {"zlib stream of one row of two", pngOf({ihdr(rgb), idat(rgbRows.substr(0, 7)), iend()}), true,
         "Not enough image data"},
        {"zlib stream cut", pngOf({ihdr(rgb), chunk("IDAT", zlib(rgbRows).substr(0, 8)), iend()}), true,
         "Not enough image data"},
        {"zlib checksum wrong", pngOf({ihdr(rgb), chunk("IDAT", flipped(zlib(rgbRows), -1)), iend()}), true,
         "incorrect data check"},
        {"more image data than the picture holds", pngOf({ihdr(rgb), idat(rgbRows + rgbRows), iend()}), true,
         "Too much image data"},
        {"zero-length IDAT", pngOf({ihdr(rgb), chunk("IDAT", ""), iend()}), true, "Not enough image data"},
        {"IDAT split by another chunk", pngOf({ihdr(rgb), chunk("IDAT", zlib(rgbRows).substr(0, 6)), text,
                                            chunk("IDAT", zlib(rgbRows).substr(6)), iend()}),
         true, "Not enough image data"},
        // Filter bytes.
        {"filter type 5", pngOf({ihdr(rgb), idat(std::string("\5", 1) + rgbRows.substr(1)), iend()}), true,
         "bad adaptive filter value"},
        // PLTE misuse.
        {"palette picture without PLTE", pngOf({ihdr(indexed), idat(indexRows), iend()}), false,
         "Missing PLTE before IDAT"},
        {"PLTE of 4 bytes", pngOf({ihdr(indexed), chunk("PLTE", "\1\2\3\4"), idat(indexRows), iend()}), false,
         "PLTE: invalid"},
        {"PLTE of 257 entries", pngOf({ihdr(indexed), chunk("PLTE", std::string(771, '\7')), idat(indexRows), iend()}),
         false, "PLTE: invalid"},
        {"empty PLTE", pngOf({ihdr(indexed), chunk("PLTE", ""), idat(indexRows), iend()}), false, "Invalid palette"},
        {"two PLTE chunks", pngOf({ihdr(indexed), plte, plte, idat(indexRows), iend()}), false, "PLTE: duplicate"},
        {"PLTE in a grey picture", pngOf({ihdr(grey), plte, idat(indexRows), iend()}), false, "PLTE: ignored"},
        {"PLTE after the image data", pngOf({ihdr(rgb), rgbData, plte, iend()}), true, "PLTE: out of place"},
        // tRNS misuse.
        {"tRNS before PLTE", pngOf({ihdr(indexed), chunk("tRNS", "\0"), plte, idat(indexRows), iend()}), false,
         "tRNS: out of place"},
        {"tRNS longer than the palette", pngOf({ihdr(indexed), plte, chunk("tRNS", "\0\0\0"), idat(indexRows), iend()}),
         false, "tRNS: invalid"},
        {"tRNS in an RGBA picture", pngOf({ihdr(rgba), chunk("tRNS", std::string(6, '\0')), rgbData, iend()}), false,
         "tRNS: invalid with alpha channel"},
        {"tRNS of 4 bytes in an RGB picture", pngOf({ihdr(rgb), chunk("tRNS", std::string(4, '\0')), rgbData, iend()}),
         false, "tRNS: invalid"},
        {"two tRNS chunks", pngOf({ihdr(rgb), chunk("tRNS", std::string(6, '\0')), chunk("tRNS", std::string(6, '\0')),
                                  rgbData, iend()}),
         false, "tRNS: duplicate"},
        {"tRNS after the image data", pngOf({ihdr(rgb), rgbData, chunk("tRNS", std::string(6, '\0')), iend()}), true,
         "tRNS: out of place"},
    };
    // Pairs of bit depth and colour type that PNG does not have.
    for (const auto& [depth, colour] : {std::pair{4, 2}, {1, 2}, {16, 3}, {3, 0}, {4, 4}, {2, 6}, {8, 1}, {8, 5}, {8, 7}}) {
        // Starting from the valid header leaves the pair as the only fault. For example, 16 bits
        // with colour type 3 is refused because palette indexes have at most 8 bits.
        Header h = rgb;
        h.bitDepth = depth;
        h.colourType = colour;
        cases.push_back({"bit depth " + std::to_string(depth) + " with colour type " + std::to_string(colour),
                         headerOnly(h), false, "IHDR"});
    }
    return cases;
}

}  // namespace pngfixtures
