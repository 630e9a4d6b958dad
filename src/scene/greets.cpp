#include "scene/greets.h"

#include <cmath>

#include "scene/timeline.h"

namespace scene {

namespace {

// A house layer: drawn in one window, moving in a window inside it.
struct Layer {
    Window drawn;
    Window moves;
};

// The timeline, ms since the scene began; both ends of a window are included.
constexpr Window kDance{1, 14499};
constexpr Window kDancersMove{1, 11999};
constexpr Window kTruck{11001, 50999};
constexpr Window kTruckDrivesIn{11001, 11999};
constexpr Window kSlide{12001, 14499};
constexpr Window kPoleLeavesDance{12001, 12999};
constexpr Window kStreet{12001, 50999};
constexpr Window kPoleOnTruck{12001, 50999};
constexpr Window kStreetSky{14501, 50999};
constexpr Window kTruckDrivesOff{25501, 29999};
constexpr Window kBanners{25501, 50999};
constexpr Window kBannersMove{30001, 44999};
constexpr Window kStreetBrakes{38001, 41999};
constexpr Window kSecondTruck{43001, 50999};
constexpr long kLastFrame = Greets::kLength - 1;

// The street's layers, back to front.
//                          drawn            moves
constexpr Layer kHouses1{{12001, 26999}, {14001, 26999}};
constexpr Layer kRowA{{12001, 24999}, {14001, 24999}};
constexpr Layer kRowB{{12001, 21999}, {14001, 21999}};
constexpr Layer kRowC{{22001, 31999}, {22001, 31999}};
constexpr Layer kRowD{{32001, 41999}, {32001, 41999}};
constexpr Layer kHouses3{{12001, 50999}, {14001, 50999}};
constexpr Window kHouses4{38001, 50999};
constexpr Window kSidewalk1Scrolls{14001, 50999};
constexpr Window kRoadScrolls{14001, 50999};
constexpr Window kSidewalk2Scrolls{14001, 41999};

constexpr unsigned int kSky = 0x5A5EFF;
constexpr int kSlideEnd = -650;
constexpr float kStripSpeed = 12.8f;  // pixels per unit of f: 320 per second
constexpr int kWidth = 640;

// Pixel coordinate of a position: truncated toward zero.
inline int px(float v)
{
    return static_cast<int>(v);
}

// The amount a house layer moves per frame: its picture and one screen width
// pass in `parts` / 25 frames at f = 1.
inline float layerStep(float f, int pictureWidth, int parts)
{
    return f * float((pictureWidth + kWidth) / parts) / 25.0f;
}

// Where a dancer stands: its foot point (the middle of its bottom edge) on an
// ellipse 200 pixels wide and 30 rows deep around (320, footRow).
inline void placeDancer(gfx::Sort& sprites, int index, float angle, int footRow)
{
    SDL_Surface* p = sprites.objects[index].surface;
    const int x = px(std::sin(angle) * 200.0f) - p->w / 2 + 320;
    const int y = px(std::cos(angle) * 30.0f) - p->h + footRow;
    sprites.changeObject(index, x, y);
}

constexpr int kDanceFootRow = 368;
const char* const kDancerKeys[] = {"boy1", "boy2", "boy3", "boy4", "girl1", "girl2", "girl3", "girl4"};

}  // namespace

Greets::Persistent Greets::persistent;

Greets::Greets(tio::Manager* m)
    : manager(m), sidewalk2Scroll(nullptr), sidewalk2Strip(nullptr), sidewalk1Scroll(nullptr),
      sidewalk1Strip(nullptr), roadStrip(nullptr), roadScroll(nullptr), stage(nullptr)
{
    tio::Video* video = manager->video;
    dancers.init(manager);

    SDL_Surface* pole = picture("festpole");
    dancers.addObject(pole);
    dancers.changeObject(0, 320 - pole->w / 2, kDanceFootRow - pole->h);
    for (const char* key : kDancerKeys) dancers.addObject(picture(key));

    stage = video->createSurface(kWidth, 480);

    sidewalk1Strip = video->createSurface(kWidth, 19);
    video->fillSurfaceAll(sidewalk1Strip, tio::kTransparent);
    sidewalk1Scroll = video->createSurface(kWidth, 19);
    SDL_Surface* sidewalk1 = picture("sidewalk1");
    for (int i = 0; i <= 7; ++i) video->blit(sidewalk1, sidewalk1Strip, i * sidewalk1->w, 0, 0, 0, -1.0f, false);

    sidewalk2Strip = video->createSurface(kWidth, 100);
    video->fillSurfaceAll(sidewalk2Strip, tio::kTransparent);
    sidewalk2Scroll = video->createSurface(kWidth, 100);
    SDL_Surface* sidewalk2 = picture("sidewalk2_0");
    for (int i = 0; i <= 6; ++i) video->blit(sidewalk2, sidewalk2Strip, i * sidewalk2->w, 0, 0, 0, -1.0f, false);

    roadStrip = video->createSurface(kWidth, 72);
    video->fillSurfaceAll(roadStrip, tio::kTransparent);
    roadScroll = video->createSurface(kWidth, 72);
    video->blit(picture("roadcrossing"), roadStrip, 0, 0, 0, 0, -1.0f, false);
    SDL_Surface* road = picture("road");
    for (int i = 1; i <= 6; ++i) video->blit(road, roadStrip, i * road->w, 0, 0, 0, -1.0f, false);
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
        p.truckX = float(-picture("tr-mobile-1")->w);
        p.lastToggle = static_cast<int>(t);
    }
    if (kTruck.holds(t)) firstTruck(t, f);
    if (kBanners.holds(t)) banners(t, f);
    if (firstCall) p.truck2X = float(-picture("tr-mobile-1")->w);
    if (kSecondTruck.holds(t)) secondTruck(f);
    if (t > kLastFrame) {
        snapshot();
        return 1;
    }
    return 0;
}

