// The generated pictures, checked against what the demo needs of them.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "canvas.h"
#include "image.h"
#include "scene/geometry.h"
#include "scene/show.h"
#include "testsupport.h"
#include "tio/texture.h"

using texgen::Image;
using texgen::Rgb;
using testsupport::readFile;
using testsupport::runProgram;
using testsupport::TempDir;

namespace {

const std::string kTextures = LINDORIA_TEXTURES;

// Every picture the entry point and the scenes ask for, by directory under
// textures ("" for the top one).
const std::map<std::string, std::vector<std::string>>& expectedKeys()
{
    static const std::map<std::string, std::vector<std::string>> keys = [] {
        std::map<std::string, std::vector<std::string>> k;
        const std::string top = show::kPictureDirectories[show::kTop];
        for (const show::PictureFile& file : show::kPictureFiles) {
            const std::string dir = show::kPictureDirectories[file.directory];
            k[dir == top ? "" : dir.substr(top.size() + 1)].push_back(file.key);
        }
        return k;
    }();
    return keys;
}

std::string pathOf(const std::string& dir, const std::string& key, const std::string& root = kTextures)
{
    return root + (dir.empty() ? "" : "/" + dir) + "/" + key + ".png";
}

std::string dirOf(const std::string& key)
{
    for (const auto& [dir, keys] : expectedKeys())
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) return dir;
    ADD_FAILURE() << "no directory for " << key;
    return "";
}

const Image& picture(const std::string& key)
{
    static std::map<std::string, Image> cache;
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, texgen::readPng(pathOf(dirOf(key), key))).first;
    return it->second;
}

std::vector<std::string> listDir(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

uint32_t bigEndian(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}

int countMagenta(const Image& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.transparent(x, y);
    return n;
}

bool rowHasOpaque(const Image& img, int y)
{
    for (int x = 0; x < img.width(); ++x)
        if (!img.transparent(x, y)) return true;
    return false;
}

}  // namespace

