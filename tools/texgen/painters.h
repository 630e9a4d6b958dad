// One painter per picture (or per family of pictures). Each returns the
// finished, keyed picture at the size the scenes need; sizes and ground lines
// are noted with each painter, by the names of scene/geometry.h where the
// scenes rely on them (the screen is show::kScreenWidth x kScreenHeight).
#pragma once

#include <string>

#include "image.h"
#include "scene/geometry.h"

namespace texgen {

// Lettering (paint_lettering.cpp).
Image paintFont();        // glyphs of codes 33..122, kGlyphWidth x kGlyphHeight each, in one row
Image paintLogo();        // torvane3d
Image paintTitle();       // lindoria
Image paintSeparator();   // seperator: kSeparatorWidth x kSeparatorHeight, tiles vertically
Image paintLoading();     // loading: the screen's size

// Nature (paint_nature.cpp).
Image paintFlower(int n);      // flower0..8: square
Image paintBg0();              // the screen's size, rolling cube backdrop
Image paintMidsky();           // the screen's size, dance meadow, pole foot at (kScreenCentreX, kGroundRow)
Image paintStreetSky();        // kScreenWidth x kGroundRow, the sky behind the street's house rows
Image paintEnddance();         // the screen's size, evening dance floor, pole foot at (kScreenCentreX, kEndFloorRow)
Image paintFestpole();         // the maypole, foot on its bottom row

// People (paint_people.cpp).
Image paintBoy(int n);    // boy1..5, feet on the bottom row
Image paintGirl(int n);   // girl1..4

// Town (paint_town.cpp).
Image paintHouseLayer1(int variant);   // houselayer1 (0), houselayer1_1 (1): far skyline
Image paintHouseRow(int variant);      // houselayer2_0, houselayer2_1: 640 wide, join each other
Image paintHouseLayer3();              // 640 wide, wraps onto itself
Image paintHouseLayer4();              // 640 wide, the final town square

// Street (paint_street.cpp).
Image paintSidewalk1();          // kSidewalk1Width x kSidewalk1Height, eight tiles make the screen's width
Image paintSidewalk2();          // kSidewalk2Width x kSidewalk2Height, seven tiles cover the screen; pavement below
Image paintRoad(bool crossing);  // kRoadTileWidth x kRoadHeight: road, roadcrossing

// Vehicles (paint_vehicles.cpp).
Image paintTruck(int frame);                                  // tr-mobile-1, -2: stand on kRoadRow
Image paintBanner(const std::string& name, int index, int frame);  // greets_*: the screen's width, on kRoadRow

}  // namespace texgen
