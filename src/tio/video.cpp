#include "tio/video.h"

#include <cstdlib>

#include "services/errormanager.h"
#include "services/shutdownmanager.h"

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

[[noreturn]] void fatal(const char* text)
{
    ts::error.add(std::string(text) + SDL_GetError());
}

inline uint32_t* words(SDL_Surface* s)
{
    return static_cast<uint32_t*>(s->pixels);
}

}  // namespace

Video::Video(int width, int height, int depth, bool fullscreen, bool altMode, const char* caption)
    : width(width), height(height), depth(depth), fullscreen(fullscreen), altMode(altMode),
      caption(caption), rect{0, 0, 0, 0}, screen(nullptr), backbuffer(nullptr)
{
    backbuffer = createSurface(width, height);
    if (!backbuffer) fatal("Video backbuffer not created: ");
}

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
    SDL_BlitSurface(backbuffer, nullptr, screen, nullptr);
    SDL_Flip(screen);
}

SDL_Surface* Video::createSurface(int w, int h)
{
    return SDL_CreateRGBSurface(0, w, h, depth, 0, 0, 0, 0);
}

void Video::freeSurface(SDL_Surface* s)
{
    SDL_FreeSurface(s);
}

void Video::getPixel(SDL_Surface* s, rgb* out, int x, int y)
{
    const uint32_t p = words(s)[x + y * s->w];
    out->r = static_cast<unsigned char>(p >> 16);
    out->g = static_cast<unsigned char>(p >> 8);
    out->b = static_cast<unsigned char>(p);
}

void Video::setPixel(SDL_Surface* s, int x, int y, unsigned char r, unsigned char g, unsigned char b)
{
    words(s)[x + y * s->w] = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

void Video::fillSurface(SDL_Surface* s, unsigned int colour, int x1, int y1, int x2, int y2)
{
    if (x1 < 0) ts::error.add("tio::Video::fillSurface - x is less than zero.");
    if (y1 < 0) ts::error.add("tio::Video::fillSurface - y is less than zero.");
    if (x2 > s->w) ts::error.add("tio::Video::fillSurface - x is more than screen width.");
    if (y2 > s->h) ts::error.add("tio::Video::fillSurface - y is more than screen height.");
    // An inverted rectangle fills nothing (SDL_Rect's sizes are unsigned).
    if (x2 <= x1 || y2 <= y1) return;
    rect.x = static_cast<Sint16>(x1);
    rect.y = static_cast<Sint16>(y1);
    rect.w = static_cast<Uint16>(x2 - x1);
    rect.h = static_cast<Uint16>(y2 - y1);
    SDL_FillRect(s, &rect, colour);
}

void Video::fillSurfaceAll(SDL_Surface* s, unsigned int colour)
{
    fillSurface(s, colour, 0, 0, s->w, s->h);
}

void Video::fillScreenAll(unsigned int colour)
{
    fillSurfaceAll(backbuffer, colour);
}

void Video::fillScreen(unsigned int colour, int x1, int y1, int x2, int y2)
{
    fillSurface(backbuffer, colour, x1, y1, x2, y2);
}

void Video::blitToScreen(SDL_Surface* source, int x, int y, int w, int h, float fade, bool centre)
{
    blit(source, backbuffer, x, y, w, h, fade, centre);
}

}  // namespace tio
