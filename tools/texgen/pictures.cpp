/*
 * Pairs each entry of the demo's picture list with the function that paints it. allPictures walks
 * show::kPictureFiles and takes the painter for each key out of the map that painters() builds, so
 * that a key or a painter without its partner raises an error. greetNames cuts the banner names
 * out of the banner keys. Both lists are built on the first call and then handed out by reference;
 * a build that throws is tried again on the next call.
 */
#include "pictures.h"

#include <map>
#include <stdexcept>

#include "painters.h"
#include "scene/show.h"

namespace texgen {

namespace {

// The folder of a picture directory under the textures directory: "" for
// the top one.
std::string folderOf(show::Directory directory)
{
    // Takes for granted that any other path starts with the top one and a slash: with top "a/b"
    // and path "a/b/c", substr(4) leaves "c".
    const std::string top = show::kPictureDirectories[show::kTop];
    const std::string path = show::kPictureDirectories[directory];
    return path == top ? "" : path.substr(top.size() + 1);
}

// The painter of every key.
std::map<std::string, std::function<Image()>> painters()
{
    std::map<std::string, std::function<Image()>> p;
    p[show::kLoading] = paintLoading;
    // Flowers are numbered from 0, boys and girls from 1. The lambdas copy n, as they run long
    // after the loop has ended.
    for (int n = 0; n < int(show::kFlowerKeys.size()); ++n) p[show::kFlowerKeys[n]] = [n] { return paintFlower(n); };
    for (int n = 0; n < int(show::kBoyKeys.size()); ++n) p[show::kBoyKeys[n]] = [n] { return paintBoy(n + 1); };
    for (int n = 0; n < int(show::kGirlKeys.size()); ++n) p[show::kGirlKeys[n]] = [n] { return paintGirl(n + 1); };
    p[show::kFestpole] = paintFestpole;
    // Frames count from 1 but the key array from 0, hence frame - 1. greetNames is called when a
    // banner is painted, not while this map is filled.
    for (int i = 0; i < int(show::kBannerKeys.size()); ++i)
        for (int frame = 1; frame <= 2; ++frame)
            p[show::kBannerKeys[i][frame - 1]] = [i, frame] { return paintBanner(greetNames()[i], i, frame); };
    p[show::kFont] = paintFont;
    p[show::kLogo] = paintLogo;
    p[show::kTitle] = paintTitle;
    p[show::kSeparator] = paintSeparator;
    p[show::kCubeBackground] = paintBg0;
    p[show::kMidsky] = paintMidsky;
    p[show::kStreetSky] = paintStreetSky;
    p[show::kEndDance] = paintEnddance;
    p[show::kHouses1] = [] { return paintHouseLayer1(0); };
    p[show::kHouses1Right] = [] { return paintHouseLayer1(1); };
    p[show::kHouseRow0] = [] { return paintHouseRow(0); };
    p[show::kHouseRow1] = [] { return paintHouseRow(1); };
    p[show::kHouses3] = paintHouseLayer3;
    p[show::kHouses4] = paintHouseLayer4;
    p[show::kSidewalk1] = paintSidewalk1;
    p[show::kSidewalk2] = paintSidewalk2;
    p[show::kRoad] = [] { return paintRoad(false); };
    p[show::kRoadCrossing] = [] { return paintRoad(true); };
    p[show::kTruck1] = [] { return paintTruck(1); };
    p[show::kTruck2] = [] { return paintTruck(2); };
    return p;
}

}  // namespace

const std::vector<std::string>& greetNames()
{
    // The name on each banner: its key between "greets_" and the frame number.
    static const std::vector<std::string> names = [] {
        const std::string prefix = "greets_";
        std::vector<std::string> n;
        for (const auto& frames : show::kBannerKeys) {
            // Only the key of the first frame is read, as both frames show the same name.
            const std::string key = frames[0];
            if (key.compare(0, prefix.size(), prefix) != 0 || key.back() != '1')
                throw std::logic_error("a banner key is not greets_<name>1: " + key);
            // For "greets_abc1" this takes 11 - 7 - 1 = 3 characters from position 7: "abc".
            n.push_back(key.substr(prefix.size(), key.size() - prefix.size() - 1));
        }
        return n;
    }();
    return names;
}

const std::vector<Picture>& allPictures()
{
    static const std::vector<Picture> pictures = [] {
        auto paint = painters();
        std::vector<Picture> p;
        for (const show::PictureFile& file : show::kPictureFiles) {
            const auto painter = paint.find(file.key);
            if (painter == paint.end()) throw std::logic_error(std::string("no painter for the picture ") + file.key);
            p.push_back({folderOf(file.directory), file.key, painter->second});
            // Leaves only unlisted painters for the check after the loop, and makes a key listed
            // twice fail as having no painter. The entry must be copied before this, as erasing
            // ends the iterator.
            paint.erase(painter);
        }
        if (!paint.empty()) throw std::logic_error("a painter for a picture the demo does not read: " + paint.begin()->first);
        return p;
    }();
    return pictures;
}

}  // namespace texgen
