/*
 * Converts between note text and the numbers the song is written with. parseLine() splits a line
 * with words() and hands each name to pitch(), while noteName() goes the other way, so a generated
 * line can be parsed again. Malformed note names throw std::invalid_argument.
 */
#include "notation.h"

#include <sstream>
#include <stdexcept>

namespace song {

int pitch(const std::string& name)
{
    static const int semitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("pitch " + name);
    int s = semitone[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') ++s, ++i;
    else if (name[i] == 'b') --s, ++i;
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '7') throw std::invalid_argument("pitch " + name);
    // C0 is 1, which leaves 0 to mean a rest. An accidental may cross the octave: Cb4 is 48, the
    // same as B3.
    return (name[i] - '0') * 12 + s + 1;
}

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::string noteName(int note)
{
    static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return names[(note - 1) % 12] + std::to_string((note - 1) / 12);
}

std::vector<MelodyNote> parseLine(int row, int volume, const std::string& text)
{
    std::vector<MelodyNote> notes;
    for (const std::string& w : words(text)) {
        const size_t slash = w.find('/');
        if (slash == std::string::npos) throw std::invalid_argument("note without length: " + w);
        // Starts as a rest at the default volume. With `volume` 30, "F#5/4@40" becomes note 67 for
        // 4 rows at 40, while "r/2" stays 0 at 30 and still moves the row on.
        MelodyNote n{0, row, 0, volume};
        const std::string name = w.substr(0, slash);
        if (name != "r") n.note = pitch(name);
        const std::string rest = w.substr(slash + 1);
        const size_t at = rest.find('@');
        n.length = std::stoi(rest.substr(0, at));
        if (at != std::string::npos) n.volume = std::stoi(rest.substr(at + 1));
        notes.push_back(n);
        row += n.length;
    }
    return notes;
}

}  // namespace song
