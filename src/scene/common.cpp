#include "scene/common.h"

#include <cmath>

namespace scene {

namespace {

constexpr int kSeparatorTiles = 15;

const char* const kDancerKeys[kMostDancers] = {"boy1", "boy2", "boy3", "boy4", "girl1", "girl2", "girl3", "girl4", "boy5"};

}  // namespace

void put(tio::Manager* manager, SDL_Surface* picture, int x, int y, float fade)
{
    manager->video->blitToScreen(picture, x, y, 0, 0, fade, false);
}

void separatorColumn(tio::Manager* manager, int x)
{
    SDL_Surface* separator = picture(manager, "seperator");
    for (int i = 0; i < kSeparatorTiles; ++i) put(manager, separator, x, i * separator->h);
}

void snapshot(tio::Manager* manager, const char* key)
{
    tio::Video* video = manager->video;
    manager->texture->add(video->createSurface(kScreenWidth, kScreenHeight), key);
    video->blit(video->backbuffer, picture(manager, key), 0, 0, 0, 0, -1.0f, false);
}

void addDance(gfx::Sort& sprites, tio::Manager* manager, int dancers, int footRow)
{
    sprites.init(manager);
    SDL_Surface* pole = picture(manager, "festpole");
    sprites.addObject(pole);
    sprites.changeObject(0, kDanceCentreX - pole->w / 2, footRow - pole->h);
    for (int k = 0; k < dancers; ++k) sprites.addObject(picture(manager, kDancerKeys[k]));
}

void placeDancers(gfx::Sort& sprites, float angle, int footRow)
{
    const int dancers = static_cast<int>(sprites.objects.size()) - 1;
    for (int k = 1; k <= dancers; ++k) {
        SDL_Surface* p = sprites.objects[k].surface;
        const float a = angle + float(k - 1);
        const int x = px(std::sin(a) * kDanceRadiusX) - p->w / 2 + kDanceCentreX;
        const int y = px(std::cos(a) * kDanceRadiusY) - p->h + footRow;
        sprites.changeObject(k, x, y);
    }
}

}  // namespace scene
