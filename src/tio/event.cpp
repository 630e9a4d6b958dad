/*
 * Turns queued SDL events into a remembered key or a process exit.
 */
#include "tio/event.h"

#include <SDL/SDL.h>

#include "services/shutdownmanager.h"

namespace tio {

Event::Event() : lastKey(0) {}

void Event::update()
{
    SDL_Event event;
    // An empty queue leaves lastKey as it was.
    if (!SDL_PollEvent(&event)) return;
    if (event.type == SDL_KEYDOWN) {
        if (event.key.keysym.sym == SDLK_ESCAPE) ts::shutdown.run(0);
        lastKey = event.key.keysym.sym;
    } else if (event.type == SDL_QUIT) {
        ts::shutdown.run(0);
    }
}

}  // namespace tio
