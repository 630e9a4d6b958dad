// The texture store: the key rule over whole directories (built once with
// each directory listing), the PNG reader's conversion of every kind of PNG,
// and the bad-input table, which must end in the exact fatal message.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "pngfixtures.h"
#include "testsupport.h"
#include "tio/pngcheck.h"
#include "tio/texture.h"

using pngfixtures::Picture;
using testsupport::ChildResult;
using testsupport::runInChild;
using testsupport::TempDir;

namespace {

constexpr uint32_t M = 0x00FF00FFu;  // the transparent colour

uint32_t pixelAtEnd(SDL_Surface* s)
{
    return static_cast<const uint32_t*>(s->pixels)[size_t(s->w) * size_t(s->h) - 1];
}

std::vector<uint32_t> wordsOf(SDL_Surface* s)
{
    const auto* p = static_cast<const uint32_t*>(s->pixels);
    return std::vector<uint32_t>(p, p + size_t(s->w) * size_t(s->h));
}

// A w x 1 8-bit RGB picture of the given colours.
std::string rgbRow(const std::vector<uint32_t>& colours)
{
    Picture p;
    p.width = int(colours.size());
    for (uint32_t c : colours) p.samples.insert(p.samples.end(), {uint16_t(c >> 16 & 0xFF), uint16_t(c >> 8 & 0xFF), uint16_t(c & 0xFF)});
    return pngfixtures::encode(p);
}

void expectFatal(const ChildResult& result, const std::string& message, const std::string& what)
{
    EXPECT_TRUE(result.exited) << what << " (signal " << result.signal << ")";
    EXPECT_EQ(result.status, 1) << what;
    EXPECT_EQ(result.out, "Error: " + message + "\n") << what;
}

ChildResult getInChild(const std::vector<std::string>& directories, const std::string& key)
{
    return runInChild([&] {
        tio::Texture store;
        for (const std::string& d : directories) store.loadAll(d.c_str());
        store.get(key.c_str());
    });
}

// --- the key rule and the directories ---

TEST(TextureStore, KeysAreFileNamesUpToTheFirstDotAndOnlyPngIsRead)
{
    TempDir dir;
    dir.write("x.png", rgbRow({0x000001}));
    dir.write("logo.small.png", rgbRow({0x000002}));
    dir.write("tr-mobile-1.png", rgbRow({0x000003}));
    dir.write("x.txt", "not a picture");
    dir.write("y.PNG", "not read either");
    dir.write("z.png.bak", "nor this");
    dir.write("png", "no dot: its whole name is its extension");
    std::filesystem::create_directory(dir.file("sub"));
    dir.write("sub/deep.png", rgbRow({0x000004}));

    const auto result = runInChild([&] {
        tio::Texture store;
        store.loadAll(dir.path().c_str());
        for (const char* key : {"x", "logo", "tr-mobile-1"}) {
            SDL_Surface* s = store.get(key);
            std::printf("%s=%06x ", key, static_cast<uint32_t*>(s->pixels)[0]);
        }
    });
    EXPECT_EQ(result.status, testsupport::kReturned) << result.out;
    EXPECT_EQ(result.out, "x=000001 logo=000002 tr-mobile-1=000003 ");

    for (const char* absent : {"y", "z", "deep", "png", "logo.small", "x.png", "X"})
        expectFatal(getInChild({dir.path()}, absent), std::string("texture \"") + absent + "\" does not exist!", absent);
}

TEST(TextureStore, LaterDirectoriesReplaceEarlierKeys)
{
    TempDir first, second;
    first.write("sky.png", rgbRow({0x0000AA}));
    first.write("only-first.png", rgbRow({0x0000BB}));
    second.write("sky.png", rgbRow({0x0000CC}));
    const auto result = runInChild([&] {
        tio::Texture store;
        store.loadAll(first.path().c_str());
        store.loadAll(second.path().c_str());
        std::printf("%06x %06x", static_cast<uint32_t*>(store.get("sky")->pixels)[0],
                    static_cast<uint32_t*>(store.get("only-first")->pixels)[0]);
    });
    EXPECT_EQ(result.out, "0000cc 0000bb");
}

TEST(TextureStore, LoadOneTakesTheKeyFromTheLastPathPart)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("set.v2"));
    dir.write("set.v2/a.b.png", rgbRow({0x000011}));
    dir.write("set.v2/noext", rgbRow({0x000012}));
    const auto result = runInChild([&] {
        tio::Texture store;
        store.loadOne(dir.file("set.v2/a.b.png").c_str());
        store.loadOne(dir.file("set.v2/noext").c_str());  // extension "v2/noext": skipped
        std::printf("%06x", static_cast<uint32_t*>(store.get("a")->pixels)[0]);
        store.get("noext");
    });
    EXPECT_EQ(result.out, "000011Error: texture \"noext\" does not exist!\n");
    EXPECT_EQ(result.status, 1);
}