// The sky behind the street and the separator column that leads the street in.
void Greets::openingSlide(float f)
{
    Persistent& p = persistent;
    manager->video->fillScreenAll(kSky);
    if (p.slide > kSlideEnd) {
        p.slide -= 13.0f * f;
        if (p.slide < kSlideEnd) p.slide = kSlideEnd;
    }
    SDL_Surface* separator = picture("seperator");
    for (int i = 0; i <= 14; ++i) put(separator, px(p.slide) + 640, i * separator->h);
}

// The dancers around the pole, composed on `stage` over the sky picture.
void Greets::dance(long t, float f)
{
    Persistent& p = persistent;
    p.danceAngle -= 0.04f * f;
    manager->video->blit(picture("midsky"), stage, 0, 0, 0, 0, -1.0f, false);
    if (kDancersMove.holds(t)) {
        for (int k = 1; k <= 8; ++k) placeDancer(dancers, k, p.danceAngle + float(k - 1), kDanceFootRow);
    }
    if (kPoleLeavesDance.holds(t)) dancers.setDraw(0, false);
    dancers.blitObjects(stage);
    put(stage, px(p.slide), 0);
}

void Greets::street(long t, float f)
{
    Persistent& p = persistent;
    if (kStreetSky.holds(t)) manager->video->fillScreenAll(kSky);
    // The evening sky over the town comes in with the street and stays
    // behind every house row, so the rows cross-fade over the same sky.
    if (kSlide.holds(t) || kStreetSky.holds(t)) put(picture("streetsky"), px(p.slide) + 650, 0);
    if (kStreetBrakes.holds(t)) {
        p.streetFade += 0.01f * f;
        if (p.streetFade > 1.0f) p.streetFade = 1.0f;
    }
    houses(t, f);
    strips(t, f);
}

