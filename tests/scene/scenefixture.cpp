#include "scenefixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "testsupport.h"

namespace scenetest {

tio::Manager* devices()
{
    static tio::Manager manager(640, 480, 32, false, false, "scene test", false, 22050, 128);
    return &manager;
}

uint32_t flowerColour(int k)
{
    return static_cast<uint32_t>((0x30 + 16 * k) << 16 | (0x90 - 8 * k) << 8 | (0x20 + k));
}

namespace {

void add(SDL_Surface* s, const char* key)
{
    devices()->texture->add(s, key);
}

SDL_Surface* fontSheet()
{
    const int glyphs = 'z' - '!' + 1;
    std::vector<uint32_t> pixels(size_t(glyphs) * 19 * 32, kGlyph);
    for (int y = 0; y < 32; ++y)
        for (int g = 0; g < glyphs; ++g) pixels[size_t(y) * glyphs * 19 + g * 19 + 18] = tio::kTransparent;
    return testsupport::makeSurface(glyphs * 19, 32, pixels);
}

}  // namespace

void addIntroPictures()
{
    add(fontSheet(), "font");
    for (int k = 0; k < 9; ++k)
        add(testsupport::makeSurface(40, 40, flowerColour(k)), ("flower" + std::to_string(k)).c_str());
    add(testsupport::makeSurface(200, 100, kLogo), "torvane3d");
    add(testsupport::makeSurface(300, 60, kTitle), "lindoria");
}

void addRollingCubePictures()
{
    add(fontSheet(), "font");
    add(testsupport::makeSurface(10, 32, kSeparator), "seperator");
    add(testsupport::makeSurface(640, 480, kBackground), "bg0");
    add(testsupport::makeSurface(640, 480, kIntroScreen), "introscreen");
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
    const testsupport::ChildResult r = testsupport::runInChild(
        [&] {
            body();
            std::fflush(stdout);
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        timeoutSeconds);
    EXPECT_TRUE(r.exited && r.status == 0)
        << "child status " << r.status << ", signal " << r.signal << (r.timedOut ? ", timed out" : "")
        << "\n--- child output ---\n" << r.out << r.err;
}

}  // namespace scenetest