// Each file: present in its directory, accepted by pngcheck, an 8-bit RGB PNG
// (colour type 2) without interlacing, and read by the demo's own reader with
// the same pixels as libpng gives.
TEST(Pictures, EveryKeyIsAnRgbPngInItsDirectory)
{
    tio::Texture store;
    for (const auto& [dir, keys] : expectedKeys()) {
        for (const std::string& key : keys) {
            SCOPED_TRACE(key);
            const std::string path = pathOf(dir, key);
            ASSERT_TRUE(testsupport::fileExists(path)) << path;
            const auto check = runProgram({"pngcheck", "-q", path});
            EXPECT_TRUE(check.exited && check.status == 0) << check.out << check.err;

            const std::string bytes = readFile(path);
            ASSERT_GT(bytes.size(), 33u);
            EXPECT_EQ(bytes.substr(12, 4), "IHDR");
            EXPECT_EQ(int(bytes[24]), 8) << "bit depth";
            EXPECT_EQ(int(bytes[25]), 2) << "colour type";
            EXPECT_EQ(int(bytes[28]), 0) << "interlace";

            SDL_Surface* s = store.loadPNG(path.c_str());
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(uint32_t(s->w), bigEndian(bytes, 16));
            EXPECT_EQ(uint32_t(s->h), bigEndian(bytes, 20));
            const Image& img = picture(key);
            ASSERT_EQ(img.width(), s->w);
            ASSERT_EQ(img.height(), s->h);
            int differing = 0;
            for (int y = 0; y < s->h; ++y)
                for (int x = 0; x < s->w; ++x) {
                    const Rgb c = img.at(x, y);
                    differing += testsupport::pixelAt(s, x, y) != (uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
                }
            EXPECT_EQ(differing, 0);
            SDL_FreeSurface(s);
        }
    }
}

// Keys are one name space over the five directories: a stray or duplicated
// file would replace a picture, so each directory holds exactly its own.
TEST(Pictures, DirectoriesHoldExactlyTheirPictures)
{
    std::set<std::string> seen;
    for (const auto& [dir, keys] : expectedKeys()) {
        std::set<std::string> files;
        for (const std::string& name : listDir(dir.empty() ? kTextures : kTextures + "/" + dir))
            if (name.size() > 4 && name.substr(name.size() - 4) == ".png") files.insert(name.substr(0, name.size() - 4));
        const std::set<std::string> wanted(keys.begin(), keys.end());
        EXPECT_EQ(files, wanted) << "directory '" << dir << "'";
        for (const std::string& k : files) EXPECT_TRUE(seen.insert(k).second) << k << " appears twice";
    }
}

// Sizes and ground lines that follow from where the scenes draw the pictures.
TEST(Pictures, SizesFitTheScenes)
{
    using namespace show;
    const Image& font = picture("font");
    EXPECT_EQ(font.width(), kGlyphWidth * (122 - 33 + 1));
    EXPECT_EQ(font.height(), kGlyphHeight);

    const Image& sep = picture("seperator");
    EXPECT_EQ(sep.width(), kSeparatorWidth);
    EXPECT_EQ(sep.height(), kSeparatorHeight);
    EXPECT_EQ(kScreenHeight % sep.height(), 0) << "the tiles fill the column";
    EXPECT_EQ(countMagenta(sep), 0);

    // Full-screen pictures: a magenta pixel would let old frames show through.
    for (const char* key : {"bg0", "midsky", "enddance", "loading"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(picture(key).width(), kScreenWidth);
        EXPECT_EQ(picture(key).height(), kScreenHeight);
        EXPECT_EQ(countMagenta(picture(key)), 0);
    }

    // The street's sky lies behind the house rows down to the pavement (the
    // ground row), without holes.
    EXPECT_EQ(picture("streetsky").width(), kScreenWidth);
    EXPECT_EQ(picture("streetsky").height(), kGroundRow);
    EXPECT_EQ(countMagenta(picture("streetsky")), 0);

    // Intro: the logo between its row and "Proudly Presents" at row 230; the
    // title under "tr-003:" and wide enough for the flowers (columns 152..488).
    EXPECT_LE(kLogoRow + picture("torvane3d").height(), 230);
    EXPECT_LE(picture("torvane3d").width(), kScreenWidth);
    const Image& title = picture("lindoria");
    EXPECT_GE(title.width(), 488 - 152);
    EXPECT_LE(title.width(), kScreenWidth);
    EXPECT_LE(kTitleRow + title.height(), kScreenHeight);

    for (int n = 0; n <= 8; ++n) {
        const Image& f = picture("flower" + std::to_string(n));
        EXPECT_EQ(f.width(), f.height()) << "flower" << n << " is drawn square";
        EXPECT_GE(f.width(), 128) << "the field draws flowers at up to ~300 pixels";
    }

    // Figures stand on their bottom row, the pole's foot on the ground row of
    // the dance, so the pole must fit above it.
    for (const char* key : {"boy1", "boy2", "boy3", "boy4", "boy5", "girl1", "girl2", "girl3", "girl4", "festpole"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(rowHasOpaque(picture(key), picture(key).height() - 1)) << "feet on the bottom row";
        EXPECT_LT(picture(key).height(), kGroundRow);
    }

    // Vehicles stand on the road row with their bottom rows; the floats are
    // spaced a screen's width apart behind the truck, so each is exactly that
    // wide to join up.
    const Image& truck1 = picture("tr-mobile-1");
    const Image& truck2 = picture("tr-mobile-2");
    EXPECT_EQ(truck1.width(), truck2.width());
    EXPECT_EQ(truck1.height(), truck2.height());
    EXPECT_TRUE(rowHasOpaque(truck1, truck1.height() - 1));
    EXPECT_LE(kPoleOnTruckX + picture("festpole").width(), truck1.width() + 40) << "the pole rides on the truck";
    for (const char* name : {"greets", "QXR", "VRPCrew", "murkwell", "nebulant", "dawnhollow"}) {
        SCOPED_TRACE(name);
        const Image& a = picture(std::string("greets_") + name + "1");
        const Image& b = picture(std::string("greets_") + name + "2");
        EXPECT_EQ(a.width(), kScreenWidth);
        EXPECT_EQ(b.width(), kScreenWidth);
        EXPECT_EQ(a.height(), b.height());
        EXPECT_TRUE(rowHasOpaque(a, a.height() - 1));
        EXPECT_LE(a.height(), kRoadRow);
    }

    // House rows: a screen wide where copies are laid a screen apart; the far
    // row takes its height from houselayer1 but draws houselayer1_1.
    for (const char* key : {"houselayer2_0", "houselayer2_1", "houselayer3", "houselayer4"})
        EXPECT_EQ(picture(key).width(), kScreenWidth) << key;
    EXPECT_EQ(picture("houselayer1").height(), picture("houselayer1_1").height());
    EXPECT_LE(picture("houselayer1").height(), 348);

    // Strips: eight sidewalk1 tiles make the screen's width exactly; seven
    // road and seven sidewalk2 tiles must cover it, and the crossing replaces
    // one.
    EXPECT_EQ(picture("sidewalk1").width(), kSidewalk1Width);
    EXPECT_EQ(picture("sidewalk1").height(), kSidewalk1Height);
    EXPECT_EQ(8 * picture("sidewalk1").width(), kScreenWidth);
    for (const char* key : {"road", "roadcrossing", "sidewalk2_0"}) {
        SCOPED_TRACE(key);
        EXPECT_GE(7 * picture(key).width(), kScreenWidth);
        EXPECT_LT(6 * picture(key).width(), kScreenWidth);
    }
    EXPECT_EQ(picture("road").width(), kRoadTileWidth);
    EXPECT_EQ(picture("roadcrossing").width(), kRoadTileWidth);
    EXPECT_EQ(picture("road").height(), kRoadHeight);
    EXPECT_EQ(picture("roadcrossing").height(), kRoadHeight);
    EXPECT_EQ(picture("sidewalk2_0").width(), kSidewalk2Width);
    EXPECT_EQ(picture("sidewalk2_0").height(), kSidewalk2Height);
}

namespace {

// Mean difference of two columns over the rows, magenta counting as far from
// everything but itself.
double columnDistance(const Image& a, int xa, const Image& b, int xb)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const Rgb p = a.at(xa, y), q = b.at(xb, y);
        if ((p == texgen::kMagenta) != (q == texgen::kMagenta)) sum += 3 * 255;
        else sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
    return sum / a.height();
}

// Lays tiles from the left into a magenta strip of the given size, as the
// street scene does.
Image layStrip(int w, int h, const std::vector<const Image*>& tiles)
{
    Image strip(w, h);
    int x = 0;
    for (const Image* t : tiles) {
        strip.draw(*t, x, 0);
        x += t->width();
    }
    return strip;
}

// A join is seamless when the two columns that meet differ no more than nine
// in ten neighbouring columns inside the picture do (slab joints, window
// frames and the like make up the rest).
void expectSeamless(const Image& strip, const Image& next, const std::string& what)
{
    std::vector<double> inside;
    for (int x = 0; x + 1 < strip.width(); ++x) inside.push_back(columnDistance(strip, x, strip, x + 1));
    std::sort(inside.begin(), inside.end());
    const double typical = inside[inside.size() * 90 / 100];
    const double seam = columnDistance(strip, strip.width() - 1, next, 0);
    EXPECT_LE(seam, typical) << what << ": the columns at the join differ by " << seam
                             << ", neighbouring columns inside by up to " << typical;
}

}  // namespace

// The check itself finds a seam: a tile shaded from left to right shows one
// where its last column meets its first.
TEST(Pictures, SeamCheckFindsASeam)
{
    texgen::Canvas c(80, 19);
    texgen::linearSource(c.cr(), 0, 0, 80, 0, {{0, Rgb{40, 40, 40}}, {1, Rgb{220, 220, 220}}});
    cairo_paint(c.cr());
    const Image tile = c.keyed();
    const Image strip = layStrip(640, 19, std::vector<const Image*>(8, &tile));
    EXPECT_NONFATAL_FAILURE(expectSeamless(strip, strip, "shaded tile"), "the columns at the join differ");
}

// The strips wrap through 640 columns and the house rows are laid side by
// side: wherever two pictures meet, no seam shows.
TEST(Pictures, StripsAndRowsJoinWithoutSeams)
{
    const Image& sw1 = picture("sidewalk1");
    const Image& sw2 = picture("sidewalk2_0");
    const Image& road = picture("road");
    const Image& crossing = picture("roadcrossing");

    const Image walk1 = layStrip(show::kScreenWidth, show::kSidewalk1Height, std::vector<const Image*>(8, &sw1));
    const Image walk2 = layStrip(show::kScreenWidth, show::kSidewalk2Height, std::vector<const Image*>(7, &sw2));
    const Image roads =
        layStrip(show::kScreenWidth, show::kRoadHeight, {&crossing, &road, &road, &road, &road, &road, &road});
    expectSeamless(walk1, walk1, "sidewalk1 strip");
    expectSeamless(walk2, walk2, "sidewalk2 strip");
    expectSeamless(roads, roads, "road strip");

    // The strips must be opaque where they show: sidewalk1 and the road fully,
    // sidewalk2 in its pavement rows (it lies over the road elsewhere).
    EXPECT_EQ(countMagenta(walk1), 0);
    EXPECT_EQ(countMagenta(roads), 0);
    EXPECT_EQ(countMagenta(walk2.crop(0, 80, 640, 20)), 0);
    EXPECT_GT(countMagenta(walk2.crop(0, 0, 640, 60)), 640 * 60 / 2) << "the road shows through sidewalk2";

    const Image& h3 = picture("houselayer3");
    expectSeamless(h3, h3, "houselayer3 wrap");
    const Image& r0 = picture("houselayer2_0");
    const Image& r1 = picture("houselayer2_1");
    expectSeamless(r0, r0, "houselayer2_0 | houselayer2_0");
    expectSeamless(r0, r1, "houselayer2_0 | houselayer2_1");
    expectSeamless(r1, r0, "houselayer2_1 | houselayer2_0");

    // The separator column: fifteen tiles, each joining the next vertically.
    const Image& sep = picture("seperator");
    double seam = 0;
    for (int x = 0; x < sep.width(); ++x) {
        const Rgb a = sep.at(x, sep.height() - 1), b = sep.at(x, 0);
        seam += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
    double worstInside = 0;
    for (int y = 0; y + 1 < sep.height(); ++y) {
        double d = 0;
        for (int x = 0; x < sep.width(); ++x) {
            const Rgb a = sep.at(x, y), b = sep.at(x, y + 1);
            d += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        }
        worstInside = std::max(worstInside, d);
    }
    EXPECT_LE(seam, worstInside) << "separator tiles join";
}

// The credits draw the font at 9 x 16 by taking every second row and about
// every second column: each glyph must keep its bright fill there, not only
// its dark outline, and no two glyphs may become the same.
TEST(Pictures, FontStaysReadableAtHalfSize)
{
    const Image& sheet = picture("font");
    auto bright = [](const Image& g) {
        int n = 0;
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x) {
                const Rgb c = g.at(x, y);
                n += c != texgen::kMagenta && c.r + c.g > 300;
            }
        return n;
    };
    std::map<std::vector<uint8_t>, char> seen;
    for (int code = 33; code <= 122; ++code) {
        SCOPED_TRACE(std::string(1, char(code)));
        const Image glyph = sheet.crop((code - 33) * show::kGlyphWidth, 0, show::kGlyphWidth, show::kGlyphHeight);
        const Image half = glyph.scaled(9, 16);
        const int full = bright(glyph);
        EXPECT_GT(full, 0);
        EXPECT_GE(bright(half) * 4, full / 2) << "fill lost at half size";
        const auto [it, fresh] = seen.emplace(half.bytes(), char(code));
        EXPECT_TRUE(fresh) << "looks like '" << it->second << "' at half size";
    }
}

// The truck and the floats alternate two frames every half second while the
// road slides past: their wheels (the lowest rows) are the same in both
// frames, so they cannot seem to jerk or turn backwards, and the frames
// differ above them, where something moves at that pace.
TEST(Pictures, TwoFramePicturesKeepTheirWheelsAndMoveAboveThem)
{
    std::vector<std::pair<std::string, std::string>> pairs = {{"tr-mobile-1", "tr-mobile-2"}};
    for (const char* name : {"greets", "QXR", "VRPCrew", "murkwell", "nebulant", "dawnhollow"})
        pairs.push_back({std::string("greets_") + name + "1", std::string("greets_") + name + "2"});
    for (const auto& [one, two] : pairs) {
        SCOPED_TRACE(one);
        const Image& a = picture(one);
        const Image& b = picture(two);
        ASSERT_EQ(a.height(), b.height());
        const int wheelRows = 25;
        const int h = a.height() - wheelRows;
        EXPECT_EQ(a.crop(0, h, a.width(), wheelRows).bytes(), b.crop(0, h, b.width(), wheelRows).bytes());
        EXPECT_NE(a.crop(0, 0, a.width(), h).bytes(), b.crop(0, 0, b.width(), h).bytes());
    }
}

// Every glyph keeps clear of its cell's first and last rows, so no stroke or
// outline is cut: the credits' last line ends on the screen's last row. The
// apostrophe and the comma, alone in their wide cells, carry about as much
// ink as a full stop, not a hairline tick.
TEST(Pictures, FontGlyphsStayInsideTheirCellsAndMarksHaveWeight)
{
    const Image& sheet = picture("font");
    auto ink = [&](char ch) {
        const Image glyph = sheet.crop((ch - 33) * show::kGlyphWidth, 0, show::kGlyphWidth, show::kGlyphHeight);
        return show::kGlyphWidth * show::kGlyphHeight - countMagenta(glyph);
    };
    for (int code = 33; code <= 122; ++code) {
        SCOPED_TRACE(std::string(1, char(code)));
        const Image glyph = sheet.crop((code - 33) * show::kGlyphWidth, 0, show::kGlyphWidth, show::kGlyphHeight);
        EXPECT_FALSE(rowHasOpaque(glyph, 0)) << "touches the top of its cell";
        EXPECT_FALSE(rowHasOpaque(glyph, 31)) << "touches the bottom of its cell";
    }
    EXPECT_GE(ink('\''), ink('.'));
    EXPECT_GE(ink(','), ink('.'));
}

// Keying: inside a shape anti-aliasing mixes colours, but at the outer edge a
// pixel is either transparent (under half covered) or the shape's own colour
// (to within the rounding of cairo's premultiplied pixels): no fringe towards
// magenta, and no opaque pixel that is exactly magenta.
TEST(Pictures, KeyingGivesHardEdgesInTheShapesColour)
{
    const Rgb colour{200, 100, 50};
    texgen::Canvas c(16, 4);
    cairo_rectangle(c.cr(), 2.6, 0, 5, 4);   // column 2 covered 0.4, column 7 covered 0.6
    cairo_rectangle(c.cr(), 10.3, 0, 3.4, 4);  // columns 10 and 13 covered 0.7
    texgen::setColour(c.cr(), colour);
    cairo_fill(c.cr());
    const Image img = c.keyed();
    for (int x = 0; x < 16; ++x) {
        SCOPED_TRACE(x);
        const bool inside = (x >= 3 && x <= 7) || (x >= 10 && x <= 13);
        for (int y = 0; y < 4; ++y) {
            const Rgb p = img.at(x, y);
            if (!inside) {
                EXPECT_EQ(p, texgen::kMagenta);
                continue;
            }
            EXPECT_LE(std::abs(p.r - colour.r), 1);
            EXPECT_LE(std::abs(p.g - colour.g), 1);
            EXPECT_LE(std::abs(p.b - colour.b), 1);
        }
    }

    texgen::Canvas m(4, 4);
    texgen::setColour(m.cr(), texgen::kMagenta);
    cairo_paint(m.cr());
    const Image pink = m.keyed();
    EXPECT_EQ(countMagenta(pink), 0) << "an opaque magenta pixel is moved off the key colour";
    EXPECT_EQ(pink.at(1, 1), texgen::kNearMagenta);

    // No generated picture has a pixel next to a transparent one that is a
    // blend towards magenta: such pixels would be drawn as a pink fringe.
    for (const auto& [dir, keys] : expectedKeys())
        for (const std::string& key : keys) {
            const Image& p = picture(key);
            int fringe = 0;
            for (int y = 0; y < p.height(); ++y)
                for (int x = 0; x < p.width(); ++x) {
                    const Rgb q = p.at(x, y);
                    if (q == texgen::kMagenta || !(q.r > 200 && q.b > 200 && q.g < 60)) continue;
                    fringe++;
                }
            EXPECT_EQ(fringe, 0) << key << " has magenta-like pixels";
        }
}

// Two runs of the generator write the same bytes, and the same as the build.
TEST(Pictures, GeneratorIsDeterministic)
{
    TempDir first, second;
    for (const TempDir* dir : {&first, &second}) {
        const auto run = runProgram({LINDORIA_TEXGEN, dir->path()});
        ASSERT_TRUE(run.exited && run.status == 0) << run.err;
    }
    for (const auto& [dir, keys] : expectedKeys())
        for (const std::string& key : keys) {
            const std::string a = readFile(pathOf(dir, key, first.path()));
            EXPECT_FALSE(a.empty()) << key;
            EXPECT_TRUE(a == readFile(pathOf(dir, key, second.path()))) << key << " differs between runs";
            EXPECT_TRUE(a == readFile(pathOf(dir, key))) << key << " differs from the build's copy";
        }
}
