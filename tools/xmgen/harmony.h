// Harmony: chord symbols ("D", "Bm", "A7", "Gmaj7", "Em7", "Asus4", "Dadd9",
// "D/F#") laid out as spans of rows, voiced for the accordion, the bass and
// a second voice under a melody.
#pragma once

#include <string>
#include <vector>

namespace song {

struct Chord {
    int root;                // pitch class, C = 0
    std::vector<int> tones;  // pitch classes, root first
    int bass;                // pitch class of the bass note
};

// Throws std::invalid_argument for a symbol it does not know.
Chord chord(const std::string& symbol);

struct Span {
    Chord chord;
    int row;
    int length;
};

// "D G A:8 Bm:8" from `row` on: 16 rows each unless a length is given.
std::vector<Span> progression(int row, const std::string& text);

// Three voices for a chord inside [lo, hi] (note bytes), moving as little as
// possible from `previous` (or centred in the range when there is none).
// Chords of four tones leave the root to the bass.
std::vector<int> voicing(const Chord& c, int lo, int hi, const std::vector<int>& previous);

// A second voice under a melody that starts at `row`: a third below each
// note in D major, except where a note on a beat, or one lasting a beat or
// more, would then leave the chord; there the highest chord tone at least a
// minor third below the melody note. Written in the melody notation.
std::string harmonyLine(int row, const std::string& text, const std::vector<Span>& spans);

// Root (or slash bass) of a chord as a bass note between D2 and C#3.
int bassNote(const Chord& c);

}  // namespace song
