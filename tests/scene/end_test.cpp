// The end scene driven directly with chosen (t, f) sequences over small
// pictures of known colours. Tests that depend on the animation state starting
// from its start values run in a fresh process.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scene/end.h"
#include "scenefixture.h"
#include "testsupport.h"

using namespace scenetest;
using scene::End;

namespace {

End& makeScene()
{
    addStreetPictures();
    static End* scene = new End(devices());
    return *scene;
}

const End::Persistent& state()
{
    return End::persistent;
}

// Frames at f = 1 inside the band's window (t = 1..2499): after 50 of them
// the band is at rest.
void slideToRest(End& scene)
{
    for (int i = 0; i < 50; ++i) scene.draw(1 + 40L * i, 1.0f);
}

struct Rect {
    int x, y, w, h;
    bool holds(int px, int py) const { return x <= px && px < x + w && y <= py && py < y + h; }
};

Rect rectOf(const End& scene, int k)
{
    const auto& o = scene.dancers.objects[k];
    return {o.x, o.y, o.surface->w, o.surface->h};
}

}  // namespace

TEST(End, FirstFrameAtTimeZeroIsBlack)
{
    inFreshProcess([] {
        End& scene = makeScene();
        fillBackbuffer(kSentinel);
        EXPECT_EQ(scene.draw(0, 1.0f), 0);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) ASSERT_EQ(screenAt(x, y), 0u) << x << "," << y;
        EXPECT_EQ(state().slide, 0.0f);
        EXPECT_FLOAT_EQ(state().scrollY, 478.6f);  // the credits rise from the first frame on
    });
}

TEST(End, BandSlidesWithFAndKeepsWhereItStopped)
{
    struct Case {
        std::vector<float> fs;  // frames inside t = 1..2499
        float slide;
    };
    const Case cases[] = {
        {std::vector<float>(50, 1.0f), -650.0f},
        {std::vector<float>(40, 0.5f), -260.0f},
        {{100.0f}, -650.0f},
    };
    const int row = 5;  // above every dancer
    for (const Case& c : cases) {
        inFreshProcess([&] {
            End& scene = makeScene();
            long t = 1;
            for (float f : c.fs) {
                scene.draw(t, f);
                t += 40;
            }
            EXPECT_EQ(state().slide, c.slide);
            const int s = static_cast<int>(c.slide);
            // Inside the window: greets picture, separators, stage.
            if (s + 639 >= 0) {
                EXPECT_EQ(screenAt(s + 639, row), kGreetscreen);
            }
            if (s + 640 >= 0) {
                EXPECT_EQ(screenAt(s + 640, row), kSeparator);
            }
            EXPECT_EQ(screenAt(s + 650, row), kEndDance);

            // From t = 2500 on: the band stays, its left part is no longer drawn.
            scene.draw(2500, 1.0f);
            EXPECT_EQ(state().slide, c.slide);
            if (s + 649 >= 0) {
                EXPECT_EQ(screenAt(0, row), 0u);
                EXPECT_EQ(screenAt(s + 649, row), 0u);
            }
            EXPECT_EQ(screenAt(s + 650, row), kEndDance);
        });
    }
}

TEST(End, BandAtRestShowsStageSeparatorsAndCredits)
{
    inFreshProcess([] {
        End& scene = makeScene();
        slideToRest(scene);
        scene.draw(3000, 1.0f);
        // The stage scaled to columns 0..419, the separator tiles (10 wide)
        // on 420..429 from the top to the bottom row, the credits from 430.
        EXPECT_EQ(screenAt(0, 5), kEndDance);
        EXPECT_EQ(screenAt(419, 5), kEndDance);
        EXPECT_EQ(screenAt(420, 0), kSeparator);
        EXPECT_EQ(screenAt(429, 479), kSeparator);
        const int top = static_cast<int>(state().scrollY);
        EXPECT_EQ(screenAt(435, top), kGlyph);  // "T" of "THE END"
        EXPECT_EQ(screenAt(434, top), 0u);
        EXPECT_EQ(screenAt(435, top - 1), 0u);
    });
}

TEST(End, CreditsRiseAndStopAtExactlyRowZero)
{
    inFreshProcess([] {
        End& scene = makeScene();
        slideToRest(scene);  // 50 of the 343 frames the rise takes at f = 1
        long t = 3000;
        for (int i = 50; i < 342; ++i, t += 40) scene.draw(t, 1.0f);
        EXPECT_GT(state().scrollY, 0.0f);
        EXPECT_LT(state().scrollY, 1.4f);
        EXPECT_EQ(screenAt(435, 0), 0u);  // one row short of the top
        scene.draw(t, 1.0f);
        EXPECT_EQ(state().scrollY, 0.0f);
        for (int i = 0; i < 20; ++i) scene.draw(t += 40, 1.0f);
        EXPECT_EQ(state().scrollY, 0.0f);
        // The 30 lines fill the screen: the first on rows 0..15, the last on 464..479.
        EXPECT_EQ(screenAt(435, 0), kGlyph);
        EXPECT_EQ(screenAt(435, 20), 0u);  // line 1 is empty
        EXPECT_EQ(screenAt(435, 479), kGlyph);
    });
}

