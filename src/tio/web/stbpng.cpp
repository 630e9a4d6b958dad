// Reading a PNG file with stb_image, refusing what libpng refuses.
//
// stb_image decodes well but checks little: it reads no chunk checksum, no
// zlib checksum, and takes chunks in places libpng will not. So the file is
// first walked chunk by chunk here, in the order libpng reads it and with the
// checks libpng makes as the demo's reader sets it up (benign errors are
// errors, a bad checksum is an error in every chunk, the colour-space chunks
// are skipped unread, the surface limits are user limits, the file is read to
// the end of IEND), and each refusal is given the stage libpng would be in:
// the header and the chunks up to the first IDAT header are init_io, the image
// data and everything after it are read_image. A file too small to hold its
// pixels is refused before anything is allocated for them.
//
// The image data is then inflated once here, to check its length, its row
// filters and its Adler-32 as zlib does, and stb_image decodes a clean copy
// of the file that holds only the chunks it needs (IHDR, PLTE, tRNS, IDAT,
// IEND), with the palette filled to 256 entries as libpng fills it (black),
// and the transparent grey value cut to the bit depth as libpng cuts it.
// 16-bit pictures are decoded at 16 bits and rounded as libpng rounds them.
#include "tio/web/stbpng.h"

#include <stb_image.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "services/errormanager.h"
#include "tio/pngcheck.h"

