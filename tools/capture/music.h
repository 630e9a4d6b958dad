// Offline rendering of the demo's XM module with libmikmod, the decoder
// SDL_mixer plays it with, set up as SDL_mixer sets it up; the module repeats
// from its start whenever it ends, as Mix_PlayMusic(music, -1) does in the demo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace capture {

constexpr int kAudioRate = 48000;

// Renders the first `frames` sample frames of the module at path as signed
// 16-bit stereo at kAudioRate Hz (interleaved left, right). Returns false with
// libmikmod's reason in *error when the module cannot be loaded. Not
// thread-safe: libmikmod's player is global.
bool renderModule(const std::string& path, long frames, std::vector<int16_t>* samples, std::string* error);

// Writes interleaved 16-bit stereo samples as a WAV file.
bool writeWav(const std::string& path, const std::vector<int16_t>& samples, int rate, std::string* error);

}  // namespace capture
