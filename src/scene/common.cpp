/*
 * Draws through the manager's video and texture store. The dance takes two calls: addDance fills
 * an empty gfx::Sort, pole first, then placeDancers moves the dancers by index. Showing them is
 * left to blitObjects.
 */
#include "scene/common.h"

#include <cmath>

namespace scene {

namespace {

constexpr int kSeparatorTiles = show::kScreenHeight / show::kSeparatorHeight;

const char* const kDancerKeys[kMostDancers] = {show::kBoyKeys[0],  show::kBoyKeys[1],  show::kBoyKeys[2],
                                               show::kBoyKeys[3],  show::kGirlKeys[0], show::kGirlKeys[1],
                                               show::kGirlKeys[2], show::kGirlKeys[3], show::kBoyKeys[4]};

}  // namespace

void put(tio::Manager* manager, SDL_Surface* picture, int x, int y, float fade)
{
    manager->video->blitToScreen(picture, x, y, 0, 0, fade, false);
}

void separatorColumn(tio::Manager* manager, int x)
{
    SDL_Surface* separator = picture(manager, show::kSeparator);
    // The count comes from show::kSeparatorHeight but the step from the picture, so both heights
    // must agree for the tiles to fill the column.
    for (int i = 0; i < kSeparatorTiles; ++i) put(manager, separator, x, i * separator->h);
}

void snapshot(tio::Manager* manager, const char* key)
{
    tio::Video* video = manager->video;
    // Filed first, because the copy below finds the new surface by key.
    manager->texture->add(video->createSurface(show::kScreenWidth, show::kScreenHeight), key);
    video->blit(video->backbuffer, picture(manager, key), 0, 0, 0, 0, -1.0f, false);
}

void addDance(gfx::Sort& sprites, tio::Manager* manager, int dancers, int footRow)
{
    sprites.init(manager);
    SDL_Surface* pole = picture(manager, show::kFestpole);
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
        // The sort key becomes footRow + px(cos(a) * 30): at a = 0 the foot is 30 rows below the
        // pole's, so the dancer covers the pole; half a turn on it passes behind.
        const int y = px(std::cos(a) * kDanceRadiusY) - p->h + footRow;
        sprites.changeObject(k, x, y);
    }
}

}  // namespace scene
