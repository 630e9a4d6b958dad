// Audio helpers for the music tests: renders of a module as SDL_mixer mixes
// it (through the xmrender tool), raw 16-bit stereo streams and their levels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace musictest {

// Interleaved 16-bit stereo frames at `rate`.
struct Audio {
    int rate = 0;
    std::vector<int16_t> samples;
    double seconds() const { return samples.size() / 2.0 / rate; }
};

// Renders the module at `path` with xmrender (libmikmod with SDL_mixer's
// settings) at `rate`. Fails the calling test (and returns no samples) when
// the tool fails.
Audio render(const std::string& path, int rate);

// A raw little-endian 16-bit stereo file, as SDL's disk audio driver writes.
Audio readRaw(const std::string& path, int rate);

// RMS level in dBFS of the samples between two times (seconds); -120 for
// silence.
double rmsDb(const Audio& a, double from, double to);

// Index of the first sample whose magnitude exceeds `threshold`, or -1.
long firstAbove(const Audio& a, int threshold, long from = 0);

std::string modulePath();  // the build's music module in data/

}  // namespace musictest
