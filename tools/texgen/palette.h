// The one palette of every picture: a long light midsummer evening. Every
// painter takes its colours from here, so the pictures belong together.
#pragma once

#include "image.h"

namespace texgen::pal {

// Outline of every figure and object: one dark violet hand.
constexpr Rgb ink{38, 28, 58};
constexpr Rgb inkSoft{70, 56, 96};

// Sky. streetSky is the colour the street scene fills where no picture
// covers it. The evening sky of the meadow and the street runs from
// eveningTop at row 0 through eveningHigh, eveningRose and eveningPeach to
// eveningGold at row 368, the street's pavement.
constexpr Rgb streetSky{90, 94, 255};
constexpr Rgb eveningTop{58, 84, 172};
constexpr Rgb eveningHigh{108, 132, 208};
constexpr Rgb eveningRose{200, 170, 206};
constexpr Rgb eveningPeach{250, 196, 162};
constexpr Rgb eveningGold{255, 216, 150};
constexpr Rgb cloudLit{255, 222, 200};
constexpr Rgb cloudShade{200, 150, 186};
constexpr Rgb skyHigh{72, 76, 226};
constexpr Rgb skyMid{140, 164, 255};
constexpr Rgb skyPale{196, 214, 255};
constexpr Rgb glow{255, 222, 176};
constexpr Rgb sun{255, 244, 190};
constexpr Rgb duskBlue{44, 42, 128};
constexpr Rgb duskViolet{112, 70, 170};
constexpr Rgb duskRose{232, 112, 128};
constexpr Rgb duskGold{255, 188, 112};
constexpr Rgb cloud{250, 236, 236};

// Greens.
constexpr Rgb grass{104, 176, 72};
constexpr Rgb grassLight{156, 210, 98};
constexpr Rgb grassDark{56, 126, 60};
constexpr Rgb leaf{76, 158, 62};
constexpr Rgb leafDark{34, 98, 52};
constexpr Rgb leafLight{150, 208, 90};
constexpr Rgb forest{40, 90, 70};
constexpr Rgb hill{84, 132, 110};

// Birch, wood and stone.
constexpr Rgb birch{240, 236, 224};
constexpr Rgb birchMark{56, 50, 58};
constexpr Rgb wood{184, 118, 62};
constexpr Rgb woodDark{124, 74, 42};
constexpr Rgb woodLight{222, 168, 104};
constexpr Rgb stone{196, 190, 180};
constexpr Rgb stoneDark{140, 134, 130};
constexpr Rgb asphalt{92, 90, 104};
constexpr Rgb asphaltDark{70, 68, 82};
constexpr Rgb paving{212, 200, 178};
constexpr Rgb pavingDark{168, 156, 138};
constexpr Rgb kerb{228, 222, 210};

// Houses.
constexpr Rgb faluRed{176, 48, 40};
constexpr Rgb faluDark{126, 32, 32};
constexpr Rgb ochre{236, 184, 78};
constexpr Rgb ochreDark{196, 136, 56};
constexpr Rgb paleBlue{156, 192, 226};
constexpr Rgb paleBlueDark{112, 146, 188};
constexpr Rgb mint{150, 212, 172};
constexpr Rgb mintDark{96, 160, 128};
constexpr Rgb rose{240, 150, 150};
constexpr Rgb roseDark{196, 104, 112};
constexpr Rgb linen{250, 246, 234};
constexpr Rgb linenDark{214, 204, 186};
constexpr Rgb roofSlate{78, 72, 100};
constexpr Rgb roofTile{192, 82, 56};
constexpr Rgb roofTileDark{146, 56, 44};
constexpr Rgb window{52, 60, 110};
constexpr Rgb windowLit{255, 220, 130};

// Festive colours: flags, ribbons, clothes.
constexpr Rgb red{222, 52, 48};
constexpr Rgb redDark{160, 30, 40};
constexpr Rgb yellow{255, 208, 44};
constexpr Rgb yellowDark{214, 150, 20};
constexpr Rgb blue{44, 96, 210};
constexpr Rgb blueDark{28, 58, 150};
constexpr Rgb green{56, 156, 76};
constexpr Rgb greenDark{30, 104, 56};
constexpr Rgb orange{255, 138, 40};
constexpr Rgb purple{140, 72, 196};
constexpr Rgb purpleDark{96, 44, 140};
constexpr Rgb pink{255, 128, 176};
constexpr Rgb white{252, 250, 242};
constexpr Rgb black{30, 26, 36};

// People.
constexpr Rgb skin{255, 210, 176};
constexpr Rgb skinShade{226, 164, 132};
constexpr Rgb cheek{246, 136, 128};
constexpr Rgb hairBlond{250, 214, 110};
constexpr Rgb hairBrown{128, 78, 44};
constexpr Rgb hairRed{210, 98, 40};
constexpr Rgb hairDark{54, 40, 40};

// Flowers.
constexpr Rgb poppy{232, 44, 44};
constexpr Rgb cornflower{72, 112, 240};
constexpr Rgb buttercup{255, 216, 36};
constexpr Rgb daisy{255, 255, 248};
constexpr Rgb violet{150, 76, 210};
constexpr Rgb peony{255, 120, 168};
constexpr Rgb marigold{255, 150, 30};
constexpr Rgb bluebell{112, 96, 232};
constexpr Rgb clover{210, 100, 170};

}  // namespace texgen::pal
