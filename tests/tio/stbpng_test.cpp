// The browser build's PNG reader (stb_image behind libpng's checks) against
// the desktop's libpng reader: for every file, the same pixels or the same
// refusal, message for message. Each file is read by both in child
// processes, as a refusal ends the process; what a child prints is its
// verdict: the size and a digest of the pixels, or the fatal message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "pngfixtures.h"
#include "testsupport.h"
#include "tio/pngcheck.h"
#include "tio/texture.h"
#include "tio/web/stbpng.h"

using pngfixtures::Picture;
using testsupport::runInChild;
using testsupport::TempDir;

namespace {

// What a reader makes of the file: "WxH digest", or the fatal message.
std::string verdict(const std::string& path, bool stb)
{
    // The surface is not freed, as the child ends right after printing. The digest takes w * h
    // words in a row, so both readers must return 32-bit surfaces without row padding.
    const auto result = runInChild([&] {
        SDL_Surface* s = stb ? tio::loadPngWithStb(path.c_str()) : tio::Texture().loadPNG(path.c_str());
        unsigned long long hash = 0xcbf29ce484222325ULL;
        const auto* words = static_cast<const uint32_t*>(s->pixels);
        // Multiplying after each word makes the digest depend on the order of the pixels as well
        // as their values, and the top byte of each word counts too.
        for (size_t i = 0; i < size_t(s->w) * size_t(s->h); ++i) hash = (hash ^ words[i]) * 0x100000001b3ULL;
        std::printf("%dx%d %016llx", s->w, s->h, hash);
    });
    // This text starts with neither "97 " nor "1 Error: ", so a test that asks for one of those
    // prefixes also fails when both readers die of the same signal.
    if (!result.exited) return "signal " + std::to_string(result.signal);
    // The exit status comes first: a loaded picture reads "97 24x16 " and its digest, a refusal "1
    // Error: " and the message.
    return std::to_string(result.status) + " " + result.out;
}

// Both readers over one file; returns the libpng reader's verdict.
std::string expectSame(const std::string& path, const std::string& what)
{
    // The libpng verdict is the expected value. A mismatch is reported with `what` and does not
    // stop the caller's loop.
    const std::string libpng = verdict(path, false);
    EXPECT_EQ(verdict(path, true), libpng) << what;
    return libpng;
}

// The directory must exist, since the iterator throws otherwise. Subdirectories are searched too,
// and the extension must be ".png" in lower case.
std::vector<std::string> pngFilesUnder(const std::string& directory)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
        if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
    // Directory iteration has no defined order; sorting keeps the order of the reports the same
    // from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(StbPng, EveryGeneratedPictureGivesTheSamePixels)
{
    const auto files = pngFilesUnder(testsupport::binaryDir() + "/data/textures");
    // Without a minimum, an empty directory would pass with nothing compared.
    ASSERT_GE(files.size(), 20u);
    for (const std::string& file : files) {
        const std::string v = expectSame(file, file);
        // expectSame is also content when both readers refuse a file alike, so loading has to be
        // asked for separately.
        EXPECT_EQ(v.rfind("97 ", 0), 0u) << file << " loads: " << v;
    }
}

TEST(StbPng, ThePngCorpusGivesTheSamePixelsOrTheSameRefusal)
{
    const char* corpus = std::getenv("LINDORIA_PNG_CORPUS");
    // The corpus is optional: the test is skipped when the variable is unset or names no
    // directory. The null check must come first, as is_directory cannot take a null path.
    if (!corpus || !std::filesystem::is_directory(corpus)) GTEST_SKIP() << "LINDORIA_PNG_CORPUS names no directory";
    const auto files = pngFilesUnder(corpus);
    ASSERT_GE(files.size(), 50u);
    int refused = 0;
    // The comparison adds 1 for a verdict that starts with "1 Error: " and 0 otherwise, so refused
    // counts the files that libpng itself turned down.
    for (const std::string& file : files) refused += expectSame(file, file).rfind("1 Error: ", 0) == 0;
    EXPECT_GE(refused, 20) << "the corpus's damaged files";
}

// Fills in what every picture here needs. The samples must number width * height * channels;
// interlacing, palette and tRNS keep their defaults until the caller sets them.
Picture picture(int colourType, int bitDepth, int width, int height, std::vector<uint16_t> samples)
{
    Picture p;
    p.colourType = colourType;
    p.bitDepth = bitDepth;
    p.width = width;
    p.height = height;
    p.samples = std::move(samples);
    return p;
}

// The fixed seed gives the same samples on every run. bitDepth only bounds the values, so it may
// be smaller than the picture's own depth, which keeps palette indices low: 2 gives 0 to 3.
std::vector<uint16_t> randomSamples(size_t n, int bitDepth, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint16_t> v(n);
    // The mask keeps the low bits: depth 4 gives 15, depth 16 gives 65535.
    for (auto& s : v) s = uint16_t(random() & ((1u << bitDepth) - 1));
    return v;
}

// Every colour type and depth, plain and interlaced, with and without tRNS,
// in sizes that leave Adam7 passes empty and part-filled.
TEST(StbPng, EveryKindOfPictureGivesTheSamePixels)
{
    struct Kind {
        int colourType;
        std::vector<int> depths;
    };
    // The pairs of colour type and depth that PNG allows: grey, RGB, palette, grey with alpha, RGB
    // with alpha.
    const Kind kinds[] = {{0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    TempDir dir;
    const std::string path = dir.file("kind.png");
    unsigned seed = 1;
    for (const Kind& kind : kinds) {
        for (int depth : kind.depths) {
            // A 1x1 picture has a pixel in the first Adam7 pass only. A width of 13 makes rows end
            // inside a byte at low depths: at depth 1 a plain row is 13 bits in 2 bytes.
            for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{13, 11}}) {
                for (bool interlaced : {false, true}) {
                    for (bool keyed : {false, true}) {
                        // PNG forbids tRNS in the two colour types that carry their own alpha
                        // channel.
                        if (keyed && (kind.colourType == 4 || kind.colourType == 6)) continue;
                        const int channels = kind.colourType == 2 ? 3 : kind.colourType == 4 ? 2 : kind.colourType == 6 ? 4 : 1;
                        // Every picture takes the next seed, so each has its own samples, and the
                        // fixed loop order keeps them the same between runs.
                        Picture p = picture(kind.colourType, depth, w, h, randomSamples(size_t(w) * h * channels, depth, seed++));
                        p.interlaced = interlaced;
                        if (kind.colourType == 3) {
                            // A palette one entry short of the depth's range: the
                            // last index is past its end (black in libpng).
                            const int entries = std::max(1, (1 << depth) - 1);
                            // Depth 2 gets 3 entries, leaving index 3 without a colour; depth 1
                            // gets a single entry. The cast wraps past 255, so i = 7 gives 264 and
                            // is stored as 8.
                            for (int i = 0; i < entries * 3; ++i) p.palette.push_back(uint8_t(i * 37 + 5));
                            if (keyed) p.paletteAlpha = {0, 127, 128, 255};
                            // Keeps tRNS no longer than the palette: depth 1 keeps {0}, depth 2
                            // keeps {0, 127, 128}, and deeper pictures keep all four. Without a
                            // key the list is empty and stays so.
                            p.paletteAlpha.resize(std::min<size_t>(p.paletteAlpha.size(), size_t(entries)));
                        } else if (keyed) {
                            // The first pixel's own colour, so some pixel matches.
                            p.transparent.assign(p.samples.begin(), p.samples.begin() + channels);
                        }
                        // The same file is overwritten for each picture, which works because both
                        // children have finished before expectSame returns.
                        dir.write("kind.png", pngfixtures::encode(p));
                        const std::string what = "type " + std::to_string(kind.colourType) + " depth " +
                                                 std::to_string(depth) + " " + std::to_string(w) + "x" +
                                                 std::to_string(h) + (interlaced ? " interlaced" : "") +
                                                 (keyed ? " tRNS" : "");
                        const std::string v = expectSame(path, what);
                        // All these pictures are valid, so a refusal shared by both readers is a
                        // failure as well.
                        EXPECT_EQ(v.rfind("97 ", 0), 0u) << what << ": " << v;
                    }
                }
            }
        }
    }
}

// Every 16-bit value, rounded to 8 bits as libpng rounds it.
TEST(StbPng, SixteenBitSamplesRoundAsInLibpng)
{
    // 256 x 256 is 65536 pixels, so each value appears exactly once, at column value % 256 of row
    // value / 256.
    std::vector<uint16_t> all(65536);
    for (size_t i = 0; i < all.size(); ++i) all[i] = uint16_t(i);
    TempDir dir;
    dir.write("grey16.png", pngfixtures::encode(picture(0, 16, 256, 256, all)));
    // The prefix checks only that the picture loaded at its full size; the rounding is compared
    // through the digests in expectSame.
    EXPECT_EQ(expectSame(dir.file("grey16.png"), "every 16-bit grey").rfind("97 256x256", 0), 0u);
}

// Damaged and malformed files: each refused by libpng is refused by the stb
// reader with the same message, at the same stage.
TEST(StbPng, DamagedFilesGetTheSameRefusal)
{
    std::mt19937 random(5);
    Picture rgb = picture(2, 8, 24, 16, randomSamples(24 * 16 * 3, 8, 9));
    const std::string good = pngfixtures::encode(rgb);
    // Two-bit samples in an 8-bit picture: the indices stay within 0 to 3, the four palette
    // entries set below.
    Picture pal = picture(3, 8, 4, 4, randomSamples(16, 2, 4));
    pal.palette = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::string palette = pngfixtures::encode(pal);
    const size_t idat = pngfixtures::chunkData(good, "IDAT");
    // The length field starts 8 bytes before the data, ahead of the 4-byte type, with its highest
    // byte first. Each char goes through uint8_t so that a byte above 127 is not sign-extended
    // into the higher bits.
    const uint32_t idatLength = uint32_t(uint8_t(good[idat - 8])) << 24 | uint32_t(uint8_t(good[idat - 7])) << 16 |
                                uint32_t(uint8_t(good[idat - 6])) << 8 | uint8_t(good[idat - 5]);
    const std::string zdata = good.substr(idat, idatLength);
    const std::string iend = pngfixtures::chunk("IEND", "");
    // Wraps a zlib stream in a file that is otherwise sound: the header matches the 24 x 16 RGB
    // picture and chunk computes a fresh CRC, so any fault lies in the stream itself.
    auto withData = [&](const std::string& z) {
        return pngfixtures::header(24, 16) + pngfixtures::chunk("IDAT", z) + iend;
    };
    // Changes one bit and leaves the stored CRC as it was, so a flip inside a chunk's data makes
    // its checksum wrong.
    auto flip = [](std::string s, size_t at) {
        s[at] = char(s[at] ^ 0x10);
        return s;
    };
    // A zlib stream ends with its Adler-32 checksum. Changing it here, before withData computes
    // the chunk's CRC, leaves the zlib checksum as the only one that fails.
    std::string badAdler = zdata;
    badAdler[badAdler.size() - 1] = char(badAdler.back() ^ 1);

    // Offsets count from an 8-byte signature and a 25-byte IHDR chunk (length 4, type 4, data 13,
    // CRC 4). Byte 18 is thus inside the width, a cut at 20 ends just after it, and substr(8, 25)
    // is the whole IHDR. The + 4 after the image data keeps its CRC. Strings holding zero bytes
    // need an explicit length, or they would end at the first zero. The last two entries insert
    // only a length and a type, so the chunks that follow are read as their data.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"signature only", good.substr(0, 8)},
        {"header cut", good.substr(0, 20)},
        {"header checksum wrong", flip(good, 18)},
        {"image data cut", good.substr(0, idat + idatLength / 2)},
        {"image data checksum wrong", flip(good, idat + 10)},
        {"ends right after the image data", good.substr(0, idat + idatLength + 4)},
        {"IEND checksum wrong", flip(good, good.size() - 1)},
        {"zlib checksum wrong", withData(badAdler)},
        {"image data split over three chunks",
         pngfixtures::header(24, 16) + pngfixtures::chunk("IDAT", zdata.substr(0, 10)) +
             pngfixtures::chunk("IDAT", zdata.substr(10, 100)) + pngfixtures::chunk("IDAT", zdata.substr(110)) + iend},
        {"too little image data", withData(zdata.substr(0, zdata.size() / 2))},
        {"extra bytes after the zlib stream", withData(zdata + "abcd")},
        {"not zlib", withData("0123456789abcdef")},
        {"no image data", pngfixtures::header(24, 16) + iend},
        {"IDAT before IHDR", std::string("\x89PNG\r\n\x1a\n", 8) + pngfixtures::chunk("IDAT", zdata) + iend},
        {"unknown critical chunk", pngfixtures::afterHeader(good, pngfixtures::chunk("QUUX", "abc"))},
        {"unknown ancillary chunk", pngfixtures::afterHeader(good, pngfixtures::chunk("quUx", "abc"))},
        {"bad ancillary checksum", pngfixtures::afterHeader(good, flip(pngfixtures::chunk("tEXt", "Title\0x"), 10))},
        {"invalid chunk name", pngfixtures::afterHeader(good, pngfixtures::chunk("a1cd", "abc"))},
        {"second IHDR", pngfixtures::afterHeader(good, good.substr(8, 25))},
        {"PLTE in a grey picture", pngfixtures::header(24, 16, 8, 0) + pngfixtures::chunk("PLTE", "abc") +
                                       pngfixtures::chunk("IDAT", zdata) + iend},
        {"palette picture without PLTE", pngfixtures::header(4, 4, 8, 3) + pngfixtures::chunk("IDAT", zdata) + iend},
        {"PLTE of 4 bytes", pngfixtures::header(4, 4, 8, 3) + pngfixtures::chunk("PLTE", "abcd") +
                                pngfixtures::chunk("IDAT", zdata) + iend},
        {"tRNS before PLTE", pngfixtures::afterHeader(palette, pngfixtures::chunk("tRNS", "a"))},
        {"tRNS of the wrong length", pngfixtures::afterHeader(good, pngfixtures::chunk("tRNS", "ab"))},
        {"bKGD of the wrong length", pngfixtures::afterHeader(good, pngfixtures::chunk("bKGD", "ab"))},
        {"two pHYs", pngfixtures::afterHeader(good, pngfixtures::chunk("pHYs", std::string(9, '\1')) +
                                                        pngfixtures::chunk("pHYs", std::string(9, '\1')))},
        {"sBIT of zero", pngfixtures::afterHeader(good, pngfixtures::chunk("sBIT", std::string(3, '\0')))},
        {"colour-space chunks with junk",
         pngfixtures::afterHeader(good, pngfixtures::chunk("gAMA", "xx") + pngfixtures::chunk("iCCP", "junk"))},
        {"bit depth 3", pngfixtures::header(24, 16, 3, 2) + pngfixtures::chunk("IDAT", zdata) + iend},
        {"too wide for a surface", pngfixtures::header(16384, 1) + pngfixtures::chunk("IDAT", zdata) + iend},
        {"too many pixels", pngfixtures::header(8193, 8193) + pngfixtures::chunk("IDAT", zdata) + iend},
        {"chunk longer than libpng takes", pngfixtures::afterHeader(good, std::string("\x00\x7a\x12\x01tEXt", 8))},
        {"chunk length past 2^31", pngfixtures::afterHeader(good, std::string("\x80\x00\x00\x01tEXt", 8))},
    };
    TempDir dir;
    const std::string path = dir.file("bad.png");
    for (const auto& [what, bytes] : cases) {
        dir.write("bad.png", bytes);
        // Only agreement is asked for, because some entries, such as the image data split over
        // three chunks, are valid PNG.
        expectSame(path, what);
    }
}

