// The entry point of the three programs. One source, built three times:
//   LINDORIA_LAUNCHER  the launcher dialog sets the options (demo, demo-win32)
//   LINDORIA_WIN32     the Windows program (demo-win32)
// Start-up order: settings, launcher, devices, volume, top picture directory,
// screen, loading picture, the other picture directories, scene manager,
// scenes, music, main loop. The process always ends inside ts::shutdown.
#include "services/messagemanager.h"
#include "tdm/manager.h"
#include "tio/manager.h"

#if LINDORIA_WIN32 && !defined(_WIN32)
#include "main/win32entry.h"
#endif

int main(int argc, char** argv)
{
#if LINDORIA_WIN32 && !defined(_WIN32)
    // On Windows, SDL's entry wrapper does this before main.
    win32::redirectStandardStreams();
#endif
    (void)argc;
    (void)argv;

    ts::warning.echo = true;

    const bool fullscreen = true;
    const bool soundstatus = true;
    const int freq = 22050;
    const char* caption = "Torvane - tr-003: Lindoria";

    tio::Manager devices(640, 480, 32, fullscreen, false, caption, soundstatus, freq, 128);
    devices.sound->setVol(128);

    devices.texture->loadAll("../data/textures");
    devices.video->init();
    devices.video->blitToScreen(devices.texture->get("loading"), 320, 240, 0, 0, -1.0f, true);
    devices.video->update();
    if (fullscreen) devices.timer->delay(1000);

    devices.texture->loadAll("../data/textures/flowers");
    devices.texture->loadAll("../data/textures/dancers");
    devices.texture->loadAll("../data/textures/greets");
    devices.texture->loadAll("../data/textures/other");

    tdm::Manager scenes(&devices);

    devices.sound->play("../data/tr-003.xm");
    scenes.runall();
}
