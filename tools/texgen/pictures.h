// Every picture the demo reads (show::kPictureFiles, made of cmake/data.cmake's
// list, in that order): its directory under data/textures, its key (the file
// name without ".png") and its painter. A key without a painter, or a
// painter without a key, is a fault of this program (std::logic_error).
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

// The names on the six greeting banners in the order the truck pulls them,
// taken from their keys.
const std::vector<std::string>& greetNames();

}  // namespace texgen
