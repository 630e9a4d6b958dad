// gtest before Xlib: Xlib defines macros (None, Bool, Status) that clash.
#include "gtest/gtest.h"

#include "desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "testsupport.h"

namespace desktop {

namespace {

// Windows come and go while the tests look at them; a window that has gone
// is not an error worth ending the test program for.
int ignoreXErrors(::Display*, XErrorEvent*)
{
    return 0;
}


// Sends SIGTERM and looks for the end up to 100 times, 20 ms apart, so a process has about two
// seconds to leave before SIGKILL. Both ways out reap the child, so no zombie stays behind.
void stop(pid_t pid)
{
    // A pid is still -1 when setup stopped early, and kill with -1 would signal every process this
    // user may signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::string titleOf(::Display* x, Window w)
{
    XTextProperty p;
    if (!XGetWMName(x, w, &p) || !p.value) return "";
    // The length comes from nitems, so the title need not end in a zero byte.
    std::string title(reinterpret_cast<char*>(p.value), p.nitems);
    XFree(p.value);
    return title;
}

// Walks the whole tree, because a window manager that frames windows moves them below its own
// frames, away from the root. XQueryTree lists children from bottom to top, which gives siblings
// their stacking order.
void collect(::Display* x, Window w, const std::string& title, std::vector<Window>& found)
{
    XWindowAttributes a;
    if (XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable && titleOf(x, w) == title) found.push_back(w);
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    // A window destroyed since its parent was listed fails here, and only its branch is skipped.
    if (!XQueryTree(x, w, &root, &parent, &children, &n)) return;
    for (unsigned int i = 0; i < n; ++i) collect(x, children[i], title, found);
    if (children) XFree(children);
}

bool onPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // With "/usr/bin:/bin" the first round ends at 8 and the second starts at 9. A trailing colon
    // leaves start equal to the size, where substr still gives an empty string; empty entries are
    // skipped.
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

}  // namespace

double now()
{
    // The monotonic clock keeps the deadlines in waitUntil right when the system time is changed.
    // Only differences between two readings mean something.
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

bool xvfbInstalled()
{
    return onPath("Xvfb");
}

// Each step needs the one before it: server, connection, then window manager. A failed step
// records a test failure and returns, leaving the later members at their defaults, so callers
// should check HasFailure before using the object.
Desktop::Desktop(bool withWindowManager) : owner(getpid())
{
    // The handler holds for the whole process. Xlib's default one would exit on the first
    // BadWindow; with this one the failing call just returns zero or null.
    XSetErrorHandler(ignoreXErrors);
    // Xvfb picks a free display number itself and writes it to the pipe.
    int ready[2];
    if (pipe(ready) != 0) std::abort();
    server = testsupport::startProgram({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                                        "1024x768x24", "-nolisten", "tcp", "-noreset"});
    // While this process held a write end, read would never see the end of the pipe, and an Xvfb
    // that dies without a number would block the loop below.
    close(ready[1]);
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (number.empty()) {
        ADD_FAILURE() << "Xvfb did not start";
        return;
    }
    // "99" read from the pipe becomes the display name ":99".
    name = ":" + number;
    x = XOpenDisplay(name.c_str());
    if (!x) {
        ADD_FAILURE() << "cannot open the display " << name;
        return;
    }
    if (!withWindowManager) return;

    if (!onPath("openbox")) {
        ADD_FAILURE() << "openbox is not installed (scripts/install-deps.sh installs it)";
        return;
    }
    windowManager = testsupport::startProgram({"openbox", "--sm-disable"}, {"DISPLAY=" + name});
    // The window manager is up once it has announced itself on the root window.
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    // A property that is missing or of another type yields no items, so n stays 0 until the single
    // window id is there.
    const bool up = waitUntil(60.0, [&] {
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after, &data);
        if (data) XFree(data);
        return n == 1;
    });
    if (!up) {
        ADD_FAILURE() << "openbox did not start on " << name;
        return;
    }
    // Announced is not yet running: a window mapped while openbox is still
    // starting can be left unmapped for good. Wait until it manages (frames)
    // a probe window, mapping the probe again while it does not.
    const Window root = DefaultRootWindow(x);
    const Window probe = XCreateSimpleWindow(x, root, 0, 0, 16, 16, 0, 0, 0);
    bool managed = false;
    // Up to 120 attempts of half a second each give openbox about a minute.
    for (int attempt = 0; attempt < 120 && !managed; ++attempt) {
        // Mapping a window that is already mapped does nothing, so it is unmapped first to make a
        // new map request.
        XUnmapWindow(x, probe);
        XMapWindow(x, probe);
        XFlush(x);
        managed = waitUntil(0.5, [&] {
            Window r, parent, *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(x, probe, &r, &parent, &children, &n)) return false;
            if (children) XFree(children);
            // A parent other than the root means that openbox has put its frame around the probe.
            return parent != root && viewable(probe);
        });
    }
    XDestroyWindow(x, probe);
    XSync(x, False);
    if (!managed) ADD_FAILURE() << "openbox does not manage windows on " << name;
}

Desktop::~Desktop()
{
    if (getpid() != owner) return;
    // The connection closes before the server stops, because Xlib treats a lost connection as
    // fatal. The window manager, a client too, also goes before the server.
    if (x) XCloseDisplay(x);
    stop(windowManager);
    stop(server);
}

std::vector<Window> Desktop::windowsNamed(const std::string& title)
{
    std::vector<Window> found;
    if (x) collect(x, DefaultRootWindow(x), title, found);
    return found;
}

std::vector<Window> Desktop::popups()
{
    std::vector<Window> found;
    if (!x) return found;
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &n)) return found;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable && a.override_redirect &&
            a.width > 1 && a.height > 1)
            found.push_back(children[i]);
    }
    if (children) XFree(children);
    return found;
}