namespace tio {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kChunkMallocMax = 8000000;  // libpng's PNG_USER_CHUNK_MALLOC_MAX
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;

constexpr std::uint32_t chunkType(const char (&name)[5])
{
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
           std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint8_t(name[3]);
}

constexpr std::uint32_t kIHDR = chunkType("IHDR");
constexpr std::uint32_t kPLTE = chunkType("PLTE");
constexpr std::uint32_t kIDAT = chunkType("IDAT");
constexpr std::uint32_t kIEND = chunkType("IEND");
constexpr std::uint32_t kTRNS = chunkType("tRNS");
constexpr std::uint32_t kBKGD = chunkType("bKGD");
constexpr std::uint32_t kHIST = chunkType("hIST");
constexpr std::uint32_t kSBIT = chunkType("sBIT");
constexpr std::uint32_t kPHYS = chunkType("pHYs");
constexpr std::uint32_t kOFFS = chunkType("oFFs");
constexpr std::uint32_t kTIME = chunkType("tIME");

std::uint32_t be32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void putBe32(Bytes& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

const std::array<std::uint32_t, 256>& crcTable()
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t n)
{
    const auto& table = crcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(const std::uint8_t* p, std::size_t n)
{
    std::uint32_t a = 1, b = 0;
    while (n > 0) {
        const std::size_t block = n < 5552 ? n : 5552;  // no overflow before the modulo
        for (std::size_t i = 0; i < block; ++i) {
            a += p[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
        p += block;
        n -= block;
    }
    return b << 16 | a;
}

int channelsOf(int colourType)
{
    switch (colourType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
    }
}

bool validDepth(int colourType, int depth)
{
    switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int depth = 0;
    int colourType = 0;
    int interlace = 0;
    int channels() const { return channelsOf(colourType); }
    // Bytes of one filtered row of w pixels, without its filter byte.
    std::size_t rowBytes(std::uint32_t w) const { return (std::size_t(w) * channels() * depth + 7) / 8; }
};

// The rows of the image data as libpng reads them: one pass, or the seven
// Adam7 passes (a pass with no pixels has no rows).
template <typename Row>
void forEachPass(const Header& h, Row row)
{
    if (!h.interlace) {
        row(h.width, h.height);
        return;
    }
    static const int x0[7] = {0, 4, 0, 2, 0, 1, 0}, dx[7] = {8, 8, 4, 4, 2, 2, 1};
    static const int y0[7] = {0, 0, 4, 0, 2, 0, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    for (int p = 0; p < 7; ++p) {
        const std::uint32_t w = h.width > std::uint32_t(x0[p]) ? (h.width - x0[p] + dx[p] - 1) / dx[p] : 0;
        const std::uint32_t rows = h.height > std::uint32_t(y0[p]) ? (h.height - y0[p] + dy[p] - 1) / dy[p] : 0;
        if (w > 0 && rows > 0) row(w, rows);
    }
}

// What the walk keeps for the decoder.
struct Picture {
    Header header;
    Bytes palette;   // PLTE data
    Bytes tRNS;      // tRNS data
    Bytes imageData; // the IDAT chunks, joined
};

class Walk {
public:
    explicit Walk(const Bytes& file) : file(file) {}

    Picture run()
    {
        std::size_t pos = 8;
        // The image data runs to the first chunk that is not IDAT; the chunks
        // after it are read as libpng's png_read_end reads them, to IEND.
        while (stage != Stage::Ended) {
            if (file.size() - pos < 8) fail("", "Read Error");
            const std::uint32_t length = be32(&file[pos]);
            const std::uint8_t* typeBytes = &file[pos + 4];
            const std::uint32_t type = be32(typeBytes);
            name.assign(reinterpret_cast<const char*>(typeBytes), 4);
            if (stage == Stage::Image && type != kIDAT) stage = Stage::ImageDone;
            if (length > kMaxChunkLength) fail(name, "PNG unsigned integer out of range");
            for (int i = 0; i < 4; ++i) {
                const std::uint8_t c = typeBytes[i];
                if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) fail(name, "invalid chunk type");
            }
            checkLength(type, length);
            if (type == kIDAT && stage == Stage::Header) beforeImage();
            if (type == kIDAT && stage == Stage::ImageDone) fail(name, "Too many IDATs found");
            if (type == kIDAT) stage = Stage::Image;
            const bool critical = (typeBytes[0] & 0x20) == 0;
            // libpng checks an ancillary chunk's place and length before its
            // checksum: such a chunk fails even when its checksum is bad.
            if (!critical) placeAncillary(type, length);
            if (file.size() - pos - 8 < std::size_t(length) + 4) fail(name, "Read Error");
            const std::uint8_t* data = &file[pos + 8];
            if (crc32(typeBytes, std::size_t(length) + 4) != be32(data + length)) {
                fail(name, "CRC error");
            } else if (critical) {
                handleCritical(type, data, length);
            } else {
                readAncillary(type, data, length);
            }
            pos += 12 + std::size_t(length);
        }
        return std::move(picture);
    }

    // The message of a refusal at the current stage, after the reason on
    // standard error (as libpng writes its own).
    [[noreturn]] void fail(const std::string& chunk, const char* why)
    {
        std::fprintf(stderr, "png error: %s%s%s\n", chunk.c_str(), chunk.empty() ? "" : ": ", why);
        std::fflush(stderr);
        ts::error.add(stage == Stage::Header ? png::kInitIoError : png::kReadImageError);
    }

private:
    enum class Stage { Header, Image, ImageDone, Ended };

    // libpng's png_check_chunk_length: chunks up to its allocation limit,
    // the image data up to what the picture can need.
    void checkLength(std::uint32_t type, std::uint32_t length)
    {
        std::uint64_t limit = kChunkMallocMax;
        if (type == kIDAT) {
            const Header& h = picture.header;
            std::uint64_t rowFactor = std::uint64_t(h.width) * h.channels() * (h.depth > 8 ? 2 : 1) + 1 +
                                      (h.interlace ? 6 : 0);
            std::uint64_t idatLimit = kMaxChunkLength;
            if (h.height <= 0xFFFFFFFFu / rowFactor) idatLimit = std::uint64_t(h.height) * rowFactor;
            rowFactor = rowFactor > 32566 ? 32566 : rowFactor;
            idatLimit += 6 + 5 * (idatLimit / rowFactor + 1);
            if (idatLimit > kMaxChunkLength) idatLimit = kMaxChunkLength;
            if (idatLimit > limit) limit = idatLimit;
        }
        if (length > limit) fail(name, "chunk data is too large");
    }

    void beforeImage()
    {
        if (!seen(kIHDR)) fail(name, "Missing IHDR before IDAT");
        if (picture.header.colourType == 3 && !seen(kPLTE)) fail(name, "Missing PLTE before IDAT");
    }

    bool seen(std::uint32_t type) const
    {
        for (std::uint32_t t : seenTypes)
            if (t == type) return true;
        return false;
    }

    void handleCritical(std::uint32_t type, const std::uint8_t* data, std::uint32_t length)
    {
        if (type == kIHDR) return header(data, length);
        if (!seen(kIHDR)) fail(name, "missing IHDR");
        const Header& h = picture.header;
        if (stage == Stage::ImageDone && type == kPLTE) fail(name, seen(kPLTE) ? "duplicate" : "out of place");
        if (type == kIDAT) {
            if (!seen(kIDAT)) seenTypes.push_back(kIDAT);
            picture.imageData.insert(picture.imageData.end(), data, data + length);
        } else if (type == kPLTE) {
            if (seen(kPLTE)) fail(name, "duplicate");
            seenTypes.push_back(kPLTE);
            if (h.colourType == 0 || h.colourType == 4) fail(name, "ignored in grayscale PNG");
            if (length > 768 || length % 3 != 0) fail(name, "invalid");
            if (length == 0) fail(name, "Invalid palette");
            const std::uint32_t most = h.colourType == 3 ? (1u << h.depth) * 3 : 768;
            picture.palette.assign(data, data + (length < most ? length : most));
        } else if (type == kIEND) {
            if (stage != Stage::ImageDone) fail(name, "out of place");
            if (length != 0) fail(name, "invalid");
            stage = Stage::Ended;
        } else {
            fail(name, "unhandled critical chunk");
        }
    }

    // The checks of libpng's handlers of the ancillary chunks it reads that
    // come before the checksum: place, repetition, length.
    void placeAncillary(std::uint32_t type, std::uint32_t length)
    {
        static const std::uint32_t kKnown[] = {kTRNS, kBKGD, kHIST, kSBIT, kPHYS, kOFFS, kTIME,
                                               chunkType("tEXt"), chunkType("zTXt"), chunkType("iTXt"),
                                               chunkType("sPLT"), chunkType("pCAL"), chunkType("sCAL"),
                                               chunkType("eXIf")};
        bool known = false;
        for (std::uint32_t k : kKnown) known = known || k == type;
        if (!known) return;  // skipped unread, as the colour-space chunks are
        if (!seen(kIHDR)) fail(name, "missing IHDR");
        // After the image data only text, time and Exif may come.
        static const std::uint32_t kBeforeImage[] = {kTRNS, kBKGD, kHIST, kSBIT, kPHYS, kOFFS,
                                                     chunkType("pCAL"), chunkType("sCAL"), chunkType("sPLT")};
        if (stage == Stage::ImageDone)
            for (std::uint32_t k : kBeforeImage)
                if (k == type) fail(name, "out of place");
        const Header& h = picture.header;
        const bool once = seen(type);
        if (type == kTRNS) {
            if (h.colourType == 3 && !seen(kPLTE)) fail(name, "out of place");
            if (once) fail(name, "duplicate");
            if (h.colourType == 0 && length != 2) fail(name, "invalid");
            if (h.colourType == 2 && length != 6) fail(name, "invalid");
            if (h.colourType == 3 && (length == 0 || length > 256 || length > picture.palette.size() / 3))
                fail(name, "invalid");
            if (h.colourType == 4 || h.colourType == 6) fail(name, "invalid with alpha channel");
        } else if (type == kBKGD) {
            if (h.colourType == 3 && !seen(kPLTE)) fail(name, "out of place");
            if (once) fail(name, "duplicate");
            const std::uint32_t want = h.colourType == 3 ? 1 : (h.colourType & 2) ? 6 : 2;
            if (length != want) fail(name, "invalid");
        } else if (type == kHIST) {
            if (!seen(kPLTE)) fail(name, "out of place");
            if (once) fail(name, "duplicate");
            if (length != picture.palette.size() / 3 * 2) fail(name, "invalid");
        } else if (type == kSBIT) {
            if (seen(kPLTE)) fail(name, "out of place");
            if (once) fail(name, "duplicate");
            if (length != (h.colourType == 3 ? 3u : std::uint32_t(h.channels()))) fail(name, "invalid");
        } else if (type == kPHYS || type == kOFFS) {
            if (once) fail(name, "duplicate");
            if (length != 9) fail(name, "invalid");
        } else if (type == kTIME) {
            if (once) fail(name, "duplicate");
            if (length != 7) fail(name, "invalid");
        }
        if (!once) seenTypes.push_back(type);
    }

    // The checks libpng makes on the data of an ancillary chunk whose
    // checksum is right, and what the decoder needs of it.
    void readAncillary(std::uint32_t type, const std::uint8_t* data, std::uint32_t length)
    {
        const Header& h = picture.header;
        if (type == kTRNS) {
            picture.tRNS.assign(data, data + length);
        } else if (type == kBKGD) {
            if (h.colourType == 3 && data[0] >= picture.palette.size() / 3) fail(name, "invalid index");
        } else if (type == kSBIT) {
            const int most = h.colourType == 3 ? 8 : h.depth;
            for (std::uint32_t i = 0; i < length; ++i)
                if (data[i] == 0 || data[i] > most) fail(name, "invalid");
        }
    }

    void header(const std::uint8_t* data, std::uint32_t length)
    {
        if (seen(kIHDR)) fail(name, "out of place");
        seenTypes.push_back(kIHDR);
        if (length != 13) fail(name, "invalid");
        Header& h = picture.header;
        h.width = be32(data);
        h.height = be32(data + 4);
        h.depth = data[8];
        h.colourType = data[9];
        h.interlace = data[12];
        const bool valid = h.width != 0 && h.height != 0 && h.width <= kMaxChunkLength &&
                           h.height <= kMaxChunkLength && validDepth(h.colourType, h.depth) && data[10] == 0 &&
                           data[11] == 0 && h.interlace <= 1;
        if (h.width > png::kMaxWidth || h.height > png::kMaxHeight) fail(name, "exceeds user limit");
        if (!valid) fail(name, "Invalid IHDR data");
        if (!png::fitsSurface(h.width, h.height)) fail(name, "Image is too large");
    }

    const Bytes& file;
    Picture picture;
    std::vector<std::uint32_t> seenTypes;
    std::string name;
    Stage stage = Stage::Header;
};

// The image data as zlib and libpng take it: a zlib stream of exactly the
// rows the picture needs, each with a known filter, and a right checksum.
void checkImageData(Walk& walk, const Picture& p)
{
    const Header& h = p.header;
    const Bytes& z = p.imageData;
    std::size_t expected = 0;
    forEachPass(h, [&](std::uint32_t w, std::uint32_t rows) { expected += std::size_t(rows) * (1 + h.rowBytes(w)); });

    if (z.size() < 6) walk.fail("IDAT", "Not enough image data");
    if ((z[0] & 0x0F) != 8 || (z[0] >> 4) > 7 || (z[0] * 256 + z[1]) % 31 != 0 || (z[1] & 0x20) != 0)
        walk.fail("IDAT", "invalid zlib header");
    std::unique_ptr<std::uint8_t[]> raw(new std::uint8_t[expected + 1]);
    // One byte more than the rows need shows data that goes on too long.
    const int got = stbi_zlib_decode_buffer(reinterpret_cast<char*>(raw.get()), int(expected + 1),
                                            reinterpret_cast<const char*>(z.data()), int(z.size()));
    if (got < 0) walk.fail("IDAT", "Decompression error");
    if (std::size_t(got) < expected) walk.fail("IDAT", "Not enough image data");
    if (std::size_t(got) > expected) walk.fail("IDAT", "Too much image data");
    if (adler32(raw.get(), expected) != be32(&z[z.size() - 4])) walk.fail("IDAT", "incorrect data check");

    std::size_t at = 0;
    forEachPass(h, [&](std::uint32_t w, std::uint32_t rows) {
        for (std::uint32_t r = 0; r < rows; ++r) {
            if (raw[at] > 4) walk.fail("IDAT", "bad adaptive filter value");
            at += 1 + h.rowBytes(w);
        }
    });
}

void putChunk(Bytes& out, const char (&type)[5], const std::uint8_t* data, std::size_t length)
{
    putBe32(out, std::uint32_t(length));
    out.insert(out.end(), type, type + 4);
    if (length > 0) out.insert(out.end(), data, data + length);
    putBe32(out, 0);  // stb_image reads no checksum
}

// The file as stb_image is to see it.
Bytes cleanCopy(const Picture& p)
{
    const Header& h = p.header;
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    putBe32(ihdr, h.width);
    putBe32(ihdr, h.height);
    ihdr.insert(ihdr.end(), {std::uint8_t(h.depth), std::uint8_t(h.colourType), 0, 0, std::uint8_t(h.interlace)});
    putChunk(out, "IHDR", ihdr.data(), ihdr.size());
    if (h.colourType == 3) {
        Bytes palette = p.palette;
        palette.resize(768, 0);  // indices past the palette are black, as in libpng
        putChunk(out, "PLTE", palette.data(), palette.size());
    }
    if (!p.tRNS.empty()) {
        Bytes trns = p.tRNS;
        if (h.colourType == 0 && h.depth < 8) {
            // libpng compares only the bits of the depth.
            trns[0] = 0;
            trns[1] &= std::uint8_t((1 << h.depth) - 1);
        }
        putChunk(out, "tRNS", trns.data(), trns.size());
    }
    putChunk(out, "IDAT", p.imageData.data(), p.imageData.size());
    putChunk(out, "IEND", nullptr, 0);
    return out;
}

Bytes readRest(std::FILE* file)
{
    Bytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};  // checked by openPicture
    std::uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

}  // namespace

SDL_Surface* loadPngWithStb(const char* path, std::uint64_t held)
{
    const Bytes file = readRest(png::openPicture(path));
    Walk walk(file);
    const Picture picture = walk.run();
    const Header& header = picture.header;
    if (!png::holdsItsPixels(static_cast<long long>(file.size()), header.width, header.height, header.depth,
                             header.channels()))
        walk.fail("", "File too small for the image its header declares");
    if (!png::withinBudget(held, header.width, header.height))
        ts::error.add(png::overBudget(path, header.width, header.height, held));
    checkImageData(walk, picture);
    const Bytes clean = cleanCopy(picture);

    const Header& h = picture.header;
    SDL_Surface* surface = SDL_CreateRGBSurface(0, int(h.width), int(h.height), 32, 0, 0, 0, 0);
    if (!surface) walk.fail("", "Not enough memory for the picture");
    auto* words = static_cast<std::uint32_t*>(surface->pixels);
    const std::size_t count = std::size_t(h.width) * h.height;
    int w = 0, hh = 0, n = 0;
    if (h.depth == 16) {
        stbi_us* rgba = stbi_load_16_from_memory(clean.data(), int(clean.size()), &w, &hh, &n, 4);
        if (!rgba) walk.fail("IDAT", stbi_failure_reason());
        for (std::size_t i = 0; i < count; ++i) {
            const stbi_us* p = rgba + 4 * i;
            words[i] = std::uint32_t(png::scale16(p[3])) << 24 | std::uint32_t(png::scale16(p[0])) << 16 |
                       std::uint32_t(png::scale16(p[1])) << 8 | png::scale16(p[2]);
        }
        stbi_image_free(rgba);
    } else {
        stbi_uc* rgba = stbi_load_from_memory(clean.data(), int(clean.size()), &w, &hh, &n, 4);
        if (!rgba) walk.fail("IDAT", stbi_failure_reason());
        for (std::size_t i = 0; i < count; ++i) {
            const stbi_uc* p = rgba + 4 * i;
            words[i] = std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        }
        stbi_image_free(rgba);
    }
    png::toDrawingWords(words, count);
    return surface;
}

}  // namespace tio
