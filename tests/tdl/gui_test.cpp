// The launcher dialog inside the test process: tdl::Gui builds it on a
// virtual X display, a timer in the toolkit's main loop drives it with the
// signals that clicks and menu choices emit, and the widget tree and the
// settings record show what it did. Each run happens in a child process,
// because the toolkit is initialised once per process and "Exit" ends it.
#include "tdl/gui.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "desktop.h"
#include "gtest/gtest.h"
#include "testsupport.h"

namespace {

const char* const kCaption = "Torvane - tr-003: Lindoria";
const char* const kBanner = "        Torvane\ntr-003: Lindoria\n\n    Party release\n\n";

enum class Step { Windowed, Sound, Rate22050, Rate32000, Rate44100, Run, Exit, Close };

GtkWidget* dialogWindow()
{
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        GtkWindow* w = GTK_WINDOW(l->data);
        const char* title = gtk_window_get_title(w);
        if (title && std::string(title) == kCaption) found = GTK_WIDGET(w);
    }
    g_list_free(all);
    return found;
}

std::vector<GtkWidget*> childrenOf(GtkWidget* w)
{
    std::vector<GtkWidget*> result;
    if (!GTK_IS_CONTAINER(w)) return result;
    GList* all = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* l = all; l; l = l->next) result.push_back(GTK_WIDGET(l->data));
    g_list_free(all);
    return result;
}

GtkWidget* findByType(GtkWidget* root, GType type, const char* label = nullptr)
{
    if (G_TYPE_CHECK_INSTANCE_TYPE(root, type)) {
        const char* text = GTK_IS_BUTTON(root) ? gtk_button_get_label(GTK_BUTTON(root)) : nullptr;
        if (!label || (text && std::string(text) == label)) return root;
    }
    for (GtkWidget* child : childrenOf(root))
        if (GtkWidget* found = findByType(child, type, label)) return found;
    return nullptr;
}

std::string quoted(const char* text)
{
    std::string q = "\"";
    for (const char* p = text; *p; ++p) q += *p == '\n' ? std::string("\\n") : std::string(1, *p);
    return q + "\"";
}

// The option menu shows the label of its current item in place of the item.
std::string rateMenuText(GtkWidget* optionMenu)
{
    std::string shown = "?";
    if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(optionMenu))) shown = gtk_label_get_text(GTK_LABEL(label));
    std::string text = "shows " + quoted(shown.c_str()) + ", items";
    for (GtkWidget* item : childrenOf(gtk_option_menu_get_menu(GTK_OPTION_MENU(optionMenu)))) {
        GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
        text += " " + (label ? quoted(gtk_label_get_text(GTK_LABEL(label))) : quoted(shown.c_str()));
    }
    return text;
}

// One line per widget: type, texts, state, and how it is packed in its box.
void describe(GtkWidget* w, int depth, std::string& out)
{
    std::string line(size_t(depth) * 2, ' ');
    line += G_OBJECT_TYPE_NAME(w);
    if (GTK_IS_WINDOW(w))
        line += " " + quoted(gtk_window_get_title(GTK_WINDOW(w))) + " border " +
                std::to_string(gtk_container_get_border_width(GTK_CONTAINER(w)));
    if (GTK_IS_BOX(w)) {
        line += " spacing " + std::to_string(gtk_box_get_spacing(GTK_BOX(w)));
        if (gtk_box_get_homogeneous(GTK_BOX(w))) line += " homogeneous";
    }
    if (GTK_IS_LABEL(w)) line += " " + quoted(gtk_label_get_text(GTK_LABEL(w)));
    if (GTK_IS_BUTTON(w) && !GTK_IS_OPTION_MENU(w)) line += " " + quoted(gtk_button_get_label(GTK_BUTTON(w)));
    if (GTK_IS_CHECK_BUTTON(w)) line += gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)) ? " on" : " off";
    if (GTK_IS_OPTION_MENU(w)) line += " " + rateMenuText(w);
    GtkWidget* parent = gtk_widget_get_parent(w);
    if (parent && GTK_IS_BOX(parent)) {
        gboolean expand, fill;
        guint padding;
        GtkPackType pack;
        gtk_box_query_child_packing(GTK_BOX(parent), w, &expand, &fill, &padding, &pack);
        line += " |";
        if (expand) line += " expand";
        if (fill) line += " fill";
        line += " padding " + std::to_string(padding);
        if (pack != GTK_PACK_START) line += " at end";
    }
    if (!gtk_widget_get_visible(w)) line += " hidden";
    out += line + "\n";
    if (!GTK_IS_BUTTON(w))  // a button's label is part of the button
        for (GtkWidget* child : childrenOf(w)) describe(child, depth + 1, out);
}

