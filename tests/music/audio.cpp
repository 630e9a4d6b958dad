/*
 * Turns a module or a raw recording into 16-bit samples and measures them. One path runs the
 * renderer as a child process and reads back its WAV, the other reads headerless data. Both fill
 * the same struct, which the level and onset functions scan with left and right together.
 */
#include "audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "scene/show.h"
#include "testsupport.h"

namespace musictest {

Audio render(const std::string& path, int rate)
{
    testsupport::TempDir dir;
    const std::string wav = dir.file("render.wav");
    const testsupport::ChildResult r =
        testsupport::runProgram({LINDORIA_XMRENDER, path, wav, std::to_string(rate)}, {}, "", 120);
    Audio a;
    a.rate = rate;
    EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
    // EXPECT_TRUE only records the failure, so this return is what stops the read.
    if (!r.exited || r.status != 0) return a;
    const std::string bytes = testsupport::readFile(wav);
    EXPECT_GE(bytes.size(), 44u);
    if (bytes.size() < 44) return a;
    // Our own writer: a 44-byte header, then the data.
    a.samples.resize((bytes.size() - 44) / 2);
    // Without the uint8_t casts a low byte of 0x80 or more would sign-extend over the high one: FF
    // 01 must give 511, not -1.
    for (size_t i = 0; i < a.samples.size(); ++i)
        a.samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[44 + 2 * i]) |
                                            static_cast<uint8_t>(bytes[45 + 2 * i]) << 8);
    return a;
}

Audio readRaw(const std::string& path, int rate)
{
    const std::string bytes = testsupport::readFile(path);
    Audio a;
    a.rate = rate;
    a.samples.resize(bytes.size() / 2);
    for (size_t i = 0; i < a.samples.size(); ++i)
        a.samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                            static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    return a;
}

double rmsDb(const Audio& a, double from, double to)
{
    // Truncates to whole frames before doubling, so the range starts on a left sample.
    const size_t first = static_cast<size_t>(std::max(0.0, from) * a.rate) * 2;
    const size_t last = std::min(a.samples.size(), static_cast<size_t>(to * a.rate) * 2);
    if (last <= first) return -120;
    double sum = 0;
    for (size_t i = first; i < last; ++i) sum += static_cast<double>(a.samples[i]) * a.samples[i];
    const double rms = std::sqrt(sum / (last - first));
    // Avoids log10(0); an RMS of 16384 gives about -6 dB.
    return rms < 1e-3 ? -120 : 20 * std::log10(rms / 32768.0);
}

// The index counts single samples, so 7 is frame 3's right one.
long firstAbove(const Audio& a, int threshold, long from)
{
    for (size_t i = static_cast<size_t>(from); i < a.samples.size(); ++i)
        if (std::abs(a.samples[i]) > threshold) return static_cast<long>(i);
    return -1;
}

std::string modulePath() { return testsupport::binaryDir() + "/data/" + show::kMusic; }

}  // namespace musictest
