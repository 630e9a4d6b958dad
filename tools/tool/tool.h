// demo-tool's window process: the window (the demo's own screen object,
// scaled as the demo is), the keys, the overlay, the music and the watch.
// Frames come from the renderer processes (renderers.h), already drawn; this
// process draws no scene. The time on screen is a frame of the fixed-step
// clock: playing, it follows the wall clock from the frame and moment where
// it last started; the music is started from that frame's sample at the
// moment the frame is on screen, after every seek, step, loop and un-pause.
//
// In the script mode (--script) the keys come from standard input, one name
// a line (and "reload", and "goto TIME"); after each, once its frame is on
// screen, a status line goes to standard output:
//   Frame <n> at <us>us <scene> <scene ms>ms bar <b>:<beat> row <r>
//     music <sample> <playing|paused> loop <in>:<out> <on|off> digest <hex>
//     build <n> checkpoints <c> fillers <f>
// (n: the renderer build the frame comes from, one more after each reload;
// c: its checkpoints; f: its fillers at work).
// The same line follows every key in the window too. A script's first key
// waits until the music is rendered.
#pragma once

#include <string>
#include <vector>

#include "showmap.h"
#include "tooloptions.h"

namespace tool {

// Parses the command line and runs the tool; never returns. program: the
// path of this program, started again in its renderer mode.
[[noreturn]] void runTool(const std::vector<std::string>& args, const std::string& program);

// 64-bit FNV-1a over the frame's pixel words: the status line's digest.
uint64_t frameDigest(const std::vector<uint32_t>& pixels);

}  // namespace tool
