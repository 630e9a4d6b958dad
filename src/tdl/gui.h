// The launcher dialog (GTK+ 2): before the demo opens its screen, the user
// picks full screen or a window, music on or off and the sample rate, then
// presses "Run" or leaves with "Exit". Every choice is written at once into
// the settings record given to the constructor.
//
// The callbacks get no context of their own: they reach the record through
// the global c. Only one launcher exists per process, before any device.
#pragma once

#include <gtk/gtk.h>

#include "tdl/config.h"

// The settings record the launcher's callbacks change; set by the tdl::Gui
// constructor.
extern tdl::config* c;

namespace tdl {

class Gui {
public:
    // Points c at settings and initialises GTK+ with copies of argc and argv:
    // the toolkit takes its own options out of the copies, the caller's
    // argument count and vector stay as they were.
    Gui(int argc, char** argv, config* settings);

    // Builds and shows the dialog with text as the banner and runs the
    // toolkit's main loop. Returns when the user pressed "Run"; "Exit" and
    // closing the window end the process with status 0 instead.
    void show(const char* text);

    // Toolkit callbacks; each ignores its arguments.
    static void cbWindow(GtkWidget* widget, gpointer data);  // "Windowed" clicked
    static void cbSound(GtkWidget* widget, gpointer data);   // "Sound" clicked
    static void cbFreq22(GtkWidget* widget, gpointer data);  // "22050" chosen
    static void cbFreq32(GtkWidget* widget, gpointer data);  // "32000" chosen
    static void cbFreq44(GtkWidget* widget, gpointer data);  // "44100" chosen

    // The same five changes of the record, without the toolkit's arguments.
    static void setWindowstatus();
    static void setSoundstatus();
    static void setFreq22();
    static void setFreq32();
    static void setFreq44();
};

// Leaves the toolkit's main loop and ends the process with status 0 through
// ts::shutdown; does not return. For the window's "delete_event" and "Exit".
gint deleteEventExit(GtkWidget* widget, GdkEvent* event, gpointer data);

// Leaves the toolkit's main loop; returns 0 (FALSE). For "Run".
gint deleteEvent(GtkWidget* widget, GdkEvent* event, gpointer data);

}  // namespace tdl
