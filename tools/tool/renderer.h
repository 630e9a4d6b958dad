// The renderer of demo-tool: a headless process that renders the show as
// demo-capture does (capture::renderScenes: the demo's start-up and scene
// manager on the dummy drivers and the fixed-step clock at kFps), and whose
// frames go to the window process instead of a file.
//
// Seeking without replaying from the start: fork copies the whole state of
// the show (the scenes' persistent values, the effects, the texture store
// with its handed-over snapshots, the C library's random state, the back
// buffer, the scene manager's place and the clock), so a process that stops
// at a frame and waits is a checkpoint of everything, and copy-on-write keeps
// it cheap. The process that renders forward, the runner, forks such a
// checkpoint every kCheckpointInterval frames (the first time it gets
// there; on a long run to a far target only about every ten seconds, so
// that a cold start is not slowed by them); a seek asks the nearest
// checkpoint at or before the target to fork a new runner, which renders
// on to it. Fillers, forked by a checkpoint before a stretch that has none,
// render through it without sending anything and leave the checkpoints
// there, so that in the end every seek starts less than an interval before
// its frame. The first process of a renderer build waits as the checkpoint
// of frame 0. A checkpoint costs the pages the runner has written since
// (about 2 MB), so the interval trades memory for the length of a seek.
//
// Every process is a checkpoint or a runner with a link of its own to the
// window process (link.h), and ends when that link closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tool {

constexpr int kFps = 60;
constexpr int kCheckpointInterval = 20;  // frames, by default
constexpr long kLongRunFrames = 10 * kFps;
// The cores from which a renderer draws on two of them (rowpool.h).
constexpr int kRowPoolCores = 4;
// The shared table of the frames that have a checkpoint: one byte per
// frame, enough for an hour.
constexpr size_t kCheckpointTableSize = 3600 * kFps;

// The renderer process: connects to the window process's listening socket
// at address, as a process of the given generation, with the shared
// checkpoint table in the file tableFd (kCheckpointTableSize bytes, zero),
// a checkpoint every `interval` frames. Never returns.
[[noreturn]] void runRenderer(const std::string& dataDir, const std::string& address, int64_t generation,
                              int tableFd, int interval);

}  // namespace tool
