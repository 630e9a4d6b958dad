#include "scene/end.h"

#include "scene/common.h"
#include "scene/cues.h"
#include "scene/rates.h"

namespace scene {

namespace {

// The timeline (scene/cues.h): the band slides and the greets picture shows
// in kGreetsPanel; the black fill, the dance and the band are drawn in every
// call.
using namespace cues::end;

// The band, left to right (common.h): the greets picture at 0, a separator
// column at kSeparatorX, the stage scaled to kStageWidth x 480 from
// kNextPanelX, a second separator column and the credits.
constexpr int kStageWidth = show::kEndStageWidth;
constexpr int kSecondSeparatorX = kNextPanelX + kStageWidth;
constexpr int kCreditsX = kSecondSeparatorX + 10;
constexpr int kDanceFootRow = show::kEndFloorRow;

// The credits picture: 30 lines of 16 rows fill its 480 rows exactly.
constexpr int kCreditsWidth = 210;
constexpr int kCreditsMargin = 5;
constexpr int kLineHeight = 16;
constexpr int kCharWidth = 9;

// The rates, per unit of f.
constexpr float kSlideSpeed = 13.0f;  // pixels
using rates::end::kCreditsRise;       // rows (rates.h)

const char* const kCredits[] = {
    "THE END",
    "",
    "Hope you liked it!",
    "",
    "Concept and code:",
    "- kolm",
    "- vesk",
    "",
    "Graphics:",
    "- vesk",
    "",
    "Music:",
    "- Pordane/QXR",
    "",
    "This is our third demo",
    "and the second one at",
    "Ravelon.",
    "",
    "Thanks for a great",
    "party,",
    "Ravelon Scenara 2004!",
    "",
    "Torvane",
    "www.torvane.invalid",
    "",
    "Btw,  All trademarks",
    "and registered",
    "trademarks are the",
    "property of their",
    "respective owners.",
};

}  // namespace

End::Persistent End::persistent;

End::End(tio::Manager* m) : manager(m), lines(0), scroller(nullptr), stage(nullptr)
{
    tio::Video* video = manager->video;
    font.init(manager, picture(manager, show::kFont));

    scroller = video->createSurface(kCreditsWidth, show::kScreenHeight);
    video->fillSurface(scroller, 0, 0, 0, scroller->w, scroller->h);
    lines = 0;
    for (const char* line : kCredits) addText(line);

    stage = video->createSurface(show::kScreenWidth, show::kScreenHeight);
    addDance(dancers, manager, 9, kDanceFootRow);
}

End::~End() = default;

void End::addText(const char* text)
{
    font.draw(scroller, text, kCreditsMargin, kLineHeight * lines, kCharWidth, kLineHeight, -1.0f, false);
    ++lines;
}

int End::draw(long t, float f)
{
    Persistent& p = persistent;
    manager->video->fillScreenAll(0);
    if (kGreetsPanel.holds(t)) greetsPanel(f);
    if (p.scrollY > 0.0f) {
        p.scrollY -= kCreditsRise * f;
        if (p.scrollY <= 0.0f) p.scrollY = 0.0f;
    }
    dance(f);
    band();
    return t >= kFinished ? 1 : 0;
}

// Moves the band and draws its left part: the greets scene's last frame and
// the first separator column. Once the window closes the band keeps the
// offset it reached.
void End::greetsPanel(float f)
{
    slideLeft(persistent.slide, kSlideSpeed * f);
    const int s = px(persistent.slide);
    put(manager, picture(manager, show::kGreetScreen), s, 0);
    separatorColumn(manager, s + kSeparatorX);
}

// Nine dancers around the pole, composed on `stage` over "enddance". Where
// "enddance" is magenta the stage keeps the previous frame.
void End::dance(float f)
{
    Persistent& p = persistent;
    p.phase -= kDanceTurn * f;
    manager->video->blit(picture(manager, show::kEndDance), stage, 0, 0, 0, 0, -1.0f, false);
    placeDancers(dancers, p.phase, kDanceFootRow);
    dancers.blitObjects(stage);
}

// The right part of the band: the stage scaled down, a separator column and
// the credits.
void End::band()
{
    Persistent& p = persistent;
    const int s = px(p.slide);
    manager->video->blitToScreen(stage, s + kNextPanelX, 0, kStageWidth, show::kScreenHeight, -1.0f, false);
    separatorColumn(manager, s + kSecondSeparatorX);
    put(manager, scroller, s + kCreditsX, px(p.scrollY));
}

}  // namespace scene
