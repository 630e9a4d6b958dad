/*
 * Makes plain coloured surfaces of known size, files them in the texture store of one shared
 * device manager, and runs checks in forked children. The pictures have to be filed before a scene
 * is built or drawn, because a key without a surface ends the process with the store's message.
 * Tests then fill the back buffer, draw, and compare single pixels with the same colours the
 * pictures were made from.
 */
#include "scenefixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "testsupport.h"

namespace scenetest {

namespace {

SDL_Surface* plain(int w, int h, uint32_t colour)
{
    return testsupport::makeSurface(w, h, colour);
}

// A strip tile: one column of `mark` at the left edge, the rest `colour`.
SDL_Surface* tile(int w, int h, uint32_t colour, uint32_t mark)
{
    SDL_Surface* s = plain(w, h, colour);
    // Indexing by w instead of the pitch relies on 32-bit rows without padding: in a tile 92 wide,
    // row 2 starts at index 184.
    for (int y = 0; y < h; ++y) static_cast<uint32_t*>(s->pixels)[y * w] = mark;
    return s;
}

SDL_Surface* fontSheet()
{
    // 'z' is 122 and '!' is 33, which gives 90 cells and a sheet 1710 pixels wide.
    const int glyphs = 'z' - '!' + 1;
    std::vector<uint32_t> pixels(size_t(glyphs) * 19 * 32, kGlyph);
    // Column 18 is the last of a 19-pixel cell: cell 0 gets its gap at x = 18, cell 1 at x = 37,
    // in each of the 32 rows.
    for (int y = 0; y < 32; ++y)
        for (int g = 0; g < glyphs; ++g) pixels[size_t(y) * glyphs * 19 + g * 19 + 18] = tio::kTransparent;
    return testsupport::makeSurface(glyphs * 19, 32, pixels);
}

// bannerColour turns a key's position here into its colour and loops to a fixed 12, so both must
// change together.
const char* const kBanners[] = {
    "greets_greets1",  "greets_greets2",   "greets_QXR1",      "greets_QXR2",
    "greets_VRPCrew1", "greets_VRPCrew2",  "greets_murkwell1", "greets_murkwell2",
    "greets_nebulant1", "greets_nebulant2", "greets_dawnhollow1", "greets_dawnhollow2",
};

const char* const kDancers[] = {"boy1", "boy2", "boy3", "boy4", "girl1", "girl2", "girl3", "girl4", "boy5"};

// Files every picture of the list; the store cannot forget a key, so a null
// surface makes `missing` absent again.
void file(const std::vector<std::pair<std::string, SDL_Surface*>>& pictures, const std::string& missing = "")
{
    for (const auto& [key, surface] : pictures) devices()->texture->add(key == missing ? nullptr : surface, key.c_str());
}

}  // namespace

tio::Manager* devices()
{
    // The static local is constructed on the first call, so a child forked before that builds its
    // own, and one forked later inherits a copy.
    static tio::Manager manager(640, 480, 32, false, false, "scene test", false, 22050, 128);
    return &manager;
}

uint32_t flowerColour(int k)
{
    // Red climbs by 16, green falls by 8 and blue climbs by 1 per step: k = 0 gives 0x00309020 and
    // k = 8 gives 0x00B05028.
    return static_cast<uint32_t>((0x30 + 16 * k) << 16 | (0x90 - 8 * k) << 8 | (0x20 + k));
}

uint32_t dancerColour(int k)
{
    return 0x00008000u + uint32_t(k) * 0x10u;
}

uint32_t bannerColour(const std::string& key)
{
    // The index raises green by 8 a step, from 0x00400000 for greets_greets1 to 0x00405800 for
    // greets_dawnhollow2; an unknown key falls through to 0.
    for (uint32_t i = 0; i < 12; ++i)
        if (key == kBanners[i]) return 0x00400000u + i * 0x000800u;
    return 0;
}

void addIntroPictures()
{
    std::vector<std::pair<std::string, SDL_Surface*>> pictures = {{"font", fontSheet()}};
    for (int k = 0; k < 9; ++k) pictures.emplace_back("flower" + std::to_string(k), plain(40, 40, flowerColour(k)));
    pictures.emplace_back("torvane3d", plain(200, 100, kLogo));
    pictures.emplace_back("lindoria", plain(300, 60, kTitle));
    file(pictures);
}

void addRollingCubePictures()
{
    file({
        {"font", fontSheet()},
        {"seperator", plain(kSeparatorW, 32, kSeparator)},
        {"bg0", plain(640, 480, kBackground)},
        {"introscreen", plain(640, 480, kIntroScreen)},
    });
}

void addStreetPictures(const std::string& missing)
{
    std::vector<std::pair<std::string, SDL_Surface*>> pictures = {
        {"midsky", plain(640, 480, kMidsky)},
        {"streetsky", plain(640, kStreetSkyH, kStreetSky)},
        {"festpole", plain(kPoleW, kPoleH, kPole)},
        {"seperator", plain(kSeparatorW, 32, kSeparator)},
        {"sidewalk1", tile(kSidewalk1W, 19, kSidewalk1, kSidewalk1Mark)},
        {"sidewalk2_0", tile(kTileW, 100, kSidewalk2, kSidewalk2Mark)},
        {"road", tile(kTileW, 72, kRoad, kRoadMark)},
        {"roadcrossing", plain(kTileW, 72, kCrossing)},
        {"houselayer1", plain(10, 100, 0x00010101)},
        {"houselayer1_1", plain(640, 100, kHouses1)},
        {"houselayer2_0", plain(640, 80, kRow0)},
        {"houselayer2_1", plain(640, 80, kRow1)},
        {"houselayer3", plain(640, 60, kHouses3)},
        {"houselayer4", plain(640, 60, kHouses4)},
        {"tr-mobile-1", plain(kTruckW, kTruckH, kTruck1)},
        {"tr-mobile-2", plain(kTruckW, kTruckH, kTruck2)},
        {"greetscreen", plain(640, 480, kGreetscreen)},
        {"font", fontSheet()},
    };
    SDL_Surface* enddance = plain(640, 480, kEndDance);
    for (int y = kEndDanceMagentaRow; y < 480; ++y)
        for (int x = 0; x < 640; ++x) static_cast<uint32_t*>(enddance->pixels)[y * 640 + x] = tio::kTransparent;
    pictures.emplace_back("enddance", enddance);
    for (int k = 1; k <= 9; ++k) {
        const bool wide = k == 9;
        pictures.emplace_back(kDancers[k - 1], plain(wide ? kBoy5W : kDancerW, wide ? kBoy5H : kDancerH, dancerColour(k)));
    }
    for (const char* key : kBanners) pictures.emplace_back(key, plain(600, 30, bannerColour(key)));
    file(pictures, missing);
}

void fillBackbuffer(uint32_t colour)
{
    devices()->video->fillScreenAll(colour);
}

uint32_t screenAt(int x, int y)
{
    return testsupport::pixelAt(devices()->video->backbuffer, x, y);
}

void inFreshProcess(const std::function<void()>& body, double timeoutSeconds)
{
    // A body that returns leaves the child with testsupport::kReturned; one
    // with a failed check ends it with 1 here. Any other end (0 included) means
    // the body never got to its end.
    const testsupport::ChildResult r = testsupport::runInChild(
        [&] {
            body();
            // The child starts with a copy of the parent's test results, so a failure noted
            // earlier in the same test also leads here.
            if (::testing::Test::HasFailure()) {
                // _exit leaves stdio buffers unwritten, so without the flush the text of the
                // failed checks could be lost from r.out.
                std::fflush(stdout);
                _exit(1);
            }
        },
        timeoutSeconds);
    EXPECT_TRUE(r.exited && r.status == testsupport::kReturned)
        << "child: exited " << r.exited << ", status " << r.status << ", signal " << r.signal
        << (r.timedOut ? ", timed out" : "") << "\n--- child output ---\n" << r.out << r.err;
}

void expectMissingPictureEnds(const std::function<tdm::Scenebase*()>& build, const char* missing, long failingT)
{
    const testsupport::ChildResult r = testsupport::runInChild([&] {
        addStreetPictures(missing);
        tdm::Scenebase* scene = build();
        std::printf("built\n");
        std::fflush(stdout);
        scene->draw(0, 1.0f);
        if (failingT > 0) scene->draw(failingT, 1.0f);
    });
    const std::string message = std::string("Error: texture \"") + missing + "\" does not exist!\n";
    EXPECT_TRUE(r.exited) << missing;
    EXPECT_EQ(r.status, 1) << missing;
    // A negative failingT expects the end inside build(), before "built" is printed; with 0 or
    // more the line must come first, then the message from a draw.
    EXPECT_EQ(r.out, (failingT < 0 ? "" : "built\n") + message) << missing;
}

}  // namespace scenetest
