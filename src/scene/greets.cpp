#include "scene/greets.h"

#include "scene/common.h"
#include "scene/rates.h"
#include "scene/cues.h"

namespace scene {

namespace {

// The timeline and the street's layers (scene/cues.h).
using namespace cues::greets;

// The layout. The street is the band's next panel (common.h), so its x
// positions are offsets from the slide; the house pictures repeat one screen
// width apart. Rows are the bottom edges pictures stand on.
constexpr int kStreetX = kNextPanelX;
constexpr int kDanceFootRow = show::kGroundRow;
constexpr int kHouses1Bottom = 348;  // measured by the height of "houselayer1"
constexpr int kRowBottom = 358;      // house rows A to D
constexpr int kHouses3Bottom = show::kGroundRow;  // "houselayer3" and "houselayer4"
using show::kRoadBottom, show::kRoadHeight, show::kSidewalk1Bottom, show::kSidewalk1Height, show::kSidewalk2Bottom,
    show::kSidewalk2Height;
constexpr int kTruckBottom = show::kRoadRow;  // both trucks and the banners
// The pole's left edge from the truck's, and its bottom.
constexpr Point kPoleOnTruckAt{show::kPoleOnTruckX, show::kGroundRow};
constexpr float kChainEnd = 4480.0f;    // the truck's last place: the last banner just off the screen

constexpr unsigned int kSky = 0x5A5EFF;

// The rates, per unit of f.
constexpr float kSlideSpeed = 13.0f;   // pixels
using rates::greets::kStreetSpeed;     // pixels: 320 a second at 25 frames a second
constexpr float kStreetBrake = 0.01f;  // streetFade from 0 to 1 in 100 frames
// The trucks drive in from their left edge -W towards c, the centred left
// edge: the first by kDriveIn, the second by kSecondDriveIn times c per
// kDriveFrames units of f (rates.h).
using rates::greets::kDriveIn;
using rates::greets::kSecondDriveIn;
using rates::greets::kDriveFrames;
constexpr long kToggleMs = 500;  // the two-frame pictures change after this much scene time

// The amount a house layer moves per frame: its picture and one screen width
// pass in `parts` / 25 frames at f = 1.
inline float layerStep(float f, int pictureWidth, int parts)
{
    return f * float((pictureWidth + show::kScreenWidth) / parts) / 25.0f;
}

}  // namespace

Greets::Persistent Greets::persistent;

Greets::Greets(tio::Manager* m)
    : manager(m), sidewalk2Scroll(nullptr), sidewalk2Strip(nullptr), sidewalk1Scroll(nullptr),
      sidewalk1Strip(nullptr), roadStrip(nullptr), roadScroll(nullptr), stage(nullptr)
{
    tio::Video* video = manager->video;
    addDance(dancers, manager, 8, kDanceFootRow);

    stage = video->createSurface(show::kScreenWidth, show::kScreenHeight);

    sidewalk1Strip = emptyStrip(kSidewalk1Height);
    sidewalk1Scroll = video->createSurface(show::kScreenWidth, kSidewalk1Height);
    layTiles(sidewalk1Strip, show::kSidewalk1, 0, 7);

    sidewalk2Strip = emptyStrip(kSidewalk2Height);
    sidewalk2Scroll = video->createSurface(show::kScreenWidth, kSidewalk2Height);
    layTiles(sidewalk2Strip, show::kSidewalk2, 0, 6);

    roadStrip = emptyStrip(kRoadHeight);
    roadScroll = video->createSurface(show::kScreenWidth, kRoadHeight);
    layTiles(roadStrip, show::kRoadCrossing, 0, 0);
    layTiles(roadStrip, show::kRoad, 1, 6);
}

SDL_Surface* Greets::emptyStrip(int height)
{
    SDL_Surface* strip = manager->video->createSurface(show::kScreenWidth, height);
    manager->video->fillSurfaceAll(strip, tio::kTransparent);
    return strip;
}

void Greets::layTiles(SDL_Surface* strip, const char* key, int first, int last)
{
    SDL_Surface* tile = picture(manager, key);
    for (int i = first; i <= last; ++i) manager->video->blit(tile, strip, i * tile->w, 0, 0, 0, -1.0f, false);
}

Greets::~Greets() = default;

int Greets::draw(long t, float f)
{
    Persistent& p = persistent;
    const bool firstCall = !p.started;
    p.started = true;

    if (kSlide.holds(t)) openingSlide(f);
    if (kDance.holds(t)) dance(t, f);
    if (kStreet.holds(t)) street(t, f);
    if (firstCall) {
        p.truckX = float(-picture(manager, show::kTruck1)->w);
        p.lastToggle = static_cast<int>(t);
    }
    if (kTruck.holds(t)) firstTruck(t, f);
    if (kBanners.holds(t)) banners(t, f);
    if (firstCall) p.truck2X = float(-picture(manager, show::kTruck1)->w);
    if (kSecondTruck.holds(t)) secondTruck(f);
    if (t > kLastFrame) {
        storeSnapshot();
        return 1;
    }
    return 0;
}

// The sky behind the street and the separator column that leads the street in.
void Greets::openingSlide(float f)
{
    manager->video->fillScreenAll(kSky);
    slideLeft(persistent.slide, kSlideSpeed * f);
    separatorColumn(manager, px(persistent.slide) + kSeparatorX);
}

// The dancers around the pole, composed on `stage` over the sky picture.
void Greets::dance(long t, float f)
{
    Persistent& p = persistent;
    p.danceAngle -= kDanceTurn * f;
    manager->video->blit(picture(manager, show::kMidsky), stage, 0, 0, 0, 0, -1.0f, false);
    if (kDancersMove.holds(t)) placeDancers(dancers, p.danceAngle, kDanceFootRow);
    if (kPoleLeavesDance.holds(t)) dancers.setDraw(0, false);
    dancers.blitObjects(stage);
    put(manager, stage, px(p.slide), 0);
}

void Greets::street(long t, float f)
{
    Persistent& p = persistent;
    if (kStreetSky.holds(t)) manager->video->fillScreenAll(kSky);
    // The evening sky over the town comes in with the street and stays
    // behind every house row, so the rows cross-fade over the same sky.
    if (kSlide.holds(t) || kStreetSky.holds(t))
        put(manager, picture(manager, show::kStreetSky), px(p.slide) + kStreetX, 0);
    if (kStreetBraking.holds(t)) {
        p.streetFade += kStreetBrake * f;
        if (p.streetFade > 1.0f) p.streetFade = 1.0f;
    }
    houses(t, f);
    strips(t, f);
}

// The house rows, back to front. Rows A and B start alike, so B covers A
// until B ends at kRowBGone; A then shows its middle picture "houselayer2_1".
void Greets::houses(long t, float f)
{
    Persistent& p = persistent;
    const int s = px(p.slide);
    const int middle = s + kStreetX;
    const int left = middle - show::kScreenWidth, right = middle + show::kScreenWidth;

    if (kHouses1.drawn.holds(t)) {
        SDL_Surface* houses = picture(manager, show::kHouses1Right);
        if (kHouses1.moves.holds(t)) p.layer1X -= layerStep(f, houses->w, 12);
        put(manager, houses, px(p.layer1X) + right, kHouses1Bottom - picture(manager, show::kHouses1)->h);
    }

    SDL_Surface* row = picture(manager, show::kHouseRow0);
    auto houseRow = [&](const Layer& layer, float& x, const char* centre, float fade) {
        if (!layer.drawn.holds(t)) return;
        if (layer.moves.holds(t)) x -= layerStep(f, row->w, 10);
        SDL_Surface* centrePicture = picture(manager, centre);
        put(manager, row, px(x) + left, kRowBottom - row->h, fade);
        put(manager, centrePicture, px(x) + middle, kRowBottom - centrePicture->h, fade);
        put(manager, row, px(x) + right, kRowBottom - row->h, fade);
    };
    houseRow(kRowA, p.rowAX, show::kHouseRow1, -1.0f);
    houseRow(kRowB, p.rowBX, show::kHouseRow0, -1.0f);
    houseRow(kRowC, p.rowCX, show::kHouseRow0, -1.0f);
    houseRow(kRowD, p.rowDX, show::kHouseRow0, p.streetFade);

    if (kHouses3.drawn.holds(t)) {
        SDL_Surface* houses = picture(manager, show::kHouses3);
        if (kHouses3.moves.holds(t)) {
            p.layer3X -= layerStep(f, houses->w, 8);
            if (p.layer3X <= -houses->w) p.layer3X = 0.0f;
        }
        put(manager, houses, px(p.layer3X) + middle, kHouses3Bottom - houses->h, p.streetFade);
        put(manager, houses, px(p.layer3X) + right, kHouses3Bottom - houses->h, p.streetFade);
    }

    if (kHouses4.holds(t)) {
        SDL_Surface* houses = picture(manager, show::kHouses4);
        put(manager, houses, middle, kHouses3Bottom - houses->h, 1.0f - p.streetFade);
        put(manager, houses, right, kHouses3Bottom - houses->h, 1.0f - p.streetFade);
    }
}

// The pavement and road: each strip is rotated into its scroll picture by the
// strip's offset, which stays within -640..0 so that warpSurface writes only
// inside the scroll picture.
void Greets::strips(long t, float f)
{
    Persistent& p = persistent;
    const float step = kStreetSpeed * f * (1.0f - p.streetFade);

    if (kSidewalk1Scrolls.holds(t)) {
        // Wraps after one tile; a tile wider than the strip wraps at the
        // strip's width so the offset never leaves -640..0.
        int tile = picture(manager, show::kSidewalk1)->w;
        if (tile > show::kScreenWidth) tile = show::kScreenWidth;
        p.sidewalk1X -= step;
        if (p.sidewalk1X <= -tile) p.sidewalk1X = 0.0f;
    }
    scrollStrip(sidewalk1Strip, sidewalk1Scroll, p.sidewalk1X, kSidewalk1Bottom);

    if (kRoadScrolls.holds(t)) {
        p.roadX -= step;
        if (p.roadX <= -show::kScreenWidth) p.roadX = 0.0f;
    }
    scrollStrip(roadStrip, roadScroll, p.roadX, kRoadBottom);

    if (kSidewalk2Scrolls.holds(t)) {
        p.sidewalk2X -= step;
        if (p.sidewalk2X < -show::kScreenWidth) p.sidewalk2X = 0.0f;
    }
    scrollStrip(sidewalk2Strip, sidewalk2Scroll, p.sidewalk2X, kSidewalk2Bottom);
}

void Greets::scrollStrip(SDL_Surface* strip, SDL_Surface* scroll, float offset, int bottom)
{
    manager->video->warpSurface(strip, scroll, px(offset), 0);
    put(manager, scroll, px(persistent.slide) + kStreetX, bottom - scroll->h);
}

// The truck drives in and stops centred, carries the pole from kPoleLifted on
// and drives off to the right at kTruckOff. Its picture alternates every kToggleMs.
void Greets::firstTruck(long t, float f)
{
    Persistent& p = persistent;
    const int width = picture(manager, show::kTruck1)->w;
    const int centred = show::kScreenCentreX - width / 2;

    if (t - p.lastToggle > kToggleMs) {
        p.lastToggle = static_cast<int>(t);
        p.toggle = !p.toggle;
    }
    if (kTruckDrivesIn.holds(t)) {
        p.truckX += kDriveIn * f * (float(centred) / kDriveFrames);
        if (p.truckX > centred) p.truckX = float(centred);
    }
    if (kTruckDrivesOff.holds(t)) {
        p.truckX += kStreetSpeed * f;
        if (p.truckX > width + show::kScreenWidth) p.truckX = float(width + show::kScreenWidth);
    }
    if (kPoleOnTruck.holds(t)) poleOnTruck(p.truckX);
    truck(p.truckX);
}

// Six banners in a chain behind the truck, one screen width apart; with the
// truck at kChainEnd the last one has just left the screen.
void Greets::banners(long t, float f)
{
    struct Banner {
        const char* shown;  // when toggle is set
        const char* other;
    };
    // Every other banner shows its frame 2 while the truck shows frame 1.
    using show::kBannerKeys;
    static const Banner kChain[] = {
        {kBannerKeys[0][0], kBannerKeys[0][1]}, {kBannerKeys[1][1], kBannerKeys[1][0]},
        {kBannerKeys[2][0], kBannerKeys[2][1]}, {kBannerKeys[3][1], kBannerKeys[3][0]},
        {kBannerKeys[4][0], kBannerKeys[4][1]}, {kBannerKeys[5][1], kBannerKeys[5][0]},
    };

    Persistent& p = persistent;
    if (kBannersMove.holds(t)) {
        p.truckX += kStreetSpeed * f;
        if (p.truckX > kChainEnd) p.truckX = kChainEnd;
    }
    int k = 1;
    for (const Banner& banner : kChain) {
        SDL_Surface* frame = twoFrame(banner.shown, banner.other);
        put(manager, frame, px(p.truckX) - show::kScreenWidth * k, kTruckBottom - frame->h);
        ++k;
    }
}

// A second truck drives in at a quarter of the first one's speed and stops
// centred, showing frame 1 from then on; its pole is drawn over it.
void Greets::secondTruck(float f)
{
    Persistent& p = persistent;
    const int width = picture(manager, show::kTruck1)->w;
    const int centred = show::kScreenCentreX - width / 2;

    p.truck2X += f * (float(centred) * kSecondDriveIn / kDriveFrames);
    if (p.truck2X > centred) p.truck2X = float(centred);
    if (p.truck2X == float(centred)) p.toggle = true;

    truck(p.truck2X);
    poleOnTruck(p.truck2X);
}

void Greets::truck(float x)
{
    SDL_Surface* truck = twoFrame(show::kTruck1, show::kTruck2);
    put(manager, truck, px(x), kTruckBottom - truck->h);
}

void Greets::poleOnTruck(float truckX)
{
    SDL_Surface* pole = picture(manager, show::kFestpole);
    put(manager, pole, px(truckX) + kPoleOnTruckAt.x, kPoleOnTruckAt.y - pole->h);
}

// The frame drawn by the previous call, for the end scene.
void Greets::storeSnapshot()
{
    snapshot(manager, show::kGreetScreen);
}

SDL_Surface* Greets::twoFrame(const char* shown, const char* other)
{
    return picture(manager, persistent.toggle ? shown : other);
}

}  // namespace scene
