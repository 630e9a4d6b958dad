// The launcher as a person uses it: `demo` and `demo-win32` are started from
// build/bin on a virtual desktop (Xvfb with openbox), the dialog is found by
// its title, its check boxes, menu and buttons are found on screen and
// clicked, and what the demo then does is observed from outside:
//   full screen or window  the demo's window covers the screen or is 640 x 480;
//   sound                  the rate the demo asks the audio device for (a probe
//                          preloaded into the program, see audioprobe.cpp), the
//                          "disk" audio driver's file growing, the warning line;
//   leaving                exit status, output, and whether a demo screen or
//                          the audio device was ever opened.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "desktop.h"
#include "gtest/gtest.h"
#include "testsupport.h"

namespace {

using desktop::Point;
using desktop::Rect;
using desktop::Window;

const char* const kCaption = "Torvane - tr-003: Lindoria";

std::string binDir()
{
    return testsupport::binaryDir() + "/bin";
}

std::string dataDir()
{
    return testsupport::binaryDir() + "/data";
}

// Where the dialog's controls are on the screen.
struct Dialog {
    Window window = 0;
    Rect area;
    Point windowed, sound, rate, exit, run;
};

std::string describe(const Rect& r)
{
    return std::to_string(r.w) + " x " + std::to_string(r.h) + " at (" + std::to_string(r.x) + ", " +
           std::to_string(r.y) + ")";
}

int luma(uint32_t p)
{
    return int(((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114) / 1000;
}

// Finds the controls in a picture of the dialog: the two check boxes are the
// white squares with a dark edge in the upper half (left "Windowed", right
// "Sound"); the buttons of the bottom row have a light left and a dark right
// edge (left "Exit", right "Run"); the rate menu is in the middle row, above
// "Run". Returns an empty text on success, else what was not found.
std::string locate(const std::vector<uint32_t>& px, const Rect& r, Dialog* d)
{
    auto at = [&](int x, int y) { return luma(px[size_t(y) * size_t(r.w) + size_t(x)]); };

    struct Box {
        int left, size, top, bottom;
    };
    std::vector<Box> boxes;
    for (int y = 0; y < r.h / 2; ++y) {
        for (int x = 0; x + 1 < r.w; ++x) {
            if (at(x, y) > 64) continue;
            int n = 0;
            while (x + 1 + n < r.w && at(x + 1 + n, y) >= 250) ++n;
            if (n < 9 || n > 15 || x + 1 + n >= r.w || at(x + 1 + n, y) > 64) continue;
            auto same = std::find_if(boxes.begin(), boxes.end(), [&](const Box& b) { return std::abs(b.left - x) <= 1; });
            if (same == boxes.end())
                boxes.push_back({x, n, y, y});
            else
                same->bottom = y;
            x += n;
        }
    }
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const Box& b) { return b.bottom - b.top < 3; }),
                boxes.end());
    if (boxes.size() != 2) return "expected 2 check boxes, found " + std::to_string(boxes.size());
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.left < b.left; });
    auto centre = [&](const Box& b) { return Point{r.x + b.left + 1 + b.size / 2, r.y + (b.top + b.bottom) / 2}; };
    d->windowed = centre(boxes[0]);
    d->sound = centre(boxes[1]);

    const int row = r.h - 14;
    std::vector<std::pair<int, int>> buttons;
    for (int x = 0; x < r.w; ++x) {
        if (at(x, row) < 250) continue;
        int end = x + 20;
        while (end < r.w && at(end, row) > 20) ++end;
        if (end >= r.w) break;
        buttons.push_back({x, end});
        x = end;
    }
    if (buttons.size() < 2) return "expected 2 buttons in the bottom row, found " + std::to_string(buttons.size());
    const auto exitButton = buttons[buttons.size() - 2];
    const auto runButton = buttons.back();
    d->exit = {r.x + (exitButton.first + exitButton.second) / 2, r.y + row};
    d->run = {r.x + (runButton.first + runButton.second) / 2, r.y + row};

    const int runX = (runButton.first + runButton.second) / 2;
    int top = row;
    while (top > 0 && at(runX, top) < 250) --top;
    d->rate = {r.x + runX, r.y + (d->sound.y - r.y + top) / 2};
    return "";
}

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop::xvfbInstalled())
            GTEST_SKIP() << "Xvfb is not installed: the launcher tests need a virtual X server (package xvfb)";
        ASSERT_TRUE(testsupport::fileExists(dataDir() + "/textures/loading.png"))
            << "no generated pictures in " << dataDir() << ": build the 'data' target first";
        screen = std::make_unique<desktop::Desktop>(true);
        ASSERT_FALSE(HasFailure());
    }

    // On failure: a picture of the screen beside the tests, and the output.
    void TearDown() override
    {
        if (!HasFailure() || !screen) return;
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        screen->screenshot(testsupport::binaryDir() + "/tests/launcher-" + name + ".png");
        screen->run("xwininfo -root -tree >&2");
        if (program)
            std::fprintf(stderr, "program output:\n%s\nprogram errors:\n%s\n", program->out().c_str(),
                         program->err().c_str());
    }

    // Starts a program of build/bin in cwd, with the demo's audio going to a
    // file and the probe recording the audio requests.
    void start(const std::string& name, const std::string& cwd)
    {
        audioFile = scratch.file("audio.raw");
        probeFile = scratch.file("probe.txt");
        program = std::make_unique<desktop::Program>(
            std::vector<std::string>{binDir() + "/" + name},
            std::vector<std::string>{"DISPLAY=" + screen->display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=disk",
                                     "SDL_DISKAUDIOFILE=" + audioFile, "LD_PRELOAD=" + std::string(LINDORIA_AUDIO_PROBE),
                                     "LINDORIA_AUDIO_PROBE=" + probeFile},
            cwd, scratch.path());
    }

    // Waits for the launcher dialog and finds its controls.
    Dialog waitForDialog()
    {
        Dialog d;
        const bool shown = desktop::waitUntil(20.0, [&] {
            auto found = screen->windowsNamed(kCaption);
            if (found.size() != 1) return false;
            d.window = found[0];
            return true;
        });
        EXPECT_TRUE(shown) << "no window titled \"" << kCaption << "\" appeared";
        if (!shown) return d;
        // Where the controls are is worked out only once the window manager
        // has placed the dialog, and from a picture taken while it stays
        // there; then the dialog has drawn itself when they are found.
        std::string problem;
        desktop::waitUntil(30.0, [&] {
            const Rect placed = screen->waitUntilPlaced(d.window, 30.0);
            if (placed.w == 0) {
                problem = "the dialog was not placed on the screen";
                return false;
            }
            const auto pixels = screen->capture(d.window, &d.area);
            const Rect now = screen->geometry(d.window);
            if (pixels.empty() || d.area.x != placed.x || d.area.y != placed.y || now.x != placed.x ||
                now.y != placed.y) {
                problem = "the dialog moved while it was looked at";
                return false;
            }
            problem = locate(pixels, d.area, &d);
            return problem.empty();
        });
        EXPECT_EQ(problem, "") << "the dialog's controls were not found";
        return d;
    }

    // Chooses a rate from the drop-down list: open it, click the entry. A
    // press and release that reach the toolkit far apart (a busy machine can
    // hold up xdotool between them) choose the entry under the pointer, the
    // current one, and close the list at once: then it is opened again.
    void chooseRate(const Dialog& d, int index)
    {
        std::string problem;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto before = screen->popups();
            screen->click(d.rate);
            Window menu = 0;
            if (!desktop::waitUntil(30.0, [&] {
                    for (Window w : screen->popups())
                        if (std::find(before.begin(), before.end(), w) == before.end()) menu = w;
                    return menu != 0;
                })) {
                problem = "the rate menu did not open";
                continue;
            }
            const Rect m = screen->waitUntilPlaced(menu, 30.0);
            if (m.w == 0) {
                problem = "the rate menu was not placed on the screen: it is at " + describe(screen->geometry(menu)) +
                          (screen->viewable(menu) ? "" : ", closed");
                continue;
            }
            screen->click({m.x + m.w / 2, m.y + m.h * (2 * index + 1) / 6});
            ASSERT_TRUE(desktop::waitUntil(30.0, [&] { return !screen->viewable(menu); })) << "the rate menu stayed open";
            return;
        }
        FAIL() << problem;
    }

    Window waitForDemoScreen(Window dialog)
    {
        return desktop::waitForOtherWindow(*screen, *program, kCaption, dialog, 60.0);
    }

    void pressEscape(Window demoScreen)
    {
        EXPECT_TRUE(desktop::pressEscape(*screen, *program, demoScreen, 30.0)) << "the demo did not end on Escape";
    }

    std::string probe() const { return testsupport::readFile(probeFile); }

    testsupport::TempDir scratch;
    std::unique_ptr<desktop::Desktop> screen;
    std::unique_ptr<desktop::Program> program;
    std::string audioFile, probeFile;
};

