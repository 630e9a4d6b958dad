// The screen object: the 640 x 480 software back buffer every frame is drawn
// into, the SDL display it is copied to once per frame, and the pixel
// operations on 32-bit surfaces that all drawing code shares.
//
// Pixel layout of every surface the program makes: one 32-bit word per pixel,
// 0x00RRGGBB, pixel (x, y) at word index x + y * w (the pitch of our software
// surfaces is exactly 4 * w). Magenta, 0x00FF00FF, is the transparent colour:
// blit never draws it.
//
// Drawing operations check no pointer and no coordinate and lock nothing:
// callers keep inside their surfaces. Only the rectangle fill checks its
// rectangle, fatally.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <string>

namespace tio {

struct rgb {
    unsigned char r;
    unsigned char g;
    unsigned char b;
};

constexpr uint32_t kTransparent = 0x00FF00FFu;

class Video {
public:
    // Makes the back buffer (before SDL is initialised). A back buffer that
    // cannot be made is fatal.
    Video(int width, int height, int depth, bool fullscreen, bool altMode, const char* caption);

    // Initialises SDL (timer, video), registers SDL_Quit for shutdown, sets the
    // video mode and the window caption. Failures are fatal. Before SDL starts
    // it sets sdl12-compat's SDL12COMPAT_SCALE_METHOD (nearest) and
    // SDL12COMPAT_SYNC_TO_VBLANK (1) in the environment, unless they are set.
    void init();

    // Copies the whole back buffer to the display and flips. Needs init.
    // Does nothing while `display` is false.
    void update();

    // --- surface primitives ---
    // New software surface, w x h, `depth` bits, SDL's default masks, all
    // pixels 0. Owned by the caller; null when SDL fails (not checked here).
    SDL_Surface* createSurface(int w, int h);
    void freeSurface(SDL_Surface* s);
    void getPixel(SDL_Surface* s, rgb* out, int x, int y);
    void setPixel(SDL_Surface* s, int x, int y, unsigned char r, unsigned char g, unsigned char b);
    // Fills columns x1..x2-1 and rows y1..y2-1. A rectangle reaching outside
    // the surface on the left, top, right or bottom is a fatal error.
    void fillSurface(SDL_Surface* s, unsigned int colour, int x1, int y1, int x2, int y2);
    void fillSurfaceAll(SDL_Surface* s, unsigned int colour);
    void fillScreenAll(unsigned int colour);
    // Fills a rectangle of the back buffer: everything the program shows is
    // drawn there, and the display surface is overwritten by every update.
    void fillScreen(unsigned int colour, int x1, int y1, int x2, int y2);

    // --- compositing ---
    // Draws source onto destination at (x, y), or centred on it; scaled to
    // w x h by nearest neighbour when w > 0 or h > 0, else at natural size;
    // clipped to the destination; magenta pixels skipped. fade == -1.0 copies,
    // any other value mixes: channel = trunc(S * (1 - fade) + D * fade).
    void blit(SDL_Surface* source, SDL_Surface* destination, int x, int y, int w, int h,
              float fade, bool centre);
    void blitToScreen(SDL_Surface* source, int x, int y, int w, int h, float fade, bool centre);
    // A new w x h surface holding source scaled by nearest neighbour, anchored
    // at the top-left corner. Owned by the caller.
    SDL_Surface* resizeSurface(SDL_Surface* source, int w, int h);
    // Copies source onto destination at (x, y); columns left of 0 wrap to the
    // right end of the same row. No transparency, no clipping: callers keep
    // -destination->w <= x, x + source->w <= destination->w and the rows inside.
    void warpSurface(SDL_Surface* source, SDL_Surface* destination, int x, int y);

    int width;
    int height;
    int depth;
    bool fullscreen;
    bool altMode;
    // Whether update() shows the back buffer. The headless drivers (the
    // capture and the coder's tool's renderer) read the back buffer itself
    // and turn it off: on SDL's dummy driver the copy and the flip only cost
    // time, more than half of a frame's.
    bool display = true;
    std::string caption;
    SDL_Rect rect;
    SDL_Surface* screen;
    SDL_Surface* backbuffer;
};

}  // namespace tio
