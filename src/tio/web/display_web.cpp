// The screen of the browser build. SDL (emscripten's) sets up the page's
// canvas and its keys; every frame, the back buffer (0x00RRGGBB words) is
// turned into the canvas's RGBA bytes in the display surface's memory and put
// on the canvas. No palette, no hardware surface and no full screen are asked
// of SDL: the page scales the canvas and takes it to full screen itself.
#include <emscripten.h>

#include <cstdint>

#include "services/shutdownmanager.h"
#include "tio/fatal.h"
#include "tio/video.h"

namespace tio {

namespace {

// clang-format off
EM_JS(void, lindoria_present, (const void* rgba, int width, int height), {
    const canvas = Module["canvas"];
    const context = Module["ctx"] || canvas.getContext("2d");
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    context.putImageData(new ImageData(bytes, width, height), 0, 0);
});
// clang-format on

}  // namespace

void Video::init()
{
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0) fatal("Unable to init SDL: ");
    ts::shutdown.add(SDL_Quit);
    screen = SDL_SetVideoMode(width, height, depth, SDL_SWSURFACE);
    if (!screen || !screen->pixels) fatal("Video mode set failed: ");
    SDL_WM_SetCaption(caption.c_str(), nullptr);
}

void Video::update()
{
    if (!display) return;
    // 0x00RRGGBB to the bytes R, G, B, 255: the word 0xFFBBGGRR.
    const auto* from = static_cast<const std::uint32_t*>(backbuffer->pixels);
    auto* to = static_cast<std::uint32_t*>(screen->pixels);
    const int count = width * height;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = from[i];
        to[i] = 0xFF000000u | (p & 0x0000FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
    }
    lindoria_present(screen->pixels, width, height);
}

}  // namespace tio
