// The demo's music module as the build made it: the three XM players load it
// without complaint and agree on its length, its order list is one straight
// run, the generator gives the same bytes every time, and a render with
// SDL_mixer's own mixer settings never clips while every scene of the demo
// has audible music that follows the timeline.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <mikmod.h>
#include <xmp.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio.h"
#include "moments.h"
#include "scene/show.h"
#include "testsupport.h"

namespace {

using musictest::Audio;
using musictest::modulePath;
using musictest::rmsDb;

// The demo's scenes (seconds): where the rolling cubes, the dance and street
// (greets) and the end are first shown at 60 fps, where the scene after the
// rolling cubes is, and where the show ends.
constexpr double seen(std::size_t scene) { return moments::shownMs(moments::shownFrame(scene)) / 1000.0; }
constexpr double seen(const char* scene) { return seen(show::sceneIndex(scene)); }
constexpr double kCubes = seen("Rolling cube");
constexpr double kCubesEnd = seen(show::sceneIndex("Rolling cube") + 1);
constexpr double kDance = seen("Greets");
constexpr double kEnd = seen("End");
constexpr double kDemoEnd = show::kShowLength / 1000.0;

void collectLog(const char* message, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(message); }

// libmikmod loaded as SDL_mixer loads it (64 voices, not curious); the
// length is how long it plays with SDL_mixer's flags (xmrender).
double mikmodLength(const std::string& path)
{
    MikMod_RegisterDriver(&drv_nos);
    MikMod_RegisterAllLoaders();
    EXPECT_EQ(MikMod_Init(""), 0) << MikMod_strerror(MikMod_errno);
    MODULE* m = Player_Load(const_cast<char*>(path.c_str()), 64, 0);
    EXPECT_NE(m, nullptr) << MikMod_strerror(MikMod_errno);
    if (m) {
        EXPECT_STREQ(m->songname, "tr-003: Lindoria");
        EXPECT_GE(m->numchn, 4);
        EXPECT_GE(m->numins, 8);
        Player_Free(m);
    }
    MikMod_Exit();
    return musictest::render(path, 44100).seconds();
}

double xmpLength(const std::string& path)
{
    xmp_context c = xmp_create_context();
    const int result = xmp_load_module(c, const_cast<char*>(path.c_str()));
    EXPECT_EQ(result, 0);
    double seconds = 0;
    if (result == 0) {
        xmp_module_info info;
        xmp_get_module_info(c, &info);
        seconds = info.seq_data[0].duration / 1000.0;
        EXPECT_EQ(info.num_sequences, 1) << "one straight song, no hidden sub-songs";
        xmp_release_module(c);
    }
    xmp_free_context(c);
    return seconds;
}

double openmptLength(const std::string& path)
{
    const std::string bytes = testsupport::readFile(path);
    std::vector<std::string> log;
    int error = 0;
    const char* message = nullptr;
    openmpt_module* m = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), collectLog, &log,
                                                           openmpt_error_func_ignore, nullptr, &error, &message,
                                                           nullptr);
    EXPECT_NE(m, nullptr) << error << (message ? message : "");
    openmpt_free_string(message);
    if (!m) return 0;
    const char* warnings = openmpt_module_get_metadata(m, "warnings");
    EXPECT_STREQ(warnings, "");
    openmpt_free_string(warnings);
    EXPECT_TRUE(log.empty()) << log.front();
    const double seconds = openmpt_module_get_duration_seconds(m);
    openmpt_module_destroy(m);
    return seconds;
}

TEST(MusicModule, LoadsWithoutComplaintInAllThreePlayersWhichAgreeOnItsLength)
{
    const std::string path = modulePath();
    ASSERT_TRUE(testsupport::fileExists(path)) << path;
    const std::vector<double> lengths = {mikmodLength(path), xmpLength(path), openmptLength(path)};
    for (double l : lengths) EXPECT_GE(l, kDemoEnd);
    const auto [shortest, longest] = std::minmax_element(lengths.begin(), lengths.end());
    EXPECT_LT(*longest - *shortest, 0.1) << "libmikmod " << lengths[0] << " s, libxmp " << lengths[1]
                                         << " s, libopenmpt " << lengths[2] << " s";
    EXPECT_LT(*longest, 125.0) << "the module should end soon after the demo";
}