// The house rows, back to front. Rows A and B start alike, so B covers A
// until B ends at 21999; A then shows its middle picture "houselayer2_1".
void Greets::houses(long t, float f)
{
    Persistent& p = persistent;
    const int s = px(p.slide);

    if (kHouses1.drawn.holds(t)) {
        SDL_Surface* houses = picture("houselayer1_1");
        if (kHouses1.moves.holds(t)) p.layer1X -= layerStep(f, houses->w, 12);
        put(houses, px(p.layer1X) + s + 1290, 348 - picture("houselayer1")->h);
    }

    SDL_Surface* row = picture("houselayer2_0");
    auto houseRow = [&](const Layer& layer, float& x, const char* middle, float fade) {
        if (!layer.drawn.holds(t)) return;
        if (layer.moves.holds(t)) x -= layerStep(f, row->w, 10);
        SDL_Surface* centre = picture(middle);
        put(row, px(x) + s + 10, 358 - row->h, fade);
        put(centre, px(x) + s + 650, 358 - centre->h, fade);
        put(row, px(x) + s + 1290, 358 - row->h, fade);
    };
    houseRow(kRowA, p.rowAX, "houselayer2_1", -1.0f);
    houseRow(kRowB, p.rowBX, "houselayer2_0", -1.0f);
    houseRow(kRowC, p.rowCX, "houselayer2_0", -1.0f);
    houseRow(kRowD, p.rowDX, "houselayer2_0", p.streetFade);

    if (kHouses3.drawn.holds(t)) {
        SDL_Surface* houses = picture("houselayer3");
        if (kHouses3.moves.holds(t)) {
            p.layer3X -= layerStep(f, houses->w, 8);
            if (p.layer3X <= -houses->w) p.layer3X = 0.0f;
        }
        put(houses, px(p.layer3X) + s + 650, 368 - houses->h, p.streetFade);
        put(houses, px(p.layer3X) + s + 1290, 368 - houses->h, p.streetFade);
    }

    if (kHouses4.holds(t)) {
        SDL_Surface* houses = picture("houselayer4");
        put(houses, s + 650, 368 - houses->h, 1.0f - p.streetFade);
        put(houses, s + 1290, 368 - houses->h, 1.0f - p.streetFade);
    }
}

// The pavement and road: each strip is rotated into its scroll picture by the
// strip's offset, which stays within -640..0 so that warpSurface writes only
// inside the scroll picture.
void Greets::strips(long t, float f)
{
    Persistent& p = persistent;
    tio::Video* video = manager->video;
    const int s = px(p.slide);
    const float step = kStripSpeed * f * (1.0f - p.streetFade);

    if (kSidewalk1Scrolls.holds(t)) {
        // Wraps after one tile; a tile wider than the strip wraps at the
        // strip's width so the offset never leaves -640..0.
        int tile = picture("sidewalk1")->w;
        if (tile > kWidth) tile = kWidth;
        p.sidewalk1X -= step;
        if (p.sidewalk1X <= -tile) p.sidewalk1X = 0.0f;
    }
    video->warpSurface(sidewalk1Strip, sidewalk1Scroll, px(p.sidewalk1X), 0);
    put(sidewalk1Scroll, s + 650, 387 - 19);

    if (kRoadScrolls.holds(t)) {
        p.roadX -= step;
        if (p.roadX <= -kWidth) p.roadX = 0.0f;
    }
    video->warpSurface(roadStrip, roadScroll, px(p.roadX), 0);
    put(roadScroll, s + 650, 459 - 72);

    if (kSidewalk2Scrolls.holds(t)) {
        p.sidewalk2X -= step;
        if (p.sidewalk2X < -kWidth) p.sidewalk2X = 0.0f;
    }
    video->warpSurface(sidewalk2Strip, sidewalk2Scroll, px(p.sidewalk2X), 0);
    put(sidewalk2Scroll, s + 650, 480 - 100);
}

