// The music object: opens the audio device through SDL_mixer, plays the demo's
// XM module repeating without end and sets the music volume. Music is
// optional: every problem is a warning on ts::warning and the demo goes on
// silent; nothing here ends the process.
//
// The header names no library header: the module is held as SDL_mixer's
// Mix_Music, declared here as SDL_mixer declares it (an incomplete type), and
// everything else the mixer needs stays in the implementation of each build
// (sound.cpp on the desktop, web/sound_web.cpp in the browser).
#pragma once

// SDL_mixer's module, as SDL_mixer.h declares it.
struct _Mix_Music;
typedef struct _Mix_Music Mix_Music;

namespace tio {

class Sound {
public:
    // With enabled false: warns "Sound not used!" and never touches SDL_mixer.
    // Otherwise opens the device (freq Hz, signed 16-bit little endian,
    // stereo, 1024 frames) and registers SDL_CloseAudio with ts::shutdown,
    // only once the device is open. A device that cannot be opened is a
    // warning; the object stays enabled and later calls still go to
    // SDL_mixer, which refuses them with its own messages (it is safe to
    // call without an open device).
    Sound(bool enabled, int freq);

    // Probes the file at path, then loads and starts the module, repeating
    // without end; sets the music volume to 128 first. A load failure is a
    // warning and playback is still attempted (SDL_mixer refuses a null
    // module with a second warning).
    void play(const char* path);
    // Music volume, 0 to 128.
    void setVol(int volume);
    // Moves the music back to its start.
    void restart();

    Mix_Music* music;  // never freed: the module plays until the process ends
    bool enabled;
};

}  // namespace tio
