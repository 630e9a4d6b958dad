// The real program end to end, headless: demo-direct plays the whole demo
// with its music from the loading picture to the end of the credits, ends on
// Escape at once, and stops with the texture store's message when a picture
// is missing. A probe preloaded into the program (demoprobe.cpp) tells when
// it started the music and saw Escape, counted in presented frames.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scene/show.h"
#include "testsupport.h"
#include "tio/sound.h"

namespace fs = std::filesystem;
using testsupport::ChildResult;

namespace {

std::string binDir() { return testsupport::binaryDir() + "/bin"; }
std::string program() { return binDir() + "/demo-direct"; }

// Scene lengths (13 + 25.5 + 51 + 27.8 s) and the loading picture's second.
constexpr double kDemoSeconds = 13.0 + 25.5 + 51.0 + 27.8 + 1.0;

// A copy of the data tree made of links to the generated files, without the
// files whose names are listed; the program runs from its "bin" directory.
class DataTree {
public:
    explicit DataTree(const std::vector<std::string>& leaveOut)
    {
        const fs::path from = testsupport::binaryDir() + "/data";
        fs::create_directories(fs::path(dir.path()) / "data");
        for (const auto& entry : fs::recursive_directory_iterator(from)) {
            const fs::path to = fs::path(dir.path()) / "data" / fs::relative(entry.path(), from);
            if (entry.is_directory()) {
                fs::create_directories(to);
                continue;
            }
            bool skip = false;
            for (const auto& name : leaveOut) skip = skip || entry.path().filename() == name;
            if (!skip) fs::create_symlink(entry.path(), to);
        }
        fs::create_directories(bin());
    }
    std::string bin() const { return dir.path() + "/bin"; }
    std::string data(const std::string& sub) const { return dir.path() + "/data/" + sub; }
    void removeDirectory(const std::string& sub) const { fs::remove_all(data(sub)); }

private:
    testsupport::TempDir dir;
};

// SDL's disk audio driver announces itself on standard error ("CRITICAL: You
// are using the SDL disk i/o audio driver!" and the file name); that is SDL
// talking, not the program.
std::string withoutDiskDriverNotice(const std::string& err)
{
    std::string rest;
    size_t from = 0;
    while (from < err.size()) {
        size_t end = err.find('\n', from);
        if (end == std::string::npos) end = err.size() - 1;
        const std::string line = err.substr(from, end + 1 - from);
        if (line.rfind("CRITICAL: You are using the SDL disk i/o audio driver!", 0) != 0 &&
            line.rfind("CRITICAL:  Writing to file [", 0) != 0)
            rest += line;
        from = end + 1;
    }
    return rest;
}

bool haveData()
{
    const std::string data = testsupport::binaryDir() + "/data/";
    return testsupport::fileExists(data + show::kPictureDirectories[show::kTop] + "/" + show::kLoading + ".png") &&
           testsupport::fileExists(data + show::kMusic);
}

// What the probe preloaded into the program (demoprobe.cpp) wrote.
struct Probe {
    std::string file;
    std::string env() const { return "LINDORIA_DEMO_PROBE=" + file; }
    static std::string preload() { return std::string("LD_PRELOAD=") + LINDORIA_DEMO_PROBE_LIBRARY; }
    std::string text() const { return testsupport::readFile(file); }
    // The frame count of the line that starts with `what` ("end after" ...), or -1.
    long framesAt(const std::string& what) const
    {
        const std::string t = text();
        const size_t at = t.find(what + " after ");
        return at == std::string::npos ? -1 : std::atol(t.c_str() + at + what.size() + 7);
    }
};

// 16-bit stereo frames as SDL's disk audio driver writes them.
std::vector<int16_t> readSamples(const std::string& path)
{
    const std::string bytes = testsupport::readFile(path);
    std::vector<int16_t> samples(bytes.size() / 4 * 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The first stereo frame with a non-zero sample, or the number of frames.
size_t firstSound(const std::vector<int16_t>& samples)
{
    size_t i = 0;
    while (i < samples.size() && samples[i] == 0) ++i;
    return i / 2;
}

off_t sizeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// The demo's module as the demo's own music object plays it, through the same
// SDL_mixer and the same disk driver, but without the driver's pause after
// each buffer (SDL_DISKAUDIODELAY=0): `frames` stereo frames from the first
// buffer with the music, after the silence written while it loaded.
std::vector<int16_t> renderModule(size_t frames)
{
    testsupport::TempDir dir;
    const std::string raw = dir.file("render.raw");
    const ChildResult r = testsupport::runInChild([&] {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        tio::Sound sound(true, 22050);
        sound.setVol(128);
        sound.play((testsupport::binaryDir() + "/data/" + show::kMusic).c_str());
        const off_t need = sizeOf(raw) + off_t(frames + 44100) * 4;
        while (sizeOf(raw) < need) usleep(10000);
    });
    EXPECT_EQ(r.status, testsupport::kReturned) << r.out << r.err;
    return readSamples(raw);
}

// demo-direct from the loading picture to the end of the credits, with the
// music recorded by SDL's disk audio driver. The driver writes a buffer, then
// sleeps for that buffer's length, so on a busy machine its thread falls
// behind the clock the scenes run by and the recording comes out shorter
// than the run: its length says how busy the machine was, not whether the
// music played. What is checked instead:
//   - the program ran its scenes to the end: status 0, nothing printed, and
//     at least the scenes' length of time (the scenes keep time by the
//     clock, so a busy machine only makes the run longer);
//   - the music starts in step with the pictures: after the loading picture,
//     before the first frame of the scenes, repeating without end (the
//     probe's record of Mix_PlayMusic among the presented frames);
//   - from the start to the end: after the silence of the loading, the
//     recording is the module's own render, sample for sample, from its
//     first sample to the last one the driver wrote before the process
//     ended. A late or early start, a gap, a restart, a stop before the end
//     or another rate would each show as a difference.
TEST(Demo, PlaysTheWholeDemoHeadlessAndRecordsTheMusic)
{
    ASSERT_TRUE(haveData()) << "the generated data is missing; build the data target first";
    testsupport::TempDir tmp;
    const std::string audio = tmp.file("audio.raw");
    const Probe probe{tmp.file("probe.txt")};
    const auto start = std::chrono::steady_clock::now();
    const ChildResult r = testsupport::runProgram({program()},
                                                  {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk",
                                                   "SDL_DISKAUDIOFILE=" + audio, Probe::preload(), probe.env()},
                                                  binDir(), 600.0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_TRUE(r.exited) << "signal " << r.signal << (r.timedOut ? ", timed out" : "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(withoutDiskDriverNotice(r.err), "");
    EXPECT_GE(seconds, kDemoSeconds);

    // One presented frame (the loading picture) before the music, the scenes'
    // frames after it.
    EXPECT_EQ(probe.text().rfind("play loops=-1 after 1 frames\n", 0), 0u) << probe.text();
    EXPECT_GT(probe.framesAt("end"), 1) << probe.text();

    const std::vector<int16_t> got = readSamples(audio);
    const size_t onset = firstSound(got);
    const size_t frames = got.size() / 2;
    ASSERT_LT(onset, frames) << "the recording is silent";
    const size_t music = frames - onset;
    const std::vector<int16_t> want = renderModule(music);
    const size_t wantOnset = firstSound(want);
    ASSERT_GE(want.size() / 2, wantOnset + music) << "the render is too short";
    size_t same = 0;
    while (same < music && got[2 * (onset + same)] == want[2 * (wantOnset + same)] &&
           got[2 * (onset + same) + 1] == want[2 * (wantOnset + same) + 1])
        ++same;
    // The disk device records at 44100 Hz (sdl12-compat resamples the mixer's
    // 22050 Hz); seconds are given at that rate.
    EXPECT_EQ(same, music) << "the recording leaves the module's render at " << same / 44100.0 << " s of "
                           << music / 44100.0 << " s of music";
    std::printf("recorded %.1f s of music in a run of %.1f s\n", music / 44100.0, seconds);
}

// Under a virtual X server: Escape, pressed once the scenes run, ends the
// demo right after the frame in which the program is handed the key, with
// status 0 and no output. The probe counts the presented frames: the key is
// seen after the n-th frame, and the process ends with n frames presented.
TEST(Demo, EscapeEndsItAtOnce)
{
    ASSERT_TRUE(haveData()) << "the generated data is missing; build the data target first";
    testsupport::TempDir tmp;
    const Probe probe{tmp.file("probe.txt")};
    // The music starts right before the first frame of the scenes; from then
    // on the main loop reads the keyboard.
    const std::string script = R"(
        unset SDL_VIDEODRIVER
        LD_PRELOAD="$PROBE_LIBRARY" ./demo-direct >"$OUT" 2>&1 &
        pid=$!
        until grep -q '^play' "$LINDORIA_DEMO_PROBE" 2>/dev/null; do
          kill -0 $pid 2>/dev/null || { echo "ended before Escape"; exit 0; }
          sleep 0.1
        done
        xdotool key Escape
        wait $pid
        echo "status $?"
    )";
    const ChildResult r = testsupport::runProgram(
        {"xvfb-run", "-a", "-s", "-screen 0 640x480x24", "sh", "-c", script},
        {"OUT=" + tmp.file("out.txt"), probe.env(), std::string("PROBE_LIBRARY=") + LINDORIA_DEMO_PROBE_LIBRARY},
        binDir(), 300.0);
    ASSERT_TRUE(r.exited && r.status == 0) << r.out << r.err;
    EXPECT_EQ(r.out, "status 0\n") << r.err;
    EXPECT_EQ(testsupport::readFile(tmp.file("out.txt")), "");
    const long escape = probe.framesAt("escape");
    EXPECT_GT(escape, 1) << probe.text();
    EXPECT_EQ(probe.framesAt("end"), escape) << probe.text();
}

// A missing picture ends the program with the store's message and status 1,
// whether it is missing at the loading picture, in a scene constructor, or
// a whole directory is missing.
TEST(Demo, MissingPicturesEndWithTheTextureStoresMessage)
{
    ASSERT_TRUE(haveData()) << "the generated data is missing; build the data target first";
    struct Case {
        std::vector<std::string> leaveOut;
        std::string removeDir;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"loading.png"}, "", "Error: texture \"loading\" does not exist!\n"},
        {{"flower3.png"}, "", "Error: texture \"flower3\" does not exist!\n"},
        {{"festpole.png"}, "", "Error: texture \"festpole\" does not exist!\n"},
        {{}, "textures/dancers", "Error: Cant find any files in the directory: ../data/textures/dancers\n"},
    };
    for (const Case& c : cases) {
        DataTree tree(c.leaveOut);
        if (!c.removeDir.empty()) tree.removeDirectory(c.removeDir);
        const ChildResult r = testsupport::runProgram({program()}, {"SDL_VIDEODRIVER=dummy"}, tree.bin(), 60.0);
        EXPECT_TRUE(r.exited && r.status == 1) << c.message << r.out << r.err;
        EXPECT_EQ(r.out, c.message);
    }
}

// Only regular files are read. A FIFO or a directory under a picture's name
// is refused at once with the store's message; in place of the music module
// it gives the usual warning and the demo goes on silent (here it is closed
// after its third frame, through the probe). Nothing waits on the FIFO.
TEST(Demo, DataFilesThatAreNoRegularFilesNeverHoldItUp)
{
    ASSERT_TRUE(haveData()) << "the generated data is missing; build the data target first";
    const auto fifo = [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); };
    const auto directory = [](const std::string& path) { ASSERT_TRUE(fs::create_directory(path)); };
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        std::string path;  // below data/
        int status;
        std::string out;
    };
    const std::string warning =
        std::string("Warning: Could not open ") + show::kDataDir + "/" + show::kMusic + ", sound disabled.\n";
    const std::vector<Case> cases = {
        {"FIFO as a picture", fifo, "textures/other/x.png", 1,
         "Error: [tio::texture::load_png] File ../data/textures/other/x.png could not be opened for reading.\n"},
        {"directory as a picture", directory, "textures/flowers/y.png", 1,
         "Error: [tio::texture::load_png] File ../data/textures/flowers/y.png could not be opened for reading.\n"},
        {"FIFO as the music", fifo, show::kMusic, 0, warning},
        {"directory as the music", directory, show::kMusic, 0, warning},
    };
    for (const Case& c : cases) {
        DataTree tree({fs::path(c.path).filename()});
        c.make(tree.data(c.path));
        const Probe probe{tree.bin() + "/probe.txt"};
        const ChildResult r = testsupport::runProgram(
            {program()},
            {"SDL_VIDEODRIVER=dummy", Probe::preload(), probe.env(), "LINDORIA_DEMO_PROBE_CLOSE_AFTER=3"}, tree.bin(),
            120.0);
        EXPECT_TRUE(r.exited) << c.what << (r.timedOut ? ": timed out" : "");
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        if (c.status == 0) {
            EXPECT_EQ(probe.text(), "end after 3 frames\n") << c.what << ": the scenes ran, without music";
        }
    }
}

}  // namespace