TEST(TextureStore, AddFilesAndReplacesWithoutFreeing)
{
    tio::Texture store;
    SDL_Surface* a = SDL_CreateRGBSurface(0, 2, 2, 32, 0, 0, 0, 0);
    SDL_Surface* b = SDL_CreateRGBSurface(0, 3, 3, 32, 0, 0, 0, 0);
    store.add(a, "introscreen");
    EXPECT_EQ(store.get("introscreen"), a);
    store.add(b, "introscreen");
    EXPECT_EQ(store.get("introscreen"), b);
    EXPECT_EQ(a->w, 2);  // still a live surface
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);

    expectFatal(runInChild([] {
                    tio::Texture s;
                    s.add(nullptr, "greetscreen");
                    s.get("greetscreen");
                }),
                "texture \"greetscreen\" does not exist!", "null surface");
}

// --- kinds of PNG ---

struct KindCase {
    const char* what;
    Picture picture;
    std::vector<uint32_t> want;
};

Picture picture(int colourType, int bitDepth, int width, std::vector<uint16_t> samples)
{
    Picture p;
    p.colourType = colourType;
    p.bitDepth = bitDepth;
    p.width = width;
    p.samples = std::move(samples);
    return p;
}

std::vector<KindCase> kinds()
{
    std::vector<KindCase> cases;
    const uint16_t k = 257;  // 8-bit value v as 16 bits: v * 257
    cases.push_back({"8-bit RGB", picture(2, 8, 4, {1, 2, 3, 255, 0, 255, 255, 255, 255, 0, 0, 0}),
                     {0x010203, M, 0xFFFFFF, 0}});
    Picture keyed = picture(2, 8, 3, {1, 2, 3, 4, 5, 6, 1, 2, 4});
    keyed.transparent = {1, 2, 3};
    cases.push_back({"8-bit RGB with a transparent colour", keyed, {M, 0x040506, 0x010204}});
    cases.push_back({"16-bit RGB (rounded to 8 bits)",
                     picture(2, 16, 3, {uint16_t(1 * k), uint16_t(2 * k), uint16_t(3 * k), 0x01FF, 0x80FF, 0x7F7F, 0xFFFF, 0, 0xFFFF}),
                     {0x010203, 0x02807F, M}});
    Picture keyed16 = picture(2, 16, 2, {0x0100, 0x0200, 0x0300, 0x0101, 0x0200, 0x0300});
    keyed16.transparent = {0x0100, 0x0200, 0x0300};
    cases.push_back({"16-bit RGB with a transparent colour", keyed16, {M, 0x010203}});
    cases.push_back({"1-bit grey", picture(0, 1, 8, {0, 1, 0, 1, 1, 0, 0, 1}),
                     {0, 0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF, 0, 0, 0xFFFFFF}});
    cases.push_back({"2-bit grey", picture(0, 2, 4, {0, 1, 2, 3}), {0, 0x555555, 0xAAAAAA, 0xFFFFFF}});
    cases.push_back({"4-bit grey", picture(0, 4, 4, {0, 1, 7, 15}), {0, 0x111111, 0x777777, 0xFFFFFF}});
    cases.push_back({"8-bit grey", picture(0, 8, 4, {0, 1, 128, 255}), {0, 0x010101, 0x808080, 0xFFFFFF}});
    Picture greyKeyed = picture(0, 8, 3, {128, 127, 129});
    greyKeyed.transparent = {128};
    cases.push_back({"8-bit grey with a transparent value", greyKeyed, {M, 0x7F7F7F, 0x818181}});
    cases.push_back({"16-bit grey", picture(0, 16, 4, {0, uint16_t(100 * k), 0x01FF, 0xFFFF}), {0, 0x646464, 0x020202, 0xFFFFFF}});
    cases.push_back({"8-bit grey and alpha", picture(4, 8, 4, {10, 0, 20, 127, 30, 128, 40, 255}), {M, M, 0x1E1E1E, 0x282828}});
    cases.push_back({"16-bit grey and alpha",
                     picture(4, 16, 4, {uint16_t(10 * k), 0, uint16_t(20 * k), 32767, uint16_t(30 * k), 32768, uint16_t(40 * k), 65535}),
                     {M, M, 0x1E1E1E, 0x282828}});
    cases.push_back({"8-bit RGBA", picture(6, 8, 4, {1, 2, 3, 0, 4, 5, 6, 127, 7, 8, 9, 128, 255, 0, 255, 255}),
                     {M, M, 0x070809, M}});
    cases.push_back({"16-bit RGBA",
                     picture(6, 16, 3, {uint16_t(1 * k), uint16_t(2 * k), uint16_t(3 * k), 32767, uint16_t(4 * k),
                                        uint16_t(5 * k), uint16_t(6 * k), 32768, 0, 0, 0, 65535}),
                     {M, 0x040506, 0}});
    const std::vector<uint8_t> palette = {10, 20, 30, 40, 50, 60, 255, 0, 255, 1, 1, 1};
    Picture p8 = picture(3, 8, 4, {0, 1, 2, 3});
    p8.palette = palette;
    cases.push_back({"8-bit palette", p8, {0x0A141E, 0x28323C, M, 0x010101}});
    Picture p4 = picture(3, 4, 5, {3, 2, 1, 0, 3});
    p4.palette = palette;
    cases.push_back({"4-bit palette", p4, {0x010101, M, 0x28323C, 0x0A141E, 0x010101}});
    Picture p2 = picture(3, 2, 4, {1, 0, 3, 3});
    p2.palette = palette;
    cases.push_back({"2-bit palette", p2, {0x28323C, 0x0A141E, 0x010101, 0x010101}});
    Picture p1 = picture(3, 1, 9, {0, 1, 1, 0, 0, 0, 1, 0, 1});
    p1.palette = {0, 0, 0, 200, 100, 50};
    cases.push_back({"1-bit palette", p1, {0, 0xC86432, 0xC86432, 0, 0, 0, 0xC86432, 0, 0xC86432}});
    Picture pa = picture(3, 8, 4, {0, 1, 2, 3});
    pa.palette = palette;
    pa.paletteAlpha = {255, 127, 128};  // the last entry has none: opaque
    cases.push_back({"palette with tRNS", pa, {0x0A141E, M, M, 0x010101}});
    return cases;
}

