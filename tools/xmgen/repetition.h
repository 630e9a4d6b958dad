// Reading a module's composition from its patterns: how much of it repeats,
// and how. The rows are taken in the order the song plays them and cut into
// bars; the figures say whether the writing is built on riffs and loops
// (bars and grooves that come back exactly) or through-composed (every bar
// new), how varied the lead and the drums are, how many notes carry their
// own volume, and how far the sections thin out. Works on any XM module.
#pragma once

#include <vector>

#include "analysis.h"
#include "xmreader.h"

namespace analysis {

struct RepetitionOptions {
    int barRows = 16;
    int lead = 0;               // the lead's instrument (1-based); 0: guessed
    std::vector<int> drums;     // the drum instruments; empty: guessed
    int windowBars = 8;         // for the instrument count
};

struct Repetition {
    int bars = 0;  // whole bars with at least one note
    // Share of those bars that are an exact copy of an earlier bar: every
    // cell alike, the speed and tempo commands (Fxx) aside, which only
    // conduct. The same counting notes and instruments only.
    double exactShare = 0;
    double notesShare = 0;
    int mostRepeated = 0;  // how often the most frequent bar (exactly) occurs
    // The longest run of bars that copies, bar for bar, an earlier run the
    // same number of bars back (a bar played five times in a row gives a run
    // of four); in bars and in seconds.
    int longestLoopBars = 0;
    double longestLoopSeconds = 0;

    int lead = 0;            // the instrument read as the lead
    int leadPhrases = 0;     // 2-bar stretches in which it plays, on the grid (from an even
                             // or an odd bar) on which fewer of them differ
    int leadDistinct = 0;    // of which differ in their notes (pitch and row)
    int leadCommonest = 0;   // how often the commonest of them occurs
    int leadVolumes = 0;     // distinct volumes its notes start at

    std::vector<int> drums;  // the instruments read as drums
    int drumBars = 0;        // bars with a drum hit
    int drumDistinct = 0;    // of which differ (every drum cell alike, in row, pitch, volume and effect)
    double drumDistinctPerInstrument = 0;  // distinct one-bar patterns of each drum alone, on average

    int notes = 0;
    double volumeColumnShare = 0;  // notes carrying a set-volume in the volume column

    // Instruments struck in each window of `windowBars` bars (every window,
    // one bar apart, from the first bar with a note to the last): the
    // fewest and the most, and where (first bar, 0-based).
    int fewestInstruments = 0, fewestAt = 0;
    int mostInstruments = 0, mostAt = 0;
};

// One row as the song plays it: which pattern row, and when it starts.
struct PlayedRow {
    int pattern;
    int row;
    double seconds;
};

Repetition repetition(const xm::ReadModule& m, const std::vector<PlayedRow>& rows, const RepetitionOptions& o = {});

// The rows as the render played them.
std::vector<PlayedRow> playedRows(const xm::ReadModule& m, const Render& r);

}  // namespace analysis
