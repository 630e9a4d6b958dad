/*
 * Runs the tool's window: a single loop takes keys, script lines and build events, asks the
 * renderers for frames, and keeps picture, music and clock together. Two frames matter throughout:
 * wanted, the one asked for, and shown, the last one delivered. A seek sets wanted and resync,
 * which stops the clock; once the wanted frame is there, the clock and the music start from it.
 * While playing, the clock itself moves wanted on. Before the loop, runTool sets up in a fixed
 * order: options, renderers, row times, window.
 */
#include "tool.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "datadir.h"
#include "keeper.h"
#include "main/demo.h"
#include "music.h"
#include "musicplayer.h"
#include "options.h"
#include "overlay.h"
#include "renderer.h"
#include "pngwriter.h"
#include "renderers.h"
#include "services/errormanager.h"
#include "services/messagemanager.h"
#include "services/shutdownmanager.h"
#include "session.h"
#include "tio/fixedclock.h"
#include "watcher.h"

namespace tool {

namespace {

enum class Action {
    None, PlayPause, Move, LoopIn, LoopOut, LoopToggle, Screenshot, Overlay, FullScreen, Quit, Reload
};

// move counts only when action is Move; for the others it keeps its default and is ignored.
struct Command {
    Action action = Action::None;
    Move move = Move::Start;
};

// Ties a script name and a window key to the same command, so that both routes go through
// Window::command and behave alike.
struct Binding {
    const char* name;  // in the script mode
    SDLKey key;
    Command command;
};

// The reload entry has no key: it is reached by name from a script, and the watcher issues the
// same command after a build.
const Binding kBindings[] = {
    {"space", SDLK_SPACE, {Action::PlayPause}},
    {"left", SDLK_LEFT, {Action::Move, Move::Back1s}},
    {"right", SDLK_RIGHT, {Action::Move, Move::Forward1s}},
    {"pageup", SDLK_PAGEUP, {Action::Move, Move::Back10s}},
    {"pagedown", SDLK_PAGEDOWN, {Action::Move, Move::Forward10s}},
    {"up", SDLK_UP, {Action::Move, Move::ForwardFrame}},
    {"down", SDLK_DOWN, {Action::Move, Move::BackFrame}},
    {"home", SDLK_HOME, {Action::Move, Move::Start}},
    {"end", SDLK_END, {Action::Move, Move::NearEnd}},
    {"[", SDLK_LEFTBRACKET, {Action::Move, Move::PreviousScene}},
    {"]", SDLK_RIGHTBRACKET, {Action::Move, Move::NextScene}},
    {",", SDLK_COMMA, {Action::Move, Move::PreviousBar}},
    {".", SDLK_PERIOD, {Action::Move, Move::NextBar}},
    {"i", SDLK_i, {Action::LoopIn}},
    {"o", SDLK_o, {Action::LoopOut}},
    {"l", SDLK_l, {Action::LoopToggle}},
    {"s", SDLK_s, {Action::Screenshot}},
    {"t", SDLK_t, {Action::Overlay}},
    {"f", SDLK_f, {Action::FullScreen}},
    {"esc", SDLK_ESCAPE, {Action::Quit}},
    {"reload", SDLK_UNKNOWN, {Action::Reload}},
};

// The steady clock does not jump when the system time is set. Its zero point is arbitrary, so only
// differences between two readings mean anything.
double nowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long nowMs()
{
    return static_cast<long>(nowSeconds() * 1000.0);
}

// "12.345s" from microseconds, with three decimals.
std::string seconds(long long us)
{
    return capture::formatTime(us);
}

// Holds the state of the show on screen. The members are initialized in the order they are
// declared, and music takes its frame rate from map, so map must stay declared before it.
class Window {
public:
    // renderers: started (or taken over from a keeper: tookOver) before the
    // window opens, so that the first frame is on its way meanwhile.
    Window(const ToolOptions& o, ShowMap map, const std::string& program, Renderers& renderers, bool tookOver);
    [[noreturn]] void run();

private:
    void command(const Command& c);
    void seek(long frame);
    void setPaused(bool p);
    void frameArrived();
    void startFromShownFrame();
    void followTheClock();
    void present();
    void statusLine();
    void screenshot();
    void readScript();
    void watch();
    void reloadMap();
    [[noreturn]] void quit(int status);
    std::vector<std::string> overlayLines() const;

