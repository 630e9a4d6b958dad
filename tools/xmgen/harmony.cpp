/*
 * Turns chord symbols into pitch classes laid out over rows, and from those picks actual notes.
 * chord() parses one symbol, progression() sets the parsed chords end to end, and voicing(),
 * harmonyLine() and bassNote() work from the result. Pitch classes count from C = 0 but notes from
 * 1, hence (note - 1) % 12 wherever the two are compared. Nothing is kept between calls, so smooth
 * voice leading depends on the caller passing the last voicing back in.
 */
#include "harmony.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "notation.h"
#include "timeline.h"

namespace song {

namespace {

// Leaves `i` just past the letter and accidental, so the caller reads on from there. A flat adds
// 11 instead of taking 1, so the sum can't go negative: Bb is 11 + 11 = 22, hence 10.
int pitchClass(const std::string& name, size_t& i)
{
    static const int semitone[] = {9, 11, 0, 2, 4, 5, 7};
    int pc = semitone[name.at(i) - 'A'];
    ++i;
    if (i < name.size() && name[i] == '#') pc += 1, ++i;
    else if (i < name.size() && name[i] == 'b') pc += 11, ++i;
    return pc % 12;
}

}  // namespace

Chord chord(const std::string& symbol)
{
    size_t i = 0;
    Chord c;
    c.root = pitchClass(symbol, i);
    std::string quality = symbol.substr(i);
    c.bass = c.root;
    // The slash bass comes off before the quality is matched: "D/F#" gives root 2, bass 6 and an
    // empty quality, so a major triad.
    const size_t slash = quality.find('/');
    if (slash != std::string::npos) {
        size_t j = slash + 1;
        c.bass = pitchClass(quality, j);
        quality = quality.substr(0, slash);
    }
    std::vector<int> intervals;
    if (quality.empty()) intervals = {0, 4, 7};
    else if (quality == "m") intervals = {0, 3, 7};
    else if (quality == "7") intervals = {0, 4, 7, 10};
    else if (quality == "m7") intervals = {0, 3, 7, 10};
    else if (quality == "maj7") intervals = {0, 4, 7, 11};
    else if (quality == "sus4") intervals = {0, 5, 7};
    else if (quality == "add9") intervals = {0, 4, 7, 14};
    else throw std::invalid_argument("chord " + symbol);
    for (int iv : intervals) c.tones.push_back((c.root + iv) % 12);
    return c;
}

std::vector<Span> progression(int row, const std::string& text)
{
    std::vector<Span> spans;
    for (const std::string& w : words(text)) {
        const size_t colon = w.find(':');
        const int length = colon == std::string::npos ? kBar : std::stoi(w.substr(colon + 1));
        spans.push_back({chord(w.substr(0, colon)), row, length});
        row += length;
    }
    return spans;
}

std::vector<int> voicing(const Chord& c, int lo, int hi, const std::vector<int>& previous)
{
    std::vector<int> pcs = c.tones;
    // The search fills exactly three voices, so a four-tone chord has to lose one; the root stands
    // first.
    if (pcs.size() > 3) pcs.erase(pcs.begin());
    std::vector<int> best;
    double bestCost = 1e9;
    std::vector<int> choice(3);
    std::function<void(size_t)> search = [&](size_t k) {
        if (k == pcs.size()) {
            std::vector<int> v = choice;
            std::sort(v.begin(), v.end());
            if (v[0] == v[1] || v[1] == v[2]) return;
            double cost = 0;
            // Voices are compared from low to high, so `previous` must hold three notes in
            // ascending order, as the returned voicing does.
            for (size_t i = 0; i < 3; ++i)
                cost += previous.empty() ? std::abs(v[i] - (lo + hi) / 2.0) : std::abs(v[i] - previous[i]);
            cost += (v[2] - v[0]) * 0.01;  // prefer close positions on ties
            if (cost < bestCost) bestCost = cost, best = v;
            return;
        }
        for (int n = lo; n <= hi; ++n) {
            if ((n - 1) % 12 != pcs[k]) continue;
            choice[k] = n;
            search(k + 1);
        }
    };
    search(0);
    if (best.empty()) throw std::logic_error("no voicing in range");
    return best;
}

std::string harmonyLine(int row, const std::string& text, const std::vector<Span>& spans)
{
    auto inKey = [](int note) {
        const int pc = (note - 1) % 12;
        return pc == 2 || pc == 4 || pc == 6 || pc == 7 || pc == 9 || pc == 11 || pc == 1;
    };
    std::ostringstream out;
    for (const MelodyNote& n : parseLine(row, 0, text)) {
        if (n.note == 0) {
            out << "r/" << n.length << ' ';
            continue;
        }
        int h = inKey(n.note - 3) ? n.note - 3 : n.note - 4;
        const Span* span = nullptr;
        for (const Span& sp : spans)
            if (n.row >= sp.row && n.row < sp.row + sp.length) span = &sp;
        if (!span) throw std::logic_error("harmony outside the chords");
        const std::vector<int>& tones = span->chord.tones;
        auto chordTone = [&](int note) { return std::find(tones.begin(), tones.end(), (note - 1) % 12) != tones.end(); };
        // Short notes off the beat may keep a third outside the chord. For F#4 on a beat over A,
        // the third is D4, so the walk down from D#4 ends on C#4.
        if ((n.row % kBeat == 0 || n.length >= kBeat) && !chordTone(h)) {
            h = n.note - 3;
            while (!chordTone(h)) --h;
        }
        out << noteName(h) << '/' << n.length << ' ';
    }
    return out.str();
}

int bassNote(const Chord& c)
{
    const int d2 = pitch("D2");
    // The + 12 keeps C and C# from giving a negative remainder: C becomes D2 + 10, which is C3.
    int n = d2 + ((c.bass - 2 + 12) % 12);
    return n;
}

}  // namespace song
