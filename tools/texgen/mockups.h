// Frames of the four scenes composed from the pictures by the placement rules
// of the scenes (positions, sizes, drawing order, nearest-neighbour scaling),
// without running the demo: a quick look at how the pictures fit together.
#pragma once

#include <map>
#include <string>

#include "image.h"

namespace texgen {

// Pictures by key; writes <dir>/mock-*.png.
void writeMockups(const std::map<std::string, Image>& pictures, const std::string& dir);

}  // namespace texgen
