// The screen of the desktop programs: SDL's video mode, and the back buffer
// copied to it with SDL's blit and flip once per frame. (The browser build
// has its own, web/display_web.cpp.)
#include <cstdlib>

#include "services/shutdownmanager.h"
#include "tio/fatal.h"
#include "tio/video.h"

namespace tio {

namespace {

constexpr Uint32 kFlagsDefault = SDL_HWPALETTE | SDL_DOUBLEBUF;
constexpr Uint32 kFlagsAlt = SDL_HWPALETTE | SDL_ASYNCBLIT | SDL_OPENGL | SDL_HWSURFACE;

// How sdl12-compat, the SDL 1.2 that Debian ships, presents the 640 x 480
// screen when it scales it to a full-screen display: nearest-neighbour
// scaling keeps the pictures' hard outlines sharp instead of blurring them,
// and waiting for the vertical blank shows every frame whole (no tearing)
// and lets the display pace the loop instead of a busy core. Only defaults:
// a variable the user has set is left as it is. sdl12-compat reads them when
// the video subsystem starts and when the video mode is set; other SDL 1.2
// builds ignore them.
struct DisplayDefault {
    const char* name;
    const char* value;
};
constexpr DisplayDefault kDisplayDefaults[] = {
    {"SDL12COMPAT_SCALE_METHOD", "nearest"},
    {"SDL12COMPAT_SYNC_TO_VBLANK", "1"},
};

void setDisplayDefaults()
{
    for (const DisplayDefault& d : kDisplayDefaults) {
#ifdef _WIN32
        if (!std::getenv(d.name)) _putenv_s(d.name, d.value);
#else
        setenv(d.name, d.value, 0);
#endif
    }
}

}  // namespace

void Video::init()
{
    setDisplayDefaults();
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0) fatal("Unable to init SDL: ");
    ts::shutdown.add(SDL_Quit);

    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (!info) fatal("Video query failed: ");

    Uint32 flags = altMode ? kFlagsAlt : kFlagsDefault;
    if (info->hw_available) flags |= SDL_HWSURFACE;
    if (info->blit_hw) flags |= SDL_HWACCEL;
    if (fullscreen) {
        SDL_ShowCursor(0);
        flags |= SDL_FULLSCREEN;
    }

    screen = SDL_SetVideoMode(width, height, depth, flags);
    if (!screen) fatal("Video mode set failed: ");
    SDL_WM_SetCaption(caption.c_str(), nullptr);
}

void Video::update()
{
    if (!display) return;
    SDL_BlitSurface(backbuffer, nullptr, screen, nullptr);
    SDL_Flip(screen);
}

}  // namespace tio
