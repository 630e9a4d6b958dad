// Test probe, preloaded (LD_PRELOAD) into demo-direct by the whole-demo tests:
// counts the frames the program presents (SDL_Flip) and writes to the file
// named by LINDORIA_DEMO_PROBE when the music is started, when the program
// is handed the Escape key, and when the process ends, each by the number of
// frames presented before:
//   play loops=-1 after 1 frames
//   escape after 812 frames
//   end after 812 frames
// With LINDORIA_DEMO_PROBE_CLOSE_AFTER=n it asks the program to close, as a
// window's close button does, once n frames are presented: a short headless
// run that ends the usual way. Every call is handed on to SDL unchanged.
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

long frames = 0;

void note(const char* format, long a, long b = 0)
{
    const char* path = std::getenv("LINDORIA_DEMO_PROBE");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, format, a, b);
        std::fclose(f);
    }
}

template <class F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Runs when the process ends through exit(), as every end of the demo does.
__attribute__((destructor)) void ended()
{
    note("end after %ld frames\n", frames);
}

}  // namespace

extern "C" int SDL_Flip(SDL_Surface* screen)
{
    static const auto real = next<int (*)(SDL_Surface*)>("SDL_Flip");
    static const char* closeAfter = std::getenv("LINDORIA_DEMO_PROBE_CLOSE_AFTER");
    ++frames;
    const int result = real(screen);
    if (closeAfter && frames == std::atol(closeAfter)) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    return result;
}

extern "C" int Mix_PlayMusic(Mix_Music* music, int loops)
{
    static const auto real = next<int (*)(Mix_Music*, int)>("Mix_PlayMusic");
    note("play loops=%ld after %ld frames\n", loops, frames);
    return real(music, loops);
}

extern "C" int SDL_PollEvent(SDL_Event* event)
{
    static const auto real = next<int (*)(SDL_Event*)>("SDL_PollEvent");
    const int got = real(event);
    if (got && event && event->type == SDL_KEYDOWN && event->key.keysym.sym == SDLK_ESCAPE)
        note("escape after %ld frames\n", frames);
    return got;
}
