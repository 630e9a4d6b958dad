/*
 * Plays key frames by advancing a fractional position on each draw and blending scale and place
 * between two neighbours. init comes first, since addFrame fetches its picture through the
 * manager.
 */
#include "gfx/anim.h"

namespace gfx {

void Anim::init(tio::Manager* m, float d)
{
    manager = m;
    duration = d;
}

void Anim::addFrame(char const* key, float frameScale, int x, int y)
{
    frame f;
    f.surface = manager->texture->get(key);
    f.scale = frameScale;
    f.x = x;
    f.y = y;
    // Keys run from 0 to count - 1 without gaps, which lets draw dereference find without checking
    // for end().
    frames[count] = f;
    ++count;
}

void Anim::draw(SDL_Surface* destination, float speed, float fade, bool centre)
{
    if (count == 0) return;

    position = static_cast<float>(position + 0.04 * speed / duration);
    // A negative speed could push k below 0, and k % count would then name no stored key.
    if (position < 0.0f) position = 0.0f;
    const int k = static_cast<int>(position);
    fraction = position - static_cast<float>(k);

    // A step of more than one key frame per call lands inside the loop again.
    const frame& a = frames.find(k % count)->second;
    const frame& b = frames.find((k + 1) % count)->second;
    scale = a.scale + (b.scale - a.scale) * fraction;
    const int x = a.x + static_cast<int>(static_cast<float>(b.x - a.x) * fraction);
    const int y = a.y + static_cast<int>(static_cast<float>(b.y - a.y) * fraction);
    const int w = static_cast<int>(static_cast<float>(a.surface->w) * scale);
    const int h = static_cast<int>(static_cast<float>(a.surface->h) * scale);
    manager->video->blit(a.surface, destination, x, y, w, h, fade, centre);

    if (k >= count - 1) position = 0.0f;
}

}  // namespace gfx
