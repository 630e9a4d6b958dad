// demo-capture on the real demo: its frames against the demo's scenes driven
// directly with the scene manager's steps, the video's length and music, and
// the same frames on every run. Needs the built program and data directory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

#include <unistd.h>

#include "fixture.h"
#include "music.h"
#include "options.h"
#include "pngwriter.h"
#include "main/demo.h"
#include "scene/show.h"
#include "testsupport.h"

using testsupport::ChildResult;

namespace {

// At 25 fps a frame lasts exactly 40 ms, so each clock reading is a whole number of milliseconds
// and fixture::driveDirectly passes f = 1.0 every time.
constexpr int kFps = 25;

std::string dataDir()
{
    return testsupport::binaryDir() + "/data";
}

std::string program()
{
    return testsupport::binaryDir() + "/bin/demo-capture";
}

ChildResult runCapture(const std::vector<std::string>& args, double timeout = 300.0)
{
    std::vector<std::string> argv = {program()};
    argv.insert(argv.end(), args.begin(), args.end());
    // From build/bin, as the demo's programs run: the data is ../data.
    return testsupport::runProgram(argv, {}, testsupport::binaryDir() + "/bin", timeout);
}

// Rounds the start of frame k up to a whole microsecond, so the text never names an instant before
// the frame begins. At 25 fps the division is exact: frame 162 gives 6480000 us, "6.480000s".
std::string timeOfFrame(long k)
{
    const long long us = (static_cast<long long>(k) * 1000000 + kFps - 1) / kFps;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld.%06llds", us / 1000000, us % 1000000);
    return buffer;
}

// The demo's scenes driven directly, once for all tests: the demo's length in
// frames and, as PNG files, chosen frames and the last and first frame at
// each change of scene.
struct DirectRun {
    testsupport::TempDir dir;
    long frames = 0;
    std::vector<long> saved;
    // Empty when the child succeeded; the tests check it first, since the other fields mean
    // nothing after a failure.
    std::string failure;
};

const DirectRun& directRun()
{
    static DirectRun run;
    // Set before the work begins, so a failed run is not tried again and later tests get the same
    // failure text at once.
    static bool done = false;
    if (done) return run;
    done = true;
    const std::vector<long> chosen = {0, 162, 700, 1100, 1600, 2250, 2900};
    // The child has its own copy of run, so nothing it assigns there reaches this process. Only
    // the PNG files, the exit status and the printed lines come back, which is why frame numbers
    // are printed here and parsed below.
    const ChildResult r = testsupport::runInChild(
        [&] {
            tio::Manager* devices = fixture::startDevices(dataDir());
            const demo::Scenes scenes = demo::makeScenes(devices);
            std::vector<tdm::Scenebase*> inOrder;
            for (const auto& scene : scenes) inOrder.push_back(scene.get());
            SDL_Surface* back = devices->video->backbuffer;
            // Keeps a copy of the frame before the current one. A change of scene is noticed only
            // after the new scene has drawn into the back buffer, when the old scene's last frame
            // exists nowhere else.
            SDL_Surface* previous = SDL_CreateRGBSurface(0, 640, 480, 32, 0, 0, 0, 0);
            int scene = 0;
            long frames = 0;
            std::string why;
            auto save = [&](SDL_Surface* s, long k) {
                if (!capture::writePng(s, run.dir.file("direct-" + std::to_string(k) + ".png"), &why)) _exit(2);
                std::printf("saved %ld\n", k);
            };
            fixture::driveDirectly(inOrder, kFps, 100000, [&](const fixture::Step& s) {
                // If scene 1 first draws at frame 500, frames 499 and 500 are saved. A chosen
                // frame that opens a later scene is saved once, by this branch, so the count the
                // first test expects needs chosen frames that open no later scene.
                if (s.scene != scene) {
                    save(previous, s.frame - 1);
                    save(back, s.frame);
                    scene = s.scene;
                } else if (std::find(chosen.begin(), chosen.end(), s.frame) != chosen.end()) {
                    save(back, s.frame);
                }
                SDL_BlitSurface(back, nullptr, previous, nullptr);
                frames = s.frame + 1;
            });
            // _exit does not flush stdio, so without the flush below the parent could miss these
            // lines.
            std::printf("frames %ld\n", frames);
            // Not exit: the static run's temporary directory must outlive the child.
            std::fflush(stdout);
            _exit(0);
        },
        300.0);
    if (r.status != 0) {
        run.failure = "direct run failed: " + r.out + r.err;
        return run;
    }
    std::istringstream lines(r.out);
    std::string word;
    long value;
    while (lines >> word >> value) {
        if (word == "saved") run.saved.push_back(value);
        if (word == "frames") run.frames = value;
    }
    return run;
}

TEST(DemoCapture, FramesAtChosenTimesEqualTheScenesDrivenDirectly)
{
    const DirectRun& direct = directRun();
    ASSERT_EQ(direct.failure, "");
    // Seven chosen frames and two at each change of scene.
    ASSERT_EQ(direct.saved.size(), 7 + 2 * (demo::kScenes.size() - 1));
    testsupport::TempDir out;
    std::vector<std::string> args = {"--quiet", "--fps", std::to_string(kFps), "-o", out.path()};
    for (long k : direct.saved) args.insert(args.end(), {"--at", timeOfFrame(k)});
    const ChildResult r = runCapture(args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (long k : direct.saved) {
        SCOPED_TRACE("frame " + std::to_string(k));
        // Must be the same instant that timeOfFrame gave the program, because the still's file
        // name is built from it.
        const long long us = (static_cast<long long>(k) * 1000000 + kFps - 1) / kFps;
        const fixture::Picture still = fixture::readPng(out.file("at-" + capture::formatTime(us) + ".png"));
        const fixture::Picture drawn = fixture::readPng(direct.dir.file("direct-" + std::to_string(k) + ".png"));
        ASSERT_TRUE(still.ok());
        ASSERT_TRUE(drawn.ok());
        EXPECT_TRUE(still.pixels == drawn.pixels);
    }
}

// Frames count from 0, so a demo of N frames ends with frame N - 1, and timeOfFrame(N) is the
// first time outside it. With N = 3000, 120 s would be refused and 119.96 s accepted.
TEST(DemoCapture, TheDemosLengthIsKnownBeforeTheFirstFrame)
{
    const DirectRun& direct = directRun();
    ASSERT_EQ(direct.failure, "");
    testsupport::TempDir out;
    // The first time past the last frame is refused before anything renders...
    const ChildResult past = runCapture({"--quiet", "--fps", std::to_string(kFps), "--at", timeOfFrame(direct.frames),
                                         "--at", "1", "-o", out.path()});
    EXPECT_EQ(past.status, 1);
    EXPECT_EQ(past.out, "Error: --at " + capture::formatTime(direct.frames * 1000000LL / kFps) +
                            " is past the end of the demo (" + capture::formatTime(direct.frames * 1000000LL / kFps) +
                            ")\n");
    // ...and the last frame is there.
    const ChildResult last = runCapture({"--quiet", "--fps", std::to_string(kFps), "--at", timeOfFrame(direct.frames - 1),
                                         "-o", out.file("last.png")});
    EXPECT_EQ(last.status, 0) << last.out;
    EXPECT_EQ(fixture::capturedFrames(last.out), direct.frames);
}

// RMS of the left + right mix in windows of 20 ms.
std::vector<double> envelope(const std::vector<int16_t>& stereo, size_t windows)
{
    std::vector<double> e;
    // 20 ms at 48 kHz are 960 stereo frames, or 1920 interleaved values. An incomplete window at
    // the end is left out.
    const size_t step = 960 * 2;
    for (size_t w = 0; w < windows && (w + 1) * step <= stereo.size(); ++w) {
        double sum = 0;
        for (size_t i = w * step; i < (w + 1) * step; i += 2) {
            const double m = (double(stereo[i]) + stereo[i + 1]) / 2;
            sum += m * m;
        }
        e.push_back(std::sqrt(sum / 960));
    }
    return e;
}

// Subtracting the means and dividing by the spreads cancels a constant gain: b = 2a still gives 1.
// An empty or constant curve gives NaN, which fails the caller's EXPECT_GT.
double pearson(const std::vector<double>& a, const std::vector<double>& b)
{
    const size_t n = std::min(a.size(), b.size());
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= n;
    mb /= n;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

std::vector<int16_t> readWav(const std::string& path)
{
    const std::string bytes = testsupport::readFile(path);
    // Skips the 12-byte RIFF header, then walks the chunks until the one named "data".
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0) {
            // The chunk's declared size is capped at the bytes really present, so a header that
            // claims more cannot make the copy read past the file.
            std::vector<int16_t> samples(std::min<size_t>(size, bytes.size() - at - 8) / 2);
            std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
            return samples;
        }
        // RIFF chunks are padded to an even length: a chunk of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return {};
}

TEST(DemoCapture, VideoLastsAsLongAsTheDemoAndCarriesItsMusicFromTheFirstFrame)
{
    const DirectRun& direct = directRun();
    ASSERT_EQ(direct.failure, "");
    testsupport::TempDir out;
    const std::string video = out.file("lindoria.mp4");
    const ChildResult r = runCapture({"--quiet", "--fps", std::to_string(kFps), "--preset", "ultrafast", "-o", video}, 600.0);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(fixture::capturedFrames(r.out), direct.frames);

    const auto streams = fixture::probeStreams(video);
    ASSERT_EQ(streams.size(), 2u);
    for (const auto& s : streams) {
        SCOPED_TRACE(s.at("codec_type"));
        EXPECT_NEAR(std::stod(s.at("duration")), double(direct.frames) / kFps, 1.0 / kFps);
        EXPECT_DOUBLE_EQ(std::stod(s.at("start_time")), 0.0);
        if (s.at("codec_type") == "video") {
            EXPECT_EQ(std::stol(s.at("nb_frames")), direct.frames);
        }
    }
    // As long as the scenes' lengths add up.
    EXPECT_NEAR(double(direct.frames) / kFps, show::kShowLength / 1000.0, 0.5);

    // The track is the module rendered from its start at the first frame...
    const std::vector<int16_t> decoded = fixture::decodeAudio(video);
    std::vector<int16_t> reference;
    std::string why;
    const long sampleFrames = direct.frames * capture::kAudioRate / kFps;
    ASSERT_TRUE(capture::renderModule(dataDir() + "/" + show::kMusic, sampleFrames, &reference, &why)) << why;
    // Allows the decoded track to be shorter by 4096 values, which is 2048 stereo frames or about
    // 43 ms.
    ASSERT_GE(decoded.size(), reference.size() - 4096);
    // Tries shifts of up to 96 stereo frames (2 ms) either way over the first 10 s. The check over
    // the whole length below then catches a track that starts in step but drifts or breaks off in
    // sound later.
    const auto match = fixture::bestAlignment(reference, decoded, 96, 0, 48000 * 2 * 10);
    EXPECT_LE(std::labs(match.lag), 4) << "audio offset in samples at 48 kHz";
    EXPECT_GT(fixture::correlationAt(reference, decoded, match.lag, 0, reference.size()), 0.98);

    // ...and a player that shares no code with libmikmod hears the same
    // tune: the loudness curves match.
    const std::string wav = out.file("openmpt.wav");
    const ChildResult o = testsupport::runProgram({"openmpt123", "--batch", "--quiet", "--no-float", "--samplerate",
                                                   "48000", "--force", "-o", wav, dataDir() + "/" + show::kMusic},
                                                  {}, "", 120.0);
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    const std::vector<int16_t> other = readWav(wav);
    ASSERT_GT(other.size(), 48000u * 2 * 30);
    // Only the part both recordings cover is compared, in windows of the 1920 values envelope
    // uses.
    const size_t windows = std::min(other.size(), decoded.size()) / 1920;
    const double similar = pearson(envelope(decoded, windows), envelope(other, windows));
    EXPECT_GT(similar, 0.8) << "loudness correlation with openmpt123";
}

TEST(DemoCapture, SameDataGivesTheSameFramesOnEveryRun)
{
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    auto digest = [](const char* fps) {
        const ChildResult r = runCapture({"--null", "--digest", "--quiet", "--fps", fps});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return fixture::printedDigest(r.out);
    };
    const std::string first = digest("60");
    // Without this check, two runs that printed no digest would both give an empty string and
    // count as equal.
    ASSERT_EQ(first.size(), 16u);
    EXPECT_EQ(digest("60"), first);
}

}  // namespace
