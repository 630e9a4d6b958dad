// The entry point of the three programs. One source, built three times:
//   LINDORIA_LAUNCHER  the launcher dialog sets the options (demo, demo-win32)
//   LINDORIA_WIN32     the Windows program (demo-win32)
// Start-up order: settings, launcher, devices, volume, top picture directory,
// screen, loading picture, the other picture directories, scene manager,
// scenes, music, main loop. The process always ends inside ts::shutdown.
#include "scene/end.h"
#include "scene/greets.h"
#include "scene/intro.h"
#include "scene/rollingcube.h"
#include "services/messagemanager.h"
#include "tdl/config.h"
#include "tdm/manager.h"
#include "tio/manager.h"

#if LINDORIA_LAUNCHER
#include "tdl/gui.h"
#endif

#if LINDORIA_WIN32 && !defined(_WIN32)
#include "main/win32entry.h"
#endif

int main(int argc, char** argv)
{
#if LINDORIA_WIN32 && !defined(_WIN32)
    // On Windows, SDL's entry wrapper does this before main.
    win32::redirectStandardStreams();
#endif
    ts::warning.echo = true;

    tdl::config settings;
    settings.fullscreen = true;
    settings.soundstatus = true;
    settings.freq = 22050;
    settings.caption = "Torvane - tr-003: Lindoria";

#if LINDORIA_LAUNCHER
    // The command line goes to the toolkit only. Returns on "Run"; "Exit"
    // ends the process.
    tdl::Gui launcher(argc, argv, &settings);
    launcher.show("        Torvane\ntr-003: Lindoria\n\n    Party release\n\n");
#else
    (void)argc;
    (void)argv;
#endif

    tio::Manager devices(640, 480, 32, settings.fullscreen, false, settings.caption, settings.soundstatus,
                         settings.freq, 128);
    devices.sound->setVol(128);

    devices.texture->loadAll("../data/textures");
    devices.video->init();
    devices.video->blitToScreen(devices.texture->get("loading"), 320, 240, 0, 0, -1.0f, true);
    devices.video->update();
    if (settings.fullscreen) devices.timer->delay(1000);

    devices.texture->loadAll("../data/textures/flowers");
    devices.texture->loadAll("../data/textures/dancers");
    devices.texture->loadAll("../data/textures/greets");
    devices.texture->loadAll("../data/textures/other");

    tdm::Manager scenes(&devices);

    // Scene constructors prepare their pictures before the music starts.
    scene::Intro intro(&devices);
    scene::RollingCube rollingCube(&devices);
    scene::Greets greets(&devices);
    scene::End end(&devices);
    scenes.add(&intro);
    scenes.add(&rollingCube);
    scenes.add(&greets);
    scenes.add(&end);

    devices.sound->play("../data/tr-003.xm");
    scenes.runall();
}
