// mix::ModulePlayer against the real thing: the demo's own music object
// (tio::Sound, through SDL_mixer 1.2) recorded by SDL's disk audio driver
// must be the player's render sample for sample, across the module's end and
// its repeats; and what the player refuses, it refuses cleanly.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio.h"
#include "moduleplayer.h"
#include "modules.h"
#include "services/shutdownmanager.h"
#include "testsupport.h"
#include "tio/sound.h"

namespace {

using musictest::Audio;

// At 44100 Hz SDL's disk device runs at the mixer's own rate, so what it
// records is what SDL_mixer mixed, untouched.
constexpr int kRate = 44100;

std::vector<uint8_t> readBytes(const std::string& path)
{
    const std::string s = testsupport::readFile(path);
    return {s.begin(), s.end()};
}

// The module at path played by tio::Sound as the demo plays it, into SDL's
// disk audio driver without its pause after each buffer, until `frames`
// sample frames and a second more have been written after play returned
// (the driver writes silence as fast as it can while the module loads).
Audio recordThroughSdlMixer(const std::string& path, long frames)
{
    testsupport::TempDir dir;
    const std::string raw = dir.file("out.raw");
    const testsupport::ChildResult r = testsupport::runInChild(
        [&] {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
            setenv("SDL_DISKAUDIODELAY", "0", 1);
            tio::Sound sound(true, kRate);
            sound.setVol(128);
            auto size = [&] {
                struct stat st;
                return stat(raw.c_str(), &st) == 0 ? st.st_size : off_t(0);
            };
            sound.play(path.c_str());
            const off_t need = size() + static_cast<off_t>(frames + kRate) * 4;
            while (size() < need) usleep(5000);
            ts::shutdown.run(0);
        },
        300);
    EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
    return musictest::readRaw(raw, kRate);
}

// A note held to the module's last sample (no key off): one second at 120
// BPM, which is no whole number of chunks, so the song ends inside a chunk
// with the note still sounding, and the repeat shows how it is cut.
xm::Module heldBeep()
{
    xm::Module m = musictest::beepModule();
    m.patterns[0].at(4, 0) = xm::Cell{};
    return m;
}

TEST(ModulePlayer, MixesWhatSdlMixerPlaysSampleForSampleAcrossTheRepeats)
{
    testsupport::TempDir dir;
    dir.write("held.xm", musictest::bytesOf(heldBeep()));
    struct Case {
        const char* name;
        std::string path;
        double passes;  // how many times the module is heard
    };
    const std::vector<Case> cases = {
        {"held beep", dir.file("held.xm"), 3.4},
        {"the demo's module", musictest::modulePath(), 1.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = readBytes(c.path);
        std::vector<int16_t> song;
        std::string why;
        ASSERT_TRUE(mix::renderSong(bytes, kRate, &song, &why)) << why;
        const long frames = static_cast<long>(c.passes * static_cast<double>(song.size() / 2));

        std::vector<int16_t> want;
        ASSERT_TRUE(mix::renderFrames(bytes, kRate, frames, &want, &why)) << why;
        ASSERT_EQ(want.size(), static_cast<size_t>(frames) * 2);
        // Its first pass is the song played once (the later ones start a
        // little differently: the mixer's ramps begin from the last pass).
        EXPECT_TRUE(std::equal(song.begin(), song.end(), want.begin()));

        const Audio got = recordThroughSdlMixer(c.path, frames);
        const long onset = musictest::firstAbove(got, 0), wantOnset = musictest::firstAbove({kRate, want}, 0);
        ASSERT_GE(onset, 0) << "the recording is silent";
        ASSERT_GE(wantOnset, 0);
        ASSERT_GE(got.samples.size() - onset, want.size() - wantOnset) << "the recording is too short";
        size_t same = 0;
        while (wantOnset + same < want.size() && got.samples[onset + same] == want[wantOnset + same]) ++same;
        EXPECT_EQ(same, want.size() - wantOnset)
            << "SDL_mixer leaves the render at " << (wantOnset + same) / 2.0 / kRate << " s of "
            << want.size() / 2.0 / kRate << " s (one pass lasts " << song.size() / 2.0 / kRate << " s)";
    }
}

TEST(ModulePlayer, ASongLastsWholeChunksUpToTheOneInWhichItEnds)
{
    // One second at 44100 Hz: 43.07 chunks, so 44.
    std::vector<int16_t> song;
    std::string why;
    const std::string bytes = musictest::bytesOf(musictest::beepModule());
    ASSERT_TRUE(mix::renderSong({bytes.begin(), bytes.end()}, kRate, &song, &why)) << why;
    EXPECT_EQ(song.size(), 44u * mix::kChunkFrames * 2);
}

TEST(ModulePlayer, RefusesWhatItCannotPlayAndThenPlaysAgain)
{
    testsupport::TempDir dir;
    const std::string good = musictest::bytesOf(musictest::beepModule());
    const std::vector<uint8_t> goodBytes(good.begin(), good.end());
    std::vector<uint8_t> truncated(goodBytes.begin(), goodBytes.begin() + 60);
    mkdir(dir.file("dir.xm").c_str(), 0755);

    std::vector<int16_t> before;
    std::string why;
    ASSERT_TRUE(mix::renderFrames(goodBytes, kRate, 3 * mix::kChunkFrames, &before, &why)) << why;

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int rate;
        std::string path;  // loaded from this file instead when not empty
        std::string error;  // the reason; "libmikmod: " followed by its message
    };
    const std::vector<Case> cases = {
        {"no bytes", {}, kRate, "", "libmikmod: "},
        {"not a module", std::vector<uint8_t>(400, 'x'), kRate, "", "libmikmod: "},
        {"a cut header", truncated, kRate, "", "libmikmod: "},
        {"rate too low", goodBytes, mix::kMinRate - 1, "", "sample rate 7999 Hz is not within 8000..48000"},
        {"rate too high", goodBytes, mix::kMaxRate + 1, "", "sample rate 48001 Hz is not within 8000..48000"},
        {"no such file", {}, kRate, dir.file("none.xm"), dir.file("none.xm") + ": No such file or directory"},
        {"a directory", {}, kRate, dir.file("dir.xm"), dir.file("dir.xm") + " is not a regular file"},
    };
    mix::ModulePlayer player;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const bool loaded = c.path.empty() ? player.load(c.bytes, c.rate, &error) : player.loadFile(c.path, c.rate, &error);
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(player.loaded());
        if (c.error == "libmikmod: ") {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
            EXPECT_GT(error.size(), c.error.size()) << error;
        } else {
            EXPECT_EQ(error, c.error);
        }
    }
    // libmikmod was left as it was found: the module plays as before.
    ASSERT_TRUE(player.load(goodBytes, kRate, &why)) << why;
    std::vector<int16_t> after(before.size());
    for (size_t i = 0; i < 3; ++i) player.mixChunk(after.data() + i * mix::kChunkFrames * 2);
    EXPECT_EQ(after, before);
    EXPECT_EQ(player.frames(), 3 * mix::kChunkFrames);
}

}  // namespace
