// tio::Sound: each failure prints its exact "Warning: " line and the program
// goes on; the audio device is closed at shutdown only when it was opened;
// and the demo's module really plays through SDL_mixer, captured by SDL's
// disk audio driver at the chosen rate, repeating from its start.
#include <SDL/SDL_mixer.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "audio.h"
#include "modules.h"
#include "scene/show.h"
#include "services/messagemanager.h"
#include "services/shutdownmanager.h"
#include "testsupport.h"
#include "tio/sound.h"

// Our definition takes the place of SDL's in this program, so the callback
// the sound object registers with ts::shutdown is this one: it records the
// call and passes it on to SDL.
extern "C" void SDL_CloseAudio(void)
{
    std::fputs("[SDL_CloseAudio]\n", stdout);
    using Real = void (*)();
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_CloseAudio"));
    if (real) real();
}

namespace {

using musictest::Audio;
using musictest::modulePath;
using testsupport::ChildResult;

constexpr const char* kCloseLine = "[SDL_CloseAudio]\n";

struct Env {
    const char* name;
    std::string value;
};

// Runs fn in a child with the warnings echoed, as every program has them,
// and ends the child through the shutdown registry as the demo does.
ChildResult run(const std::vector<Env>& env, const std::function<void()>& fn, double timeout = 60)
{
    return testsupport::runInChild(
        [&] {
            for (const Env& e : env) setenv(e.name, e.value.c_str(), 1);
            ts::warning.echo = true;
            fn();
            std::fflush(stdout);
            ts::shutdown.run(0);
        },
        timeout);
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The line starts with `prefix` and goes on with a text of its own (SDL's
// error text, which we do not fix here).
bool startsAndGoesOn(const std::string& line, const std::string& prefix)
{
    return line.size() > prefix.size() && line.compare(0, prefix.size(), prefix) == 0;
}

void printState(const tio::Sound& s)
{
    int freq = 0, channels = 0;
    Uint16 format = 0;
    const int open = Mix_QuerySpec(&freq, &format, &channels);
    std::printf("open=%d music=%d playing=%d\n", open, s.music != nullptr, Mix_PlayingMusic());
}

TEST(Sound, SwitchedOffItWarnsOnceAndLeavesSdlMixerAlone)
{
    const ChildResult r = run({}, [] {
        tio::Sound s(false, 22050);
        s.setVol(50);
        s.play(modulePath().c_str());
        s.restart();
        printState(s);
        std::printf("enabled=%d volume=%d\n", s.enabled, Mix_VolumeMusic(-1));
    });
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.status, 0);
    // One warning; no device, no module, the volume untouched (SDL_mixer's
    // own 128, not 50), no close callback.
    EXPECT_EQ(r.out, "Warning: Sound not used!\nopen=0 music=0 playing=0\nenabled=0 volume=128\n");
}

TEST(Sound, OpensTheDeviceAsAskedPlaysAndClosesItAtShutdown)
{
    const ChildResult r = run({}, [] {
        tio::Sound s(true, 32000);
        int freq = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&freq, &format, &channels);
        std::printf("freq=%d format=%#x channels=%d\n", freq, format, channels);
        s.setVol(10);
        std::printf("volume=%d\n", Mix_VolumeMusic(-1));
        s.play(modulePath().c_str());
        std::printf("volume=%d\n", Mix_VolumeMusic(-1));  // play sets 128 again
        printState(s);
        s.restart();
        std::printf("playing=%d\n", Mix_PlayingMusic());
    });
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("freq=32000 format=0x8010 channels=2\nvolume=10\nvolume=128\n"
                                 "open=1 music=1 playing=1\nplaying=1\n") +
                         kCloseLine);
}

// A missing module, and anything but a regular file in its place: one
// warning at once (a FIFO must not block the demo), then silence.
TEST(Sound, ModuleThatIsNoFileWarnsWithItsPathAndStaysSilent)
{
    const std::vector<std::pair<const char*, std::function<void(const char* path)>>> cases = {
        {"missing", [](const char*) {}},
        {"FIFO", [](const char* path) { ASSERT_EQ(mkfifo(path, 0644), 0); }},
        {"directory", [](const char* path) { ASSERT_EQ(mkdir(path, 0755), 0); }},
        {"link to a device", [](const char* path) { ASSERT_EQ(symlink("/dev/zero", path), 0); }},
    };
    for (const auto& [what, make] : cases) {
        testsupport::TempDir dir;
        for (const char* sub : {"bin", "data"}) ASSERT_EQ(mkdir(dir.file(sub).c_str(), 0755), 0);
        const std::string module = std::string(show::kDataDir) + "/" + show::kMusic;  // from bin/
        make(dir.file("bin/" + module).c_str());
        const ChildResult r = run({}, [&] {
            if (chdir(dir.file("bin").c_str()) != 0) std::abort();
            tio::Sound s(true, 22050);
            s.play(module.c_str());
            printState(s);
        });
        ASSERT_TRUE(r.exited) << what << ": " << r.err;
        EXPECT_EQ(r.status, 0) << what;
        EXPECT_EQ(r.out, "Warning: Could not open " + module + ", sound disabled.\n"
                         "open=1 music=0 playing=0\n" + kCloseLine)
            << what;
    }
}

