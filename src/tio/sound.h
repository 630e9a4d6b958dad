// The music object: opens the audio device through SDL_mixer, plays the demo's
// XM module repeating without end and sets the music volume. Music is
// optional: every problem is a warning and the demo goes on silent.
#pragma once

#include <SDL/SDL_mixer.h>

namespace tio {

class Sound {
public:
    // With enabled false: warns "Sound not used!" and never touches SDL_mixer.
    // Otherwise opens the device (freq Hz, signed 16-bit, stereo, 1024 frames)
    // and registers SDL_CloseAudio for shutdown once it is open.
    Sound(bool enabled, int freq);

    // Probes, loads and starts the module at path, repeating without end.
    void play(const char* path);
    // Music volume, 0 to 128.
    void setVol(int volume);
    // Moves the music back to its start.
    void restart();

    Mix_Music* music;
    bool enabled;

private:
    // False after a failed Mix_OpenAudio: later mixer calls are skipped,
    // because SDL_mixer is not safe to call without an open device.
    bool deviceOpen;
};

}  // namespace tio
