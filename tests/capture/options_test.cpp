// The command line of demo-capture: times, modes, defaults and refusals.
#include <gtest/gtest.h>

#include "options.h"
#include "testsupport.h"

namespace {

// The refusals mark the borders of the format: digits are needed on both sides of the point,
// seconds after a colon take two digits and stay below 60, there is no hours field, and a seventh
// decimal is refused because it is finer than a microsecond.
TEST(CaptureOptions, TimesAreReadExactlyOrRefused)
{
    const struct {
        const char* text;
        long long us;  // -1: refused
    } cases[] = {
        {"12.5s", 12500000}, {"12.5", 12500000}, {"0", 0}, {"1500ms", 1500000}, {"2.25ms", 2250},
        {"1:02.5", 62500000}, {"0:00.040", 40000}, {"117.300001s", 117300001}, {"10:00", 600000000},
        {"", -1}, {"s", -1}, {"-1s", -1}, {"12.5x", -1}, {"1.", -1}, {".5", -1}, {"1:2", -1}, {"1:75", -1},
        {"1:02:03", -1}, {"1.0000001", -1}, {"12 s", -1}, {"1e3", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Neither an expected time nor the table's mark for a refusal, so a parser that reported
        // success without storing a value would be caught.
        long long us = -7;
        const bool ok = capture::parseTime(c.text, &us);
        // The table's -1 only means that parseTime must return false; what it leaves in us after a
        // refusal is not checked.
        EXPECT_EQ(ok, c.us >= 0);
        if (ok) {
            EXPECT_EQ(us, c.us);
        }
    }
    EXPECT_EQ(capture::formatTime(12500000), "12.500s");
    EXPECT_EQ(capture::formatTime(40000), "0.040s");
    // formatTime cuts to milliseconds and does not round: 60016700 microseconds would round to
    // 60.017 but must give 60.016.
    EXPECT_EQ(capture::formatTime(60016700), "60.016s");
    // Times as they were given, and the demo's end rounded up to the
    // microsecond: a refused time never shows as less than the end.
    const struct {
        long long us;
        const char* text;
    } exact[] = {{12500000, "12.500s"}, {0, "0.000s"}, {60016600, "60.0166s"}, {1, "0.000001s"}, {117367000, "117.367s"}};
    // At least three decimals are shown, and more only where they are needed: 60016600 gives
    // 60.0166s, without the two zeros at its end.
    for (const auto& c : exact) EXPECT_EQ(capture::formatExactTime(c.us), c.text);
    const struct {
        long frames;
        int fps;
        const char* end;
    } ends[] = {{7042, 60, "117.366667s"}, {61, 60, "1.016667s"}, {1, 30, "0.033334s"}, {3, 30, "0.100s"},
                {2934, 25, "117.360s"}, {5869, 50, "117.380s"}};
    // One frame at 30 fps ends at 33333.33 microseconds, which rounds up to 0.033334s, while three
    // frames end at exactly 100000 and stay at 0.100s. Rounding must not add a microsecond to an
    // exact end.
    for (const auto& c : ends)
        EXPECT_EQ(capture::formatEnd(c.frames, c.fps), c.end) << c.frames << " frames at " << c.fps << " fps";
}

// One Options object serves all these command lines in turn, so a parse must not be disturbed by
// the mode or the values that the one before it left there.
TEST(CaptureOptions, DefaultsAndModes)
{
    capture::Options o;
    std::string error;
    ASSERT_TRUE(capture::parseOptions({}, &o, &error));
    EXPECT_EQ(o.mode, capture::Mode::Video);
    EXPECT_EQ(o.output, "lindoria.mp4");
    EXPECT_EQ(o.fps, 60);
    EXPECT_EQ(o.dataDir, "../data");
    EXPECT_TRUE(o.audio);

    // Both spellings of an option, with a space and with an equals sign, are mixed on purpose.
    // 12.5s and 12.5 are the same time and must be kept once, and 30s comes first here but last in
    // the sorted result.
    ASSERT_TRUE(capture::parseOptions({"--at", "30s", "--at=12.5s", "--at", "12.5", "--fps=25", "--data", "d"}, &o, &error));
    EXPECT_EQ(o.mode, capture::Mode::Stills);
    // The default output depends on the mode: stills go to the current directory, where a video
    // would get a file name.
    EXPECT_EQ(o.output, ".");
    EXPECT_EQ(o.atMicroseconds, (std::vector<long long>{12500000, 30000000}));
    EXPECT_EQ(o.fps, 25);
    EXPECT_EQ(o.dataDir, "d");

    ASSERT_TRUE(capture::parseOptions({"--contact-sheet", "s.png", "--every", "5", "--columns", "6"}, &o, &error));
    EXPECT_EQ(o.mode, capture::Mode::ContactSheet);
    EXPECT_EQ(o.output, "s.png");
    EXPECT_EQ(o.everyMicroseconds, 5000000);
    EXPECT_EQ(o.columns, 6);

    ASSERT_TRUE(capture::parseOptions({"--frames", "f", "--fps", "50"}, &o, &error));
    EXPECT_EQ(o.mode, capture::Mode::Frames);
    // In this mode the output is the value of --frames itself, so no -o is given.
    EXPECT_EQ(o.output, "f");

    ASSERT_TRUE(capture::parseOptions({"-o", "v.mp4", "--no-audio", "--quiet", "--preset", "ultrafast"}, &o, &error));
    EXPECT_EQ(o.output, "v.mp4");
    EXPECT_EQ(o.preset, "ultrafast");
    EXPECT_FALSE(o.audio);
    EXPECT_FALSE(o.progress);
    // No size was given, so the default must hold; it is also the smallest size that --size
    // accepts.
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 480);

    const struct {
        const char* size;
        int width, height;
    } sizes[] = {{"1920x1080", 1920, 1080}, {"3840x2160", 3840, 2160}, {"640x480", 640, 480}, {"7680x4320", 7680, 4320}};
    // The smallest and the largest size are both in the table, which shows that the limits
    // themselves are allowed.
    for (const auto& c : sizes) {
        ASSERT_TRUE(capture::parseOptions({"--size", c.size, "--frames", "f"}, &o, &error)) << error;
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
    }
}

TEST(CaptureOptions, VersionIsTheProjectsVersion)
{
    // The number in the build file's project() line, the one place it is kept.
    const std::string cmake = testsupport::readFile(testsupport::sourceDir() + "/CMakeLists.txt");
    // The space at the end belongs to the text searched for, so that the position after it is the
    // first character of the number.
    const std::string line = "project(lindoria VERSION ";
    const size_t at = cmake.find(line);
    ASSERT_NE(at, std::string::npos);
    const size_t begin = at + line.size();
    // The number runs up to the first character that is neither a digit nor a dot.
    const std::string version = cmake.substr(begin, cmake.find_first_not_of("0123456789.", begin) - begin);
    // Text other than a number after VERSION would give an empty string, and the comparison below
    // would then expect a bare "demo-capture ".
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(capture::versionText(), "demo-capture " + version);
    capture::Options o;
    std::string error;
    ASSERT_TRUE(capture::parseOptions({"--version"}, &o, &error));
    EXPECT_TRUE(o.version);
}

TEST(CaptureOptions, BadCommandLinesAreRefusedWithTheReason)
{
    const struct {
        std::vector<std::string> args;
        // Only the beginning of the message is compared, so one full text per rule is enough and
        // the other cases can stop early. The sizes step just outside each rule: 638 and 478 are
        // one even number too small, 7682 one too large, 1921 and 1081 are odd.
        const char* error;
    } cases[] = {
        {{"--fps", "0"}, "--fps takes 25, 30, 50 or 60 frames per second, not \"0\""},
        {{"--fps", "24.5"}, "--fps takes 25, 30, 50 or 60"},
        {{"--fps", "241"}, "--fps takes 25, 30, 50 or 60"},
        {{"--fps", "1"}, "--fps takes 25, 30, 50 or 60"},
        {{"--fps", "24"}, "--fps takes 25, 30, 50 or 60"},
        {{"--fps", "120"}, "--fps takes 25, 30, 50 or 60"},
        {{"--fps"}, "--fps needs a value"},
        {{"--at", "soon"}, "--at takes a time"},
        {{"--every", "0.05"}, "--every takes a time of at least 0.1s"},
        {{"--columns", "0"}, "--columns takes a number"},
        {{"--frames", "f", "--at", "1"}, "--at cannot be combined with --frames"},
        {{"--null", "--contact-sheet", "s.png"}, "--contact-sheet cannot be combined with --null"},
        {{"--frames", "f", "-o", "x"}, "--frames names its output itself; -o is not used with it"},
        {{"--null", "-o", "x"}, "--null writes nothing; -o is not used with it"},
        {{"--null=1"}, "--null takes no value"},
        {{"--preset", "quick"}, "--preset takes an x264 preset"},
        {{"--at", "1", "--at", "2", "-o", "shot.png"}, "with several --at times -o names a directory"},
        {{"--at", "1", "--at", "2", "-o", "shot.PNG"}, "with several --at times -o names a directory"},
        {{"-o", ""}, "-o needs a value"},
        {{"--data="}, "--data needs a directory"},
        {{"video.mp4"}, "unknown argument \"video.mp4\" (see --help)"},
        {{"--size", "1920"}, "--size takes WIDTHxHEIGHT, even numbers from 640x480 to 7680x4320"},
        {{"--size", "1920x"}, "--size takes WIDTHxHEIGHT"},
        {{"--size", "x1080"}, "--size takes WIDTHxHEIGHT"},
        {{"--size", "1921x1080"}, "--size takes WIDTHxHEIGHT"},
        {{"--size", "1920x1081"}, "--size takes WIDTHxHEIGHT"},
        {{"--size", "638x480"}, "--size takes WIDTHxHEIGHT"},
        {{"--size", "640x478"}, "--size takes WIDTHxHEIGHT"},
        {{"--size", "7682x4320"}, "--size takes WIDTHxHEIGHT"},
        {{"--size", "1920X1080"}, "--size takes WIDTHxHEIGHT"},
        {{"--size", "+1920x1080"}, "--size takes WIDTHxHEIGHT"},
        {{"--contact-sheet", "s.png", "--size", "1920x1080"}, "--size cannot be combined with --contact-sheet"},
        {{"--version=2"}, "--version takes no value"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so a message left by the case before cannot pass for this
        // one's.
        capture::Options o;
        std::string error;
        // The expected message is printed on failure because the cases have no names of their own.
        EXPECT_FALSE(capture::parseOptions(c.args, &o, &error)) << c.error;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

}  // namespace
