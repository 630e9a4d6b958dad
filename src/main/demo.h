// What the demo is, written once: the settings it starts with, its data (the
// picture directories in load order and the music module), its four scenes in
// order with their lengths, and its start-up. Every program that shows the
// demo starts it through here: demo, demo-direct and demo-win32 (run), the
// capture tool, the scene tests and the benchmarks (the single steps).
//
// Start-up, in this order (run does all of it):
//   openDevices         the device manager from the settings, music volume
//   showLoadingPicture  the top picture directory, the screen, "loading"
//   (full screen only)  the loading picture stays for kLoadingWaitMs
//   loadOtherPictures   the remaining picture directories
//   makeScenes          the scenes, in the order they run
//   startMusic          the module, repeating without end
//   tdm::Manager        the main loop, which never returns
// The steps are separate so that a program that must hand control back
// between them (a browser's main loop cannot block) can call them one by one.
//
// Draws on tio (devices, texture store, screen), tdm (the scene interface and
// the main loop) and the four scenes.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "tdl/config.h"
#include "tdm/scenebase.h"
#include "tio/manager.h"

namespace demo {

constexpr const char* kCaption = "Torvane - tr-003: Lindoria";
// The launcher's banner: group, title and release, ending in two line feeds.
constexpr const char* kBanner = "        Torvane\ntr-003: Lindoria\n\n    Party release\n\n";

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kScreenDepth = 32;
constexpr int kMusicVolume = 128;  // the mixer's largest
constexpr long kLoadingWaitMs = 1000;  // the loading picture's least time on a full screen

// The data directory of the programs, relative to the working directory. The
// paths below are relative to it.
constexpr const char* kDataDir = "../data";
// The picture directories in load order. The first holds the loading picture
// and is read before the screen opens; the others while it is shown.
constexpr std::array<const char*, 5> kPictureDirectories = {
    "textures", "textures/flowers", "textures/dancers", "textures/greets", "textures/other"};
constexpr const char* kLoadingPicture = "loading";
constexpr const char* kMusic = "tr-003.xm";

// dataDir + "/" + relative: the path the demo opens for a data file.
std::string dataPath(const std::string& dataDir, const char* relative);

// The settings before the launcher changes them (and those of the programs
// without a launcher): full screen, sound on, 22050 Hz, kCaption.
tdl::config defaultSettings();

// One scene of the demo.
struct Scene {
    const char* name;  // for people: labels, traces
    long length;       // ms: the first scene time at which its draw reports the scene finished
    // Builds the scene (the caller owns it). The pictures must be loaded.
    tdm::Scenebase* (*make)(tio::Manager* devices);
};

// Intro, Rolling cube, Greets, End: the order in which they are built and run.
extern const std::array<Scene, 4> kScenes;

using Scenes = std::vector<std::unique_ptr<tdm::Scenebase>>;

// The device manager from the settings (kScreenWidth x kScreenHeight x
// kScreenDepth, the window mode, caption, sound and rate of the settings),
// then the music volume. The device objects are process-wide: a second call
// returns a handle to the same ones.
tio::Manager openDevices(const tdl::config& settings);

// Reads the top picture directory, opens the screen (SDL and the video mode)
// and shows the loading picture centred on it. A missing directory or picture
// is fatal (texture store).
void showLoadingPicture(tio::Manager& devices, const std::string& dataDir);

// Reads the picture directories after the first, in order.
void loadOtherPictures(tio::Manager& devices, const std::string& dataDir);

// Reads one directory (of kPictureDirectories): for programs that do
// something between two directories.
void loadPictureDirectory(tio::Manager& devices, const std::string& dataDir, const char* directory);

// Reads every picture directory, in order, without opening a screen: for
// programs that draw the scenes into the back buffer only.
void loadAllPictures(tio::Manager& devices, const std::string& dataDir);

// Builds the scenes of kScenes in order. The pictures must be loaded.
Scenes makeScenes(tio::Manager* devices);

// Starts the music module of dataDir, repeating without end (nothing with
// sound off).
void startMusic(tio::Manager& devices, const std::string& dataDir);

// The whole start-up above from kDataDir, then the main loop. Never returns:
// the process ends inside ts::shutdown.
[[noreturn]] void run(const tdl::config& settings);

}  // namespace demo
