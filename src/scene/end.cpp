#include "scene/end.h"

#include <cmath>

namespace scene {

namespace {

// The timeline, ms since the scene began; both ends of a window are included.
constexpr long kBandSlidesFirst = 1;
constexpr long kBandSlidesLast = 2499;  // also the last frame of the greets panel
constexpr long kFinished = End::kLength;

// The band, left to right: greets picture at 0, separators at 640, the
// stage scaled to 420 x 480 at 650, separators at 1070, credits at 1080.
constexpr int kSlideEnd = -650;
constexpr int kFirstSeparators = 640;
constexpr int kStageX = 650;
constexpr int kStageWidth = 420;
constexpr int kSecondSeparators = 1070;
constexpr int kCreditsX = 1080;

constexpr int kFootRow = 440;
constexpr int kLineHeight = 16;
constexpr int kCharWidth = 9;

const char* const kDancerKeys[] = {"boy1", "boy2", "boy3", "boy4", "girl1", "girl2", "girl3", "girl4", "boy5"};

// 30 lines of 16 rows fill the 480 rows of the scroller exactly.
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

// Pixel coordinate of a position: truncated toward zero.
inline int px(float v)
{
    return static_cast<int>(v);
}

}  // namespace

End::Persistent End::persistent;

End::End(tio::Manager* m) : manager(m), lines(0), scroller(nullptr), stage(nullptr)
{
    tio::Video* video = manager->video;
    font.init(manager, picture("font"));

    scroller = video->createSurface(210, 480);
    video->fillSurface(scroller, 0, 0, 0, scroller->w, scroller->h);
    lines = 0;
    for (const char* line : kCredits) addText(line);

    stage = video->createSurface(640, 480);

    dancers.init(manager);
    SDL_Surface* pole = picture("festpole");
    dancers.addObject(pole);
    dancers.changeObject(0, 320 - pole->w / 2, kFootRow - pole->h);
    for (const char* key : kDancerKeys) dancers.addObject(picture(key));
}

End::~End() = default;

void End::addText(const char* text)
{
    font.draw(scroller, text, 5, kLineHeight * lines, kCharWidth, kLineHeight, -1.0f, false);
    ++lines;
}

int End::draw(long t, float f)
{
    Persistent& p = persistent;
    manager->video->fillScreenAll(0);
    if (kBandSlidesFirst <= t && t <= kBandSlidesLast) greetsPanel(f);
    if (p.scrollY > 0.0f) {
        p.scrollY -= 1.4f * f;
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
    Persistent& p = persistent;
    if (p.slide > kSlideEnd) {
        p.slide -= (f * 26.0f) * 0.5f;
        if (p.slide < kSlideEnd) p.slide = kSlideEnd;
    }
    const int s = px(p.slide);
    manager->video->blitToScreen(picture("greetscreen"), s, 0, 0, 0, -1.0f, false);
    separatorColumn(s + kFirstSeparators);
}

// Nine dancers on an ellipse around the pole's foot (320, 440), one radian
// apart, composed on `stage` over "enddance". Where "enddance" is magenta the
// stage keeps the previous frame.
void End::dance(float f)
{
    Persistent& p = persistent;
    p.phase -= 0.04f * f;
    manager->video->blit(picture("enddance"), stage, 0, 0, 0, 0, -1.0f, false);
    for (int k = 1; k <= 9; ++k) {
        SDL_Surface* dancer = dancers.objects[k].surface;
        const float a = p.phase + float(k - 1);
        const int x = px(std::sin(a) * 200.0f) - dancer->w / 2 + 320;
        const int y = px(std::cos(a) * 30.0f) - dancer->h + kFootRow;
        dancers.changeObject(k, x, y);
    }
    dancers.blitObjects(stage);
}

// The right part of the band: the stage scaled down, a separator column and
// the credits.
void End::band()
{
    Persistent& p = persistent;
    tio::Video* video = manager->video;
    const int s = px(p.slide);
    video->blitToScreen(stage, s + kStageX, 0, kStageWidth, 480, -1.0f, false);
    separatorColumn(s + kSecondSeparators);
    video->blitToScreen(scroller, s + kCreditsX, px(p.scrollY), 0, 0, -1.0f, false);
}

void End::separatorColumn(int x)
{
    SDL_Surface* separator = picture("seperator");
    for (int j = 0; j <= 14; ++j) manager->video->blitToScreen(separator, x, j * separator->h, 0, 0, -1.0f, false);
}

SDL_Surface* End::picture(const char* key)
{
    return manager->texture->get(key);
}

}  // namespace scene
