#include "pictures.h"

#include "painters.h"

namespace texgen {

const std::vector<std::string>& greetNames()
{
    static const std::vector<std::string> names{"greets", "QXR", "VRPCrew", "murkwell", "nebulant", "dawnhollow"};
    return names;
}

const std::vector<Picture>& allPictures()
{
    static const std::vector<Picture> pictures = [] {
        std::vector<Picture> p;
        p.push_back({"", "loading", paintLoading});
        for (int n = 0; n <= 8; ++n) p.push_back({"flowers", "flower" + std::to_string(n), [n] { return paintFlower(n); }});
        for (int n = 1; n <= 5; ++n) p.push_back({"dancers", "boy" + std::to_string(n), [n] { return paintBoy(n); }});
        for (int n = 1; n <= 4; ++n) p.push_back({"dancers", "girl" + std::to_string(n), [n] { return paintGirl(n); }});
        p.push_back({"dancers", "festpole", paintFestpole});
        const auto& names = greetNames();
        for (int i = 0; i < int(names.size()); ++i)
            for (int frame = 1; frame <= 2; ++frame)
                p.push_back({"greets", "greets_" + names[i] + std::to_string(frame),
                             [i, frame] { return paintBanner(greetNames()[i], i, frame); }});
        p.push_back({"other", "font", paintFont});
        p.push_back({"other", "torvane3d", paintLogo});
        p.push_back({"other", "lindoria", paintTitle});
        p.push_back({"other", "seperator", paintSeparator});
        p.push_back({"other", "bg0", paintBg0});
        p.push_back({"other", "midsky", paintMidsky});
        p.push_back({"other", "streetsky", paintStreetSky});
        p.push_back({"other", "enddance", paintEnddance});
        p.push_back({"other", "houselayer1", [] { return paintHouseLayer1(0); }});
        p.push_back({"other", "houselayer1_1", [] { return paintHouseLayer1(1); }});
        p.push_back({"other", "houselayer2_0", [] { return paintHouseRow(0); }});
        p.push_back({"other", "houselayer2_1", [] { return paintHouseRow(1); }});
        p.push_back({"other", "houselayer3", paintHouseLayer3});
        p.push_back({"other", "houselayer4", paintHouseLayer4});
        p.push_back({"other", "sidewalk1", paintSidewalk1});
        p.push_back({"other", "sidewalk2_0", paintSidewalk2});
        p.push_back({"other", "road", [] { return paintRoad(false); }});
        p.push_back({"other", "roadcrossing", [] { return paintRoad(true); }});
        p.push_back({"other", "tr-mobile-1", [] { return paintTruck(1); }});
        p.push_back({"other", "tr-mobile-2", [] { return paintTruck(2); }});
        return p;
    }();
    return pictures;
}

}  // namespace texgen
