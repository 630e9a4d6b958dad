// The Windows zip under Wine: the zip named by LINDORIA_WIN_ZIP is unpacked
// into a scratch folder and bin/demo-win32.exe started from bin/ (as a
// double-click in Explorer does) with Debian's Wine, on a virtual desktop
// (Xvfb with openbox). Its dialog is driven with the keyboard, the demo's
// window is looked at, its music recorded by SDL's disk audio driver, and
// stdout.txt read, as for the Linux programs in tests/tdl and tests/main.
//
// Where Wine is not Windows, the test says so; what it asserts is what the
// program does on Windows.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "desktop.h"
#include "gtest/gtest.h"
#include "scene/show.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

using desktop::Rect;
using desktop::Window;

const char* const kCaption = "Torvane - tr-003: Lindoria";
const std::vector<std::string> kWindowedRun = {"space", "Tab", "Tab", "Tab", "Tab", "space"};
// SDLmain opens stdout.txt in text mode: Windows' C library ends each line
// with CR LF.
const std::string kMissingModule =
    std::string("Warning: Could not open ") + show::kDataDir + "/" + show::kMusic + ", sound disabled.\r\n";

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// What stops the tests from running at all, or "".
std::string whyNotRun()
{
    if (env("LINDORIA_WIN_ZIP").empty()) return "LINDORIA_WIN_ZIP names no zip (make it with scripts/windows.sh)";
    if (!desktop::xvfbInstalled()) return "Xvfb is not installed";
    if (testsupport::runProgram({"sh", "-c", "command -v wine && command -v wineserver"}).status != 0)
        return "Wine is not installed";
    return "";
}

std::string wineDebug()
{
    return "WINEDEBUG=-all";
}

// Where Debian's fonts-wine puts Wine's own fonts (Tahoma among them).
const char* const kWineFonts = "/usr/share/wine/fonts/";

// What Windows' font folder holds of the font that the demo's gtkrc names:
// the registry's name of each file.
const std::vector<std::pair<std::string, std::string>> kTahoma = {{"Tahoma (TrueType)", "tahoma.ttf"},
                                                                  {"Tahoma Bold (TrueType)", "tahomabd.ttf"}};

// The Wine prefix all cases share: made once per run of this program. Wine
// offers to download Mono and Gecko into a new prefix; the demo needs
// neither, so they are switched off.
//
// Its fonts are those of a Windows machine, not the host's. Pango (1.50)
// takes its list of fonts from DirectWrite alone, and there Wine is not
// Windows in two ways:
// - Wine's DirectWrite lists only the fonts of the registry's Fonts key.
//   Wine's GDI also draws with its own fonts (fonts-wine), but a new prefix
//   does not register them there, so Pango finds no Tahoma and draws every
//   character of the launcher as an empty box. The prefix gets Tahoma as
//   Windows has it: the files in C:\windows\Fonts, named in the key.
// - Wine adds the host's fonts (fontconfig's) to the Fonts key, and its
//   DirectWrite cannot find a font again from the LOGFONT it made of it
//   when the GDI family name is not the DirectWrite family's ("DejaVu Sans
//   Condensed" in "DejaVu Sans"); Windows' can. Pango then prints a
//   CRITICAL for each such font. Wine is given a fontconfig set-up with no
//   fonts (FONTCONFIG_FILE), so that what it lists does not depend on the
//   host.
class WinePrefix {
public:
    WinePrefix()
    {
        dir.write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
        env = {"WINEPREFIX=" + dir.file("prefix"), wineDebug(), "WINEDLLOVERRIDES=mscoree,mshtml=",
               "FONTCONFIG_FILE=" + dir.file("fonts.conf")};
        const auto r = testsupport::runProgram({"wineboot", "-i"}, env, "", 600.0);
        made = r.exited && r.status == 0;
        log = r.out + r.err;
        if (made) addFonts();
        stop();
    }
    ~WinePrefix() { stop(); }
    // Ends every Windows process of the prefix (wineserver -k), and waits.
    void stop() { testsupport::runProgram({"wineserver", "-k"}, env, "", 120.0); testsupport::runProgram({"wineserver", "-w"}, env, "", 120.0); }

    testsupport::TempDir dir;
    std::vector<std::string> env;
    bool made = false;
    std::string log;

private:
    void addFonts()
    {
        const std::string fonts = dir.file("prefix/drive_c/windows/Fonts/");
        for (const auto& [name, file] : kTahoma) {
            std::error_code ec;
            fs::copy_file(kWineFonts + file, fonts + file, fs::copy_options::overwrite_existing, ec);
            const auto r = testsupport::runProgram(
                {"wine", "reg", "add", "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", "/v", name,
                 "/d", file, "/f"},
                env, "", 120.0);
            if (ec || !r.exited || r.status != 0) {
                made = false;
                log += kWineFonts + file + ": " + (ec ? ec.message() + " (is fonts-wine installed?)" : r.out + r.err) + "\n";
            }
        }
    }
};

