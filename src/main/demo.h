// What the demo is, written once: the settings it starts with, its scenes'
// constructors in order, and its start-up. The show's facts (screen size,
// the scenes' names, lengths and music, data directory, picture keys) are in
// scene/show.h. Every program
// that shows the demo starts it through here: demo, demo-direct and
// demo-win32 (run), the browser build (web_main.cpp), the capture tool, the
// scene tests and the benchmarks (the single steps).
//
// The start-up, in this order (Startup's phases; run does all of them):
//   Devices         the device manager from the settings, music volume
//   LoadingPicture  the top picture directory, the screen, "loading"
//   LoadingWait     full screen only: the loading picture stays for
//                   kLoadingWaitMs
//   Pictures        the remaining picture directories, one a step
//   Scenes          the scene manager, then the scenes in the order they
//                   run, one a step; with the last they are added to the
//                   scene manager in that order
//   Music           the module, repeating without end
//   then            the scene manager's loop
// A driver steps through them in its own way: the desktop programs all at
// once, the browser one per display refresh (its main loop cannot block),
// the capture tool on its fixed-step clock, checking for a stop signal
// between steps.
//
// Draws on tio (devices, texture store, screen), tdm (the scene interface and
// the main loop) and the scenes.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/show.h"
#include "tdl/config.h"
#include "tdm/manager.h"
#include "tdm/scenebase.h"
#include "tio/manager.h"

namespace demo {

constexpr const char* kCaption = "Torvane - tr-003: Lindoria";
// The launcher's banner: group, title and release, ending in two line feeds.
constexpr const char* kBanner = "        Torvane\ntr-003: Lindoria\n\n    Party release\n\n";

constexpr int kMusicVolume = 128;  // the mixer's largest
constexpr long kLoadingWaitMs = 1000;  // the loading picture's least time on a full screen

// dataDir + "/" + relative: the path the demo opens for a data file.
std::string dataPath(const std::string& dataDir, const char* relative);

// The settings before the launcher changes them (and those of the programs
// without a launcher): full screen, sound on, 22050 Hz, kCaption.
tdl::config defaultSettings();

// One scene of the demo, or of a test's show.
struct Scene {
    std::string name;  // for people: labels, traces
    long length;       // ms: the first scene time at which its draw reports the scene finished
    // Builds the scene (the caller owns it). The pictures must be loaded.
    std::function<tdm::Scenebase*(tio::Manager* devices)> make;
};

// The show's scenes (show::kScenes) with their constructors, in the order in
// which they are built and run.
extern const std::array<Scene, show::kScenes.size()> kScenes;

using Scenes = std::vector<std::unique_ptr<tdm::Scenebase>>;

// The device manager from the settings (show::kScreenWidth x kScreenHeight x
// kScreenDepth, the window mode, caption, sound and rate of the settings),
// then the music volume. The device objects are process-wide: a second call
// returns a handle to the same ones.
tio::Manager openDevices(const tdl::config& settings);

// Reads every picture directory, in order, without opening a screen: for
// programs that draw the scenes into the back buffer only.
void loadAllPictures(tio::Manager& devices, const std::string& dataDir);

// Builds the scenes of kScenes in order. The pictures must be loaded.
Scenes makeScenes(tio::Manager* devices);

// The start-up as steps. A driver calls step until it returns false, in its
// own time, then runs the scene manager's loop (loop()). Missing data is
// fatal as in every step of the demo (texture store); the music is not.
class Startup {
public:
    enum class Phase { Devices, LoadingPicture, LoadingWait, Pictures, Scenes, Music, Done };

    // Nothing is done yet. dataDir: the data directory (show::kDataDir in the
    // programs); scenes: the show, built in this order.
    Startup(const tdl::config& settings, std::string dataDir,
            std::vector<Scene> scenes = std::vector<Scene>(kScenes.begin(), kScenes.end()));
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    // Does the next step of the start-up; false once the music is started
    // (nothing is done then).
    bool step();
    // The phase the next step belongs to.
    Phase phase() const { return current; }

    // From the Devices step on.
    tio::Manager& devices() { return *deviceManager; }
    // From the first Scenes step on: the scene manager, which holds the
    // scenes in their order once the last is built.
    tdm::Manager& loop() { return *sceneManager; }

private:
    tdl::config settings;
    std::string dataDir;
    std::vector<Scene> show;
    Phase current = Phase::Devices;
    size_t next = 0;  // the picture directory or the scene of the current phase
    std::unique_ptr<tio::Manager> deviceManager;
    std::unique_ptr<tdm::Manager> sceneManager;
    Scenes built;  // live until the process ends
};

// The whole start-up from show::kDataDir, blocking (the loading wait in full
// screen included), then the main loop. Never returns: the process ends
// inside ts::shutdown.
[[noreturn]] void run(const tdl::config& settings);

}  // namespace demo
