/*
 * Turns scene lengths and the times of the music's rows into frame numbers, and answers lookups
 * and time keys from them. The constructor builds ascending lists of the first frames of scenes
 * and bars; the lookups and the scene and bar moves are binary searches, so these lists must stay
 * sorted. The free functions supply the input: the scene table as text and back, and the row times
 * of a module. Both readers write their result only on success, so a caller keeps its old values
 * after a failure.
 */
#include "showmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "timeline.h"
#include "tio/fixedclock.h"
#include "xmreader.h"
#include "xmwriter.h"

namespace tool {

ShowMap::ShowMap(const std::vector<demo::Scene>& scenes, int fps, std::vector<double> rowMs)
    : rate(fps), rows(std::move(rowMs))
{
    std::vector<long> lengths;
    for (const demo::Scene& s : scenes) {
        // Taken before this scene's own length is added, so it counts the frames of the scenes
        // before it.
        starts.push_back(tio::framesOfScenes(lengths, fps));
        names.push_back(s.name);
        lengths.push_back(s.length);
    }
    frameCount = tio::framesOfScenes(lengths, fps);
    for (size_t row = 0; row < rows.size(); row += song::kBar) bars.push_back(firstFrameAt(rows[row]));
}

long long ShowMap::frameUs(long frame) const
{
    // At 60 fps frame 1 begins at (1000000 + 59) / 60 = 16667 us, and 16667 * 60 / 1000000 leads
    // back to 1, where 16666 would give 0.
    return (static_cast<long long>(frame) * 1000000 + rate - 1) / rate;
}

long ShowMap::firstFrameAt(double ms) const
{
    // A row at 120 ms lies at 7.2 frames at 60 fps, so frame 8 is the first to have it. The small
    // subtraction keeps a rounding error from pushing a row that falls exactly on a frame to the
    // next one.
    return static_cast<long>(std::ceil(ms * rate / 1000.0 - 1e-9));
}

int ShowMap::sceneOf(long frame) const
{
    // The scene is the one before the first start beyond frame, so a frame equal to a start
    // already belongs to the new scene.
    const auto after = std::upper_bound(starts.begin(), starts.end(), frame);
    return after == starts.begin() ? 0 : static_cast<int>(std::distance(starts.begin(), after) - 1);
}

long ShowMap::rowOf(long frame) const
{
    const double ms = static_cast<double>(frame) * 1000.0 / rate;
    const auto after = std::upper_bound(rows.begin(), rows.end(), ms + 1e-9);
    return static_cast<long>(std::distance(rows.begin(), after)) - 1;
}

long ShowMap::clamp(long frame) const
{
    return std::max(0L, std::min(frame, frameCount - 1));
}

namespace {

// The last of the sorted starts before frame, or frame itself when none is.
long previousOf(const std::vector<long>& starts, long frame)
{
    // With starts 0, 100 and 250, frame 120 gives 100, frame 100 gives 0, and frame 0 stays where
    // it is.
    const auto at = std::lower_bound(starts.begin(), starts.end(), frame);
    return at == starts.begin() ? frame : *std::prev(at);
}

// The first of the sorted starts after frame, or frame itself.
long nextOf(const std::vector<long>& starts, long frame)
{
    const auto at = std::upper_bound(starts.begin(), starts.end(), frame);
    return at == starts.end() ? frame : *at;
}

}  // namespace

long ShowMap::moveTo(Move move, long frame) const
{
    switch (move) {
    case Move::Back1s: return clamp(frame - rate);
    case Move::Forward1s: return clamp(frame + rate);
    case Move::Back10s: return clamp(frame - 10L * rate);
    case Move::Forward10s: return clamp(frame + 10L * rate);
    case Move::BackFrame: return clamp(frame - 1);
    case Move::ForwardFrame: return clamp(frame + 1);
    case Move::Start: return 0;
    case Move::NearEnd: return clamp(frameCount - 5L * rate);
    case Move::PreviousScene: return clamp(previousOf(starts, frame));
    case Move::NextScene: return clamp(nextOf(starts, frame));
    case Move::PreviousBar: return clamp(previousOf(bars, frame));
    case Move::NextBar: return clamp(nextOf(bars, frame));
    }
    return frame;
}

std::string sceneTableText(const std::vector<demo::Scene>& scenes)
{
    std::string text;
    for (const demo::Scene& s : scenes) text += std::to_string(s.length) + " " + s.name + "\n";
    return text;
}

bool parseSceneTable(const std::string& text, std::vector<demo::Scene>* scenes)
{
    std::vector<demo::Scene> read;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        // The first blank ends the length, so a name may hold blanks itself; an empty line fails
        // the whole table.
        if (space == 0 || space == std::string::npos || space + 1 == line.size() ||
            line.find_first_not_of("0123456789") != space)
            return false;
        const long length = std::atol(line.substr(0, space).c_str());
        if (length <= 0) return false;
        read.push_back({line.substr(space + 1), length, nullptr});
    }
    if (read.empty()) return false;
    *scenes = std::move(read);
    return true;
}

bool readRowTimes(const std::string& path, std::vector<double>* rowMs, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        *error = "cannot read " + path;
        return false;
    }
    xm::ReadModule module;
    try {
        module = xm::read(bytes);
    } catch (const std::exception& e) {
        *error = path + ": " + e.what();
        return false;
    }
    *rowMs = xm::rowTimes(module.speed > 0 ? module.speed : 6, module.bpm > 0 ? module.bpm : 125, module.orders,
                          module.patterns, 2500.0);
    rowMs->pop_back();  // the end of the song
    return true;
}

}  // namespace tool
