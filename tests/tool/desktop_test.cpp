// demo-tool as a person uses it: its window on a virtual desktop, real keys
// through the X test extension, the status lines it prints.
#include <gtest/gtest.h>

#include "desktop.h"
#include "testsupport.h"
#include "toolsession.h"

namespace {

// Runs the tool on a virtual display, finds its window by this exact caption, then sends keys and
// polls the printed output for each one's effect. Waits are bounded, so a missing line fails the
// test instead of hanging it.
constexpr const char* kCaption = "demo-tool: tr-003: Lindoria";

TEST(Desktop, KeysInTheWindowMoveTheShow)
{
    if (!desktop::xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    desktop::Desktop screen(false);
    testsupport::TempDir dir;
    desktop::Program tool(
        {toolsession::program(), "--paused", "--no-watch", "--keep", "0", "--at", "30", "--shots", dir.path()},
        {"DISPLAY=" + screen.display(), "SDL_VIDEODRIVER=x11"}, toolsession::binDir(), dir.path());
    desktop::Window w = 0;
    // Also stops when the tool exits early; w is then still 0 and the next assertion prints its
    // output.
    ASSERT_TRUE(desktop::waitUntil(60, [&] {
        const auto found = screen.windowsNamed(kCaption);
        if (!found.empty()) w = found.front();
        return w != 0 || !tool.running();
    }));
    ASSERT_NE(w, 0u) << tool.out();
    // Searches everything printed so far, so a text that had already appeared would match at once.
    auto sawLine = [&](const std::string& text) {
        return desktop::waitUntil(60, [&] { return tool.out().find(text) != std::string::npos; });
    };
    ASSERT_TRUE(sawLine("Frame 1800 ")) << tool.out();
    screen.focus(w);
    struct Case {
        const char* key;
        const char* line;
    };
    // Order matters, as each step starts from the last frame: 1800 + 60 = 1860, + 600 = 2460, - 1
    // = 2459, then 0.
    const Case cases[] = {{"Right", "Frame 1860 "}, {"Next", "Frame 2460 "}, {"Down", "Frame 2459 "},
                          {"Home", "Frame 0 "},     {"period", "bar 2:1 "},  {"s", "Screenshot "}};
    for (const Case& c : cases) {
        screen.key(c.key);
        EXPECT_TRUE(sawLine(c.line)) << c.key << ":\n" << tool.out();
    }
    screen.key("Escape");
    ASSERT_TRUE(tool.wait(30));
    EXPECT_TRUE(tool.exited());
    EXPECT_EQ(tool.status(), 0);
}

}  // namespace
