// The demo's music as the demo plays it, without SDL: an XM module mixed by
// libmikmod exactly as SDL_mixer 1.2 (1.2.12, Debian's) sets libmikmod up and
// drives it, so that a tool renders offline, faster than real time, the same
// samples the demo's audio callback gets.
//
// Contract:
//   - The settings are SDL_mixer 1.2's, copied from its MOD_init and its
//     module loader: 16-bit stereo at the chosen rate, software music,
//     high-quality mixer, surround, global volume 96, music and effects
//     volume 128, full stereo separation, no reverb, up to 64 voices; the
//     module's extspd and panflag on, wrap and loop off (a backward jump
//     does not loop, the song stops at its last order).
//   - The music volume is 128, as the demo sets it (Mix_VolumeMusic(128)).
//   - Mixing happens in SDL_mixer's chunks of kChunkFrames sample frames (the
//     demo opens the device with 1024): libmikmod's output depends on where
//     the chunks fall.
//   - The module repeats as Mix_PlayMusic(music, -1) repeats it: on the chunk
//     after the one in which it ended it is stopped and started again
//     (Player_Stop, Player_Start, volume 128, position 0), so one pass lasts
//     the song rounded up to whole chunks, and the end of the last chunk of a
//     pass is the tail of the last notes.
//   - Show time 0 is sample frame 0: the demo starts its music right before
//     the show's first frame (frameAt).
//   - Not thread-safe: libmikmod's player and mixer are global. At most one
//     ModulePlayer holds a module at a time, used from one thread.
//
// Used by the capture tool (the video's soundtrack), xmrender and xmanalyze
// (the render they measure) and demo-tool. Depends on libmikmod only.
#pragma once

#include <mikmod.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mix {

// SDL_mixer's mixing chunk in sample frames (the demo's Mix_OpenAudio).
constexpr int kChunkFrames = 1024;
// The sample rates a module is mixed at here.
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 48000;

class ModulePlayer {
public:
    ModulePlayer() = default;
    ~ModulePlayer();
    ModulePlayer(const ModulePlayer&) = delete;
    ModulePlayer& operator=(const ModulePlayer&) = delete;

    // Loads the module from its bytes (or the file at path) for mixing at
    // `rate` Hz (kMinRate..kMaxRate) and starts it, as Mix_LoadMUS and then
    // Mix_PlayMusic(music, -1) do. A module held before is let go first.
    // False with the reason in *error (libmikmod's message, or the rate or
    // the file that is wrong) when it cannot be; nothing is held then.
    bool load(const std::vector<uint8_t>& module, int rate, std::string* error);
    bool loadFile(const std::string& path, int rate, std::string* error);
    // Lets the module and libmikmod go. Nothing happens when none is held.
    void unload();
    bool loaded() const { return song != nullptr; }

    // Mixes the next chunk, kChunkFrames interleaved stereo sample frames
    // (left, right), into out. When the module ended in the chunk before, it
    // starts again from its beginning first. Only while loaded().
    void mixChunk(int16_t* out);
    // True when the module played to its end in the last chunk mixed; the
    // next chunk starts it again.
    bool ended() const;
    // Sample frames mixed since load.
    long frames() const { return mixed; }
    int rate() const { return mixRate; }
    // libmikmod's module, for hooks that follow or change the playing
    // (muting channels, following rows); null when none is held.
    MODULE* module() const { return song; }

private:
    void start();

    MODULE* song = nullptr;
    int mixRate = 0;
    long mixed = 0;
};

// The first `frames` sample frames of the music as the demo plays it from
// its start (repeating), into *samples (interleaved stereo, 2 * frames
// values). False with the reason when the module cannot be loaded.
bool renderFrames(const std::vector<uint8_t>& module, int rate, long frames, std::vector<int16_t>* samples,
                  std::string* error);

// The song played once: whole chunks, up to and including the one in which
// it ends (at most `limit` sample frames, a guard against a song that never
// ends), into *samples. False with the reason when it cannot be loaded.
bool renderSong(const std::vector<uint8_t>& module, int rate, std::vector<int16_t>* samples, std::string* error,
                long limit = 600L * kMaxRate);

// The sample frame that sounds at show time `ms` at `rate` Hz:
// floor(ms * rate / 1000), as the music's frame 0 is the show's time 0.
constexpr long frameAt(long ms, int rate) { return static_cast<long>(static_cast<long long>(ms) * rate / 1000); }

}  // namespace mix
