// Every picture the demo reads: its directory under data/textures, its key
// (the file name without ".png") and its painter.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "image.h"

namespace texgen {

struct Picture {
    std::string dir;   // "" for the top directory
    std::string key;
    std::function<Image()> paint;
};

const std::vector<Picture>& allPictures();

// The six greeting banners in the order the truck pulls them.
const std::vector<std::string>& greetNames();

}  // namespace texgen
