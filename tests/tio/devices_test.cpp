// The device manager, the screen object's start-up, input and the random
// source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "services/shutdownmanager.h"
#include "tio/manager.h"
#include "tio/random.h"
#include "testsupport.h"

using testsupport::runInChild;

namespace {

// Builds device managers, mostly with one standard 640x480 set-up, and checks what their video,
// event and sound objects do. The device tests run inside runInChild: the child prints what it
// observed, and the parent compares that text and the exit status. The separate process matters
// because the devices outlive a single manager, and because fatal errors, Escape and a closed
// window end the process. Input tests need video->init() before an event is pushed and
// event->update() after it. The random source has no such needs and is tested directly in the test
// process.
tio::Manager makeDevices(bool fullscreen = false)
{
    return tio::Manager(640, 480, 32, fullscreen, false, "Torvane - tr-003: Lindoria", false, 22050, 128);
}

// The second manager differs from the first in every argument, so a value that leaked through from
// it would show in the printed line. The expected text holds the first manager's 64, 48, 32 and
// "first", which proves that the later arguments are ignored once the devices exist.
TEST(Manager, EveryConstructionSharesTheSameFiveDevices)
{
    const auto result = runInChild([] {
        tio::Manager first(64, 48, 32, false, false, "first", false, 22050, 128);
        tio::Manager second(320, 200, 16, true, true, "second", true, 44100, 7);
        const bool same = first.video == second.video && first.sound == second.sound &&
                          first.event == second.event && first.timer == second.timer &&
                          first.texture == second.texture;
        std::printf("%d %d %d %d %s %d %d", same, second.video->width, second.video->height,
                    second.video->depth, second.video->caption.c_str(), second.video->fullscreen,
                    second.sound->enabled);
    });
    EXPECT_EQ(result.status, testsupport::kReturned);
    // The sound object is made once, with sound off: one warning only.
    EXPECT_EQ(result.out, "1 64 48 32 first 0 0");
}

TEST(Video, BackBufferExistsBeforeInitAndIsBlack)
{
    const auto result = runInChild([] {
        tio::Manager devices = makeDevices();
        SDL_Surface* b = devices.video->backbuffer;
        bool black = true;
        // Reading the pixels as one run of Uint32 is valid only at 32 bits per pixel and without
        // padding between rows. The pitch checked below confirms that: 640 pixels of 4 bytes make
        // 2560.
        for (int i = 0; i < b->w * b->h; ++i) black = black && static_cast<Uint32*>(b->pixels)[i] == 0;
        std::printf("%dx%d %d %d %d", b->w, b->h, b->format->BitsPerPixel, b->pitch, black);
        // The screen pointer stays null until init(), so code that runs between construction and
        // init() may draw to the back buffer but must not touch the screen.
        std::printf(" screen:%s", devices.video->screen ? "set" : "null");
    });
    EXPECT_EQ(result.out, "640x480 32 2560 1 screen:null");
}

TEST(Video, InitOpensTheScreenAndRegistersSdlQuit)
{
    const auto result = runInChild([] {
        tio::Manager devices = makeDevices();
        devices.video->init();
        SDL_Surface* s = devices.video->screen;
        char title[64] = "";
        // SDL hands back a pointer to its own caption text, which stays null when there is none,
        // hence the test before the copy.
        char* t = nullptr;
        SDL_WM_GetCaption(&t, nullptr);
        if (t) std::snprintf(title, sizeof title, "%s", t);
        std::printf("%dx%d %s fullscreen:%d", s->w, s->h, title, (s->flags & SDL_FULLSCREEN) != 0);
        // Flushed first because the next call ends the process, and the parent needs this text
        // whichever way that happens.
        std::fflush(stdout);
        ts::shutdown.run(0);  // SDL_Quit runs here
    });
    // The status alone would not show that run(0) ended the child; exited tells that apart from
    // the lambda simply returning, which other tests see as kReturned.
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "640x480 Torvane - tr-003: Lindoria fullscreen:0");
}

// sdl12-compat's scaling and vertical-blank settings: the screen object sets
// its defaults before SDL starts, where SDL's own environment look-up sees
// them, and leaves a value the user has set, even an empty one, as it is.
TEST(Video, DisplayDefaultsReachSdlAndTheUsersSettingsWin)
{
    struct Case {
        const char* scale;  // the user's value, or null for unset
        const char* vsync;
        const char* expected;
    };
    // The last row separates empty from unset: a vsync value of "" must survive, so the output is
    // "nearest " with nothing after the space, whereas a default would have given "nearest 1".
    const Case cases[] = {
        {nullptr, nullptr, "nearest 1"},
        {"linear", "0", "linear 0"},
        {"linear", nullptr, "linear 1"},
        {nullptr, "", "nearest "},
    };
    for (const Case& c : cases) {
        // A child for each row keeps the environment changes and the shared devices of one row
        // from reaching the next.
        const auto result = runInChild([&] {
            // Unsetting matters as much as setting, since the machine running the tests may
            // already have these variables. Both presets come before the manager is built, so that
            // the defaults meet them already in place.
            auto preset = [](const char* name, const char* value) {
                if (value) setenv(name, value, 1);
                else unsetenv(name);
            };
            preset("SDL12COMPAT_SCALE_METHOD", c.scale);
            preset("SDL12COMPAT_SYNC_TO_VBLANK", c.vsync);
            tio::Manager devices = makeDevices();
            devices.video->init();
            const char* scale = SDL_getenv("SDL12COMPAT_SCALE_METHOD");
            const char* vsync = SDL_getenv("SDL12COMPAT_SYNC_TO_VBLANK");
            std::printf("%s %s", scale ? scale : "(unset)", vsync ? vsync : "(unset)");
        });
        EXPECT_EQ(result.status, testsupport::kReturned);
        EXPECT_EQ(result.out, c.expected) << "user: " << (c.scale ? c.scale : "(unset)") << ", "
                                          << (c.vsync ? c.vsync : "(unset)");
    }
}