enum class Action { Windowed, Sound, Rate22050, Rate32000, Rate44100 };

struct RunCase {
    const char* name;
    std::vector<Action> actions;
    bool fullscreen;
    int freq;  // 0: sound off
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

class LauncherRun : public LauncherTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(LauncherRun, DemoStartsWithTheChosenSettings)
{
    const RunCase& c = GetParam();
    start("demo", binDir());
    const Dialog d = waitForDialog();
    ASSERT_FALSE(HasFailure());
    for (Action a : c.actions) {
        switch (a) {
        case Action::Windowed: screen->click(d.windowed); break;
        case Action::Sound: screen->click(d.sound); break;
        case Action::Rate22050: chooseRate(d, 0); break;
        case Action::Rate32000: chooseRate(d, 1); break;
        case Action::Rate44100: chooseRate(d, 2); break;
        }
        ASSERT_FALSE(HasFailure());
    }
    screen->click(d.run);

    const Window demoScreen = waitForDemoScreen(d.window);
    ASSERT_NE(demoScreen, 0u) << "the demo screen did not open";
    EXPECT_FALSE(screen->viewable(d.window)) << "the dialog is still on screen";

    const Rect desk = screen->screen();
    if (c.fullscreen) {
        EXPECT_TRUE(desktop::waitUntil(30.0, [&] {
            const Rect g = screen->geometry(demoScreen);
            return g.x == 0 && g.y == 0 && g.w == desk.w && g.h == desk.h;
        })) << "the demo does not cover the screen";
    } else {
        // SDL states full screen on the window before it is mapped, so once
        // the window manager has placed it, a full-screen request would show.
        const Rect g = screen->waitUntilPlaced(demoScreen, 30.0);
        EXPECT_EQ(g.w, 640);
        EXPECT_EQ(g.h, 480);
        EXPECT_LT(g.w, desk.w);
    }