bool Desktop::viewable(Window w)
{
    XWindowAttributes a;
    return x && XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable;
}

Rect Desktop::geometry(Window w)
{
    Rect r;
    XWindowAttributes a;
    if (!x || !XGetWindowAttributes(x, w, &a)) return r;
    Window child;
    // The attributes give a position relative to the parent, which may be a frame. Translating the
    // window's own corner to the root gives the place on the screen.
    XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &r.x, &r.y, &child);
    r.w = a.width;
    r.h = a.height;
    return r;
}

Rect Desktop::screen()
{
    return geometry(DefaultRootWindow(x));
}

Rect Desktop::waitUntilPlaced(Window w, double seconds)
{
    // The zero size cannot equal that of a window accepted as on screen, so the first look never
    // counts as still.
    Rect last{-1, -1, 0, 0};
    Rect placed;
    const Rect all = screen();
    bool seen = false, gone = false;
    waitUntil(seconds, [&] {
        XWindowAttributes a;
        const bool shown = x && XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable;
        // A window not shown yet keeps the wait going; one that was shown and has vanished ends it
        // at once.
        gone = seen && !shown;
        seen = seen || shown;
        if (!shown) return gone;
        if (windowManager > 0 && !a.override_redirect) {
            Window root, parent, *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(x, w, &root, &parent, &children, &n)) return false;
            if (children) XFree(children);
            if (parent == root) return false;  // not framed yet
        }
        const Rect g = geometry(w);
        // On a 1024 wide screen, a window 300 wide at x = 800 fails, since 1100 is past the right
        // edge.
        const bool onScreen = g.w > 0 && g.h > 0 && g.x >= 0 && g.y >= 0 && g.x + g.w <= all.w && g.y + g.h <= all.h;
        const bool still = g.x == last.x && g.y == last.y && g.w == last.w && g.h == last.h;
        last = g;
        if (onScreen && still) placed = g;
        return onScreen && still;
    });
    return gone ? Rect() : placed;
}

