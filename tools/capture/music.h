// The video's soundtrack: the demo's XM module as the demo plays it
// (mix::ModulePlayer: libmikmod with SDL_mixer 1.2's settings, repeating from
// its start whenever it ends, as Mix_PlayMusic(music, -1) does in the demo),
// rendered offline at kAudioRate. Not thread-safe: libmikmod's player is
// global.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace capture {

constexpr int kAudioRate = 48000;

// Loads the module at path and lets it go again: true when it can be played.
// False with the reason (a path that is not a regular file is refused
// without being opened).
bool checkModule(const std::string& path, std::string* error);

// Renders the first `frames` sample frames of the module at path as signed
// 16-bit stereo at kAudioRate Hz (interleaved left, right), handing them to
// take block by block (a block pointer and its sample frames). Stops early
// when take returns false. Returns false with the reason in *error when the
// module cannot be loaded, and false with *error empty when take stopped it.
bool renderModule(const std::string& path, long frames, const std::function<bool(const int16_t*, long)>& take,
                  std::string* error);

// The same, into *samples.
bool renderModule(const std::string& path, long frames, std::vector<int16_t>* samples, std::string* error);

}  // namespace capture
