// The contact sheet: a thumbnail every step, in rows, each with its frame.
#include <gtest/gtest.h>

#include "fixture.h"
#include "program.h"
#include "testsupport.h"

using testsupport::ChildResult;

namespace {

using fixture::capture;  // the fixture's function, not the tool's namespace
using namespace fixture;

TEST_F(CaptureTest, ContactSheetHoldsAFrameEveryStepWithItsPicture)
{
    const int fps = 50;
    const std::string sheet = tmp.file("sheet.png");
    const ChildResult r = capture({"--quiet", "--fps", "50", "--data", data(), "--contact-sheet", sheet, "--every",
                                   "0.25", "--columns", "2"},
                                  fixture::patternScenes(kLengths));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const long n = fixture::capturedFrames(r.out);
    const long cells = (n - 1) / (fps / 4) + 1;  // frames 0, 12.5, 25, ... below n
    const fixture::Picture p = fixture::readPng(sheet);
    ASSERT_TRUE(p.ok());
    // 12 px margins, 8 px gaps, 26 px title, 160 x 120 thumbnails with an 18 px label.
    EXPECT_EQ(p.w, 12 * 2 + 2 * 160 + 8);
    const long rows = (cells + 1) / 2;
    EXPECT_EQ(p.h, 12 + 26 + rows * 138 + (rows - 1) * 8 + 12);
    // Each thumbnail's top half is the top colour of its frame.
    const auto steps = expectedSteps(kLengths, fps);
    for (long c = 0; c < cells; ++c) {
        const long frame = c * fps / 4;
        const auto& s = steps[frame];
        const uint32_t seed = 0x00305070u + static_cast<uint32_t>(s.scene) * 0x00402010u;
        const int x = 12 + static_cast<int>(c % 2) * 168 + 80;
        const int y = 12 + 26 + static_cast<int>(c / 2) * 146 + 20;
        EXPECT_EQ(p.pixels[y * p.w + x], fixture::PatternScene::topColour(seed, s.t)) << "cell " << c;
    }
}

}  // namespace