TEST(PngReader, EveryKindIsConvertedToRgbWithMagentaWhereLessThanHalfOpaque)
{
    TempDir dir;
    for (const KindCase& c : kinds()) {
        for (bool interlaced : {false, true}) {
            Picture p = c.picture;
            p.interlaced = interlaced;
            dir.write("kind.png", pngfixtures::encode(p));
            tio::Texture store;
            SDL_Surface* s = store.loadPNG(dir.file("kind.png").c_str());
            ASSERT_NE(s, nullptr) << c.what;
            EXPECT_EQ(s->w, p.width) << c.what;
            EXPECT_EQ(s->h, 1) << c.what;
            EXPECT_EQ(s->format->BitsPerPixel, 32) << c.what;
            EXPECT_EQ(s->format->Rmask, 0x00FF0000u) << c.what;
            EXPECT_EQ(s->format->Amask, 0u) << c.what;
            EXPECT_EQ(wordsOf(s), c.want) << c.what << (interlaced ? ", interlaced" : "");
            SDL_FreeSurface(s);
        }
    }
}

TEST(PngReader, InterlacedPictureEqualsItsPlainTwin)
{
    std::mt19937 random(3);
    Picture p = picture(2, 8, 37, {});
    p.height = 29;  // sizes that leave every Adam7 pass partly filled
    for (int i = 0; i < 37 * 29 * 3; ++i) p.samples.push_back(uint16_t(random() & 0xFF));
    TempDir dir;
    dir.write("plain.png", pngfixtures::encode(p));
    p.interlaced = true;
    dir.write("interlaced.png", pngfixtures::encode(p));
    tio::Texture store;
    SDL_Surface* plain = store.loadPNG(dir.file("plain.png").c_str());
    SDL_Surface* interlaced = store.loadPNG(dir.file("interlaced.png").c_str());
    EXPECT_EQ(wordsOf(plain), wordsOf(interlaced));
    std::vector<uint32_t> want;
    for (size_t i = 0; i < p.samples.size(); i += 3) {
        const uint32_t c = uint32_t(p.samples[i]) << 16 | uint32_t(p.samples[i + 1]) << 8 | p.samples[i + 2];
        want.push_back(c);
    }
    EXPECT_EQ(wordsOf(plain), want);
}