TEST(End, CreditsAreRenderedOnceIntoTheirColumn)
{
    const char* const credits[] = {
        "THE END", "", "Hope you liked it!", "", "Concept and code:", "- kolm", "- vesk", "", "Graphics:",
        "- vesk", "", "Music:", "- Pordane/QXR", "", "This is our third demo", "and the second one at",
        "Ravelon.", "", "Thanks for a great", "party,", "Ravelon Scenara 2004!", "", "Torvane",
        nullptr,  // the group's web address
        "", "Btw,  All trademarks", "and registered", "trademarks are the", "property of their",
        "respective owners.",
    };
    End& scene = makeScene();
    EXPECT_EQ(scene.lines, 30);
    ASSERT_EQ(scene.scroller->w, 210);
    ASSERT_EQ(scene.scroller->h, 480);

    // Line 23, the address, must fit: 22 characters at most, no blank cell.
    int addressLength = 0;
    for (int i = 0; 5 + 9 * i < 210; ++i)
        if (testsupport::pixelAt(scene.scroller, 5 + 9 * i, 23 * 16) == kGlyph) addressLength = i + 1;
    EXPECT_GT(addressLength, 4);
    EXPECT_LE(addressLength, 22);

    // Every character a 9 x 16 block at x = 5 + 9 i, y = 16 n; spaces and
    // empty lines leave black.
    for (int y = 0; y < 480; ++y) {
        const int n = y / 16;
        if (!credits[n]) continue;
        const int length = static_cast<int>(std::strlen(credits[n]));
        for (int x = 0; x < 210; ++x) {
            const int i = (x - 5) / 9;
            const bool ink = x >= 5 && i < length && credits[n][i] != ' ';
            ASSERT_EQ(testsupport::pixelAt(scene.scroller, x, y), ink ? kGlyph : 0u)
                << "line " << n << " \"" << credits[n] << "\" at " << x << "," << y;
        }
    }
}

TEST(End, LowerDancersCoverThePoleAndTiesKeepRegistrationOrder)
{
    // "boy5" (index 9, 440 x 20) stands right of the pole's foot with its
    // sprite reaching over the pole (index 0, rows 340..439). f sets the angle
    // of the first frame: phase = -0.04 f, boy5 at angle phase + 8.
    struct Case {
        float f;
        int boy5Bottom;  // y + h, the sort key; the pole's is 440
        uint32_t seen;
    };
    const Case cases[] = {
        {0.0f, 436, kPole},      // feet above the pole's: covered by it
        {3.65f, 440, dancerColour(9)},  // equal keys: the later index on top
        {10.0f, 447, dancerColour(9)},  // feet below: covers it
    };
    const int px = 315, py = 430;
    for (const Case& c : cases) {
        inFreshProcess([&] {
            End& scene = makeScene();
            scene.draw(0, c.f);
            const Rect boy5 = rectOf(scene, 9);
            ASSERT_EQ(boy5.y + boy5.h, c.boy5Bottom) << "f = " << c.f;
            ASSERT_TRUE(boy5.holds(px, py)) << "f = " << c.f;
            for (int k = 1; k <= 8; ++k) ASSERT_FALSE(rectOf(scene, k).holds(px, py)) << "dancer " << k;
            EXPECT_EQ(testsupport::pixelAt(scene.stage, px, py), c.seen) << "f = " << c.f;
        });
    }
}

TEST(End, StageKeepsThePreviousFrameWhereTheBackgroundIsMagenta)
{
    inFreshProcess([] {
        End& scene = makeScene();
        scene.draw(0, 0.0f);
        std::vector<Rect> before;
        for (int k = 1; k <= 9; ++k) before.push_back(rectOf(scene, k));
        scene.draw(40, 10.0f);
        std::vector<Rect> after;
        for (int k = 0; k <= 9; ++k) after.push_back(rectOf(scene, k));
        auto coveredNow = [&](int x, int y) {
            for (const Rect& r : after)
                if (r.holds(x, y)) return true;
            return false;
        };
        // Pixels of a dancer's old place that no sprite covers now: under the
        // magenta rows the dancer is still there, above them the background is.
        int trails = 0, cleared = 0;
        for (int k = 1; k <= 9; ++k) {
            const Rect& r = before[k - 1];
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) {
                    if (x < 0 || x >= 640 || y >= 480 || coveredNow(x, y)) continue;
                    bool lowerLater = false;  // a later-drawn old sprite over this pixel
                    for (int j = 1; j <= 9; ++j)
                        if (j != k && before[j - 1].holds(x, y)) lowerLater = true;
                    if (lowerLater) continue;
                    const uint32_t p = testsupport::pixelAt(scene.stage, x, y);
                    if (y >= kEndDanceMagentaRow) {
                        ASSERT_EQ(p, dancerColour(k)) << "dancer " << k << " at " << x << "," << y;
                        ++trails;
                    } else {
                        ASSERT_EQ(p, kEndDance) << "dancer " << k << " at " << x << "," << y;
                        ++cleared;
                    }
                }
        }
        EXPECT_GT(trails, 0);
        EXPECT_GT(cleared, 0);
    });
}

TEST(End, FinishesAt27800AfterDrawingThatFrameInFull)
{
    inFreshProcess([] {
        End& scene = makeScene();
        slideToRest(scene);
        EXPECT_EQ(scene.draw(27799, 1.0f), 0);
        fillBackbuffer(kSentinel);
        EXPECT_EQ(scene.draw(27800, 1.0f), 1);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) ASSERT_NE(screenAt(x, y), kSentinel) << x << "," << y;
        EXPECT_EQ(screenAt(0, 5), kEndDance);
        EXPECT_EQ(scene.draw(30000, 1.0f), 1);
    });
}

TEST(End, MissingPictureEndsTheProgramWithTheStoreMessage)
{
    // In the constructor (t -1) or in the first frame that needs it.
    const std::pair<const char*, long> cases[] = {{"font", -1}, {"boy5", -1}, {"enddance", 0}, {"greetscreen", 1}};
    for (const auto& [missing, t] : cases)
        expectMissingPictureEnds([] { return new End(devices()); }, missing, t);
}
