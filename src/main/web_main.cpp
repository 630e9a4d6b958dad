// demo-direct in the browser. The demo starts as on the desktop, through its
// one definition (main/demo.h), but a browser's main loop cannot block: the
// page calls frame() once per display refresh (emscripten_set_main_loop on
// requestAnimationFrame), and the start-up is spread over the first calls so
// that the page can show the loading picture and load the music between
// them:
//   main      devices, the top picture directory, the screen, the loading
//             picture; the music is handed to the player, which loads it
//             paused while the pictures load
//   1st call  (the loading picture is on the page now)
//   2nd call  the other picture directories, the scenes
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
#include "tdm/manager.h"
#include "tio/manager.h"
#include "tio/web/frameclock.h"
#include "tio/web/webmusic.h"

namespace {

// The data package is mounted at /data; the demo reads "../data/...".
constexpr const char* kWorkingDirectory = "/demo";

enum class Phase { LoadingShown, Building, WaitingForMusic, Running };

struct Show {
    explicit Show(const tio::Manager& devices) : devices(devices), loop(&this->devices) {}
    tio::Manager devices;
    tdm::Manager loop;
    demo::Scenes scenes;
    Phase phase = Phase::LoadingShown;
    long frames = 0;
};

Show* show = nullptr;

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
    lindoria_page_frame(static_cast<int>(show->frames++));
}

void frame()
{
    switch (show->phase) {
    case Phase::LoadingShown:
        show->phase = Phase::Building;
        return;
    case Phase::Building:
        demo::loadOtherPictures(show->devices, demo::kDataDir);
        show->scenes = demo::makeScenes(&show->devices);
        for (const auto& s : show->scenes) show->loop.add(s.get());
        show->phase = Phase::WaitingForMusic;
        return;
    case Phase::WaitingForMusic:
        if (!tio::web::musicReady()) return;
        tio::web::startMusic();
        show->loop.start();
        show->phase = Phase::Running;
        [[fallthrough]];
    case Phase::Running:
        show->loop.step();
        return;
    }
}

}  // namespace

int main()
{
    ts::warning.echo = true;
    mkdir(kWorkingDirectory, 0755);
    chdir(kWorkingDirectory);

    tdl::config settings = demo::defaultSettings();
    settings.fullscreen = false;
    show = new Show(demo::openDevices(settings));
    ts::shutdown.add(endMainLoop);
    show->loop.setFrameHook(presented, nullptr);
    demo::showLoadingPicture(show->devices, demo::kDataDir);
    demo::startMusic(show->devices, demo::kDataDir);
    emscripten_set_main_loop(frame, 0, true);
}