TEST(PngReader, OneMagentaPixel)
{
    TempDir dir;
    dir.write("m.png", rgbRow({M}));
    tio::Texture store;
    SDL_Surface* s = store.loadPNG(dir.file("m.png").c_str());
    EXPECT_EQ(wordsOf(s), std::vector<uint32_t>{M});
}

// Colour-space chunks are not read: a broken profile does not stop a picture.
TEST(PngReader, BrokenColourSpaceChunksAreIgnored)
{
    const std::string png = pngfixtures::afterHeader(
        rgbRow({0x123456}), pngfixtures::chunk("iCCP", std::string("junk\0\0garbage", 13)) +
                                pngfixtures::chunk("gAMA", "xx") + pngfixtures::chunk("sRGB", "abc"));
    TempDir dir;
    dir.write("p.png", png);
    const auto result = runInChild([&] {
        tio::Texture store;
        std::printf("%06x", static_cast<uint32_t*>(store.loadPNG(dir.file("p.png").c_str())->pixels)[0]);
    });
    EXPECT_EQ(result.status, testsupport::kReturned);
    EXPECT_EQ(result.out, "123456");
}

// --- the public corpus ---

// PngSuite and libpng's crash files are not part of the repository. These
// tests run when LINDORIA_PNG_CORPUS names a folder holding the suite and its
// crashers/ (.ci/run sets it when the corpus lies beside the checkout), and
// report themselves skipped otherwise.
class PngSuite : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* dir = std::getenv("LINDORIA_PNG_CORPUS");
        if (!dir || !*dir)
            GTEST_SKIP() << "LINDORIA_PNG_CORPUS is not set: it names the folder of the PngSuite files "
                            "and their crashers/";
        root = dir;
        ASSERT_TRUE(std::filesystem::is_directory(root)) << "LINDORIA_PNG_CORPUS=" << root << " is not a folder";
    }
    std::string file(const std::string& name) const { return root + "/" + name; }

    std::string root;
};

std::vector<std::string> pngFilesIn(const std::string& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.is_regular_file() && entry.path().extension() == ".png") names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(PngSuite, TwinsLoadToTheSamePixels)
{
    tio::Texture store;
    const std::vector<std::string> names = pngFilesIn(root);
    ASSERT_GE(names.size(), 50u);
    int twins = 0;
    for (const std::string& name : names) {
        if (name[0] != 'i') continue;
        SDL_Surface* interlaced = store.loadPNG(file(name).c_str());
        SDL_Surface* plain = store.loadPNG(file(name.substr(1)).c_str());
        EXPECT_EQ(wordsOf(interlaced), wordsOf(plain)) << name;
        SDL_FreeSurface(interlaced);
        SDL_FreeSurface(plain);
        ++twins;
    }
    EXPECT_GE(twins, 20);
    SDL_Surface* a = store.loadPNG(file("basn2c08.png").c_str());
    SDL_Surface* b = store.loadPNG(file("ibasn2c08.png").c_str());
    EXPECT_EQ(wordsOf(a), wordsOf(b));
    EXPECT_EQ(wordsOf(a)[0], 0x00FFFFFFu);  // its first pixel is white
}

