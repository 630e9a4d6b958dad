// Test probe, preloaded (LD_PRELOAD) into a demo under test: writes every
// request to open the audio device to the file named by LINDORIA_AUDIO_PROBE,
// one line "freq=<Hz> format=<hex> channels=<n>", then hands the call on to
// SDL unchanged.
//
// Why not measure the rate from the "disk" audio driver's output: SDL 1.2 on
// Debian is sdl12-compat, which opens the real device at 44100 Hz or more and
// resamples whatever the program asked for, so the file grows at the same
// speed for 22050, 32000 and 44100 Hz.
#include <SDL/SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

extern "C" int SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained)
{
    using OpenAudio = int (*)(SDL_AudioSpec*, SDL_AudioSpec*);
    static const OpenAudio next = reinterpret_cast<OpenAudio>(dlsym(RTLD_NEXT, "SDL_OpenAudio"));
    if (const char* path = std::getenv("LINDORIA_AUDIO_PROBE")) {
        if (FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "freq=%d format=%#x channels=%d\n", desired->freq, unsigned(desired->format),
                         int(desired->channels));
            std::fclose(f);
        }
    }
    return next ? next(desired, obtained) : -1;
}
