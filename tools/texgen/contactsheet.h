// One labelled page showing every picture, for people to look at: pictures
// wider than a column are shown reduced, transparent (magenta) areas as a
// quiet checkerboard, each with its key and natural size.
#pragma once

#include <string>
#include <vector>

#include "image.h"

namespace texgen {

struct SheetEntry {
    std::string label;
    Image image;
};

// Lays the entries out on a page `width` pixels wide; scale < 1 gives a
// reduced copy of the whole page (nearest-neighbour free: cairo filtering).
Image contactSheet(const std::vector<SheetEntry>& entries, int width, double scale = 1.0);

}  // namespace texgen
