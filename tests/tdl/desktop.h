// A virtual desktop for the launcher tests: Xvfb on a free display, with a
// window manager (openbox) when asked for, so that full screen and windows
// behave as on a real desktop. On top of it, what a person does: find a
// window by its title, look at it, click, press keys. Plus a program started
// in the background whose output goes to files.
#pragma once

#include <sys/types.h>

#include <time.h>

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

namespace desktop {

// An X window id.
using Window = unsigned long;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Point {
    int x = 0, y = 0;
};

// True when the Xvfb program can be found on PATH.
bool xvfbInstalled();

class Desktop {
public:
    // Starts Xvfb with a 1024 x 768 x 24 screen on a free display number and,
    // with windowManager, openbox on it. Aborts the test on failure.
    explicit Desktop(bool windowManager);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    const std::string& display() const { return name; }  // ":N"

    // Viewable client windows whose title is exactly title, in stacking order.
    std::vector<Window> windowsNamed(const std::string& title);
    // Mapped override-redirect windows (menus, tooltips) directly below the root.
    std::vector<Window> popups();
    bool viewable(Window w);
    // Position on the screen and size of a window's own area (without frame).
    Rect geometry(Window w);
    Rect screen();
    // Waits until the window is placed: viewable, managed by the window
    // manager when there is one (override-redirect windows such as menus
    // are not), wholly on the screen, and at the same place on two looks in
    // a row. Returns where it is, or an empty Rect (w == 0) on timeout or
    // when the window, once seen, is unmapped.
    Rect waitUntilPlaced(Window w, double seconds);

    // The pixels of a window's area as 0xRRGGBB words, row by row.
    std::vector<uint32_t> capture(Window w, Rect* size);

    // Input through the X test extension (xdotool), as from a keyboard and mouse.
    // A point off the screen is a failure of the test and is not clicked.
    void click(Point p);
    void key(const std::string& keys);
    void focus(Window w);

    // Writes a PNG of the whole screen (ImageMagick import).
    void screenshot(const std::string& path);

    // Runs a command with DISPLAY set to this desktop; returns its exit status.
    int run(const std::string& command);

private:
    std::string name;
    pid_t owner = -1;  // a forked child must not stop the owner's servers
    pid_t server = -1;
    pid_t windowManager = -1;
    _XDisplay* x = nullptr;
};

// A program running in the background, standard output and error in files.
class Program {
public:
    Program(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& cwd,
            const std::string& outputDir);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool running();
    // Waits for the end; false on timeout (the program keeps running).
    bool wait(double seconds);
    bool exited() const { return hasExited; }
    int status() const { return exitStatus; }
    std::string out() const;
    std::string err() const;
    pid_t id() const { return pid; }

private:
    pid_t pid = -1;
    bool ended = false;
    bool hasExited = false;
    int exitStatus = -1;
    std::string outPath, errPath;
};

// Polls cond every 20 ms until it holds or seconds pass; returns its last value.
template <class F>
bool waitUntil(double seconds, F cond);

double now();

// The demo's own window: titled `caption` like the dialog, but another
// window than `dialog`. 0 when none shows within `seconds` or the program
// ends first.
Window waitForOtherWindow(Desktop& screen, Program& program, const std::string& caption, Window dialog,
                          double seconds);

// Ends the demo as a person would, with Escape in its window; true when the
// program ended within `seconds`.
bool pressEscape(Desktop& screen, Program& program, Window w, double seconds);

template <class F>
bool waitUntil(double seconds, F cond)
{
    const double end = now() + seconds;
    for (;;) {
        if (cond()) return true;
        if (now() > end) return false;
        struct timespec ts = {0, 20 * 1000 * 1000};
        nanosleep(&ts, nullptr);
    }
}

}  // namespace desktop
