// The capture program's start-up: the demo's own start-up steps (main/demo.h:
// devices, top picture directory, screen, loading picture, the other picture
// directories), on the dummy video driver and the fixed-step clock, in a
// window without the loading wait and with sound off (the video sink renders
// the music itself); then the scene manager, the scenes and the run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tdm/scenebase.h"
#include "tio/manager.h"

namespace capture {

struct SceneEntry {
    std::string name;     // for labels
    long nominalMs;       // its length: it ends on its first frame with t >= nominalMs
    std::function<tdm::Scenebase*(tio::Manager*)> make;  // called once, after the pictures are loaded
};

// Parses args (without the program name) and captures the scenes. Never
// returns: exit status 0 when the output is complete (or after --help), 1 on
// any error, with an "Error: " line, 128 + the signal number after SIGINT,
// SIGTERM, SIGHUP or SIGQUIT. Whatever the capture had begun is removed when
// it does not complete.
[[noreturn]] void runCapture(const std::vector<std::string>& args, const std::vector<SceneEntry>& scenes);

}  // namespace capture
