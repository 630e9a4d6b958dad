// Where things are in the show, counted in frames of the tool's fixed-step
// clock: its end, the first frame of each scene (as the scene manager
// switches them on that clock) and the rows of the music (read from the
// module itself, so an edited module moves them). The keys that move the
// time are computed here, so they can be checked case by case.
#pragma once

#include <string>
#include <vector>

#include "main/demo.h"

namespace tool {

enum class Move {
    Back1s, Forward1s, Back10s, Forward10s, BackFrame, ForwardFrame, Start, NearEnd,
    PreviousScene, NextScene, PreviousBar, NextBar
};

class ShowMap {
public:
    // rowMs: when each row of the music begins, ms from its start.
    ShowMap(const std::vector<demo::Scene>& scenes, int fps, std::vector<double> rowMs);

    long frames() const { return frameCount; }
    int fps() const { return rate; }
    // Microseconds at which frame begins (rounded up, so that a time read
    // back as floor(us * fps / 10^6), as demo-capture --at does, is frame).
    long long frameUs(long frame) const;
    // The scene frame belongs to, and its name.
    int sceneOf(long frame) const;
    const std::string& sceneName(int scene) const { return names[static_cast<size_t>(scene)]; }
    long sceneStart(int scene) const { return starts[static_cast<size_t>(scene)]; }

    // The music's row playing at frame (-1 before the first, past the last
    // the last), and its bar and beat from 1.
    long rowOf(long frame) const;
    // Frame a move takes the show to from frame, inside the show. Previous
    // scene or bar: the start of the one on screen, or of the one before
    // when frame is its start.
    long moveTo(Move move, long frame) const;

private:
    long clamp(long frame) const;
    long firstFrameAt(double ms) const;

    int rate;
    long frameCount;
    std::vector<long> starts;
    std::vector<std::string> names;
    std::vector<double> rows;
    std::vector<long> bars;  // first frame of every bar
};

// The scene table as demo-tool --scene-table prints it: a line "LENGTH NAME"
// for each scene, the length in ms; and back (false for any other text, or
// none). Scenes read back have no constructor.
std::string sceneTableText(const std::vector<demo::Scene>& scenes);
bool parseSceneTable(const std::string& text, std::vector<demo::Scene>* scenes);

// When each row of the XM module at path begins, ms from its start: the
// order list played once, with the module's speed and tempo changes (the
// speed/tempo effect). False with the reason when the file cannot be read.
bool readRowTimes(const std::string& path, std::vector<double>* rowMs, std::string* error);

}  // namespace tool
