/* Memory surfaces for the browser build.
 *
 * Emscripten's SDL 1.2 (its library_sdl.js) backs every surface with a
 * hidden canvas: SDL_CreateRGBSurface does not clear, SDL_FillRect paints the
 * canvas instead of the pixels, and locking copies between canvas and memory.
 * The demo draws into memory only, so these definitions, which take
 * precedence over the JavaScript ones at link time, make every surface a
 * plain block of 32-bit words in the layout of the desktop (0x00RRGGBB,
 * pitch 4 * w, all pixels 0), and locking a no-op. The screen that
 * SDL_SetVideoMode makes is one of SDL's own; Video::update
 * (display_web.cpp) puts it on the canvas. */
#include <SDL/SDL.h>
#include <stdlib.h>

SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 Rmask, Uint32 Gmask,
                                  Uint32 Bmask, Uint32 Amask)
{
    (void)flags;
    (void)Rmask;
    (void)Gmask;
    (void)Bmask;
    (void)Amask;
    /* The program makes 32-bit surfaces with SDL's default masks only. */
    if (depth != 32 || width < 0 || height < 0) {
        SDL_SetError("only 32-bit surfaces are made here");
        return NULL;
    }
    SDL_Surface* surface = (SDL_Surface*)calloc(1, sizeof(SDL_Surface));
    SDL_PixelFormat* format = (SDL_PixelFormat*)calloc(1, sizeof(SDL_PixelFormat));
    void* pixels = calloc((size_t)width * (size_t)height + 1, 4);
    if (!surface || !format || !pixels) {
        free(surface);
        free(format);
        free(pixels);
        SDL_SetError("Out of memory");
        return NULL;
    }
    format->BitsPerPixel = 32;
    format->BytesPerPixel = 4;
    format->Rmask = 0x00FF0000u;
    format->Gmask = 0x0000FF00u;
    format->Bmask = 0x000000FFu;
    format->Rshift = 16;
    format->Gshift = 8;
    format->refcount = 1;
    surface->format = format;
    surface->w = width;
    surface->h = height;
    surface->pitch = width * 4;
    surface->pixels = pixels;
    surface->clip_rect.w = width;
    surface->clip_rect.h = height;
    surface->refcount = 1;
    return surface;
}

void SDL_FreeSurface(SDL_Surface* surface)
{
    if (!surface) return;
    free(surface->pixels);
    free(surface->format);
    free(surface);
}

int SDL_FillRect(SDL_Surface* surface, const SDL_Rect* rect, Uint32 colour)
{
    int x0 = 0, y0 = 0, x1 = surface->w, y1 = surface->h;
    if (rect) {
        x0 = rect->x > 0 ? rect->x : 0;
        y0 = rect->y > 0 ? rect->y : 0;
        x1 = rect->x + rect->w < surface->w ? rect->x + rect->w : surface->w;
        y1 = rect->y + rect->h < surface->h ? rect->y + rect->h : surface->h;
    }
    for (int y = y0; y < y1; ++y) {
        Uint32* row = (Uint32*)((Uint8*)surface->pixels + (size_t)y * (size_t)surface->pitch);
        for (int x = x0; x < x1; ++x) row[x] = colour;
    }
    return 0;
}

int SDL_LockSurface(SDL_Surface* surface)
{
    (void)surface;
    return 0;
}

void SDL_UnlockSurface(SDL_Surface* surface)
{
    (void)surface;
}
