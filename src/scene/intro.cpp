#include "scene/intro.h"

#include <string>

#include "scene/common.h"
#include "scene/rates.h"
#include "scene/cues.h"

namespace scene {

namespace {

// The schedule (scene/cues.h). Each layer is drawn in its window; its fade
// advances only while t is also in the fade window.
using namespace cues::intro;

// Centres of the flower field, records 0 to 20.
constexpr Point kFieldCentres[rates::intro::kFieldRecords] = {
    {586, 399}, {41, 409},  {31, 36},   {601, 34},  {577, 259}, {570, 144}, {423, 31},
    {285, 37},  {152, 40},  {29, 167},  {35, 281},  {156, 446}, {277, 431}, {398, 426},
    {483, 424}, {449, 269}, {406, 150}, {227, 169}, {120, 197}, {178, 306}, {308, 281}};

// Centres of the nine small flowers under the title.
constexpr Point kSmall[9] = {{152, 325}, {187, 341}, {228, 317}, {275, 346}, {325, 327},
                             {372, 345}, {405, 318}, {462, 346}, {488, 319}};

// The text layers: the two pictures centred on the screen's middle column
// at these rows, the two texts with their top-left corners here.
constexpr int kLogoY = show::kLogoRow;
constexpr Point kPresentsText{168, 230};
constexpr Point kReleaseText{254, 280};
constexpr int kTitleY = show::kTitleRow;

constexpr int kSmallEdge = 19;         // the small flowers' final edge
using rates::intro::kFirstShown;       // the field never shows records 0 to 2
constexpr int kFieldShrink = 10;       // record i is 10 i pixels smaller than the growth
using rates::intro::kBloomEnd;

// The rates, per unit of f.
constexpr float kFade = 0.013333334f;  // 1/75: a fade in 75 frames
constexpr float kSmallGrowth = 0.32f;  // edge pixels of the small flowers
using rates::intro::kBloomGrowth;      // growth of the field (rates.h)

// Fades a layer in by kFade per unit of f, stopping at 0 (fully drawn).
void fadeIn(float& fade, float f)
{
    fade = fade - f * kFade;
    if (fade < 0) fade = 0;
}

// The left edge that centres a picture on the screen's middle column.
int centredX(SDL_Surface* picture)
{
    return show::kScreenCentreX - picture->w / 2;
}

}  // namespace

Intro::Persistent Intro::persistent;

Intro::Intro(tio::Manager* manager) : manager(manager)
{
    tio::Texture* texture = manager->texture;
    for (int i = 0; i < 21; ++i) flowers[i] = bflower{kFieldCentres[i].x, kFieldCentres[i].y, nullptr};

    // Record 0 has picture 0; the rest cycle through pictures 1 to 8.
    int offset = 0;
    for (auto& [i, flower] : flowers) {
        if (i - offset > 8) offset += 8;
        flower.pic = texture->get(show::kFlowerKeys[i - offset]);
    }

    for (int k = 0; k < 9; ++k)
        smallFlowers[k] = manager->video->resizeSurface(texture->get(show::kFlowerKeys[k]), kSmallEdge, kSmallEdge);

    font.init(manager, texture->get(show::kFont));
    presentsText = font.preDraw("Proudly Presents");
    releaseText = font.preDraw("tr-003:");
}

Intro::~Intro() = default;

int Intro::draw(long t, float f)
{
    if (kClear.holds(t)) clearScreen();
    if (kLogo.holds(t)) drawLogo(t, f);
    if (kPresents.holds(t)) drawPresents(t, f);
    if (kRelease.holds(t)) drawRelease(t, f);
    if (kTitle.holds(t)) drawTitle(t, f);
    if (kSmallFlowers.holds(t)) drawSmallFlowers(f);
    if (kField.holds(t)) drawField(f);
    if (t > kLastFrame) {
        storeSnapshot();
        return 1;
    }
    return 0;
}

void Intro::clearScreen()
{
    manager->video->fillScreenAll(0);
}

void Intro::drawLogo(long t, float f)
{
    if (kLogoFade.holds(t)) fadeIn(persistent.logoFade, f);
    SDL_Surface* logo = manager->texture->get(show::kLogo);
    put(manager, logo, centredX(logo), kLogoY, persistent.logoFade);
}

void Intro::drawPresents(long t, float f)
{
    if (kPresentsFade.holds(t)) fadeIn(persistent.presentsFade, f);
    put(manager, presentsText, kPresentsText.x, kPresentsText.y, persistent.presentsFade);
}

void Intro::drawRelease(long t, float f)
{
    if (kReleaseFade.holds(t)) fadeIn(persistent.releaseFade, f);
    put(manager, releaseText, kReleaseText.x, kReleaseText.y, persistent.releaseFade);
}

void Intro::drawTitle(long t, float f)
{
    if (kTitleFade.holds(t)) fadeIn(persistent.titleFade, f);
    SDL_Surface* title = manager->texture->get(show::kTitle);
    put(manager, title, centredX(title), kTitleY, persistent.titleFade);
}

// The small flowers grow from 1 to 19 pixels. The test comes before the
// addition, so the edge may pass 19 by less than one step for one frame.
void Intro::drawSmallFlowers(float f)
{
    float& smallSize = persistent.smallSize;
    if (smallSize < kSmallEdge)
        smallSize = smallSize + kSmallGrowth * f;
    else
        smallSize = kSmallEdge;
    const int s = px(smallSize);
    for (const auto& [k, picture] : smallFlowers)
        manager->video->blitToScreen(picture, kSmall[k].x, kSmall[k].y, s, s, -1.0f, true);
}

// Record i is drawn kFieldShrink * i pixels smaller than the growth value;
// the lowest record still shown, the largest, drops out each time bloom
// passes a multiple of kBloomEnd / flowerCount.
void Intro::drawField(float f)
{
    float& bloom = persistent.bloom;
    int& flowerCount = persistent.flowerCount;
    if (bloom < kBloomEnd) {
        bloom = bloom + kBloomGrowth * f;
        if (bloom >= kBloomEnd) bloom = kBloomEnd;
    }
    if (flowerCount < 0) flowerCount = static_cast<int>(flowers.size());

    const int first = px((bloom / kBloomEnd) * flowerCount) + kFirstShown;
    for (int i = first; i < flowerCount; ++i) {
        int size = px(bloom) - kFieldShrink * i;
        if (size < 1) size = 1;
        const bflower& flower = flowers[i];
        manager->video->blitToScreen(flower.pic, flower.x, flower.y, size, size, -1.0f, true);
    }
}

// The frame drawn by the previous call, for the rolling cube scene.
void Intro::storeSnapshot()
{
    snapshot(manager, show::kIntroScreen);
}

}  // namespace scene