WinePrefix* prefix = nullptr;

// The zip's files, unpacked into a scratch folder: root()/lindoria/...
class Unpacked {
public:
    Unpacked()
    {
        const auto r = testsupport::runProgram({"unzip", "-q", env("LINDORIA_WIN_ZIP"), "-d", dir.path()});
        ok = r.exited && r.status == 0;
        error = r.err;
    }
    std::string path(const std::string& below) const { return dir.path() + "/lindoria/" + below; }

    testsupport::TempDir dir;
    bool ok = false;
    std::string error;
};

std::vector<int16_t> samples(const std::string& path)
{
    const std::string bytes = testsupport::readFile(path);
    std::vector<int16_t> s(bytes.size() / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(uint16_t(uint8_t(bytes[2 * i])) | uint16_t(uint8_t(bytes[2 * i + 1])) << 8);
    return s;
}

double rms(const std::vector<int16_t>& s)
{
    double sum = 0;
    for (int16_t v : s) sum += double(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

// A picture's colours, each channel cut to its 4 highest bits: 4096 bins,
// the share of the pixels in each.
using Histogram = std::map<int, double>;

Histogram histogram(const std::vector<uint32_t>& pixels)
{
    Histogram h;
    for (uint32_t p : pixels) h[int(((p >> 12) & 0xF00) | ((p >> 8) & 0xF0) | ((p >> 4) & 0xF))] += 1.0;
    for (auto& [bin, share] : h) share /= double(pixels.size());
    return h;
}

// How much two pictures' colours have in common: 1 for the same colours in
// the same shares, 0 for none alike.
double overlap(const Histogram& a, const Histogram& b)
{
    double sum = 0;
    for (const auto& [bin, share] : a) {
        auto it = b.find(bin);
        if (it != b.end()) sum += std::min(share, it->second);
    }
    return sum;
}

// A PNG's pixels as 0xRRGGBB words (ImageMagick).
std::vector<uint32_t> readPng(const std::string& path)
{
    const auto r = testsupport::runProgram({"convert", path, "-depth", "8", "rgb:-"});
    std::vector<uint32_t> px(r.out.size() / 3);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = uint32_t(uint8_t(r.out[3 * i])) << 16 | uint32_t(uint8_t(r.out[3 * i + 1])) << 8 |
                uint32_t(uint8_t(r.out[3 * i + 2]));
    return px;
}

// How many different shapes the glyph-sized dark marks of a picture (width
// w) have: 8-connected areas of pixels whose channels are all below 0x80,
// at most 16 x 16 pixels. Text has about one for each letter it holds; a
// font without the characters draws the same empty box for every one.
size_t glyphShapes(const std::vector<uint32_t>& pixels, int w)
{
    const int h = w > 0 ? int(pixels.size()) / w : 0;
    auto dark = [&](int x, int y) {
        const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
        return (p >> 16 & 0xFF) < 0x80 && (p >> 8 & 0xFF) < 0x80 && (p & 0xFF) < 0x80;
    };
    std::vector<bool> seen(pixels.size());
    std::set<std::vector<int>> shapes;  // width, height, then the pixels' offsets in the box
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[size_t(y0) * size_t(w) + size_t(x0)] || !dark(x0, y0)) continue;
            std::vector<std::pair<int, int>> mark, todo = {{x0, y0}};
            seen[size_t(y0) * size_t(w) + size_t(x0)] = true;
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                mark.push_back({x, y});
                for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny)
                    for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx) {
                        const size_t i = size_t(ny) * size_t(w) + size_t(nx);
                        if (!seen[i] && dark(nx, ny)) {
                            seen[i] = true;
                            todo.push_back({nx, ny});
                        }
                    }
            }
            int left = w, top = h, right = 0, bottom = 0;
            for (const auto& [x, y] : mark) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
            if (right - left >= 16 || bottom - top >= 16) continue;
            std::vector<int> shape = {right - left + 1, bottom - top + 1};
            std::vector<int> offsets;
            for (const auto& [x, y] : mark) offsets.push_back((y - top) * 16 + (x - left));
            std::sort(offsets.begin(), offsets.end());
            shape.insert(shape.end(), offsets.begin(), offsets.end());
            shapes.insert(shape);
        }
    return shapes.size();
}

