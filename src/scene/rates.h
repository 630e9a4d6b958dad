// The scenes' laws of motion that the music's moments follow: how far a
// scene's persistent value moves per unit of f, and where it starts and
// stops. The scenes move by these, and tools/xmgen/moments.h steps the same
// laws frame by frame to find the frame on which a growing or moving picture
// passes a step or arrives, so a rate changed here moves the music's accent
// with it.
//
// Plain constants only: no library, so that the generators can include it.
#pragma once

#include "scene/show.h"

namespace rates {

// The intro's flower field grows by kBloomGrowth per unit of f up to
// kBloomEnd; of its kFieldRecords records the first drawn is
// (bloom / kBloomEnd) x kFieldRecords + kFirstShown, so the largest flower
// drops out each time that passes a whole number.
namespace intro {
constexpr float kBloomGrowth = 4.56f;
constexpr float kBloomEnd = 684.0f;
constexpr int kFieldRecords = 21;
constexpr int kFirstShown = 3;  // the field never shows records 0 to 2
}  // namespace intro

// The street's trucks, pixels per unit of f: they drive in from their left
// edge -W towards c, the centred left edge, the first by kDriveIn, the second
// by kSecondDriveIn times c per kDriveFrames units of f; the first drives off
// and pulls the floats at the street's speed.
namespace greets {
constexpr float kStreetSpeed = 12.8f;  // 320 a second at 25 frames a second
constexpr float kDriveIn = 2.0f;
constexpr float kSecondDriveIn = 0.5f;
constexpr float kDriveFrames = 25.0f;
}  // namespace greets

// The end's credits column rises from row kCreditsFrom by kCreditsRise rows
// per unit of f, from the scene's first call on.
namespace end {
constexpr float kCreditsFrom = float(show::kScreenHeight);  // just below the screen
constexpr float kCreditsRise = 1.4f;
}  // namespace end

}  // namespace rates
