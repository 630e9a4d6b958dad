// The output size: where a frame goes in a larger picture and how it is
// scaled there, on tiny surfaces, every pixel inside and outside checked.
#include <gtest/gtest.h>

#include "scaledsink.h"
#include "testsupport.h"

namespace {

// Each expected factor is the smaller of width / w and height / h, rounded down: 1920x1080 gives
// min(3, 2) = 2, leaving 640 and 120 pixels over, so the frame starts at (320, 60).
TEST(CaptureScale, FramesGetTheLargestWholeFactorCentredOnEvenOffsets)
{
    const struct {
        int w, h, width, height;
        // A factor of 0 means that the frame does not fit even unscaled.
        capture::Placement at;
    } cases[] = {
        {640, 480, 640, 480, {1, 0, 0}},
        {640, 480, 1280, 720, {1, 320, 120}},    // 1.5 fits: 1
        {640, 480, 1920, 1080, {2, 320, 60}},
        {640, 480, 2560, 1440, {3, 320, 0}},
        {640, 480, 3840, 2160, {4, 640, 120}},
        {640, 480, 7680, 4320, {9, 960, 0}},
        {640, 480, 1280, 1920, {2, 0, 480}},     // portrait: the width decides
        {640, 480, 642, 482, {1, 0, 0}},         // one pixel each side rounds to 0
        {640, 480, 644, 486, {1, 2, 2}},         // 3 rounds down to 2
        {640, 480, 639, 480, {0, 0, 0}},         // too small
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const capture::Placement at = capture::placeFrame(c.w, c.h, c.width, c.height);
        EXPECT_EQ(at.factor, c.at.factor);
        EXPECT_EQ(at.x, c.at.x);
        EXPECT_EQ(at.y, c.at.y);
    }
}

// The expected position comes from placeFrame itself, so this test checks the pixels scaleFrame
// writes and leaves the placement to the table above.
TEST(CaptureScale, EveryPixelIsRepeatedFactorTimesAndNothingAroundIsTouched)
{
    // 3 x 2 pixels, all different.
    const std::vector<uint32_t> pixels = {0x00102030, 0x00405060, 0x00708090, 0x00A0B0C0, 0x00D0E0F0, 0x00123456};
    // The factors are 1, 2, 4, 4 and 2. In 8 x 7 the odd offsets round to 0, so the border lies
    // only right and below.
    const struct {
        int width, height;
    } targets[] = {{3, 2}, {8, 7}, {20, 8}, {14, 13}, {9, 4}};
    for (const auto& t : targets) {
        SCOPED_TRACE(std::to_string(t.width) + "x" + std::to_string(t.height));
        SDL_Surface* source = testsupport::makeSurface(3, 2, pixels);
        // None of the six source pixels has this colour, so a stray write shows.
        constexpr uint32_t kUntouched = 0x00EE00EE;
        SDL_Surface* target = testsupport::makeSurface(t.width, t.height, kUntouched);
        capture::scaleFrame(source, target);
        const capture::Placement at = capture::placeFrame(3, 2, t.width, t.height);
        // With factor 0 no pixel would count as inside, and an untouched target would pass.
        ASSERT_GE(at.factor, 1);
        for (int y = 0; y < t.height; ++y) {
            for (int x = 0; x < t.width; ++x) {
                const int sx = x - at.x, sy = y - at.y;
                const bool inside = sx >= 0 && sy >= 0 && sx < 3 * at.factor && sy < 2 * at.factor;
                // In 8 x 7, (5, 2) maps to row 1, column 2: pixels[5].
                const uint32_t expected = inside ? pixels[(sy / at.factor) * 3 + sx / at.factor] : kUntouched;
                EXPECT_EQ(testsupport::pixelAt(target, x, y), expected) << "at " << x << ", " << y;
            }
        }
        SDL_FreeSurface(source);
        SDL_FreeSurface(target);
    }
}

}  // namespace