TEST_F(PngSuite, EveryKindLoadsConverted)
{
    tio::Texture store;
    for (const std::string& name : pngFilesIn(root)) {
        SDL_Surface* s = store.loadPNG(file(name).c_str());
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->w, 32) << name;
        EXPECT_EQ(s->h, 32) << name;
        const std::vector<uint32_t> words = wordsOf(s);
        // The kind is in the name: n0g grey, n2c colour, n3p palette, n4a grey
        // with alpha, n6a colour with alpha.
        const bool grey = name.find("n0g") != std::string::npos || name.find("n4a") != std::string::npos;
        const bool alpha = name.find("n4a") != std::string::npos || name.find("n6a") != std::string::npos;
        int transparent = 0;
        for (uint32_t w : words) {
            EXPECT_EQ(w >> 24, 0u) << name;
            if (w == M) {
                ++transparent;
            } else if (grey) {
                EXPECT_TRUE((w >> 16 & 0xFF) == (w & 0xFF) && (w >> 8 & 0xFF) == (w & 0xFF)) << name << std::hex << " " << w;
            }
        }
        // The alpha pictures fade from opaque to transparent and the ftb* and
        // ftp1* ones have transparent areas through tRNS.
        if (alpha || name.rfind("ftb", 0) == 0 || name.rfind("iftb", 0) == 0 || name.find("ftp1") != std::string::npos) {
            EXPECT_GT(transparent, 0) << name;
        }
        SDL_FreeSurface(s);
    }
}

// Damaged files from libpng's own collection: each must end with one of the
// reader's fatal messages, never with a crash.
TEST_F(PngSuite, EveryCrasherEndsWithAFatalMessage)
{
    const std::vector<std::string> names = pngFilesIn(file("crashers"));
    ASSERT_GE(names.size(), 20u);
    for (const std::string& name : names) {
        const std::string path = file("crashers/" + name);
        const auto result = runInChild([&] { tio::Texture().loadPNG(path.c_str()); });
        EXPECT_TRUE(result.exited) << name << " signal " << result.signal << "\n" << result.err;
        EXPECT_EQ(result.status, 1) << name;
        EXPECT_TRUE(result.out == "Error: [tio::texture::load_png] Error during init_io.\n" ||
                    result.out == "Error: [tio::texture::loadPNG] Error during read_image.\n")
            << name << ": " << result.out;
        EXPECT_NE(result.err.find("libpng error"), std::string::npos) << name << ": " << result.err;
    }
}

// --- bad input: one bad entry in a directory, loaded with loadAll ---

const std::string kInitIo = "[tio::texture::load_png] Error during init_io.";
const std::string kReadImage = "[tio::texture::loadPNG] Error during read_image.";

// Loads a directory holding good.png and the bad entry made by `make` (given
// the entry's path) in a child, and asks for "good": the bad entry must end
// the program first with `message` (%s: the entry's path).
ChildResult loadBesideAGoodPicture(const std::function<void(const std::string&)>& make, TempDir& dir)
{
    dir.write("good.png", rgbRow({0x123456}));
    make(dir.file("bad.png"));
    return getInChild({dir.path()}, "good");
}

std::string withPath(std::string message, const std::string& path)
{
    const size_t at = message.find("%s");
    if (at != std::string::npos) message.replace(at, 2, path);
    return message;
}


TEST(TextureStore, DamagedFilesEndWithTheReadersMessage)
{
    for (const pngfixtures::Damaged& c : pngfixtures::damagedFiles()) {
        TempDir dir;
        const auto result =
            loadBesideAGoodPicture([&](const std::string& path) { std::ofstream(path, std::ios::binary) << c.bytes; }, dir);
        expectFatal(result, c.inImage ? kReadImage : kInitIo, c.what);
        EXPECT_NE(result.err.find(c.libpng), std::string::npos) << c.what << ": " << result.err;
    }
}

TEST(TextureStore, FilesThatAreNoPngEndWithTheStoresMessage)
{
    const std::string cannotOpen = "[tio::texture::load_png] File %s could not be opened for reading.";
    const std::string notPng = "[tio::texture::load_png] File %s is not recognized as a PNG file.";
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        std::string message;
    } cases[] = {
        {"dangling link", [](const std::string& path) { ASSERT_EQ(symlink("nowhere.png", path.c_str()), 0); },
         cannotOpen},
        {"empty file", [](const std::string& path) { std::ofstream(path).flush(); }, notPng},
        {"text file", [](const std::string& path) { std::ofstream(path) << "Hello, world! This is not a PNG file."; },
         notPng},
        // Only regular files are read; the others are refused at once.
        {"directory", [](const std::string& path) { ASSERT_TRUE(std::filesystem::create_directory(path)); },
         cannotOpen},
        {"FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, cannotOpen},
        {"link to a device", [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); },
         cannotOpen},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto result = loadBesideAGoodPicture(c.make, dir);
        expectFatal(result, withPath(c.message, dir.file("bad.png")), c.what);
        EXPECT_EQ(result.err, "") << c.what;
    }

    TempDir dir;
    const std::string missing = dir.file("no-such-directory");
    expectFatal(getInChild({missing}, "good"), "Cant find any files in the directory: " + missing, "missing directory");
}

