// The settings record: the options the demo starts with. The entry point
// writes the defaults, the launcher dialog (gui.h) changes them, and the
// device manager is built from them. Plain C++ on purpose: the program
// without a launcher uses it too and must not depend on GTK+.
#pragma once

namespace tdl {

struct config {
    bool fullscreen;      // true: full screen; false: a window
    bool soundstatus;     // true: music on
    int freq;             // audio sample rate in Hz
    const char* caption;  // title of the dialog and of the demo's screen
};

}  // namespace tdl
