/*
 * Objects stay in registration order, so an index remains valid, while each blit sorts a fresh
 * copy by bottom edge; init must come before blitObjects, which draws through the manager.
 */
#include "gfx/sort.h"

#include <algorithm>

namespace gfx {

void Sort::init(tio::Manager* m)
{
    manager = m;
}

void Sort::addObject(SDL_Surface* surface)
{
    obdata o;
    o.surface = surface;
    objects.push_back(o);
}

void Sort::changeObject(int index, int x, int y)
{
    if (index < 0 || static_cast<size_t>(index) >= objects.size()) return;
    objects[index].x = x;
    objects[index].y = y;
}

void Sort::setDraw(int index, bool draw)
{
    if (index < 0 || static_cast<size_t>(index) >= objects.size()) return;
    objects[index].draw = draw;
}

bool Sort::compare(obdata const& a, obdata const& b)
{
    return a.key < b.key;
}

void Sort::blitObjects(SDL_Surface* destination)
{
    std::vector<obdata> sorted(objects);
    // Hidden sprites are measured too, so no surface may be null; y 100 and height 50 give key
    // 150.
    for (obdata& o : sorted) o.key = o.y + o.surface->h;
    std::stable_sort(sorted.begin(), sorted.end(), compare);
    for (const obdata& o : sorted) {
        if (o.draw) manager->video->blit(o.surface, destination, o.x, o.y, 0, 0, -1.0f, false);
    }
}

}  // namespace gfx
