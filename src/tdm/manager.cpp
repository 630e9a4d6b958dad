/*
 * Plays scenes by an index that runs over the map's consecutive keys. start sets the clocks and
 * must come before the first step; each step draws with the speed that the previous update
 * measured, or 1.0 at first.
 */
#include "tdm/manager.h"

#include "services/shutdownmanager.h"

namespace tdm {

Manager::Manager(tio::Manager* devices) : sceneStart(0), lastTime(0), speed(1.0f), devices(devices) {}

void Manager::add(Scenebase* scene)
{
    const int index = static_cast<int>(scenes.size());
    scenes[index] = scene;
}

void Manager::setFrameHook(void (*hook)(void*), void* context)
{
    frameHook = hook;
    frameHookContext = context;
}

void Manager::runall()
{
    start();
    for (;;) step();
}

void Manager::start()
{
    // Nothing to show: end as the last scene would.
    if (scenes.empty()) ts::shutdown.run(0);

    current = 0;
    sceneStart = lastTime = devices->timer->getTime();
}

void Manager::step()
{
    SDL_Surface* screen = devices->video->screen;
    if (SDL_MUSTLOCK(screen)) SDL_LockSurface(screen);
    const long t = devices->timer->getTime() - sceneStart;
    const int finished = scenes[current]->draw(t, speed);
    if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
    update();
    if (finished) {
        ++current;
        if (current >= static_cast<int>(scenes.size())) ts::shutdown.run(0);
        // Read again after update, so presenting the finished scene's last frame does not count
        // towards the next scene's t.
        sceneStart = devices->timer->getTime();
    }
}

void Manager::update()
{
    devices->video->update();
    if (frameHook) frameHook(frameHookContext);
    devices->event->update();
    // A pass of 20 ms gives 0.5, one of 80 ms gives 2.0.
    speed = static_cast<float>(double(devices->timer->getTime() - lastTime) / 40.0);
    lastTime = devices->timer->getTime();
}

}  // namespace tdm