struct Script {
    std::vector<Step> steps;
    bool describeFirst = false;
};

// Runs in the toolkit's main loop once the dialog is up: optionally prints
// the widget tree, then takes the steps as a user would.
gboolean drive(gpointer data)
{
    const Script* script = static_cast<const Script*>(data);
    GtkWidget* window = dialogWindow();
    if (!window) {
        std::printf("no dialog\n");
        std::fflush(stdout);
        std::_Exit(3);
    }
    if (script->describeFirst) {
        std::string tree;
        describe(window, 0, tree);
        std::fputs(tree.c_str(), stdout);
        std::fflush(stdout);
    }
    GtkWidget* optionMenu = findByType(window, GTK_TYPE_OPTION_MENU);
    const std::vector<GtkWidget*> rates = childrenOf(gtk_option_menu_get_menu(GTK_OPTION_MENU(optionMenu)));
    for (Step step : script->steps) {
        switch (step) {
        case Step::Windowed: gtk_button_clicked(GTK_BUTTON(findByType(window, GTK_TYPE_CHECK_BUTTON, "Windowed"))); break;
        case Step::Sound: gtk_button_clicked(GTK_BUTTON(findByType(window, GTK_TYPE_CHECK_BUTTON, "Sound"))); break;
        case Step::Rate22050: gtk_menu_item_activate(GTK_MENU_ITEM(rates.at(0))); break;
        case Step::Rate32000: gtk_menu_item_activate(GTK_MENU_ITEM(rates.at(1))); break;
        case Step::Rate44100: gtk_menu_item_activate(GTK_MENU_ITEM(rates.at(2))); break;
        case Step::Run: gtk_button_clicked(GTK_BUTTON(findByType(window, GTK_TYPE_BUTTON, "Run"))); break;
        case Step::Exit: gtk_button_clicked(GTK_BUTTON(findByType(window, GTK_TYPE_BUTTON, "Exit"))); break;
        case Step::Close: {
            // What the window manager's close button sends.
            GdkEvent* event = gdk_event_new(GDK_DELETE);
            event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
            event->any.send_event = TRUE;
            gtk_main_do_event(event);
            gdk_event_free(event);
            break;
        }
        }
    }
    return FALSE;
}

// Builds the launcher for record in a child process, runs the script and,
// if show returns, prints the record and whether the dialog is gone.
testsupport::ChildResult runLauncher(tdl::config record, const Script& script)
{
    return testsupport::runInChild([record, &script]() mutable {
        try {
            char name[] = "demo";
            char* argv[] = {name, nullptr};
            tdl::Gui gui(1, argv, &record);
            g_timeout_add(100, drive, const_cast<Script*>(&script));
            gui.show(kBanner);
            std::printf("returned fullscreen=%d soundstatus=%d freq=%d dialog=%s\n", int(record.fullscreen),
                        int(record.soundstatus), record.freq, dialogWindow() ? "present" : "gone");
        } catch (const std::exception& e) {
            // Not back into the test framework: this is a forked copy of it.
            std::printf("exception: %s\n", e.what());
            std::fflush(stdout);
            std::_Exit(98);
        }
    });
}

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop::xvfbInstalled())
            GTEST_SKIP() << "Xvfb is not installed: the launcher tests need a virtual X server (package xvfb)";
        screen = std::make_unique<desktop::Desktop>(false);
        ASSERT_FALSE(HasFailure());
        setenv("DISPLAY", screen->display().c_str(), 1);
    }

    std::unique_ptr<desktop::Desktop> screen;
};

TEST_F(GuiTest, DialogShowsTheBannerOptionsAndButtons)
{
    const Script script{{Step::Run}, true};
    const auto r = runLauncher({true, true, 22050, kCaption}, script);
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.out,
              "GtkWindow \"Torvane - tr-003: Lindoria\" border 10\n"
              "  GtkHBox spacing 0\n"
              "    GtkVBox spacing 10 | expand fill padding 10\n"
              "      GtkLabel \"        Torvane\\ntr-003: Lindoria\\n\\n    Party release\\n\\n\" | expand fill padding 0\n"
              "    GtkVBox spacing 10 | expand fill padding 0\n"
              "      GtkHBox spacing 10 | fill padding 0\n"
              "        GtkCheckButton \"Windowed\" off | expand fill padding 0\n"
              "        GtkCheckButton \"Sound\" on | expand fill padding 0\n"
              "      GtkHBox spacing 10 | expand fill padding 0\n"
              "        GtkLabel \"Samplerate:\" | expand fill padding 0\n"
              "        GtkOptionMenu shows \"22050\", items \"22050\" \"32000\" \"44100\" | expand fill padding 0\n"
              "      GtkHBox spacing 10 | fill padding 0\n"
              "        GtkButton \"Exit\" | expand fill padding 0\n"
              "        GtkButton \"Run\" | expand fill padding 0\n"
              "returned fullscreen=1 soundstatus=1 freq=22050 dialog=gone\n");
}