    ToolOptions options;
    std::string program;
    ShowMap map;
    tio::Manager devices;
    Overlay overlay;
    Renderers& renderers;
    MusicPlayer music;
    std::unique_ptr<Watcher> watcher;

    Frame shown;
    Frame incoming;
    // The frame last asked for. It runs ahead of shown.index while a frame is being rendered, and
    // moves and the clock work from it.
    long wanted = 0;
    bool paused = false;
    bool resync = true;  // the music and the clock start anew when the wanted frame is on screen
    // The clock's origin: baseFrame was on screen at baseSeconds. Valid only while resync is
    // false.
    long baseFrame = 0;
    double baseSeconds = 0.0;
    // Both ends are frames and belong to the loop; -1 means not set yet. They outlast switching
    // the loop off, so that it can be switched on again.
    long loopIn = -1;
    long loopOut = -1;
    bool loopOn = false;
    bool overlayOn = true;
    // A status line is owed. It is printed once the wanted frame is on screen, and a script's next
    // line waits for it.
    bool statusDue = false;
    std::string note;  // the overlay's message line (a build, a screenshot)
    double noteUntil = 0.0;
    std::string scriptBuffer;  // read, not yet done
    bool scriptEnded = false;
    // Frames per second on screen, counted over the last half second.
    int presented = 0;
    double countedSince = 0.0;
    double fps = 0.0;
    // The window has to be drawn again: a new frame, a command or a fresh frame rate for the
    // overlay.
    bool dirty = true;
    bool musicChecked = false;  // its render's failure reported
};

tio::Manager openWindowDevices(const ToolOptions& o)
{
    tdl::config settings = demo::defaultSettings();
    settings.fullscreen = o.fullscreen;
    settings.soundstatus = false;  // the tool plays the music itself
    settings.caption = "demo-tool: tr-003: Lindoria";
    // Warnings are not echoed while the devices open; runTool had switched the echo on, and it is
    // on again afterwards.
    ts::warning.echo = false;
    tio::Manager devices = demo::openDevices(settings);
    ts::warning.echo = true;
    devices.texture->loadAll(demo::dataPath(o.dataDir, show::kPictureDirectories[show::kOther]).c_str());
    devices.video->init();
    return devices;
}

Window::Window(const ToolOptions& o, ShowMap m, const std::string& program, Renderers& r, bool tookOver)
    : options(o),
      program(program),
      map(std::move(m)),
      devices(openWindowDevices(o)),
      renderers(r),
      music(capture::kAudioRate, map.fps())
{
    overlay.init(&devices);
    // Rounded down, the counterpart of ShowMap::frameUs rounding up: a time the status line
    // printed leads back to the same frame.
    wanted = static_cast<long>(o.atUs * map.fps() / 1000000);
    // A script starts paused, so that the show stands still until one of its lines sets it going.
    paused = o.paused || o.script;
    if (o.loop) {
        loopIn = static_cast<long>(o.loopInUs * map.fps() / 1000000);
        loopOut = std::min(map.frames() - 1, static_cast<long>(o.loopOutUs * map.fps() / 1000000));
        loopOn = true;
    }
    // Without an audio device the tool goes on; only a warning is given.
    if (!music.open()) ts::warning.add((std::string("no audio device, the music is silent: ") + SDL_GetError()).c_str());
    music.load(demo::dataPath(o.dataDir, show::kMusic), double(map.frames()) / map.fps());
    if (o.watch) {
        std::vector<std::string> dirs = o.watchDirs;
        if (dirs.empty())
            for (const char* d : {"src/scene", "src/gfx", "src/tio", "src/tdm", "src/main", "tools/texgen", "tools/xmgen"})
                dirs.push_back(std::string(LINDORIA_SOURCE_DIR) + "/" + d);
        std::string build = o.buildCommand;
        if (build.empty())
            build = "cmake --build '" + std::string(LINDORIA_BINARY_DIR) + "' --target demo-tool data";
        watcher = std::make_unique<Watcher>(dirs, build);
    }
    if (tookOver) {
        note = "Checkpoints from an earlier run: " + std::to_string(renderers.checkpoints());
        noteUntil = nowSeconds() + 5.0;
        std::printf("%s\n", note.c_str());
    }
    // resync is true from the start, so neither the clock nor the music moves before this frame
    // has arrived.
    renderers.want(wanted);
    statusDue = true;  // the first frame's line
}

void Window::quit(int status)
{
    // Only a normal end with a keep time passes the checkpoints on. This must come before the
    // shutdown, which does not return.
    if (status == 0 && options.keepUs > 0) renderers.handOver(static_cast<long>(options.keepUs / 1000));
    std::fflush(stdout);
    ts::shutdown.run(status);
}

void Window::setPaused(bool p)
{
    paused = p;
    if (paused) {
        // Silent, and ready to go on from the frame the clock has reached:
        // the one on screen, or the one on its way there, which is shown
        // next (cueing the music at the one on screen would leave it a
        // frame behind the picture).
        music.cue(wanted);
    } else {
        // Going on from the last frame starts the show over. paused is already false here, so the
        // music plays as soon as frame 0 arrives; until then the call below does nothing.
        if (shown.index >= map.frames() - 1) seek(0);
        resync = true;
        startFromShownFrame();
    }
}

void Window::seek(long frame)
{
    // wanted and resync are set before startFromShownFrame, which tests both. If the frame is not
    // on screen yet, the clock stands still and the music stays cued until frameArrived calls it
    // again.
    wanted = frame;
    resync = true;
    music.cue(frame);
    renderers.want(frame);
    // Already on screen: nothing is rendered.
    startFromShownFrame();
}

void Window::command(const Command& c)
{
    // Loop points are set at the frame the user sees, not at one still being rendered.
    const long at = shown.index >= 0 ? shown.index : wanted;
    switch (c.action) {
    case Action::None: return;
    case Action::PlayPause: setPaused(!paused); break;
    case Action::Move:
        // Stepping by single frames pauses first, otherwise the clock would run on from the new
        // frame at once.
        if (c.move == Move::BackFrame || c.move == Move::ForwardFrame) setPaused(true);
        // Counted from wanted, not from the frame on screen, so that quick presses add up: three
        // presses of right move 3 s even if no frame has arrived in between.
        seek(map.moveTo(c.move, wanted));
        break;
    // An end at or before the new start is moved to the last frame: with no end set (-1), a start
    // at 300 loops from 300 to the end of the show.
    case Action::LoopIn: loopIn = at; if (loopOut <= loopIn) loopOut = map.frames() - 1; loopOn = true; break;
    // A missing start, or one at or after the new end, becomes 0. An end at frame 0 leaves nothing
    // to loop, so the loop stays off.
    case Action::LoopOut: loopOut = at; if (loopIn < 0 || loopIn >= loopOut) loopIn = 0; loopOn = loopOut > loopIn; break;
    case Action::LoopToggle: loopOn = !loopOn && loopIn >= 0 && loopOut > loopIn; break;
    case Action::Screenshot: screenshot(); break;
    case Action::Overlay: overlayOn = !overlayOn; break;
    case Action::FullScreen:
        // The flag follows only a switch that worked, so it keeps telling the real state.
        if (SDL_WM_ToggleFullScreen(devices.video->screen)) devices.video->fullscreen = !devices.video->fullscreen;
        break;
    case Action::Quit: quit(0); break;
    case Action::Reload:
        // The new renderer first: it starts up while the scene table is read.
        renderers.start();
        reloadMap();
        // After reloadMap, because the length passed here comes from the new map.
        music.load(demo::dataPath(options.dataDir, show::kMusic), double(map.frames()) / map.fps());
        break;
    }
    statusDue = true;
    dirty = true;
}

void Window::screenshot()
{
    if (shown.index < 0) return;
    SDL_Surface* s = devices.video->createSurface(show::kScreenWidth, show::kScreenHeight);
    // Copied from the delivered frame, not from the window's back buffer, so the overlay is not in
    // the picture.
    std::memcpy(s->pixels, shown.pixels.data(), shown.pixels.size() * 4);
    char at[32];
    const long long us = map.frameUs(shown.index);
    // Six decimals keep the whole microsecond count: frame 1 at 60 fps is 16667 us and gives
    // 0.016667s, which leads back to the same frame.
    std::snprintf(at, sizeof at, "%lld.%06llds", us / 1000000, us % 1000000);
    const std::string path = options.shotDir + "/at-" + at + ".png";
    std::string why;
    if (capture::writePng(s, path, &why)) {
        note = "Screenshot " + path;
        std::printf("Screenshot %s (frame %ld, the still of demo-capture --at %s)\n", path.c_str(), shown.index, at);
    } else {
        note = "Screenshot failed: " + why;
        std::printf("Warning: cannot write the screenshot %s: %s\n", path.c_str(), why.c_str());
    }
    std::fflush(stdout);
    noteUntil = nowSeconds() + 3.0;
    devices.video->freeSurface(s);
}

void Window::frameArrived()
{
    shown.index = incoming.index;
    shown.scene = incoming.scene;
    shown.sceneTime = incoming.sceneTime;
    // Swapped, not copied: incoming gets the old buffer in exchange, and its content no longer
    // matters.
    shown.pixels.swap(incoming.pixels);
    dirty = true;
    ++presented;
    startFromShownFrame();
}

void Window::startFromShownFrame()
{
    // A frame on the way to the wanted one is shown but starts nothing. Without resync the clock
    // is already running, and a new origin for each frame would let it drift.
    if (shown.index != wanted || !resync) return;
    resync = false;
    baseFrame = shown.index;
    // Read when the frame is there, not when the key was pressed, so the time spent rendering does
    // not count as show time.
    baseSeconds = nowSeconds();
    if (paused) music.cue(shown.index);
    else music.play(shown.index);
}

void Window::followTheClock()
{
    if (paused || resync) return;
    // Computed from the origin each time, so errors do not add up: from frame 300, half a second
    // at 60 fps gives 330. If rendering is slow, frames in between are skipped and the show keeps
    // pace with the music.
    long frame = baseFrame + static_cast<long>((nowSeconds() - baseSeconds) * map.fps());
    // In a loop 60:120 frame 120 is still wanted, and 121 leads back to 60.
    if (loopOn && frame > loopOut) {
        seek(loopIn);
        return;
    }
    if (frame >= map.frames() - 1) {
        // The end: paused on the last frame.
        paused = true;
        // paused is set before the seek, so that startFromShownFrame cues the music instead of
        // playing it.
        seek(map.frames() - 1);
        statusDue = true;
        return;
    }
    if (frame != wanted) {
        wanted = frame;
        renderers.want(frame);
    }
}

std::vector<std::string> Window::overlayLines() const
{
    std::vector<std::string> lines;
    char line[256];
    if (shown.index >= 0) {
        const long row = map.rowOf(shown.index);
        std::snprintf(line, sizeof line, "%s %s  show %s  frame %ld", map.sceneName(shown.scene).c_str(),
                      seconds(shown.sceneTime * 1000LL).c_str(), seconds(map.frameUs(shown.index)).c_str(),
                      shown.index);
        lines.push_back(line);
        // Sixteen rows to a bar and four to a beat, both counted from 1: row 37 is bar 37 / 16 + 1
        // = 3, beat 5 / 4 + 1 = 2. Row -1, before the music or without row times, comes out as
        // 1:1.
        std::snprintf(line, sizeof line, "bar %ld:%ld row %ld  %.0f fps  %s%s", row / 16 + 1, row % 16 / 4 + 1, row,
                      fps, paused ? "paused" : "playing",
                      loopOn ? ("  loop " + seconds(map.frameUs(loopIn)) + "-" + seconds(map.frameUs(loopOut))).c_str()
                             : "");
        lines.push_back(line);
    } else {
        lines.push_back("Starting the renderer ...");
    }
    if (!note.empty() && nowSeconds() < noteUntil) lines.push_back(note);
    const std::string help = keyHelpLine();
    // The key help is split into two lines before its I O L group, and + 2 drops the two blanks
    // there. keyHelpLine has to keep that text for the split to work.
    const size_t cut = help.find("  I O L");
    lines.push_back(help.substr(0, cut));
    lines.push_back(help.substr(cut + 2));
    return lines;
}

void Window::present()
{
    const double now = nowSeconds();
    // Thirty frames in half a second give 60. The redraw also removes a note whose time is over,
    // even when no new frame comes.
    if (now - countedSince >= 0.5) {
        fps = presented / (now - countedSince);
        presented = 0;
        countedSince = now;
        if (overlayOn) dirty = true;
    }
    if (!dirty || shown.index < 0) return;
    dirty = false;
    SDL_Surface* back = devices.video->backbuffer;
    // The whole frame is copied before the overlay is drawn, which wipes the old overlay and
    // leaves shown.pixels untouched for screenshots and the digest. One copy needs a surface with
    // four bytes a pixel and no gap between rows.
    std::memcpy(back->pixels, shown.pixels.data(), shown.pixels.size() * 4);
    if (overlayOn) overlay.draw(back, overlayLines());
    devices.video->update();
}

void Window::statusLine()
{
    const long row = map.rowOf(shown.index);
    std::printf("Frame %ld at %lldus %s %ldms bar %ld:%ld row %ld music %ld %s loop %ld:%ld %s digest %016" PRIx64
                " build %lld checkpoints %zu fillers %zu\n",
                shown.index, map.frameUs(shown.index), map.sceneName(shown.scene).c_str(), shown.sceneTime,
                row / 16 + 1, row % 16 / 4 + 1, row, music.position(), paused ? "paused" : "playing", loopIn, loopOut,
                loopOn ? "on" : "off", frameDigest(shown.pixels), static_cast<long long>(renderers.build()),
                renderers.checkpoints(), renderers.fillers());
    std::fflush(stdout);
}

void Window::readScript()
{
    // A script's keys wait for the music too, so that what it plays is the
    // same on any machine.
    if (!options.script || statusDue || resync || !renderers.settled() || !music.ready()) return;
    // One line at most is done per call. A command sets statusDue, so the test above holds back
    // the next line until the result is on screen and reported.
    size_t end = scriptBuffer.find('\n');
    if (end == std::string::npos) {
        // Reached only when the lines before it are done, so the last command has had its status
        // line.
        if (scriptEnded) quit(0);
        pollfd p{0, POLLIN, 0};
        // A timeout of 0 only looks: the window has to go on while the script's writer is silent.
        if (::poll(&p, 1, 0) <= 0) return;
        char buffer[256];
        const ssize_t n = read(0, buffer, sizeof buffer);
        if (n <= 0) {
            scriptEnded = true;
            // Ends a last line that came without a newline, so that it is still done. If there was
            // none, this makes an empty line, which is skipped.
            scriptBuffer += '\n';
        } else {
            scriptBuffer.append(buffer, static_cast<size_t>(n));
        }
        return;
    }
    const std::string name = scriptBuffer.substr(0, end);
    scriptBuffer.erase(0, end + 1);
    if (name.empty()) return;
    long long us = 0;
    if (name.compare(0, 5, "goto ") == 0 && capture::parseTime(name.substr(5), &us)) {
        // A time past the end leads to the last frame.
        seek(std::min(map.frames() - 1, static_cast<long>(us * map.fps() / 1000000)));
        statusDue = true;
        return;
    }
    for (const Binding& b : kBindings)
        if (name == b.name) {
            command(b.command);
            return;
        }
    std::printf("Warning: no such key: %s\n", name.c_str());
}

// The output of program with the one argument arg, or false when it cannot
// be run or fails.
bool outputOf(const std::string& program, const char* arg, std::string* out)
{
    // O_CLOEXEC keeps both ends from the program started here and from others started meanwhile;
    // only the copy made on descriptor 1 stays open in the child.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(arg), nullptr};
    pid_t pid = -1;
    // posix_spawn: this process has threads (the audio, the music's render).
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the writing end has to go before reading: while it is open, read would never
    // report the end of the output.
    close(pipeFds[1]);
    out->clear();
    char buffer[4096];
    ssize_t n;
    // Read to the end before waiting for the child. The other way round, a child with more output
    // than the pipe holds would block, and so would we.
    while (spawned == 0 && ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0) out->append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    if (spawned != 0) return false;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Output alone is not enough: a program that printed something and then failed counts as
    // failed, and *out may hold a part.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Window::reloadMap()
{
    // The rebuilt program's scenes and the rebuilt module's rows: a scene
    // re-timed or added, or the music's tempo changed, moves the keys' and
    // the overlay's places too.
    std::string table;
    std::vector<demo::Scene> scenes;
    // This waits until the program has ended, and the window stands still meanwhile. On failure
    // the old map, loop and wanted frame stay as they were.
    if (!outputOf(program, "--scene-table", &table) || !parseSceneTable(table, &scenes)) {
        std::printf("Warning: the rebuilt program gave no scene table: the scenes' places are the old ones\n");
        std::fflush(stdout);
        return;
    }
    std::vector<double> rows;
    std::string why;
    if (!readRowTimes(demo::dataPath(options.dataDir, show::kMusic), &rows, &why))
        ts::warning.add(("no bars and rows of the music: " + why).c_str());
    // If the module could not be read, rows is empty: the scenes are the new ones, there is no
    // current row, and the bar keys stay on the frame.
    map = ShowMap(scenes, map.fps(), rows);
    renderers.setFrames(map.frames());
    const long last = map.frames() - 1;
    wanted = std::min(wanted, last);
    // A loop 500:900 in a show cut to 401 frames gets the end 400, which lies before its start, so
    // it is switched off.
    if (loopOut > last) loopOut = last;
    if (loopIn >= loopOut) loopOn = false;
}

void Window::watch()
{
    if (!watcher) return;
    switch (watcher->poll(nowMs())) {
    case Watcher::Event::None: break;
    case Watcher::Event::BuildStarted:
        note = "Building ...";
        // Long enough to stay until the outcome of the build replaces it.
        noteUntil = nowSeconds() + 3600.0;
        std::printf("Building\n");
        std::fflush(stdout);
        renderers.holdFillers(true);
        break;
    case Watcher::Event::Built:
        // Released before the reload, so that the new build's fillers are not held as well.
        renderers.holdFillers(false);
        note = "Built: reloading";
        noteUntil = nowSeconds() + 2.0;
        std::printf("Built: reloading\n");
        std::fflush(stdout);
        command({Action::Reload});
        break;
    case Watcher::Event::BuildFailed: {
        renderers.holdFillers(false);
        const std::string& log = watcher->output();
        // The first line that names an error, else the last line.
        size_t at = log.find("error");
        // Without an error line the search starts before the closing newline: in a log of the
        // lines a and b it finds the newline after a, and the note is b. No newline found means
        // the text begins at 0.
        size_t begin = at == std::string::npos ? log.rfind('\n', log.size() > 1 ? log.size() - 2 : 0) : log.rfind('\n', at);
        begin = begin == std::string::npos ? 0 : begin + 1;
        const std::string first = log.substr(begin, log.find('\n', begin) - begin);
        note = "Build failed: " + first;
        noteUntil = nowSeconds() + 3600.0;
        std::printf("Build failed: the show goes on unchanged\n%s", log.c_str());
        std::fflush(stdout);
        statusDue = true;
        dirty = true;
        break;
    }
    }
}

void Window::run()
{
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) quit(0);
            if (e.type != SDL_KEYDOWN) continue;
            // The test for SDLK_UNKNOWN keeps a key that SDL has no symbol for from setting off
            // the reload entry.
            for (const Binding& b : kBindings)
                if (b.key != SDLK_UNKNOWN && e.key.keysym.sym == b.key) command(b.command);
        }
        readScript();
        watch();
        // The wait of up to 2 ms is also the loop's rest. A frame taken here can start the clock
        // before followTheClock and is drawn by present in the same turn.
        if (renderers.poll(2, &incoming)) frameArrived();
        const int failed = renderers.failedBuild();
        if (failed >= 0) {
            // Nothing has been shown yet, so there is no older build to go on with.
            if (shown.index < 0) quit(1);  // the renderer said why
            note = "The new build did not start (status " + std::to_string(failed) + "): the show goes on unchanged";
            noteUntil = nowSeconds() + 3600.0;
            std::printf("%s\n", note.c_str());
            std::fflush(stdout);
        }
        if (!musicChecked && !music.error().empty()) {
            musicChecked = true;
            ts::warning.add(("the music cannot be played: " + music.error()).c_str());
        }
        followTheClock();
        present();
        // After a reload the wanted frame may still be the old build's picture; settled holds the
        // line back until the new one has delivered.
        if (statusDue && !resync && shown.index == wanted && renderers.settled()) {
            statusDue = false;
            statusLine();
        }
    }
}

}  // namespace