TEST(Sound, CorruptModuleWarnsTwiceAndNeverCrashes)
{
    const std::string real = testsupport::readFile(modulePath());
    ASSERT_GT(real.size(), 400u);
    std::string badPattern = real;
    badPattern[336] = 3;  // pattern header length below 9
    std::string badId = real;
    badId[8] = 'm';  // "Extended module: "
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"text", "This is not a tracker module.\n"},
        {"header only", real.substr(0, 336)},
        {"bad pattern header", badPattern},
        {"bad id", badId},
    };
    testsupport::TempDir dir;
    for (const auto& [name, bytes] : cases) {
        dir.write("broken.xm", bytes);
        const std::string path = dir.file("broken.xm");
        const ChildResult r = run({}, [&] {
            tio::Sound s(true, 22050);
            s.play(path.c_str());
            printState(s);
        });
        ASSERT_TRUE(r.exited) << name << ": " << r.err;
        EXPECT_EQ(r.status, 0) << name;
        const std::vector<std::string> out = lines(r.out);
        ASSERT_EQ(out.size(), 4u) << name << ":\n" << r.out;
        EXPECT_TRUE(startsAndGoesOn(out[0], "Warning: Mix_LoadMUS(" + path + "): ")) << out[0];
        EXPECT_TRUE(startsAndGoesOn(out[1], "Warning: Mix_PlayMusic: ")) << out[1];
        EXPECT_EQ(out[2], "open=1 music=0 playing=0") << name;
        EXPECT_EQ(out[3] + "\n", kCloseLine) << name;
    }
}

TEST(Sound, WithoutAnAudioDeviceEveryCallOnlyWarns)
{
    const ChildResult r = run({{"SDL_AUDIODRIVER", "no-such-driver"}}, [] {
        tio::Sound s(true, 22050);
        std::printf("enabled=%d\n", s.enabled);
        s.setVol(128);
        s.play(modulePath().c_str());
        s.restart();
        printState(s);
    });
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 5u) << r.out;
    EXPECT_TRUE(startsAndGoesOn(out[0], "Warning: Mix_OpenAudio: ")) << out[0];
    EXPECT_EQ(out[1], "enabled=1");
    // SDL_mixer refuses the module and the playback with its own messages.
    EXPECT_TRUE(startsAndGoesOn(out[2], "Warning: Mix_LoadMUS(" + modulePath() + "): ")) << out[2];
    EXPECT_TRUE(startsAndGoesOn(out[3], "Warning: Mix_PlayMusic: ")) << out[3];
    // No device was opened, so no close callback was registered.
    EXPECT_EQ(out[4], "open=0 music=0 playing=0");
}

// Plays `path` through tio::Sound into SDL's disk audio driver until the
// driver has written `seconds` of sound at 44100 Hz after play returned (the
// driver falls behind the clock on a busy machine, so the wait is for the
// sound, not for time). The child reports the rate SDL_mixer mixes at.
Audio capture(const std::string& path, int rate, double seconds)
{
    testsupport::TempDir dir;
    const std::string raw = dir.file("out.raw");
    const ChildResult r = run({{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw}}, [&] {
        tio::Sound s(true, rate);
        s.setVol(128);
        s.play(path.c_str());
        int freq = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&freq, &format, &channels);
        std::printf("mixing at %d\n", freq);
        auto size = [&] {
            struct stat st;
            return stat(raw.c_str(), &st) == 0 ? st.st_size : off_t(0);
        };
        const off_t bytes = size() + static_cast<off_t>(seconds * 44100) * 4;
        while (size() < bytes) SDL_Delay(10);
    });
    EXPECT_TRUE(r.exited && r.status == 0) << r.err;
    EXPECT_EQ(r.out, "mixing at " + std::to_string(rate) + "\n" + kCloseLine) << "and no warnings";
    return musictest::readRaw(raw, rate);
}

