// demo-direct in the browser. The demo starts as on the desktop, through its
// one start-up (demo::Startup, main/demo.h), but a browser's main loop cannot
// block: the page calls frame() once per display refresh
// (emscripten_set_main_loop on requestAnimationFrame), and each call takes
// one step of the start-up, so that the page shows the loading picture while
// the rest loads:
//   main      the devices, the top picture directory, the screen and the
//             loading picture
//   calls     one step each: the other picture directories, the scenes, and
//             the music, which the player loads paused
//   later     once the player has the music: music and the main loop start
//             together, so the music is heard from the first frame on, after
//             everything is built, as on the desktop
//   then      one pass of the scene manager's loop per call
// Settings: a window (the page does full screen by scaling the canvas, so
// there is no loading wait), sound on (the page's switch mutes it), 22050 Hz
// (the player renders at the page's own rate). The process ends as on the
// desktop, inside ts::shutdown: the page hears of it through Module.onExit.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include "main/demo.h"
#include "services/messagemanager.h"
#include "services/shutdownmanager.h"
#include "tio/web/frameclock.h"
#include "tio/web/webmusic.h"

namespace {

// The data package is mounted at /data; the demo reads "../data/...".
constexpr const char* kWorkingDirectory = "/demo";

demo::Startup* startup = nullptr;
bool running = false;
long frames = 0;

// clang-format off
EM_JS(void, lindoria_page_frame, (int frame), {
    if (Module["onFrame"]) Module["onFrame"](frame);
});
// clang-format on

// A shutdown callback. The main loop holds the runtime alive, so the exit at
// the end of ts::shutdown would not end it: once the loop is cancelled,
// emscripten ends the runtime after the exit and hands its status to the
// page (Module.onExit).
void endMainLoop()
{
    emscripten_cancel_main_loop();
}

void presented(void*)
{
    tio::web::framePresented();
    lindoria_page_frame(static_cast<int>(frames++));
}

void frame()
{
    if (!running) {
        if (startup->step() || !tio::web::musicReady()) return;
        tio::web::startMusic();
        startup->loop().setFrameHook(presented, nullptr);
        startup->loop().start();
        running = true;
    }
    startup->loop().step();
}

}  // namespace

int main()
{
    ts::warning.echo = true;
    mkdir(kWorkingDirectory, 0755);
    chdir(kWorkingDirectory);

    tdl::config settings = demo::defaultSettings();
    settings.fullscreen = false;
    startup = new demo::Startup(settings, show::kDataDir);
    startup->step();  // the devices
    ts::shutdown.add(endMainLoop);
    startup->step();  // the loading picture
    emscripten_set_main_loop(frame, 0, true);
}
