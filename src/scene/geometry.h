// Where the scenes' placing and the pictures' painting meet: the rows that
// pictures stand on and the sizes of the pictures the scenes lay side by
// side. A picture h rows high that stands on row r covers rows r - h to
// r - 1. The scenes place pictures by these numbers, texgen paints the
// pictures to fit them (tools/texgen) and the data tests check the
// generated pictures against them. The screen itself is show::kScreenWidth
// x kScreenHeight (show.h).
//
// Plain constants only: no library, so that the generators can include it.
#pragma once

#include "scene/show.h"

namespace show {

// The screen's middle column: the pole of both dances stands centred on it,
// and the intro centres its pictures on it.
constexpr int kScreenCentreX = kScreenWidth / 2;

// The intro's rows: the logo's top and the title picture's top.
constexpr int kLogoRow = 100;
constexpr int kTitleRow = 310;

// The street scene's ground line: the first dance's pole and dancers stand
// on it on "midsky", the nearest houses ("houselayer3", "houselayer4") and
// the street's sky ("streetsky") end on it, the far pavement begins below
// it, and the pole riding a truck has its foot on it.
constexpr int kGroundRow = 368;
// The road: the trucks and the greeting floats stand on it.
constexpr int kRoadRow = 440;
// The end scene's dance floor on "enddance": the pole's and dancers' feet.
constexpr int kEndFloorRow = 440;
// The pole on a truck: its left edge this far right of the truck's.
constexpr int kPoleOnTruckX = 35;

// The street's strips, top to bottom, tiled across the screen: the far
// pavement ("sidewalk1", eight tiles to the screen), the road ("road",
// "roadcrossing") and the near pavement ("sidewalk2_0"), seven tiles each.
constexpr int kSidewalk1Width = 80, kSidewalk1Height = 19;
constexpr int kRoadTileWidth = 92, kRoadHeight = 72;
constexpr int kSidewalk2Width = 92, kSidewalk2Height = 100;
constexpr int kSidewalk1Bottom = kGroundRow + kSidewalk1Height;  // the rows each strip stands on
constexpr int kRoadBottom = kSidewalk1Bottom + kRoadHeight;
constexpr int kSidewalk2Bottom = kScreenHeight;

// The separator column between two panels: "seperator" tiles stacked down
// the screen.
constexpr int kSeparatorWidth = 10, kSeparatorHeight = 32;
// A glyph of the bitmap font "font".
constexpr int kGlyphWidth = 19, kGlyphHeight = 32;

// The end scene's stage: the dance, composed at screen size, squeezed to this
// width beside the credits.
constexpr int kEndStageWidth = 420;

static_assert(8 * kSidewalk1Width == kScreenWidth, "eight far-pavement tiles make the screen's width");
static_assert(6 * kRoadTileWidth < kScreenWidth && 7 * kRoadTileWidth >= kScreenWidth,
              "seven road tiles cover the screen's width");
static_assert(6 * kSidewalk2Width < kScreenWidth && 7 * kSidewalk2Width >= kScreenWidth,
              "seven near-pavement tiles cover the screen's width");
static_assert(kScreenHeight % kSeparatorHeight == 0, "separator tiles stack to the screen's height exactly");

}  // namespace show
