// The real program end to end, headless: demo-direct plays the whole demo
// from the loading picture to the end of the credits, ends on Escape at once,
// and stops with the texture store's message when a picture is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport.h"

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
    void removeDirectory(const std::string& sub) const { fs::remove_all(dir.path() + "/data/" + sub); }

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
    return testsupport::fileExists(testsupport::binaryDir() + "/data/textures/loading.png") &&
           testsupport::fileExists(testsupport::binaryDir() + "/data/tr-003.xm");
}

TEST(Demo, PlaysTheWholeDemoHeadlessAndRecordsTheMusic)
{
    ASSERT_TRUE(haveData()) << "the generated data is missing; build the data target first";
    testsupport::TempDir tmp;
    const std::string audio = tmp.file("audio.raw");
    const auto start = std::chrono::steady_clock::now();
    const ChildResult r = testsupport::runProgram(
        {program()}, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio}, binDir(),
        300.0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_TRUE(r.exited) << "signal " << r.signal << (r.timedOut ? ", timed out" : "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(withoutDiskDriverNotice(r.err), "");
    EXPECT_GE(seconds, kDemoSeconds);
    EXPECT_LT(seconds, kDemoSeconds + 20.0);

    // Signed 16-bit stereo, written as it is played. The mixer runs at the
    // demo's 22050 Hz; SDL's disk device below it records at 44100 Hz.
    constexpr double kRecordedRate = 44100.0;
    const std::string bytes = testsupport::readFile(audio);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    const double playedSeconds = samples.size() / 2.0 / kRecordedRate;
    EXPECT_GT(playedSeconds, kDemoSeconds - 5.0);
    EXPECT_LT(playedSeconds, kDemoSeconds + 20.0);
    // Every ten seconds of the recording carry sound.
    const size_t window = size_t(10 * kRecordedRate) * 2;
    for (size_t from = 0; from + window <= samples.size(); from += window) {
        double sum = 0;
        for (size_t i = from; i < from + window; ++i) sum += double(samples[i]) * samples[i];
        EXPECT_GT(std::sqrt(sum / window), 100.0) << "silence around second " << from / 2 / size_t(kRecordedRate);
    }
}

// Under a virtual X server: the demo is running when Escape is pressed and
// has ended, with status 0 and no output, within a second or two after.
TEST(Demo, EscapeEndsItAtOnce)
{
    ASSERT_TRUE(haveData()) << "the generated data is missing; build the data target first";
    testsupport::TempDir tmp;
    const std::string script = R"(
        unset SDL_VIDEODRIVER
        ./demo-direct >"$OUT" 2>&1 &
        pid=$!
        sleep 20
        kill -0 $pid 2>/dev/null || { echo "ended before Escape"; exit 0; }
        xdotool key Escape
        pressed=$(date +%s%N)
        for i in $(seq 100); do
          kill -0 $pid 2>/dev/null || break
          sleep 0.1
        done
        if kill -0 $pid 2>/dev/null; then kill -9 $pid; echo "still running"; exit 0; fi
        wait $pid
        status=$?
        echo "status $status after $(( ($(date +%s%N) - pressed) / 1000000 )) ms"
    )";
    const ChildResult r = testsupport::runProgram(
        {"xvfb-run", "-a", "-s", "-screen 0 640x480x24", "sh", "-c", script}, {"OUT=" + tmp.file("out.txt")}, binDir(),
        120.0);
    ASSERT_TRUE(r.exited && r.status == 0) << r.out << r.err;
    unsigned ms = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "status 0 after %u ms", &ms), 1) << r.out << r.err;
    EXPECT_LT(ms, 2000u);
    EXPECT_EQ(testsupport::readFile(tmp.file("out.txt")), "");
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

}  // namespace