// SDL_mixer ignores the restart position and does not follow backward jumps:
// the order list must be one straight run that repeats from order 0.
TEST(MusicModule, HasOneStraightOrderListWithoutJumps)
{
    const std::string bytes = testsupport::readFile(modulePath());
    ASSERT_GE(bytes.size(), 336u);
    auto u16 = [&](size_t off) { return static_cast<uint8_t>(bytes[off]) | static_cast<uint8_t>(bytes[off + 1]) << 8; };
    const int songLength = u16(64), restart = u16(66), patterns = u16(70);
    EXPECT_EQ(restart, 0);
    for (int i = 0; i < songLength; ++i) EXPECT_LT(static_cast<uint8_t>(bytes[80 + i]), patterns) << "order " << i;

    xmp_context c = xmp_create_context();
    ASSERT_EQ(xmp_load_module(c, const_cast<char*>(modulePath().c_str())), 0);
    xmp_module_info info;
    xmp_get_module_info(c, &info);
    const xmp_module* m = info.mod;
    auto flow = [](int type, int param) {
        // Position jump, pattern break, pattern loop (E6x), pattern delay (EEx).
        return type == 0x0B || type == 0x0D || (type == 0x0E && ((param >> 4) == 0x6 || (param >> 4) == 0xE));
    };
    int found = 0;
    for (int p = 0; p < m->pat; ++p) {
        for (int ch = 0; ch < m->chn; ++ch) {
            const xmp_track* t = m->xxt[m->xxp[p]->index[ch]];
            for (int r = 0; r < t->rows; ++r) {
                const xmp_event& e = t->event[r];
                if (flow(e.fxt, e.fxp) || flow(e.f2t, e.f2p)) ++found;
            }
        }
    }
    EXPECT_EQ(found, 0);
    xmp_release_module(c);
    xmp_free_context(c);
}

TEST(MusicModule, GeneratorGivesTheSameBytesEveryTime)
{
    testsupport::TempDir dir;
    for (const char* name : {"a.xm", "b.xm"}) {
        const testsupport::ChildResult r = testsupport::runProgram({LINDORIA_XMGEN, dir.file(name)});
        ASSERT_TRUE(r.exited && r.status == 0) << r.err;
    }
    const std::string a = testsupport::readFile(dir.file("a.xm"));
    EXPECT_GT(a.size(), 1000u);
    EXPECT_EQ(a, testsupport::readFile(dir.file("b.xm")));
    EXPECT_EQ(a, testsupport::readFile(modulePath())) << "the build's module comes from this source";
}

// SDL_mixer plays at music volume 128 with libmikmod's mixer; xmrender mixes
// exactly as it does, so its renders are what the demo sends to the device.
TEST(MusicModule, NeverClipsAtAnyOfferedSampleRate)
{
    for (int rate : {22050, 32000, 44100}) {
        const Audio a = musictest::render(modulePath(), rate);
        ASSERT_FALSE(a.samples.empty());
        int peak = 0;
        for (int16_t s : a.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_LT(peak, 32767 * 0.9) << rate << " Hz: less than 1 dB from clipping";
        EXPECT_GT(peak, 32767 / 4) << rate << " Hz: far too quiet";
    }
}

TEST(MusicModule, EveryScenesMusicIsAudibleAndFollowsTheTimeline)
{
    const Audio a = musictest::render(modulePath(), 22050);
    ASSERT_GT(a.seconds(), kDemoEnd);

    // Clearly audible all through the show.
    const double intro = rmsDb(a, 0, kCubes), cubes = rmsDb(a, kCubes, kCubesEnd), dance = rmsDb(a, kDance, kEnd),
                 end = rmsDb(a, kEnd, kDemoEnd);
    for (double level : {intro, cubes, dance, end}) EXPECT_GT(level, -30.0);
    EXPECT_GT(rmsDb(a, 0, kDemoEnd), -24.0);
    for (double t = 0; t + 2 < kDemoEnd - 1; t += 2) EXPECT_GT(rmsDb(a, t, t + 2), -40.0) << "silence at " << t << " s";

    // Calm and growing intro; a building cube scene; the dance is the
    // loudest part; a stop on the rolling cubes' last beat; a warm outro
    // that dies away as the demo ends.
    EXPECT_LT(rmsDb(a, 0, 6), dance - 6);
    EXPECT_LT(rmsDb(a, 0, 6), rmsDb(a, 9, kCubes) - 3);
    EXPECT_LT(rmsDb(a, kCubes, kCubes + 7), rmsDb(a, kCubesEnd - 7, kCubesEnd - 0.5) - 1);
    EXPECT_GT(dance, cubes);
    EXPECT_GT(dance, end);
    EXPECT_LT(rmsDb(a, kCubesEnd - 0.45, kCubesEnd - 0.05), rmsDb(a, kDance, kDance + 0.4) - 10);
    EXPECT_LT(rmsDb(a, kDemoEnd, a.seconds()), end - 20);
}

}  // namespace
