// One painter per picture (or per family of pictures). Each returns the
// finished, keyed picture at the size the scenes need; sizes and ground lines
// are noted with each painter.
#pragma once

#include <string>

#include "image.h"

namespace texgen {

// Lettering (paint_lettering.cpp).
Image paintFont();        // 1710 x 32: glyphs of codes 33..122, 19 x 32 each
Image paintLogo();        // torvane3d
Image paintTitle();       // lindoria
Image paintSeparator();   // seperator: 10 x 32, tiles vertically
Image paintLoading();     // loading: 640 x 480

// Nature (paint_nature.cpp).
Image paintFlower(int n);      // flower0..8: square
Image paintBg0();              // 640 x 480, rolling cube backdrop
Image paintMidsky();           // 640 x 480, dance meadow, pole foot at (320, 368)
Image paintStreetSky();        // 640 x 368, the sky behind the street's house rows
Image paintEnddance();         // 640 x 480, evening dance floor, pole foot at (320, 440)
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
Image paintSidewalk1();          // 80 x 19, eight tiles make 640
Image paintSidewalk2();          // 92 x 100, seven tiles cover 640; pavement in the lower rows
Image paintRoad(bool crossing);  // 92 x 72: road, roadcrossing

// Vehicles (paint_vehicles.cpp).
Image paintTruck(int frame);                                  // tr-mobile-1, -2
Image paintBanner(const std::string& name, int index, int frame);  // greets_*: 640 wide

}  // namespace texgen