// The reader tests' own table of damaged files: refused by both, alike.
TEST(StbPng, TheDamagedFileTableGetsTheSameRefusal)
{
    TempDir dir;
    const std::string path = dir.file("bad.png");
    for (const pngfixtures::Damaged& c : pngfixtures::damagedFiles()) {
        dir.write("bad.png", c.bytes);
        // Stricter than the test above: every entry of this table must also be refused.
        EXPECT_EQ(expectSame(path, c.what).rfind("1 Error: ", 0), 0u) << c.what;
    }
}

// The store's budget holds in the browser build too: a picture that fits in
// what is left loads, one pixel more is refused with the desktop's message
// (its text is checked in the texture store's test).
TEST(StbPng, APictureThatPassesTheBudgetIsRefused)
{
    // The defaults supply a height of 1 and 8-bit RGB, so two pixels need six samples.
    Picture p;
    p.width = 2;
    p.samples = {1, 2, 3, 4, 5, 6};
    TempDir dir;
    const std::string path = dir.file("two.png");
    dir.write("two.png", pngfixtures::encode(p));
    // held is the number of pixels already taken from the budget. The first value leaves exactly
    // the 2 pixels this picture needs, the second leaves 1.
    for (const std::uint64_t held : {tio::png::kBudgetPixels - 2, tio::png::kBudgetPixels - 1}) {
        const auto result = runInChild([&] {
            SDL_Surface* s = tio::loadPngWithStb(path.c_str(), held);
            std::printf("%dx%d", s->w, s->h);
        });
        // The status and output mean nothing for a child killed by a signal, so the test stops
        // here in that case.
        ASSERT_TRUE(result.exited);
        if (held == tio::png::kBudgetPixels - 2) {
            EXPECT_EQ(result.status, testsupport::kReturned);
            EXPECT_EQ(result.out, "2x1");
        } else {
            EXPECT_EQ(result.status, 1);
            // The expected text is built from the same path, size and held count that the reader
            // was given, so the message has to report all of them correctly.
            EXPECT_EQ(result.out, "Error: " + tio::png::overBudget(path.c_str(), 2, 1, held) + "\n");
        }
    }
}