class Wine : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!whyNotRun().empty() || prefix) return;
        prefix = new WinePrefix;
    }
    static void TearDownTestSuite()
    {
        delete prefix;
        prefix = nullptr;
    }

    void SetUp() override
    {
        const std::string why = whyNotRun();
        if (!why.empty()) {
            std::printf("wine_test: not run: %s\n", why.c_str());
            GTEST_SKIP() << why;
        }
        ASSERT_TRUE(prefix->made) << "wineboot -i failed:\n" << prefix->log;
        ASSERT_TRUE(zip.ok) << zip.error;
        screen = std::make_unique<desktop::Desktop>(true);
        ASSERT_FALSE(HasFailure());
    }

    void TearDown() override
    {
        if (HasFailure() && screen) {
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            screen->screenshot(testsupport::binaryDir() + "/tests/wine-" + name + ".png");
            if (program)
                std::fprintf(stderr, "wine's output:\n%s\nwine's errors:\n%s\nstdout.txt:\n%s\nstderr.txt:\n%s\n",
                             program->out().c_str(), program->err().c_str(), stdoutTxt().c_str(), stderrTxt().c_str());
        }
        program.reset();
        if (prefix) prefix->stop();
    }

    // demo-win32.exe from bin/, its music going to bin/audio.raw.
    void start()
    {
        std::vector<std::string> e = prefix->env;
        e.push_back("DISPLAY=" + screen->display());
        e.push_back("SDL_VIDEODRIVER=windib");  // the tests' own environment says dummy
        e.push_back("SDL_AUDIODRIVER=disk");
        e.push_back("SDL_DISKAUDIOFILE=audio.raw");
        program = std::make_unique<desktop::Program>(std::vector<std::string>{"wine", zip.path("bin/demo-win32.exe")},
                                                     e, zip.path("bin"), scratch.path());
    }

    std::string stdoutTxt() const { return testsupport::readFile(zip.path("bin/stdout.txt")); }
    // Standard error; SDLmain removes the file when nothing was written.
    std::string stderrTxt() const { return testsupport::readFile(zip.path("bin/stderr.txt")); }
    std::string audioFile() const { return zip.path("bin/audio.raw"); }

    // The launcher's dialog, once the window manager has placed it and it
    // has the keyboard.
    Window waitForDialog()
    {
        Window dialog = 0;
        const bool shown = desktop::waitUntil(120.0, [&] {
            auto found = screen->windowsNamed(kCaption);
            if (found.size() == 1) dialog = found[0];
            return dialog != 0 || !program->running();
        });
        EXPECT_TRUE(shown && dialog) << "no window titled \"" << kCaption << "\" appeared";
        if (!dialog) return 0;
        EXPECT_NE(screen->waitUntilPlaced(dialog, 60.0).w, 0) << "the dialog was not placed on the screen";
        return dialog;
    }

    // The dialog's controls from the keyboard, as GTK's focus chain orders
    // them: Windowed, Sound, the rate menu, Exit, Run. The dialog opens with
    // the focus on "Windowed"; Tab moves it on, space presses a check box or
    // a button.
    void press(Window dialog, const std::vector<std::string>& keys)
    {
        screen->focus(dialog);
        for (const std::string& k : keys) screen->key(k);
    }

    // Starts the program and chooses "Windowed" and "Run" in its dialog.
    // Returns the dialog's window, 0 when none appeared.
    Window startWindowed()
    {
        start();
        const Window dialog = waitForDialog();
        if (dialog) press(dialog, kWindowedRun);
        return dialog;
    }

    Window waitForDemoScreen(Window dialog)
    {
        return desktop::waitForOtherWindow(*screen, *program, kCaption, dialog, 180.0);
    }

    void pressEscape(Window demoScreen)
    {
        EXPECT_TRUE(desktop::pressEscape(*screen, *program, demoScreen, 120.0)) << "the demo did not end on Escape";
    }

    size_t audioBytes() const
    {
        std::error_code ec;
        const auto n = fs::file_size(audioFile(), ec);
        return ec ? 0 : size_t(n);
    }

    Unpacked zip;
    testsupport::TempDir scratch;
    std::unique_ptr<desktop::Desktop> screen;
    std::unique_ptr<desktop::Program> program;
};