// The boxes show the record as it was given; the rate menu always starts at
// 22050. Setting the boxes must not count as clicks.
TEST_F(GuiTest, DialogStartsFromTheRecordWithoutChangingIt)
{
    const Script script{{Step::Run}, true};
    const auto r = runLauncher({false, false, 44100, kCaption}, script);
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_NE(r.out.find("GtkCheckButton \"Windowed\" on"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("GtkCheckButton \"Sound\" off"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("GtkOptionMenu shows \"22050\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("returned fullscreen=0 soundstatus=0 freq=44100 dialog=gone\n"), std::string::npos) << r.out;
}

TEST_F(GuiTest, EachChoiceChangesTheRecordAtOnce)
{
    struct Case {
        const char* name;
        tdl::config start;
        std::vector<Step> steps;
        const char* result;
    };
    const tdl::config defaults{true, true, 22050, kCaption};
    const std::vector<Case> cases = {
        {"run at once", defaults, {}, "fullscreen=1 soundstatus=1 freq=22050"},
        {"windowed once", defaults, {Step::Windowed}, "fullscreen=0 soundstatus=1 freq=22050"},
        {"windowed twice", defaults, {Step::Windowed, Step::Windowed}, "fullscreen=1 soundstatus=1 freq=22050"},
        {"sound once", defaults, {Step::Sound}, "fullscreen=1 soundstatus=0 freq=22050"},
        {"sound twice", defaults, {Step::Sound, Step::Sound}, "fullscreen=1 soundstatus=1 freq=22050"},
        {"32000", defaults, {Step::Rate32000}, "fullscreen=1 soundstatus=1 freq=32000"},
        {"44100", defaults, {Step::Rate44100}, "fullscreen=1 soundstatus=1 freq=44100"},
        {"44100 then 22050", defaults, {Step::Rate44100, Step::Rate22050}, "fullscreen=1 soundstatus=1 freq=22050"},
        {"all from a windowed silent start",
         {false, false, 32000, kCaption},
         {Step::Windowed, Step::Sound, Step::Rate44100},
         "fullscreen=1 soundstatus=1 freq=44100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script script;
        for (Step step : c.steps) script.steps.push_back(step);
        script.steps.push_back(Step::Run);
        const auto r = runLauncher(c.start, script);
        ASSERT_TRUE(r.exited) << r.err;
        EXPECT_EQ(r.status, testsupport::kReturned);
        EXPECT_EQ(r.out, std::string("returned ") + c.result + " dialog=gone\n");
    }
}

// "Exit" and the window's close request end the process with status 0
// without a word; show never returns.
TEST_F(GuiTest, ExitAndCloseEndTheProcessQuietly)
{
    for (Step leave : {Step::Exit, Step::Close}) {
        SCOPED_TRACE(leave == Step::Exit ? "Exit" : "close");
        const Script script{{Step::Windowed, leave}, false};
        const auto r = runLauncher({true, true, 22050, kCaption}, script);
        ASSERT_TRUE(r.exited) << r.err;
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
}

// The toolkit takes its options out of its own copy of the command line; the
// caller's vector stays as it was, and c points at the caller's record.
TEST_F(GuiTest, ToolkitTakesItsOptionsFromACopy)
{
    const auto r = testsupport::runInChild([] {
        tdl::config record{true, true, 22050, kCaption};
        std::string words[] = {"demo", "--class", "LindoriaCheck", "rest"};
        char* argv[] = {&words[0][0], &words[1][0], &words[2][0], &words[3][0], nullptr};
        tdl::Gui gui(4, argv, &record);
        std::printf("class=%s argv=%s,%s,%s,%s c=%s\n", gdk_get_program_class(), argv[0], argv[1], argv[2], argv[3],
                    c == &record ? "record" : "other");
    });
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.out, "class=LindoriaCheck argv=demo,--class,LindoriaCheck,rest c=record\n");
}

}  // namespace