// Memory has a ceiling. Pictures of zeros are small files for many pixels: a
// directory of eight 4096 x 4096 ones (16 KiB each) would take 512 MiB. The
// store reads four, exactly its budget, and ends the program on the fifth
// before making its surface. The child runs under an address-space limit of
// its size so far plus the budget plus 128 MiB: without the ceiling the
// sixth picture's surface could not be made, and the program would end with
// the reader's "Error during read_image" instead. (AddressSanitizer reserves
// more address space than any such limit allows: there the limit is left
// off, and the message still shows that the fifth picture was not made.)
TEST(TextureStore, PicturesPastTheMemoryBudgetEndTheProgramBeforeTheirSurfaceIsMade)
{
    constexpr uint32_t kEdge = 4096;
    const std::string zeros = pngfixtures::header(kEdge, kEdge, 8, 0) +
                              pngfixtures::idat(std::string(size_t(kEdge) * (kEdge + 1), '\0')) + pngfixtures::iend();
    ASSERT_LT(zeros.size(), 20000u);
    TempDir dir;
    for (int i = 0; i < 8; ++i) dir.write("zeros" + std::to_string(i) + ".png", zeros);

    const ChildResult result = runInChild(
        [&] {
#if !defined(__SANITIZE_ADDRESS__)
            long pages = 0;
            std::ifstream("/proc/self/statm") >> pages;
            const rlim_t limit =
                rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + tio::png::kBudgetPixels * 4 + (rlim_t(128) << 20);
            const rlimit cap{limit, limit};
            if (pages <= 0 || setrlimit(RLIMIT_AS, &cap) != 0) std::_Exit(99);
#endif
            tio::Texture store;
            store.loadAll(dir.path().c_str());
        },
        300.0);
    ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.out << result.err;
    EXPECT_EQ(result.status, 1) << result.out;
    const std::string prefix = "Error: [tio::texture::load_png] File " + dir.path() + "/zeros";
    const std::string figures = " is 4096 x 4096 pixels: with the 67108864 pixels read before it, 83886080 pixels, "
                                "over the budget of 67108864 pixels (256 MiB) for all pictures.\n";
    EXPECT_EQ(result.out.substr(0, prefix.size()), prefix) << result.out;
    ASSERT_GE(result.out.size(), figures.size()) << result.out;
    EXPECT_EQ(result.out.substr(result.out.size() - figures.size()), figures) << result.out;
    EXPECT_EQ(result.err, "");
}

// The reader refuses a file smaller than its pixels / 1032 (deflate's best
// ratio): a real picture packed as tightly as zlib can is not refused.
TEST(PngReader, PictureAtDeflatesBestRatioStillLoads)
{
    Picture p = picture(0, 1, 2048, std::vector<uint16_t>(2048 * 2048, 0));
    p.height = 2048;
    const std::string bytes = pngfixtures::encode(p);
    const size_t floor = 2048 * 2048 / 8 / 1032;
    EXPECT_LT(bytes.size(), floor * 6 / 5) << "not near the bound";
    TempDir dir;
    dir.write("tight.png", bytes);
    SDL_Surface* s = tio::Texture().loadPNG(dir.file("tight.png").c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 2048);
    EXPECT_EQ(pixelAtEnd(s), 0u);
    SDL_FreeSurface(s);
}

// The largest sizes a surface can have still load.
TEST(PngReader, SurfaceLimitsThemselvesAreAccepted)
{
    TempDir dir;
    for (auto [w, h] : {std::pair{16383, 1}, std::pair{1, 65535}}) {
        Picture p = picture(2, 8, w, std::vector<uint16_t>(size_t(w) * h * 3, 7));
        p.height = h;
        dir.write("edge.png", pngfixtures::encode(p));
        SDL_Surface* s = tio::Texture().loadPNG(dir.file("edge.png").c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, w);
        EXPECT_EQ(s->h, h);
        EXPECT_EQ(static_cast<uint32_t*>(s->pixels)[w * h - 1], 0x070707u);
        SDL_FreeSurface(s);
    }
}

}  // namespace