// A small file with ancillary chunks, cut at every length and with every
// byte changed in turn: the two readers must agree on each.
TEST(StbPng, CutAndChangedFilesGetTheSameVerdict)
{
    // Five 4-bit indices fill 20 bits, so each row ends with half a byte unused. The indices stay
    // below the four palette entries, and tRNS covers only the first two of them.
    Picture p = picture(3, 4, 5, 3, randomSamples(15, 2, 12));
    p.palette = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    p.paletteAlpha = {0, 200};
    // The explicit lengths keep the zero bytes: 14 is "Title", its terminator and the 8 letters
    // after it. Both chunks go in right after IHDR, ahead of PLTE.
    const std::string base = pngfixtures::afterHeader(
        pngfixtures::encode(p), pngfixtures::chunk("tEXt", std::string("Title\0Lindoria", 14)) +
                                    pngfixtures::chunk("gAMA", std::string("\0\0\xb1\x8f", 4)));
    TempDir dir;
    const std::string path = dir.file("f.png");
    // Starts with the bare signature, which is always left whole, and ends with only the last byte
    // missing.
    for (size_t n = 8; n < base.size(); ++n) {
        dir.write("f.png", base.substr(0, n));
        expectSame(path, "cut at " + std::to_string(n));
    }
    for (size_t at = 8; at < base.size(); ++at) {
        // Starts again from the intact file, so exactly one byte differs each time. No CRC is
        // recomputed.
        std::string changed = base;
        // XOR with a nonzero value changes every byte, whatever it held.
        changed[at] = char(changed[at] ^ 0x41);
        dir.write("f.png", changed);
        expectSame(path, "byte " + std::to_string(at) + " changed");
    }
}

}  // namespace
