// Shared fixtures of the scene tests: the device handle (no screen, no
// sound: scenes draw into the back buffer only), small pictures of known
// colours filed into the texture store under the keys the scenes ask for, and
// a way to run a test body in a fresh process, since every scene keeps its
// animation state in values of static lifetime.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <functional>

#include "tio/manager.h"

namespace scenetest {

// 640 x 480 back buffer, windowed, sound off. Made on first use.
tio::Manager* devices();

// Glyph cells of the "font" sheet: white with a magenta last column, so each
// character shows as an 18 x 32 white block and the gap stays see-through.
constexpr uint32_t kGlyph = 0x00FFFFFF;
constexpr uint32_t kLogo = 0x00C80A0A;       // "torvane3d", 200 x 100
constexpr uint32_t kTitle = 0x000AC80A;      // "lindoria", 300 x 60
constexpr uint32_t kSeparator = 0x00FFFF00;  // "seperator", 10 x 32
constexpr uint32_t kBackground = 0x00203040; // "bg0", 640 x 480
constexpr uint32_t kIntroScreen = 0x00804020;  // a stand-in "introscreen"
constexpr uint32_t kSentinel = 0x00123456;   // what the back buffer held before
uint32_t flowerColour(int k);                // "flower<k>", 40 x 40, k = 0..8

// File the pictures each scene needs (replacing earlier ones).
void addIntroPictures();
void addRollingCubePictures();

void fillBackbuffer(uint32_t colour);
uint32_t screenAt(int x, int y);

// Runs body in a forked child with the scenes' static state as the parent
// left it (untouched, as long as the parent never draws a scene), and fails
// the calling test if any check in the child failed or the child crashed.
void inFreshProcess(const std::function<void()>& body, double timeoutSeconds = 120.0);

}  // namespace scenetest
