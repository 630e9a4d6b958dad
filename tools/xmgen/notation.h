// The note notation of the score: pitch names ("C4", "F#5", "Bb3") and
// melodies written as "A4/2 D5/2 F#5/4 r/4": lengths in rows, "r" a rest,
// "@v" after a length that note's volume.
#pragma once

#include <string>
#include <vector>

namespace song {

// "C4", "F#5", "Bb3" -> note byte (C-4 = 49). Throws std::invalid_argument.
int pitch(const std::string& name);

// Note byte -> "C#4" (sharps).
std::string noteName(int note);

// The words of a text, split at white space.
std::vector<std::string> words(const std::string& text);

struct MelodyNote {
    int note;  // 0 = rest
    int row;
    int length;
    int volume;
};

// A melody starting at `row`, every note at `volume` unless it names its
// own. Throws std::invalid_argument on a word it cannot read.
std::vector<MelodyNote> parseLine(int row, int volume, const std::string& text);

}  // namespace song