// The truck drives in and stops centred, carries the pole from 12001 on and
// drives off to the right at 25501. Its picture alternates every 500 ms.
void Greets::firstTruck(long t, float f)
{
    Persistent& p = persistent;
    const int width = picture("tr-mobile-1")->w;
    const int centred = 320 - width / 2;

    if (t - p.lastToggle > 500) {
        p.lastToggle = static_cast<int>(t);
        p.toggle = !p.toggle;
    }
    if (kTruckDrivesIn.holds(t)) {
        p.truckX += 2.0f * f * (float(centred) / 25.0f);
        if (p.truckX > centred) p.truckX = float(centred);
    }
    if (kTruckDrivesOff.holds(t)) {
        p.truckX += kStripSpeed * f;
        if (p.truckX > width + kWidth) p.truckX = float(width + kWidth);
    }
    if (kPoleOnTruck.holds(t)) {
        SDL_Surface* pole = picture("festpole");
        put(pole, px(p.truckX) + 35, 368 - pole->h);
    }
    SDL_Surface* truck = twoFrame("tr-mobile-1", "tr-mobile-2");
    put(truck, px(p.truckX), 440 - truck->h);
}

// Six banners in a chain behind the truck, one screen width apart; with the
// truck at its limit 4480 the last one has just left the screen.
void Greets::banners(long t, float f)
{
    struct Banner {
        const char* shown;  // when toggle is set
        const char* other;
    };
    static const Banner kChain[] = {
        {"greets_greets1", "greets_greets2"},     {"greets_QXR2", "greets_QXR1"},
        {"greets_VRPCrew1", "greets_VRPCrew2"},   {"greets_murkwell2", "greets_murkwell1"},
        {"greets_nebulant1", "greets_nebulant2"}, {"greets_dawnhollow2", "greets_dawnhollow1"},
    };
    constexpr float kChainEnd = 4480.0f;

    Persistent& p = persistent;
    if (kBannersMove.holds(t)) {
        p.truckX += kStripSpeed * f;
        if (p.truckX > kChainEnd) p.truckX = kChainEnd;
    }
    int k = 1;
    for (const Banner& banner : kChain) {
        SDL_Surface* frame = twoFrame(banner.shown, banner.other);
        put(frame, px(p.truckX) - kWidth * k, 440 - frame->h);
        ++k;
    }
}

// A second truck drives in at a quarter of the first one's speed and stops
// centred, showing frame 1 from then on; its pole is drawn over it.
void Greets::secondTruck(float f)
{
    Persistent& p = persistent;
    const int width = picture("tr-mobile-1")->w;
    const int centred = 320 - width / 2;

    p.truck2X += f * (float(centred) * 0.5f / 25.0f);
    if (p.truck2X > centred) p.truck2X = float(centred);
    if (p.truck2X == float(centred)) p.toggle = true;

    SDL_Surface* truck = twoFrame("tr-mobile-1", "tr-mobile-2");
    put(truck, px(p.truck2X), 440 - truck->h);
    SDL_Surface* pole = picture("festpole");
    put(pole, px(p.truck2X) + 35, 368 - pole->h);
}

// The frame drawn by the previous call, for the end scene. Magenta pixels of
// the back buffer are not copied and stay black.
void Greets::snapshot()
{
    tio::Video* video = manager->video;
    manager->texture->add(video->createSurface(kWidth, 480), "greetscreen");
    video->blit(video->backbuffer, manager->texture->get("greetscreen"), 0, 0, 0, 0, -1.0f, false);
}

SDL_Surface* Greets::picture(const char* key)
{
    return manager->texture->get(key);
}

SDL_Surface* Greets::twoFrame(const char* shown, const char* other)
{
    return picture(persistent.toggle ? shown : other);
}

void Greets::put(SDL_Surface* p, int x, int y, float fade)
{
    manager->video->blitToScreen(p, x, y, 0, 0, fade, false);
}

}  // namespace scene