std::vector<uint32_t> Desktop::capture(Window w, Rect* size)
{
    std::vector<uint32_t> pixels;
    const Rect r = geometry(w);
    if (size) *size = r;
    // A window that has gone gives an empty list and a zero size.
    if (r.w <= 0 || r.h <= 0) return pixels;
    XImage* image = XGetImage(x, w, 0, 0, unsigned(r.w), unsigned(r.h), AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.resize(size_t(r.w) * size_t(r.h));
    // Pixel (1, 2) of a window 4 wide lands at index 2 * 4 + 1 = 9; the mask keeps the low 24
    // bits.
    for (int yy = 0; yy < r.h; ++yy)
        for (int xx = 0; xx < r.w; ++xx) pixels[size_t(yy) * size_t(r.w) + size_t(xx)] = uint32_t(XGetPixel(image, xx, yy)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixels;
}

int Desktop::run(const std::string& command)
{
    // The shell applies the assignment to this command alone, so the test's own DISPLAY stays as
    // it is.
    const std::string line = "DISPLAY=" + name + " " + command;
    return std::system(line.c_str());
}

void Desktop::click(Point p)
{
    // The server would hold the pointer at the edge, and the click would land on something else.
    // The limits are exclusive: 1023 is the last column of 1024.
    const Rect all = screen();
    if (p.x < 0 || p.y < 0 || p.x >= all.w || p.y >= all.h) {
        ADD_FAILURE() << "not clicking at (" << p.x << ", " << p.y << "): off the screen";
        return;
    }
    // No --sync: it waits for the pointer to move, forever when it is already there.
    run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
}

void Desktop::key(const std::string& keys)
{
    // The keys go to whichever window has the focus, so call focus first. Modifiers held down are
    // released for the keystroke.
    run("xdotool key --clearmodifiers " + keys);
}

void Desktop::focus(Window w)
{
    // Activation is a request to the window manager, so this needs a desktop started with one.
    run("xdotool windowactivate --sync " + std::to_string(w) + " >/dev/null 2>&1");
}

void Desktop::screenshot(const std::string& path)
{
    run("import -window root '" + path + "'");
}

Program::Program(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& cwd,
                 const std::string& outputDir)
    : outPath(outputDir + "/program.out"), errPath(outputDir + "/program.err")
{
    // Truncating drops the output of an earlier program in the same directory; programs running at
    // the same time need separate ones.
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid = testsupport::startProgram(argv, env, cwd, out, err);
    // The child has its own copies of the descriptors, and the output is read back by path.
    close(out);
    close(err);
}

Program::~Program()
{
    // Once reaped, the pid may belong to another process, so it must not be signalled.
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

bool Program::running()
{
    if (ended) return false;
    int st = 0;
    // The status can be collected only once, so it is kept here. Until this or wait has seen the
    // end, exited() is false and status() is -1; both stay so after death by a signal.
    if (waitpid(pid, &st, WNOHANG) != pid) return true;
    ended = true;
    hasExited = WIFEXITED(st);
    exitStatus = hasExited ? WEXITSTATUS(st) : -1;
    return false;
}

bool Program::wait(double seconds)
{
    return waitUntil(seconds, [&] { return !running(); });
}

std::string Program::out() const
{
    return testsupport::readFile(outPath);
}

std::string Program::err() const
{
    return testsupport::readFile(errPath);
}

Window waitForOtherWindow(Desktop& screen, Program& program, const std::string& caption, Window dialog,
                          double seconds)
{
    Window found = 0;
    // The dialog can carry the same caption, so it is told apart by its id. With several other
    // matches the last one listed wins, and a window found in the same look as the program's end
    // is still returned.
    waitUntil(seconds, [&] {
        for (Window w : screen.windowsNamed(caption))
            if (w != dialog) found = w;
        return found != 0 || !program.running();
    });
    return found;
}

bool pressEscape(Desktop& screen, Program& program, Window w, double seconds)
{
    // The focus must come first, or Escape could reach another window.
    screen.focus(w);
    screen.key("Escape");
    return program.wait(seconds);
}

}  // namespace desktop
