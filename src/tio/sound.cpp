/*
 * Drives SDL_mixer's one music stream, checking the enabled flag first and turning failures into
 * text on ts::warning. The constructor opens the device that play needs; setVol and restart then
 * act on whatever music SDL_mixer holds, not on the music field.
 */
#include "tio/sound.h"

#include <SDL/SDL_mixer.h>

#include <cstdio>
#include <string>

#include "services/messagemanager.h"
#include "services/shutdownmanager.h"
#include "tio/regularfile.h"

namespace tio {

namespace {

void warn(const std::string& text)
{
    ts::warning.add(text.c_str());
}

}  // namespace

Sound::Sound(bool enabled, int freq) : music(nullptr), enabled(enabled)
{
    if (!enabled) {
        warn("Sound not used!");
        return;
    }
    if (Mix_OpenAudio(freq, AUDIO_S16LSB, 2, 1024) == -1) {
        warn(std::string("Mix_OpenAudio: ") + Mix_GetError());
        return;
    }
    ts::shutdown.add(SDL_CloseAudio);
}

void Sound::play(const char* path)
{
    if (!enabled) return;
    // Only a regular file: a FIFO or a device here must not stop the demo.
    if (FILE* probe = openRegularFile(path)) {
        // The probe only proves the path opens as a regular file; Mix_LoadMUS opens it again by
        // name.
        std::fclose(probe);
    } else {
        warn(std::string("Could not open ") + path + ", sound disabled.");
        return;
    }
    Mix_VolumeMusic(128);
    music = Mix_LoadMUS(path);
    if (!music) warn(std::string("Mix_LoadMUS(") + path + "): " + Mix_GetError());
    if (Mix_PlayMusic(music, -1) == -1) warn(std::string("Mix_PlayMusic: ") + Mix_GetError());
}

void Sound::setVol(int volume)
{
    if (enabled) Mix_VolumeMusic(volume);
}

void Sound::restart()
{
    if (enabled) Mix_SetMusicPosition(0.0);
}

}  // namespace tio