// Leaving from the dialog: its "Exit" button or its window's close request
// (the window manager's, as the title bar's cross sends it). Status 0, no
// demo window, no sound device opened, no messages.
TEST_F(Wine, LauncherExitOrCloseEndsWithoutTheDemo)
{
    for (bool button : {true, false}) {
        SCOPED_TRACE(button ? "Exit button" : "closing the window");
        start();
        const Window dialog = waitForDialog();
        ASSERT_NE(dialog, 0u);
        if (button)
            press(dialog, {"Tab", "Tab", "Tab", "space"});
        else
            press(dialog, {"alt+F4"});
        bool otherWindow = false;
        ASSERT_TRUE(desktop::waitUntil(120.0, [&] {
            for (Window w : screen->windowsNamed(kCaption)) otherWindow = otherWindow || w != dialog;
            return !program->running();
        })) << "the launcher did not end";
        EXPECT_TRUE(program->exited());
        EXPECT_EQ(program->status(), 0);
        EXPECT_FALSE(otherWindow) << "a demo window opened";
        EXPECT_FALSE(testsupport::fileExists(audioFile())) << "the sound device was opened";
        EXPECT_EQ(stdoutTxt(), "");
        program.reset();
        prefix->stop();
    }
}

// The dialog's texts are drawn in a font: its labels, check boxes and
// buttons ("Torvane", "tr-003: Lindoria", "Party release", "Windowed",
// "Sound", "Samplerate:", "22050", "Exit", "Run": 30 different characters)
// show at least 20 different shapes, where a font without the characters
// shows one empty box for each and, with the check box, its mark, the
// spin button's arrows and the focus frame's dots, fewer than 10. And GTK
// and Pango have nothing critical to say in stderr.txt.
TEST_F(Wine, LauncherDrawsItsTextWithoutCriticalMessages)
{
    const size_t kTextShapes = 20;
    start();
    const Window dialog = waitForDialog();
    ASSERT_NE(dialog, 0u);
    size_t shapes = 0;
    desktop::waitUntil(30.0, [&] {
        Rect area;
        const auto px = screen->capture(dialog, &area);
        shapes = glyphShapes(px, area.w);
        return shapes >= kTextShapes;
    });
    if (shapes < kTextShapes) {
        const std::string shot = testsupport::binaryDir() + "/tests/wine-launcher-text.png";
        screen->screenshot(shot);
        ADD_FAILURE() << "the dialog's text is not drawn in a font: " << shapes << " different shapes (" << shot << ")";
    }

    press(dialog, {"Tab", "Tab", "Tab", "space"});  // Exit
    ASSERT_TRUE(program->wait(120.0)) << "the launcher did not end";
    const std::string err = stderrTxt();
    EXPECT_TRUE(err.find("CRITICAL") == std::string::npos) << "stderr.txt:\n" << err;
}

// "Windowed" + "Run": a 640 x 480 window whose pictures have the colours of
// the demo's own frames (demo-capture's stills, whatever the moment), the
// music in the recording, and Escape ends it with status 0.
TEST_F(Wine, WindowedRunPlaysTheDemoWithItsMusicAndEscapeEndsIt)
{
    // The stills every half second of the first 40 seconds (the intro and
    // the rolling cubes), and the loading picture shown before them.
    testsupport::TempDir stills;
    std::vector<std::string> capture = {env("LINDORIA_CAPTURE"), "--data", zip.path("data"), "-o", stills.path()};
    for (int i = 1; i <= 80; ++i) capture.insert(capture.end(), {"--at", std::to_string(i * 0.5)});
    const auto made = testsupport::runProgram(capture, {}, stills.path(), 600.0);
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    std::vector<Histogram> frames;
    for (const auto& f : fs::directory_iterator(stills.path())) frames.push_back(histogram(readPng(f.path())));
    ASSERT_EQ(frames.size(), 80u);
    const Histogram loading = histogram(readPng(zip.path("data/textures/loading.png")));

    const Window dialog = startWindowed();
    ASSERT_NE(dialog, 0u);
    const Window demoScreen = waitForDemoScreen(dialog);
    ASSERT_NE(demoScreen, 0u) << "the demo window did not open";
    const Rect placed = screen->waitUntilPlaced(demoScreen, 60.0);
    EXPECT_EQ(placed.w, 640);
    EXPECT_EQ(placed.h, 480);

    // Pictures of the window, one a second for ten seconds of the scenes:
    // each one has the colours of one of the stills (or of the loading
    // picture, before the scenes), and most are the scenes'.
    int scenes = 0;
    std::vector<std::string> report;
    for (int shot = 0; shot < 10 && program->running(); ++shot) {
        Rect area;
        const auto px = screen->capture(demoScreen, &area);
        if (px.empty()) continue;
        const Histogram h = histogram(px);
        double best = 0;
        for (const Histogram& f : frames) best = std::max(best, overlap(h, f));
        const double asLoading = overlap(h, loading);
        report.push_back(std::to_string(best) + "/" + std::to_string(asLoading));
        EXPECT_GE(std::max(best, asLoading), 0.9) << "picture " << shot << " has colours of no frame of the demo";
        if (best >= 0.9 && best > asLoading && h.size() > 8) ++scenes;
        desktop::waitUntil(1.0, [] { return false; });
    }
    std::ostringstream seen;
    for (const auto& r : report) seen << r << " ";
    EXPECT_GE(scenes, 5) << "best overlap with a still / with the loading picture: " << seen.str();

    // The music: the driver writes while the demo plays; the recording is
    // not silent once the scenes run.
    ASSERT_TRUE(desktop::waitUntil(120.0, [&] { return audioBytes() > 22050 * 4 * 8; }))
        << "the recording stays below 8 s: " << audioBytes() << " bytes";
    EXPECT_GT(rms(samples(audioFile())), 500.0) << "the recording is silent";

    pressEscape(demoScreen);
    EXPECT_TRUE(program->exited());
    EXPECT_EQ(program->status(), 0);
    EXPECT_EQ(stdoutTxt(), "");
}