TEST(Video, FatalStartUpErrorsNameTheStepAndSdlsReason)
{
    const auto noDriver = runInChild([] {
        // SDL cannot find a driver of this name, so its own initialisation fails and supplies the
        // reason text.
        setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
        tio::Manager devices = makeDevices();
        devices.video->init();
    });
    EXPECT_TRUE(noDriver.exited);
    EXPECT_EQ(noDriver.status, 1);
    // rfind with start position 0 can match only at the beginning, so this is a "starts with"
    // check. The variable part, SDL's reason, is checked only for being present and for staying on
    // one line.
    EXPECT_EQ(noDriver.out.rfind("Error: Unable to init SDL: ", 0), 0u) << noDriver.out;
    EXPECT_GT(noDriver.out.size(), std::string("Error: Unable to init SDL: \n").size()) << "SDL's text follows";
    EXPECT_EQ(noDriver.out.back(), '\n');
    EXPECT_EQ(noDriver.out.find('\n'), noDriver.out.size() - 1) << "one line";

    const auto noBuffer = runInChild([] {
        // 2^20 by 2^20 pixels of 4 bytes would take 4 TiB, so creating the back buffer must fail.
        // There is no init() here: the constructor itself has to report the error and exit.
        tio::Manager devices(1 << 20, 1 << 20, 32, false, false, "x", false, 22050, 128);
    });
    EXPECT_EQ(noBuffer.status, 1);
    EXPECT_EQ(noBuffer.out.rfind("Error: Video backbuffer not created: ", 0), 0u) << noBuffer.out;

    const auto noMode = runInChild([] {
        // The expected prefix "Error: Video" also begins the back buffer message, so this case
        // accepts a refusal of depth 3 either in the constructor or in init().
        tio::Manager devices(640, 480, 3, false, false, "x", false, 22050, 128);
        devices.video->init();
    });
    EXPECT_EQ(noMode.status, 1);
    EXPECT_EQ(noMode.out.rfind("Error: Video", 0), 0u) << noMode.out;
}

// Pushes one event and lets the input object handle it.
void handle(tio::Manager& devices, SDL_Event event)
{
    // SDL copies the event into its queue, so the address of the local parameter is enough.
    // Callers run video->init() first.
    SDL_PushEvent(&event);
    devices.event->update();
}

SDL_Event keyDown(SDLKey sym)
{
    // SDL_Event is a union, so it is zeroed first to leave no stray values in the key fields that
    // are not set here.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    return e;
}

TEST(Event, EscapeAndCloseEndTheProcessWithZeroOtherKeysOnlySetLastKey)
{
    const auto other = runInChild([] {
        tio::Manager devices = makeDevices();
        devices.video->init();
        // The four numbers are the start value, the value after an empty update, and the two keys.
        // SDL 1.2 key symbols equal ASCII for these keys, hence 97 for a and 32 for space.
        std::printf("%d ", devices.event->lastKey);
        devices.event->update();  // nothing pending: nothing changes
        std::printf("%d ", devices.event->lastKey);
        handle(devices, keyDown(SDLK_a));
        std::printf("%d ", devices.event->lastKey);
        handle(devices, keyDown(SDLK_SPACE));
        std::printf("%d", devices.event->lastKey);
    });
    EXPECT_EQ(other.status, testsupport::kReturned);
    EXPECT_EQ(other.out, "0 0 97 32");

    const auto escape = runInChild([] {
        tio::Manager devices = makeDevices();
        devices.video->init();
        handle(devices, keyDown(SDLK_ESCAPE));
        // Reached only if update() returns. The expected empty output therefore shows that the
        // process ended inside update(), not merely that it ended with status 0.
        std::printf("still running");
    });
    EXPECT_TRUE(escape.exited);
    EXPECT_EQ(escape.status, 0);
    EXPECT_EQ(escape.out, "");

    const auto quit = runInChild([] {
        tio::Manager devices = makeDevices();
        devices.video->init();
        SDL_Event e{};
        e.type = SDL_QUIT;
        handle(devices, e);
        std::printf("still running");
    });
    EXPECT_TRUE(quit.exited);
    EXPECT_EQ(quit.status, 0);
    EXPECT_EQ(quit.out, "");
}

TEST(Random, EveryConstructionRestartsTheSameSequence)
{
    // The first five values are stored before the second object is built, because the comparison
    // is with a sequence that has already advanced. Both ends of the range 0 to 1 are allowed, and
    // the final inequality rules out a source that repeats one constant.
    tio::Random first;
    std::vector<float> a;
    for (int i = 0; i < 5; ++i) a.push_back(first.get());
    tio::Random second;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(second.get(), a[i]);
        EXPECT_GE(a[i], 0.0f);
        EXPECT_LE(a[i], 1.0f);
    }
    EXPECT_NE(a[0], a[1]);
}

}  // namespace