    if (c.freq) {
        EXPECT_EQ(probe(), "freq=" + std::to_string(c.freq) + " format=0x8010 channels=2\n");
        // The device plays: the driver keeps writing.
        const auto size = [&] {
            std::error_code ec;
            return std::filesystem::file_size(audioFile, ec);
        };
        const auto before = size();
        EXPECT_TRUE(desktop::waitUntil(30.0, [&] { return size() > before; })) << "the audio device is not playing";
    } else {
        EXPECT_EQ(probe(), "") << "the audio device was opened with the sound off";
        EXPECT_FALSE(testsupport::fileExists(audioFile));
    }

    pressEscape(demoScreen);
    EXPECT_TRUE(program->exited());
    EXPECT_EQ(program->status(), 0);
    EXPECT_EQ(program->out(), c.freq ? "" : "Warning: Sound not used!\n");
}

INSTANTIATE_TEST_SUITE_P(
    Choices, LauncherRun,
    ::testing::Values(RunCase{"RunAtOnce", {}, true, 22050},
                      RunCase{"WindowedOnce", {Action::Windowed}, false, 22050},
                      RunCase{"WindowedTwice", {Action::Windowed, Action::Windowed}, true, 22050},
                      RunCase{"SoundOnce", {Action::Sound}, true, 0},
                      RunCase{"Rate44100", {Action::Rate44100}, true, 44100},
                      RunCase{"Rate44100Then22050", {Action::Rate44100, Action::Rate22050}, true, 22050},
                      RunCase{"WindowedAt32000", {Action::Windowed, Action::Rate32000}, false, 32000}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// "Exit" and closing the dialog's window: status 0, no output, and neither
// the demo screen nor the audio device is ever opened.
enum class Leave { ExitButton, CloseWindow };

void PrintTo(Leave leave, std::ostream* os)
{
    *os << (leave == Leave::ExitButton ? "the Exit button" : "the window's close request");
}

class LauncherLeave : public LauncherTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(LauncherLeave, EndsQuietlyWithoutOpeningTheDemo)
{
    start("demo", binDir());
    const Dialog d = waitForDialog();
    ASSERT_FALSE(HasFailure());
    if (GetParam() == Leave::ExitButton) {
        screen->click(d.exit);
    } else {
        screen->focus(d.window);
        screen->key("alt+F4");  // the window manager's close
    }

    bool otherWindow = false;
    const bool ended = desktop::waitUntil(60.0, [&] {
        for (Window w : screen->windowsNamed(kCaption)) otherWindow = otherWindow || w != d.window;
        return !program->running();
    });
    ASSERT_TRUE(ended) << "the launcher did not end";
    EXPECT_TRUE(program->exited());
    EXPECT_EQ(program->status(), 0);
    EXPECT_EQ(program->out(), "");
    EXPECT_EQ(program->err(), "");
    EXPECT_FALSE(otherWindow) << "a demo screen opened";
    EXPECT_EQ(probe(), "") << "the audio device was opened";
    EXPECT_FALSE(testsupport::fileExists(audioFile));
}

INSTANTIATE_TEST_SUITE_P(Ways, LauncherLeave, ::testing::Values(Leave::ExitButton, Leave::CloseWindow),
                         [](const ::testing::TestParamInfo<Leave>& info) {
                             return std::string(info.param == Leave::ExitButton ? "ExitButton" : "CloseWindow");
                         });

// The Windows program sends its standard output to stdout.txt in its working
// directory: the warning of a silent start lands there, not on the console.
TEST_F(LauncherTest, Win32ProgramWritesItsWarningsToStdoutTxt)
{
    const std::string root = scratch.file("win32");
    std::filesystem::create_directories(root + "/bin");
    std::filesystem::create_directory_symlink(dataDir(), root + "/data");
    const std::string stdoutTxt = root + "/bin/stdout.txt";

    start("demo-win32", root + "/bin");
    const Dialog d = waitForDialog();
    ASSERT_FALSE(HasFailure());
    screen->click(d.sound);
    screen->click(d.run);

    EXPECT_TRUE(desktop::waitUntil(30.0, [&] {
        return testsupport::readFile(stdoutTxt).find("Warning: Sound not used!\n") != std::string::npos;
    })) << "stdout.txt holds: " << testsupport::readFile(stdoutTxt);
    const Window demoScreen = waitForDemoScreen(d.window);
    ASSERT_NE(demoScreen, 0u) << "the demo screen did not open";
    pressEscape(demoScreen);
    EXPECT_EQ(program->status(), 0);
    EXPECT_EQ(testsupport::readFile(stdoutTxt), "Warning: Sound not used!\n");
    EXPECT_EQ(program->out(), "");
}

// Only the programs with a launcher depend on GTK+.
TEST(LauncherLinking, OnlyTheLauncherProgramsNeedGtk)
{
    struct Case {
        const char* program;
        bool gtk;
    };
    for (const Case& c : {Case{"demo-direct", false}, Case{"demo", true}, Case{"demo-win32", true}}) {
        const std::string path = binDir() + "/" + c.program;
        const auto direct = testsupport::runProgram({"readelf", "-d", path});
        const auto all = testsupport::runProgram({"ldd", path});
        ASSERT_EQ(direct.status, 0) << direct.err;
        ASSERT_EQ(all.status, 0) << all.err;
        EXPECT_EQ(direct.out.find("libgtk-x11-2.0") != std::string::npos, c.gtk) << c.program << "\n" << direct.out;
        EXPECT_EQ(all.out.find("libgtk") != std::string::npos, c.gtk) << c.program << "\n" << all.out;
        EXPECT_EQ(all.out.find("libgdk") != std::string::npos, c.gtk) << c.program << "\n" << all.out;
    }
}

}  // namespace