// A missing picture: the texture store's error line in stdout.txt, status 1.
TEST_F(Wine, MissingPictureEndsWithTheStoresErrorInStdoutTxt)
{
    fs::remove(zip.path("data/textures/flowers/flower3.png"));
    const Window dialog = startWindowed();
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(program->wait(180.0)) << "the demo did not end";
    EXPECT_TRUE(program->exited());
    EXPECT_EQ(program->status(), 1);
    EXPECT_EQ(stdoutTxt(), "Error: texture \"flower3\" does not exist!\r\n");
}

// A missing module: the music's warning in stdout.txt, and the demo plays
// without sound until Escape.
TEST_F(Wine, MissingModuleWarnsInStdoutTxtAndPlaysSilent)
{
    fs::remove(zip.path(std::string("data/") + show::kMusic));
    const Window dialog = startWindowed();
    ASSERT_NE(dialog, 0u);
    const Window demoScreen = waitForDemoScreen(dialog);
    ASSERT_NE(demoScreen, 0u) << "the demo window did not open";
    EXPECT_TRUE(desktop::waitUntil(120.0, [&] { return stdoutTxt() == kMissingModule; })) << stdoutTxt();
    // The device stays open and plays silence.
    EXPECT_TRUE(desktop::waitUntil(120.0, [&] { return audioBytes() > 22050 * 4 * 2; })) << "no sound device";
    const auto recorded = samples(audioFile());
    EXPECT_TRUE(std::all_of(recorded.begin(), recorded.end(), [](int16_t s) { return s == 0; })) << "not silent";
    pressEscape(demoScreen);
    EXPECT_EQ(program->status(), 0);
    EXPECT_EQ(stdoutTxt(), kMissingModule);
}

// Every DLL that the exe and its DLLs import is in bin/, apart from the
// DLLs of Windows itself.
TEST_F(Wine, ZipHoldsEveryImportedDll)
{
    const std::set<std::string> windows = {
        "advapi32.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "dnsapi.dll", "gdi32.dll",
        "imm32.dll",    "iphlpapi.dll", "kernel32.dll", "msimg32.dll", "msvcrt.dll", "ole32.dll",
        "oleaut32.dll", "setupapi.dll", "shell32.dll",  "shlwapi.dll", "user32.dll", "usp10.dll",
        "winmm.dll",    "winspool.drv", "ws2_32.dll",   "bcrypt.dll",  "rpcrt4.dll", "dsound.dll",
        "ddraw.dll",    "dinput.dll",   "version.dll",  "uxtheme.dll", "dwmapi.dll", "dwrite.dll"};
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    std::set<std::string> shipped;  // Windows compares names without case
    std::vector<std::string> files;
    for (const auto& f : fs::directory_iterator(zip.path("bin"))) {
        files.push_back(f.path().filename());
        shipped.insert(lower(files.back()));
    }
    ASSERT_TRUE(shipped.count("demo-win32.exe"));
    ASSERT_TRUE(shipped.count("sdl.dll"));
    for (const std::string& file : files) {
        const auto r = testsupport::runProgram({"x86_64-w64-mingw32-objdump", "-p", zip.path("bin/" + file)});
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            const auto at = line.find("DLL Name: ");
            if (at == std::string::npos) continue;
            const std::string dll = lower(line.substr(at + 10));
            EXPECT_TRUE(shipped.count(dll) || windows.count(dll) || dll.rfind("api-ms-win-", 0) == 0)
                << file << " imports " << dll << ", which the zip does not hold";
        }
    }
}

}  // namespace
