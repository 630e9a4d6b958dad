/*
 * Builds the GTK+ 2 dialog and turns its signals into writes to the record behind the global c.
 * The constructor must run before show, because it sets c and initialises the toolkit that show's
 * widgets need. show connects the widgets to callbacks and blocks in gtk_main; check boxes and
 * menu entries go through a cb function to the matching setter. Two ways lead out: deleteEvent
 * stops the loop so that show returns, deleteEventExit ends the process from inside the handler.
 */
#include "tdl/gui.h"

#include <vector>

#include "services/shutdownmanager.h"

tdl::config* c = nullptr;

namespace tdl {

namespace {

// Packs in list order, from the left or the top; each widget expands and fills an equal share of
// the spare room.
void packEach(GtkWidget* box, std::initializer_list<GtkWidget*> widgets)
{
    for (GtkWidget* w : widgets) gtk_box_pack_start(GTK_BOX(box), w, TRUE, TRUE, 0);
}

}  // namespace

Gui::Gui(int argc, char** argv, config* settings)
{
    c = settings;
    // gtk_init removes the options it knows by moving the entries of the
    // vector it is given, so it gets a copy of the vector, not only of the
    // pointer to it. The copy lives as long as the process, as GTK expects.
    static std::vector<char*> args;
    args.assign(argv, argv + argc);
    // argv[argc] is null by convention; the copy keeps that, and the count in toolkitArgc leaves
    // it out.
    args.push_back(nullptr);
    int toolkitArgc = argc;
    char** toolkitArgv = args.data();
    gtk_init(&toolkitArgc, &toolkitArgv);
}

void Gui::show(const char* text)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), c->caption);
    gtk_container_set_border_width(GTK_CONTAINER(window), 10);
    g_signal_connect(window, "delete_event", G_CALLBACK(deleteEventExit), nullptr);
    g_signal_connect(window, "delete_event", G_CALLBACK(gtk_widget_destroy), nullptr);

    GtkWidget* outer = gtk_hbox_new(FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), outer);
    gtk_widget_show(outer);

    // Left: the banner. Right: three rows (options, sample rate, buttons).
    GtkWidget* left = gtk_vbox_new(FALSE, 10);
    GtkWidget* right = gtk_vbox_new(FALSE, 10);
    gtk_box_pack_start(GTK_BOX(outer), left, TRUE, TRUE, 10);
    gtk_box_pack_start(GTK_BOX(outer), right, TRUE, TRUE, 0);
    gtk_widget_show(left);
    gtk_widget_show(right);

    GtkWidget* options = gtk_hbox_new(FALSE, 10);
    GtkWidget* rate = gtk_hbox_new(FALSE, 10);
    GtkWidget* buttons = gtk_hbox_new(FALSE, 10);
    // Of the three rows only rate expands, so it takes the spare height of a taller window.
    gtk_box_pack_start(GTK_BOX(right), options, FALSE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(right), rate, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(right), buttons, FALSE, TRUE, 0);
    gtk_widget_show(options);
    gtk_widget_show(rate);
    gtk_widget_show(buttons);

    GtkWidget* rateLabel = gtk_label_new("Samplerate:");
    GtkWidget* banner = gtk_label_new(text);
    GtkWidget* windowed = gtk_check_button_new_with_label("Windowed");
    GtkWidget* sound = gtk_check_button_new_with_label("Sound");

    // Setting a check button emits "clicked": the boxes are set before the
    // callbacks are connected, so this does not change the record.
    if (!c->fullscreen) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(windowed), TRUE);
    if (c->soundstatus) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(sound), TRUE);
    g_signal_connect(windowed, "clicked", G_CALLBACK(cbWindow), nullptr);
    g_signal_connect(sound, "clicked", G_CALLBACK(cbSound), nullptr);

    // The menu starts at its first entry, "22050", whatever the record holds.
    GtkWidget* rateMenu = gtk_option_menu_new();
    GtkWidget* menu = gtk_menu_new();
    const struct {
        const char* text;
        void (*callback)(GtkWidget*, gpointer);
    } rates[] = {{"22050", cbFreq22}, {"32000", cbFreq32}, {"44100", cbFreq44}};
    for (const auto& r : rates) {
        GtkWidget* item = gtk_menu_item_new_with_label(r.text);
        // freq changes only when an entry is activated: a record that starts at 44100 still holds
        // 44100 if the menu is left alone.
        g_signal_connect(item, "activate", G_CALLBACK(r.callback), nullptr);
        gtk_widget_show(item);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_option_menu_set_menu(GTK_OPTION_MENU(rateMenu), menu);

    GtkWidget* exitButton = gtk_button_new_with_label("Exit");
    g_signal_connect(exitButton, "clicked", G_CALLBACK(deleteEventExit), nullptr);
    g_signal_connect_swapped(exitButton, "clicked", G_CALLBACK(gtk_widget_destroy), window);
    GtkWidget* runButton = gtk_button_new_with_label("Run");
    // Handlers run in the order connected: the loop is told to quit, then the window is destroyed,
    // and gtk_main returns once both are done.
    g_signal_connect(runButton, "clicked", G_CALLBACK(deleteEvent), nullptr);
    // Swapped, so gtk_widget_destroy gets window as its argument instead of the button.
    g_signal_connect_swapped(runButton, "clicked", G_CALLBACK(gtk_widget_destroy), window);

    packEach(options, {windowed, sound});
    packEach(rate, {rateLabel, rateMenu});
    packEach(left, {banner});
    packEach(buttons, {exitButton, runButton});

    // window comes last, so the dialog appears with its contents already visible.
    for (GtkWidget* w : {exitButton, runButton, windowed, sound, rateLabel, rateMenu, banner, window})
        gtk_widget_show(w);

    gtk_main();
}

void Gui::cbWindow(GtkWidget*, gpointer) { setWindowstatus(); }
void Gui::cbSound(GtkWidget*, gpointer) { setSoundstatus(); }
void Gui::cbFreq22(GtkWidget*, gpointer) { setFreq22(); }
void Gui::cbFreq32(GtkWidget*, gpointer) { setFreq32(); }
void Gui::cbFreq44(GtkWidget*, gpointer) { setFreq44(); }

// The box says the opposite of the field, but one flip per click keeps them in step: fullscreen
// true starts unticked, and a click ticks it and stores false.
void Gui::setWindowstatus() { c->fullscreen = !c->fullscreen; }
void Gui::setSoundstatus() { c->soundstatus = !c->soundstatus; }
void Gui::setFreq22() { c->freq = 22050; }
void Gui::setFreq32() { c->freq = 32000; }
void Gui::setFreq44() { c->freq = 44100; }

gint deleteEventExit(GtkWidget*, GdkEvent*, gpointer)
{
    gtk_main_quit();
    // run is [[noreturn]], so no return value follows.
    ts::shutdown.run(0);
}

gint deleteEvent(GtkWidget*, GdkEvent*, gpointer)
{
    gtk_main_quit();
    return FALSE;
}

}  // namespace tdl