// Normalised correlation between `got` from frame g and `want` from frame w,
// over `seconds`, with `want` brought to got's rate by linear interpolation;
// the best over shifts of up to 64 frames (a resampler's delay). Mono sums.
double similarity(const Audio& got, long g, const Audio& want, long w, double seconds)
{
    const long n = static_cast<long>(seconds * got.rate);
    const double step = static_cast<double>(want.rate) / got.rate;
    std::vector<double> a(n), b(n + 128);
    for (long i = 0; i < n; ++i) a[i] = got.samples[2 * (g + i)] + got.samples[2 * (g + i) + 1];
    for (long i = 0; i < n + 128; ++i) {
        const double pos = w + (i - 64) * step;
        const long k = static_cast<long>(std::floor(pos));
        if (k < 0 || 2 * (k + 1) + 1 >= static_cast<long>(want.samples.size())) continue;
        const double f = pos - k;
        const double x0 = want.samples[2 * k] + want.samples[2 * k + 1];
        const double x1 = want.samples[2 * k + 2] + want.samples[2 * k + 3];
        b[i] = x0 + f * (x1 - x0);
    }
    double best = 0;
    for (long shift = 0; shift <= 128; ++shift) {
        double ab = 0, aa = 0, bb = 0;
        for (long i = 0; i < n; ++i) {
            ab += a[i] * b[i + shift];
            aa += a[i] * a[i];
            bb += b[i + shift] * b[i + shift];
        }
        if (aa > 0 && bb > 0) best = std::max(best, ab / std::sqrt(aa * bb));
    }
    return best;
}

TEST(SoundPlayback, PlaysTheDemoModuleThroughSdlMixerAtTheChosenRate)
{
    for (int rate : {22050, 44100}) {
        Audio got = capture(modulePath(), rate, 2.5);
        const Audio want = musictest::render(modulePath(), rate);
        const long g0 = musictest::firstAbove(got, 0) / 2, w0 = musictest::firstAbove(want, 0) / 2;
        ASSERT_GE(g0, 0) << rate << " Hz: the capture is silent";
        ASSERT_GE(w0, 0);

        // SDL_mixer mixes at the chosen rate; SDL hands the device's own rate
        // to its disk driver and converts if they differ (through sdl12-compat
        // the disk device runs at 44100 Hz). The capture must be the module
        // as libmikmod mixes it at the chosen rate, at one of these rates.
        int device = 0;
        double best = 0;
        for (int d : {rate, 44100, 48000}) {
            got.rate = d;
            if (static_cast<long>(got.samples.size() / 2) - g0 < static_cast<long>(1.6 * d)) continue;
            const double sim = similarity(got, g0, want, w0, 1.5);
            if (sim > best) best = sim, device = d;
        }
        got.rate = device;
        EXPECT_GT(best, 0.95) << rate << " Hz: the capture is not the module";

        // Where no conversion happens, it is the render sample for sample.
        if (device == rate) {
            const long n = static_cast<long>(1.5 * rate) * 2;
            long same = 0;
            for (long i = 0; i < n; ++i) same += got.samples[2 * g0 + i] == want.samples[2 * w0 + i];
            EXPECT_EQ(same, n) << rate << " Hz";
        }

        // And it is music, not a trickle: the intro's chords and bells.
        EXPECT_GT(musictest::rmsDb(got, g0 / static_cast<double>(device) + 0.5, g0 / static_cast<double>(device) + 1.5),
                  -45.0)
            << rate;
        std::printf("chosen rate %d Hz: disk device at %d Hz, similarity %.4f\n", rate, device, best);
    }
}

TEST(SoundPlayback, RepeatsTheModuleFromItsStartWhenItEnds)
{
    testsupport::TempDir dir;
    dir.write("beep.xm", musictest::bytesOf(musictest::beepModule()));
    // At 44100 Hz SDL's disk device runs at the mixer's own rate (the
    // sample-exact comparison above shows it), so a second is 44100 frames.
    const int rate = 44100;
    const Audio got = capture(dir.file("beep.xm"), rate, 3.4);

    // A beep starts every second: sound after at least a quarter second of
    // quiet.
    std::vector<long> onsets;
    long lastLoud = -rate;
    for (size_t f = 0; f < got.samples.size() / 2; ++f) {
        if (std::abs(got.samples[2 * f]) + std::abs(got.samples[2 * f + 1]) < 2000) continue;
        if (static_cast<long>(f) - lastLoud > rate / 4) onsets.push_back(static_cast<long>(f));
        lastLoud = static_cast<long>(f);
    }
    ASSERT_GE(onsets.size(), 3u) << "beeps heard: " << onsets.size();
    // SDL_mixer 1.2 restarts a module on the audio callback after the one in
    // which it ended, so each pass is the module's second rounded up to
    // whole 1024-frame chunks: 44 chunks here (the first beep's attack is
    // ramped a little differently, hence the small tolerance).
    for (size_t i = 1; i < onsets.size(); ++i) EXPECT_NEAR(onsets[i] - onsets[i - 1], 44 * 1024, 32) << i;
}

}  // namespace
