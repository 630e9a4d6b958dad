// The entry point of the three programs. One source, built three times:
//   LINDORIA_LAUNCHER  the launcher dialog sets the options (demo, demo-win32)
//   LINDORIA_WIN32     the Windows program (demo-win32)
// The settings, the start-up and the scenes are those of main/demo.h; this
// file adds only what differs between the programs. The process always ends
// inside ts::shutdown.
#include "main/demo.h"
#include "services/messagemanager.h"
#include "tdl/config.h"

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

    tdl::config settings = demo::defaultSettings();

#if LINDORIA_LAUNCHER
    // The command line goes to the toolkit only. Returns on "Run"; "Exit"
    // ends the process.
    tdl::Gui launcher(argc, argv, &settings);
    launcher.show(demo::kBanner);
#else
    (void)argc;
    (void)argv;
#endif

    demo::run(settings);
}
