// Where the music strikes: the accents of a rendered module, and how far a
// moment of the picture lies from the nearest one. An accent is the start of
// a note (note delays, EDx, included) of one of the prominent instruments,
// struck at a volume worth hearing, or the loudest moment of a swell (a riser
// builds to its peak instead of striking). Works on any XM module; the
// instruments are named, so another tune can name its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis.h"
#include "xmreader.h"

namespace analysis {

struct AccentOptions {
    // Instrument names (or 1-based numbers) whose note starts are accents.
    std::vector<std::string> struck = {"kick", "snare", "clap", "crash", "tom", "musette stab", "lead",
                                       "glockenspiel"};
    std::vector<std::string> swells = {"riser"};  // their loudest 10 ms is the accent
    int minVolume = 16;                           // quieter notes (ghost notes) are not accents
};

struct Accent {
    double time;  // seconds
    int instrument;
};

// Every accent of the render `r` of module `bytes` (read as `m`), in time
// order. The swells are measured on a render of each swell instrument alone,
// at the render's rate. Names that the module does not have are left out.
std::vector<Accent> accents(const std::vector<uint8_t>& bytes, const xm::ReadModule& m, const Render& r,
                            const AccentOptions& o = {});

// The accent nearest to `time` (seconds), and its distance (accent minus
// time, seconds); index -1 when there is none.
struct Nearest {
    long index = -1;
    double distance = 0;
};
Nearest nearest(const std::vector<Accent>& accents, double time);

// A moment of the picture: a line "seconds kind name" of a cue list, where
// kind is "hit" (an accent belongs there) or "silent" (silence belongs
// there). Lines starting with '#' and empty lines are skipped.
struct Cue {
    double time;
    bool silent;
    std::string name;
};
// Throws std::invalid_argument naming the line it cannot read.
std::vector<Cue> readCues(const std::string& text);

}  // namespace analysis