uint64_t frameDigest(const std::vector<uint32_t>& pixels)
{
    uint64_t h = 0xcbf29ce484222325ULL;
    // An FNV-1a hash taken a pixel at a time, so it differs from the usual one over bytes. The
    // order of the pixels counts, and no pixels give the start value.
    for (uint32_t p : pixels) h = (h ^ p) * 0x100000001b3ULL;
    return h;
}

void runTool(const std::vector<std::string>& args, const std::string& program)
{
    ts::warning.echo = true;
    const std::vector<demo::Scene> scenes(demo::kScenes.begin(), demo::kScenes.end());
    std::vector<long> lengths;
    for (const demo::Scene& s : scenes) lengths.push_back(s.length);
    // Needed before the options, which are checked against the length of the show.
    const long frames = tio::framesOfScenes(lengths, kFps);
    ToolOptions options;
    std::string why;
    if (!parseToolOptions(args, static_cast<long long>(frames) * 1000000 / kFps, &options, &why)) ts::error.add(why);
    if (options.help) {
        std::fputs(toolUsage(), stdout);
        std::fflush(stdout);
        ts::shutdown.run(0);
    }
    if (!capture::checkDataDirectory(options.dataDir, &why)) ts::error.add(why);
    // The renderer first: it starts up while the music's rows are read and
    // the window opens.
    static Renderers renderers(program, options.dataDir, show::kScreenWidth, show::kScreenHeight, frames,
                               options.checkpointInterval);
    const bool tookOver = renderers.takeOver(keepKey(program, options.dataDir, options.checkpointInterval));
    // Rendering from a fork of this process is allowed only while it has no other thread, so this
    // has to come before the window, whose audio and music rendering bring threads.
    if (!tookOver) renderers.start(true);
    std::vector<double> rows;
    if (!readRowTimes(demo::dataPath(options.dataDir, show::kMusic), &rows, &why))
        ts::warning.add(("no bars and rows of the music: " + why).c_str());
    const ShowMap map(scenes, kFps, rows);
    static Window window(options, map, program, renderers, tookOver);
    window.run();
}

}  // namespace tool
