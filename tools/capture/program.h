// The capture program's start-up: the demo's own start-up (demo::Startup,
// main/demo.h) stepped through on the dummy video driver and the fixed-step
// clock, in a window without the loading wait and with sound off (the video
// sink renders the music itself), with a check for a stop signal between
// steps; then the run.
#pragma once

#include <string>
#include <vector>

#include "main/demo.h"

namespace capture {

// Parses args (without the program name) and captures the scenes. Never
// returns: exit status 0 when the output is complete (or after --help), 1 on
// any error, with an "Error: " line, 128 + the signal number after SIGINT,
// SIGTERM, SIGHUP or SIGQUIT. Whatever the capture had begun is removed when
// it does not complete.
[[noreturn]] void runCapture(const std::vector<std::string>& args, const std::vector<demo::Scene>& scenes);

class FrameSink;

// The run itself, for any sink: the demo's start-up over the data directory
// (checked already) on the dummy drivers and the fixed-step clock at fps,
// then every frame of the scenes to sink, as runCapture does after its
// command line. Never returns.
[[noreturn]] void renderScenes(FrameSink* sink, const std::string& dataDir, int fps, bool progress, bool digest,
                               const std::vector<demo::Scene>& scenes);

}  // namespace capture
