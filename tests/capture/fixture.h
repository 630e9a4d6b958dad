// Fixtures of the capture tests: a small data directory of the demo's shape
// (loading picture, the four picture directories, a tiny XM module), scenes
// of our own, the scene manager's time steps computed independently of the
// capture code, and readers for what the capture writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "program.h"
#include "tdm/scenebase.h"
#include "testsupport.h"
#include "tio/manager.h"

namespace fixture {

// Writes textures/loading.png, the four empty picture directories and the
// music module (a 1.92 s tune, one note every 0.48 s from its very first
// sample) under dir.
void writeDataDirectory(const std::string& dir);

// A scene whose frames depend on t, on the sum of every f so far and on what
// earlier frames left behind: the top half is one colour chosen by t, a bar
// moved by f is drawn over the bottom half without clearing it. Finishes on
// the first call with t >= lengthMs.
class PatternScene : public tdm::Scenebase {
public:
    PatternScene(tio::Manager* devices, uint32_t seed, long lengthMs);
    int draw(long t, float f) override;
    static uint32_t topColour(uint32_t seed, long t);

private:
    tio::Manager* devices;
    uint32_t seed;
    long lengthMs;
    float position = 0.0f;
};

// Prints "draw <scene> <t> <f>" for every call and finishes on the first call
// with t >= lengthMs (so a length of 0 lasts exactly one frame).
class RecordingScene : public tdm::Scenebase {
public:
    RecordingScene(int id, long lengthMs) : id(id), lengthMs(lengthMs) {}
    int draw(long t, float f) override;

private:
    int id;
    long lengthMs;
};

// Pattern scenes of the given lengths, named "Scene 0", "Scene 1", ...
std::vector<demo::Scene> patternScenes(const std::vector<long>& lengthsMs);
// Recording scenes of the given lengths: each prints "draw ..." for a frame.
std::vector<demo::Scene> recordingScenes(const std::vector<long>& lengthsMs);

// Lengths of the pattern scenes most tests capture: a scene that lasts one
// frame sits between two longer ones.
extern const std::vector<long> kLengths;

struct Step {
    long frame;
    int scene;
    long t;
    float f;
};

// The scene manager's loop on a clock that reads floor(k * 1000 / fps) ms all
// through frame k: calls draw on the scenes directly with those (t, f) and
// visit after each call, until the last scene finishes or maxFrames frames.
void driveDirectly(const std::vector<tdm::Scenebase*>& scenes, int fps, long maxFrames,
                   const std::function<void(const Step&)>& visit);

// The steps the scene manager gives scenes of these lengths at fps.
std::vector<Step> expectedSteps(const std::vector<long>& lengths, int fps);

// The demo's start-up as far as the scenes need it, from a data directory:
// devices (window, no sound), pictures, loading picture on the back buffer.
tio::Manager* startDevices(const std::string& dataDir);

struct Picture {
    int w = 0;
    int h = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
    bool ok() const { return w > 0; }
};
Picture readPng(const std::string& path);
Picture fromSurface(SDL_Surface* s);

// One line "key=value|key=value" per stream of ffprobe's output.
std::vector<std::map<std::string, std::string>> probeStreams(const std::string& file);
// Frame n of a video of w x h, decoded to RGB as its colour tags say (no PNG
// in between, whose gamma chunks a reader would apply).
Picture decodeFrame(const std::string& file, long n, int w, int h);
// The audio track decoded to 16-bit stereo at 48 kHz.
std::vector<int16_t> decodeAudio(const std::string& file);

// Where an interleaved stereo track best matches a reference: the offset in
// sample frames (within +-maxLag) at which the normalised correlation of the
// reference's samples [begin, end), taken every step-th, is highest.
struct Alignment {
    long lag = 0;
    double correlation = -2.0;
};
double correlationAt(const std::vector<int16_t>& reference, const std::vector<int16_t>& track, long lag,
                     size_t begin, size_t end, size_t step = 1);
Alignment bestAlignment(const std::vector<int16_t>& reference, const std::vector<int16_t>& track, long maxLag,
                        size_t begin, size_t end, size_t step = 1);

// "Captured N frames" from the capture's closing line, or -1.
long capturedFrames(const std::string& out);
// The 16-digit frame digest printed by --digest, or "" when there is none.
std::string printedDigest(const std::string& out);

// A capture of the scenes in a child process, as it ends the process the way
// the demo does.
testsupport::ChildResult capture(const std::vector<std::string>& args, const std::vector<demo::Scene>& scenes,
                                 double timeout = 120.0);

// A time that falls inside frame k, as an --at argument.
std::string timeOfFrame(long k, int fps);

// The names in dir that do not start with a dot.
std::set<std::string> listDir(const std::string& dir);

// Every path under dir with its kind, and for a file its size and a hash of
// its bytes, one a line, sorted: equal listings mean nothing was made,
// removed, replaced or changed.
std::string treeOf(const std::string& dir);

// The tests over scenes of our own: a small data directory in a temporary
// directory of the test's own.
class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override { writeDataDirectory(data()); }
    std::string data() const { return tmp.file("data"); }
    testsupport::TempDir tmp;
};

}  // namespace fixture
