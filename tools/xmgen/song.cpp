#include "song.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "synth.h"

namespace song {

namespace {

// ---------------------------------------------------------------------------
// The timeline. 16 rows to a bar, 4 to a beat, speed 6 throughout; the
// sections follow the demo's scenes:
//   intro     7 bars at 129 BPM   0.0 - 13.0 s  logo, title, flowers growing
//   cubes    14 bars at 132 BPM  13.0 - 38.5 s  rolling cubes: the build-up
//   main     28 bars at 132 BPM  38.5 - 89.5 s  the dance and the street parade
//   outro    16 bars at 132 BPM  89.5 - 118.6 s end and credits
// The last beat of the cubes and the last bar of the main theme are slowed a
// little so that the next section starts on its scene's second.
constexpr int kBar = 16;
constexpr int kBeat = 4;
constexpr int kIntroBars = 7;
constexpr int kCubesBars = 14;
constexpr int kMainBars = 28;
constexpr int kOutroBars = 16;
constexpr int kIntro = 0;
constexpr int kCubes = kIntro + kIntroBars * kBar;
constexpr int kMain = kCubes + kCubesBars * kBar;
constexpr int kOutro = kMain + kMainBars * kBar;
constexpr int kEnd = kOutro + kOutroBars * kBar;

constexpr int kIntroBpm = 129;
constexpr int kBpm = 132;

// First row of bar n (1-based) of the section starting at `section`.
constexpr int bar(int section, int n) { return section + (n - 1) * kBar; }

// ---------------------------------------------------------------------------
// Channels and instruments.
enum Channel {
    kKickCh,
    kSnareCh,
    kClapCh,
    kHatCh,
    kPercCh,   // shaker, tambourine
    kCrashCh,
    kFxCh,     // riser, toms
    kBassCh,
    kPadCh,    // three voices
    kStabCh = kPadCh + 3,  // three voices
    kLeadCh = kStabCh + 3,
    kLead2Ch,  // harmony and counter-lines
    kPluckCh,  // two, alternating, so each note rings under the next
    kBellCh = kPluckCh + 2,  // two, alternating
    kChannels = kBellCh + 2
};

enum InstrumentId {
    kKick = 1,
    kSnare,
    kClap,
    kClosedHat,
    kOpenHat,
    kShaker,
    kTambourine,
    kCrash,
    kTom,
    kRiser,
    kBass,
    kPad,
    kStab,
    kLead,
    kBell,
    kPluck,
};

std::vector<xm::Instrument> instruments()
{
    // In InstrumentId order.
    std::vector<xm::Instrument> list = {synth::kick(),   synth::snare(),     synth::clap(),  synth::closedHat(),
                                        synth::openHat(), synth::shaker(),   synth::tambourine(), synth::crash(),
                                        synth::tom(),     synth::riser(),    synth::bass(),  synth::pad(),
                                        synth::stab(),    synth::lead(),     synth::bell(),  synth::pluck()};
    // Stereo placement: drums near the middle, the band spread around the lead.
    auto pan = [&](InstrumentId id, int p) { list[id - 1].sample.panning = static_cast<uint8_t>(p); };
    pan(kClosedHat, 160);
    pan(kOpenHat, 160);
    pan(kShaker, 96);
    pan(kTambourine, 92);
    pan(kCrash, 150);
    pan(kTom, 110);
    pan(kPluck, 84);
    pan(kBell, 172);
    pan(kStab, 140);
    return list;
}

// ---------------------------------------------------------------------------
// The score: one long grid of rows x channels, cut into patterns at the end.
// Writing two notes or two effects into one cell is a composition mistake and
// throws.
class Score {
public:
    Score() : grid(kEnd * kChannels) {}

    xm::Cell& at(int ch, int row)
    {
        if (row < 0 || row >= kEnd || ch < 0 || ch >= kChannels) throw std::out_of_range("score position");
        return grid[static_cast<size_t>(row) * kChannels + ch];
    }

    void play(int ch, int row, int note, int instrument, int volume)
    {
        xm::Cell& c = at(ch, row);
        // A new note may take the place of a release: it ends the old note anyway.
        if (c.note && c.note != xm::kKeyOff)
            throw std::logic_error("two notes in one cell at row " + std::to_string(row));
        c.note = static_cast<uint8_t>(note);
        c.instrument = static_cast<uint8_t>(instrument);
        c.volume = xm::setVolume(std::clamp(volume, 0, 64));
    }

    // Releases the channel's note, unless a note already starts there.
    void off(int ch, int row)
    {
        if (row >= kEnd) return;
        xm::Cell& c = at(ch, row);
        if (!c.note) c.note = xm::kKeyOff;
    }

    void effect(int ch, int row, uint8_t type, uint8_t param)
    {
        xm::Cell& c = at(ch, row);
        if (c.effect || c.param) throw std::logic_error("two effects in one cell at row " + std::to_string(row));
        c.effect = type;
        c.param = param;
    }

    // A BPM change, put in the first channel whose effect column is free.
    void tempo(int row, int bpm)
    {
        for (int ch = 0; ch < kChannels; ++ch) {
            xm::Cell& c = at(ch, row);
            if (!c.effect && !c.param) {
                effect(ch, row, xm::kSpeedTempo, static_cast<uint8_t>(bpm));
                return;
            }
        }
        throw std::logic_error("no free effect column for a tempo change");
    }

    // Cuts the grid into patterns of the given row counts; identical
    // patterns are stored once. Fills the module's patterns and orders.
    void cut(const std::vector<int>& lengths, xm::Module& m)
    {
        int row = 0;
        for (int length : lengths) {
            xm::Pattern p(length, kChannels);
            for (int r = 0; r < length; ++r)
                for (int ch = 0; ch < kChannels; ++ch) p.at(r, ch) = at(ch, row + r);
            row += length;
            size_t index = 0;
            while (index < m.patterns.size() && !same(m.patterns[index], p)) ++index;
            if (index == m.patterns.size()) m.patterns.push_back(p);
            m.orders.push_back(static_cast<uint8_t>(index));
        }
        if (row != kEnd) throw std::logic_error("pattern lengths do not cover the song");
    }

private:
    static bool same(const xm::Pattern& a, const xm::Pattern& b)
    {
        if (a.rows() != b.rows()) return false;
        for (int r = 0; r < a.rows(); ++r) {
            for (int ch = 0; ch < kChannels; ++ch) {
                const xm::Cell &x = a.at(r, ch), &y = b.at(r, ch);
                if (x.note != y.note || x.instrument != y.instrument || x.volume != y.volume ||
                    x.effect != y.effect || x.param != y.param)
                    return false;
            }
        }
        return true;
    }

    std::vector<xm::Cell> grid;
};

// ---------------------------------------------------------------------------
// Notation.

// "C4", "F#5", "Bb3" -> note byte (C-4 = 49).
int pitch(const std::string& name)
{
    static const int semitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("pitch " + name);
    int s = semitone[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') ++s, ++i;
    else if (name[i] == 'b') --s, ++i;
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '7') throw std::invalid_argument("pitch " + name);
    return (name[i] - '0') * 12 + s + 1;
}

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// A melody: "A4/2 D5/2 F#5/4 r/4", lengths in rows; "@v" after a length
// sets that note's volume. Rests release the note.
struct Voice {
    int channel;
    int instrument;
    int volume;
};

struct MelodyNote {
    int note;  // 0 = rest
    int row;
    int length;
    int volume;
};

std::vector<MelodyNote> parseLine(int row, int volume, const std::string& text)
{
    std::vector<MelodyNote> notes;
    for (const std::string& w : words(text)) {
        const size_t slash = w.find('/');
        if (slash == std::string::npos) throw std::invalid_argument("note without length: " + w);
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

void line(Score& s, const Voice& v, int row, const std::string& text)
{
    for (const MelodyNote& n : parseLine(row, v.volume, text)) {
        if (n.note) {
            s.play(v.channel, n.row, n.note, v.instrument, n.volume);
        } else {
            s.off(v.channel, n.row);
        }
    }
}

// An echo of a line on another channel: `delay` rows later, quieter and
// panned to one side; notes from row `until` on are left out, and the echo
// is released there.
void echo(Score& s, int channel, int row, int delay, int until, int volume, int pan, const std::string& text)
{
    for (const MelodyNote& n : parseLine(row + delay, volume, text)) {
        if (n.row >= until) break;
        if (n.note) {
            s.play(channel, n.row, n.note, kLead, volume);
            s.effect(channel, n.row, xm::kSetPanning, static_cast<uint8_t>(pan));
        } else {
            s.off(channel, n.row);
        }
    }
    s.off(channel, until);
}

// Drums: one character a row; each symbol names an instrument and volume,
// '.' is nothing. The pattern repeats until `rows` rows are filled.
struct Hit {
    char symbol;
    int instrument;
    int volume;
};

void drums(Score& s, int ch, int row, int rows, const std::string& pattern, std::initializer_list<Hit> hits)
{
    for (int r = 0; r < rows; ++r) {
        const char c = pattern[r % pattern.size()];
        if (c == '.') continue;
        const Hit* h = std::find_if(hits.begin(), hits.end(), [c](const Hit& x) { return x.symbol == c; });
        if (h == hits.end()) throw std::invalid_argument(std::string("drum symbol ") + c);
        s.play(ch, row + r, pitch("C4"), h->instrument, h->volume);
    }
}

// ---------------------------------------------------------------------------
// Harmony: chord symbols ("D", "Bm", "A7", "Gmaj7", "Em7", "Asus4", "Dadd9",
// "D/F#") laid out as spans of rows.
struct Chord {
    int root;                // pitch class, C = 0
    std::vector<int> tones;  // pitch classes, root first
    int bass;                // pitch class of the bass note
};

int pitchClass(const std::string& name, size_t& i)
{
    static const int semitone[] = {9, 11, 0, 2, 4, 5, 7};
    int pc = semitone[name.at(i) - 'A'];
    ++i;
    if (i < name.size() && name[i] == '#') pc += 1, ++i;
    else if (i < name.size() && name[i] == 'b') pc += 11, ++i;
    return pc % 12;
}

Chord chord(const std::string& symbol)
{
    size_t i = 0;
    Chord c;
    c.root = pitchClass(symbol, i);
    std::string quality = symbol.substr(i);
    c.bass = c.root;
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

struct Span {
    Chord chord;
    int row;
    int length;
};

// "D G A:8 Bm:8": 16 rows each unless a length is given.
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

// Three voices for a chord inside [lo, hi] (note bytes), moving as little as
// possible from `previous` (or centred in the range when there is none).
// Chords of four tones leave the root to the bass.
std::vector<int> voicing(const Chord& c, int lo, int hi, const std::vector<int>& previous)
{
    std::vector<int> pcs = c.tones;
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

std::string noteName(int note)
{
    static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return names[(note - 1) % 12] + std::to_string((note - 1) / 12);
}

// A second voice under a melody that starts at `row`: a third below each
// note in D major, except where a note on a beat, or one lasting a beat or
// more, would then leave the chord; there the highest chord tone at least a
// minor third below the melody note.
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
        if ((n.row % kBeat == 0 || n.length >= kBeat) && !chordTone(h)) {
            h = n.note - 3;
            while (!chordTone(h)) --h;
        }
        out << noteName(h) << '/' << n.length << ' ';
    }
    return out.str();
}

// Root (or slash bass) of a chord as a bass note between D2 and C#3.
int bassNote(const Chord& c)
{
    const int d2 = pitch("D2");
    int n = d2 + ((c.bass - 2 + 12) % 12);
    return n;
}

// Sustained chords on the pad voices; a voice whose note stays the same is
// not struck again. `volumes` gives one volume per span (the last repeats).
void pads(Score& s, const std::vector<Span>& spans, const std::vector<int>& volumes, int lo, int hi,
          std::vector<int> previous = {})
{
    for (size_t i = 0; i < spans.size(); ++i) {
        const std::vector<int> v = voicing(spans[i].chord, lo, hi, previous);
        const int volume = volumes[std::min(i, volumes.size() - 1)];
        for (int k = 0; k < 3; ++k)
            if (previous.empty() || previous[k] != v[k] || i == 0) s.play(kPadCh + k, spans[i].row, v[k], kPad, volume);
        previous = v;
    }
    const Span& last = spans.back();
    for (int k = 0; k < 3; ++k) s.off(kPadCh + k, last.row + last.length);
}

// Offbeat accordion chords: the three stab voices on every 'x' of the
// bar-long rhythm ('X' accented).
void stabs(Score& s, const std::vector<Span>& spans, const std::string& rhythm, int volume, int lo, int hi)
{
    std::vector<int> previous;
    for (const Span& span : spans) {
        const std::vector<int> v = voicing(span.chord, lo, hi, previous);
        previous = v;
        for (int r = span.row; r < span.row + span.length; ++r) {
            const char c = rhythm[r % kBar];
            if (c == '.') continue;
            for (int k = 0; k < 3; ++k) s.play(kStabCh + k, r, v[k], kStab, c == 'X' ? volume + 6 : volume);
        }
    }
}

// Bass: one character a row, counted from each chord's start: R root, O
// octave above, F fifth above, L the fifth below, '-' release, '.' nothing.
// Stops before row `to`.
void bassLine(Score& s, const std::vector<Span>& spans, const std::string& rhythm, int volume, int to = kEnd)
{
    for (const Span& span : spans) {
        const int root = bassNote(span.chord);
        for (int r = span.row; r < std::min(span.row + span.length, to); ++r) {
            const char c = rhythm[(r - span.row) % kBar];
            switch (c) {
            case 'R': s.play(kBassCh, r, root, kBass, volume); break;
            case 'O': s.play(kBassCh, r, root + 12, kBass, volume - 4); break;
            case 'F': s.play(kBassCh, r, root + 7, kBass, volume - 4); break;
            case 'L': s.play(kBassCh, r, root - 5, kBass, volume); break;
            case '-': s.off(kBassCh, r); break;
            case '.': break;
            default: throw std::invalid_argument(std::string("bass symbol ") + c);
            }
        }
    }
}

// Arpeggio on the two pluck channels, alternating: `steps` (digits) index
// the chord's tones climbing from `lowest`, one step every `every` rows.
void arpeggio(Score& s, const std::vector<Span>& spans, int from, int to, const std::string& steps, int every,
              int lowest, const std::function<int(int)>& volumeAt)
{
    int count = 0;
    for (const Span& span : spans) {
        std::vector<int> ladder;
        std::vector<int> pcs = span.chord.tones;
        if (pcs.size() > 3 && (pcs[3] - pcs[0] + 12) % 12 == 2) pcs.pop_back();  // add9: keep the triad
        for (int n = lowest; ladder.size() < 8; ++n)
            if (std::find(pcs.begin(), pcs.end(), (n - 1) % 12) != pcs.end()) ladder.push_back(n);
        for (int r = std::max(span.row, from); r < std::min(span.row + span.length, to); ++r) {
            if ((r - from) % every) continue;
            const int step = steps[((r - from) / every) % steps.size()] - '0';
            s.play(kPluckCh + (count++ % 2), r, ladder[step], kPluck, volumeAt(r));
        }
    }
}

// A line on the two bell channels, alternating so the bars ring on.
void bells(Score& s, int row, int volume, const std::string& text)
{
    int count = 0;
    for (const MelodyNote& n : parseLine(row, volume, text))
        if (n.note) s.play(kBellCh + (count++ % 2), n.row, n.note, kBell, n.volume);
}

// A snare roll from `row` for `rows` rows, one hit every `every` rows,
// growing from volume `from` to `to`.
void roll(Score& s, int row, int rows, int every, int from, int to)
{
    for (int r = 0; r < rows; r += every) s.play(kSnareCh, row + r, pitch("C4"), kSnare, from + (to - from) * r / rows);
}

void riser(Score& s, int row, int volume) { s.play(kFxCh, row, pitch("C4"), kRiser, volume); }
void crash(Score& s, int row, int volume) { s.play(kCrashCh, row, pitch("C4"), kCrash, volume); }

// ---------------------------------------------------------------------------
// The melodies (D major; lengths in rows, 16 to a bar).

// The main theme: a question (bars 1-4) and its answer (bars 5-8).
const char* const kThemeA =
    "A4/2 D5/2 F#5/3 E5/1 D5/2 F#5/2 A5/4 "   // D
    "B5/3 A5/1 G5/2 B5/2 A5/2 G5/2 D5/4 "     // G
    "C#5/2 E5/2 A5/3 G5/1 F#5/2 E5/2 C#5/4 "  // A
    "D5/2 F#5/2 E5/2 D5/2 A4/8 "              // D
    "B4/2 D5/2 F#5/3 E5/1 D5/2 F#5/2 B5/4 "   // Bm
    "B5/3 A5/1 G5/2 B5/2 D6/2 B5/2 G5/4 "     // G
    "A5/3 G5/1 F#5/2 E5/2 C#5/2 E5/2 A5/2 G5/2 "  // A
    "F#5/4 E5/2 C#5/2 D5/6 r/2";              // D

// The second theme: longer, higher notes over G A F#m Bm G A D A7.
const char* const kThemeB =
    "B5/6 A5/2 G5/4 B5/4 "
    "C#6/6 B5/2 A5/4 E5/4 "
    "F#5/2 A5/2 C#6/4 B5/2 A5/2 F#5/4 "
    "D6/6 C#6/2 B5/8 "
    "B5/6 A5/2 G5/4 D6/4 "
    "E6/6 C#6/2 A5/4 C#6/4 "
    "D6/4 A5/2 F#5/2 A5/2 F#5/2 D5/4 "
    "G5/2 E5/2 C#5/2 E5/2 A5/4 E5/4";

// ---------------------------------------------------------------------------
// Intro, 0-13 s: calm and growing. Bars 1-3 pads swelling and a few bells
// (logo, "Proudly Presents", title); at bar 4 (6 s, the small flowers) a
// soft arpeggio starts; at bar 6 (9 s, the flower field) bass, kick and a
// riser come in; bar 7 rolls into the cubes.
void intro(Score& s)
{
    s.tempo(kIntro, kIntroBpm);
    const auto chords = progression(kIntro, "Dadd9:32 Gmaj7 A Bm G A");
    pads(s, chords, {30, 32, 34, 36, 40, 42}, pitch("F#3"), pitch("E5"));

    bells(s, bar(kIntro, 1), 42,
          "r/8 A5/4 D6/4 "
          "F#6/8 E6/4 D6/4 "
          "B5/8 D6/4 F#6/4 "
          "E6/8 C#6/4 A5/4 "
          "D6/8 F#6/4 D6/4 "
          "B5/8 D6/8 "
          "C#6/4 E6/4 A6/8");

    // Small flowers: the arpeggio starts on beat 2 of bar 4, in eighths,
    // then sixteenths from bar 6, growing.
    arpeggio(s, chords, bar(kIntro, 4) + kBeat, bar(kIntro, 6), "01234321", 2, pitch("D4"),
             [](int r) { return 20 + (r - bar(kIntro, 4)) / 4; });
    arpeggio(s, chords, bar(kIntro, 6), kCubes, "0123432101234321", 1, pitch("D4"),
             [](int r) { return 26 + (r - bar(kIntro, 6)) / 3; });

    drums(s, kPercCh, bar(kIntro, 5), 2 * kBar, "..o...o...o...o.", {{'o', kShaker, 18}});
    drums(s, kPercCh, bar(kIntro, 7), kBar, "o.o.o.o.o.o.o.o.", {{'o', kShaker, 26}});

    // Flower field: bass and a half-time kick, then four to the floor.
    s.play(kBassCh, bar(kIntro, 6), pitch("G2"), kBass, 40);
    bassLine(s, progression(bar(kIntro, 7), "A"), "R.R.R.R.R.R.R.R.", 44);
    drums(s, kKickCh, bar(kIntro, 6), kBar, "o.......o.......", {{'o', kKick, 40}});
    drums(s, kKickCh, bar(kIntro, 7), kBar, "x...x...x...x...", {{'x', kKick, 50}});
    riser(s, bar(kIntro, 6), 32);
    roll(s, bar(kIntro, 7), 8, 2, 14, 24);
    roll(s, bar(kIntro, 7) + 8, 8, 1, 24, 40);
}

// ---------------------------------------------------------------------------
// Rolling cubes, 13-38.5 s: the build-up over Bm G D A. Bars 1-4 groove
// (the box opens with a noise swell on beat 3 of bar 1, 14 s), bars 5-8
// add pads and claps, bars 9-12 the lead's hook, bars 13-14 the build with
// a snare roll and a riser; the last beat ("Let's dance!") is silent.
void cubes(Score& s)
{
    s.tempo(kCubes, kBpm);
    const auto loop = progression(kCubes, "Bm G D A Bm G D A Bm G D A G A");
    const int build = bar(kCubes, 13);
    const int stop = kMain - kBeat;

    crash(s, kCubes, 44);
    s.play(kFxCh, kCubes + 8, pitch("C4"), kRiser, 24);  // the box opening: a short swell
    s.effect(kFxCh, kCubes + 8, xm::kSampleOffset, 0x80);  // start halfway up the riser
    s.off(kFxCh, bar(kCubes, 3));

    // The groove grows every four bars.
    const char* const fourToTheFloor = "x...x...x...x...";
    drums(s, kKickCh, kCubes, 4 * kBar, fourToTheFloor, {{'x', kKick, 42}});
    drums(s, kKickCh, bar(kCubes, 5), 4 * kBar, fourToTheFloor, {{'x', kKick, 46}});
    drums(s, kKickCh, bar(kCubes, 9), stop - bar(kCubes, 9), fourToTheFloor, {{'x', kKick, 50}});
    drums(s, kHatCh, kCubes, 8 * kBar, "c.h.c.h.c.h.c.hc", {{'c', kClosedHat, 20}, {'h', kClosedHat, 32}});
    drums(s, kHatCh, bar(kCubes, 9), build - bar(kCubes, 9), "c.o.c.o.c.o.c.oc",
          {{'c', kClosedHat, 22}, {'o', kOpenHat, 30}});
    drums(s, kClapCh, bar(kCubes, 5), build - bar(kCubes, 5), "....x.......x...", {{'x', kClap, 46}});
    drums(s, kPercCh, bar(kCubes, 9), build - bar(kCubes, 9), "t.t.t.t.t.t.t.t.", {{'t', kTambourine, 26}});

    bassLine(s, {loop.begin(), loop.begin() + 4}, "R.R.R.R.R.R.R.RO", 38);
    bassLine(s, {loop.begin() + 4, loop.begin() + 8}, "R.R.R.R.R.R.R.RO", 41);
    bassLine(s, {loop.begin() + 8, loop.begin() + 12}, "R.R.R.R.R.R.R.RO", 44);
    bassLine(s, {loop.begin() + 12, loop.end()}, "R.R.R.R.RRRRRRRR", 44, stop);
    s.off(kBassCh, stop);

    arpeggio(s, loop, kCubes, stop, "0123432101234321", 1, pitch("D4"),
             [=](int r) { return r < bar(kCubes, 9) ? 24 : 20; });

    pads(s, {loop.begin() + 4, loop.end()}, {28, 28, 30, 30, 32, 32, 34, 34, 32}, pitch("F#3"), pitch("E5"));

    // A small snare fill closes every four bars.
    for (int n : {4, 8, 12}) roll(s, bar(kCubes, n) + 12, kBeat, 1, 24, 40);

    const Voice lead{kLeadCh, kLead, 48};
    const char* const hook =
        "D5/3 D5/3 F#5/2 B5/8 "
        "B5/3 A5/3 G5/2 D5/8 "
        "F#5/3 F#5/3 A5/2 D6/8 "
        "C#6/3 B5/3 A5/2 E5/8 "
        "D6/3 D6/3 D6/2 D6/8 "
        "E6/3 E6/3 E6/6 r/4";
    line(s, lead, bar(kCubes, 9), hook);
    echo(s, kLead2Ch, bar(kCubes, 9), 3, build, 20, 0x50, hook);
    line(s, {kLead2Ch, kLead, 30}, bar(kCubes, 13), "B5/3 B5/3 B5/2 B5/8 C#6/3 C#6/3 C#6/6 r/4");

    // The build: eighths then sixteenths, louder and louder, to the stop.
    roll(s, build, kBar, 2, 26, 42);
    roll(s, build + kBar, kBar - kBeat, 1, 42, 62);
    riser(s, build, 46);
    s.off(kFxCh, stop);
    for (int k = 0; k < 3; ++k) s.off(kPadCh + k, stop);
    s.tempo(stop, 126);  // the silent beat is a hair longer: the dance starts at 38.5 s
}

// ---------------------------------------------------------------------------
// The dance and the street parade, 38.5-89.5 s. Theme A (bars 1-8, the
// dancers round the pole), theme B (bars 9-16, the truck and the street;
// a tom fill as the banners leave at bar 15), theme A again in thirds with
// bells (bars 17-24; the drums thin out while the street slows, bars
// 21-24), and a four-bar finale that slows into the outro.
void mainTheme(Score& s)
{
    s.tempo(kMain, kBpm);
    const int a1 = bar(kMain, 1), b = bar(kMain, 9), a2 = bar(kMain, 17), calm = bar(kMain, 21),
              finale = bar(kMain, 25);
    const auto themeA = "D G A D Bm G A D:4 A7:4 D:8";
    const auto chordsA1 = progression(a1, themeA);
    const auto chordsB = progression(b, "G A F#m Bm G A D A7");
    const auto chordsA2 = progression(a2, themeA);
    const auto chordsEnd = progression(finale, "G A Bm:8 G:8 Em7:8 A7:8");

    // Drums.
    crash(s, a1, 50);
    crash(s, b, 40);
    crash(s, a2, 46);
    crash(s, finale, 50);
    drums(s, kKickCh, a1, calm - a1, "x...x...x...x...", {{'x', kKick, 58}});
    drums(s, kKickCh, finale, kOutro - finale - kBar, "x...x...x...x...", {{'x', kKick, 58}});
    drums(s, kKickCh, kOutro - kBar, kBar, "x...x...x.x.x.xx", {{'x', kKick, 58}});
    drums(s, kClapCh, a1, kOutro - a1, "....x.......x...", {{'x', kClap, 60}});
    drums(s, kHatCh, a1, calm - a1, "c.o.c.o.c.o.c.oc", {{'c', kClosedHat, 24}, {'o', kOpenHat, 36}});
    drums(s, kHatCh, finale, kOutro - finale, "c.o.c.o.c.o.c.oc", {{'c', kClosedHat, 24}, {'o', kOpenHat, 36}});
    drums(s, kPercCh, a1, b - a1, "t.ttt.ttt.ttt.tt", {{'t', kTambourine, 24}});
    drums(s, kPercCh, b, calm - b, "tTttTtttTtttTttt", {{'t', kTambourine, 22}, {'T', kTambourine, 32}});
    drums(s, kPercCh, calm, finale - calm, "s.s.s.s.s.s.s.s.", {{'s', kShaker, 26}});
    drums(s, kPercCh, finale, kOutro - finale, "tTttTtttTtttTttt", {{'t', kTambourine, 22}, {'T', kTambourine, 32}});

    // Tom fill as the banners leave (bar 16), snare fill into the finale.
    const Voice toms{kFxCh, kTom, 44};
    line(s, toms, bar(kMain, 16) + 8, "A4/2 A4/2 F4/2 F4/1 F4/1 ");
    roll(s, bar(kMain, 8) + 12, kBeat, 1, 28, 44);
    roll(s, bar(kMain, 16) + 8, 8, 1, 30, 52);
    roll(s, bar(kMain, 24) + 8, 8, 2, 30, 48);

    // Bass: octave bounce, with the fifth in theme B; long notes in the calm.
    bassLine(s, chordsA1, "R.O.R.O.R.O.R.O.", 56);
    bassLine(s, chordsB, "R.O.F.O.R.O.F.O.", 56);
    bassLine(s, {chordsA2.begin(), chordsA2.begin() + 4}, "R.O.R.O.R.O.R.O.", 56);
    bassLine(s, {chordsA2.begin() + 4, chordsA2.end()}, "R.......R.....O.", 50);
    bassLine(s, chordsEnd, "R.O.R.O.R.O.R.O.", 56);

    // Accordion: offbeat stabs all through, sustained pads in B and A'.
    stabs(s, chordsA1, "..x...x...x...x.", 28, pitch("F#4"), pitch("E5"));
    stabs(s, chordsB, "..x...x...x...x.", 26, pitch("F#4"), pitch("E5"));
    stabs(s, {chordsA2.begin(), chordsA2.begin() + 4}, "..x...x...x...x.", 28, pitch("F#4"), pitch("E5"));
    stabs(s, chordsEnd, "..x...x...x...x.", 30, pitch("F#4"), pitch("E5"));
    pads(s, chordsB, {26}, pitch("A3"), pitch("A4"));
    pads(s, {chordsA2.begin() + 4, chordsA2.end()}, {30}, pitch("A3"), pitch("A4"));

    // Melodies.
    const Voice lead{kLeadCh, kLead, 60};
    line(s, lead, a1, kThemeA);
    line(s, lead, b, kThemeB);
    echo(s, kLead2Ch, a1, 3, b, 20, 0x48, kThemeA);
    echo(s, kLead2Ch, b, 3, a2, 20, 0xB8, kThemeB);
    line(s, lead, a2, kThemeA);
    line(s, {kLead2Ch, kLead, 34}, a2, harmonyLine(a2, kThemeA, chordsA2));
    line(s, lead, finale,
         "D6/4 B5/4 G5/4 B5/4 "
         "C#6/4 A5/4 E5/4 A5/4 "
         "B5/4 F#5/4 G5/4 B5/4 "
         "G5/4 E5/4 A5/4 C#6/4");
    line(s, {kLead2Ch, kLead, 34}, finale,
         "B5/4 G5/4 D5/4 G5/4 "
         "A5/4 E5/4 C#5/4 E5/4 "
         "F#5/4 D5/4 D5/4 G5/4 "
         "E5/4 B4/4 E5/4 A5/4");
    s.off(kLeadCh, kOutro);
    s.off(kLead2Ch, kOutro);

    // Plucked counter-rhythm in B, bells sparkling over A'.
    arpeggio(s, chordsB, b, a2, "0212", 2, pitch("A4"), [](int) { return 24; });
    bells(s, a2, 28,
          "A5/4 D6/4 F#6/4 D6/4 B5/4 D6/4 G6/4 D6/4 "
          "A5/4 C#6/4 E6/4 C#6/4 D6/4 F#6/4 A6/8 "
          "F#6/4 D6/4 B5/4 D6/4 G6/4 D6/4 B5/4 D6/4 "
          "E6/4 C#6/4 A5/4 C#6/4 D6/16");

    // The last bar slows down: the outro starts at 89.5 s.
    s.tempo(kOutro - 2 * kBeat, 126);
    s.tempo(kOutro - kBeat, 114);
}

// ---------------------------------------------------------------------------
// End and credits, 89.5-118.6 s: the theme once more, slowly, as a music box
// over pads and a half-time beat; a warm cadence with the minor fourth
// (Gm) and a last D major chord that rings out while the credits finish.
void outro(Score& s)
{
    s.tempo(kOutro, kBpm);
    const int last = bar(kOutro, 13);
    const auto chords = progression(kOutro, "D G A D Bm G A D:4 A7:4 D:8 G Gm D:8 Bm7:8 Em7:8 A7:8 Dadd9:40");

    crash(s, kOutro, 40);
    drums(s, kKickCh, kOutro, last - kOutro, "x.......x.......", {{'x', kKick, 44}});
    drums(s, kSnareCh, kOutro, bar(kOutro, 9) - kOutro, "........x.......", {{'x', kSnare, 26}});
    drums(s, kPercCh, kOutro, last - kOutro, "s.s.s.s.s.s.s.s.", {{'s', kShaker, 18}});
    s.play(kKickCh, last, pitch("C4"), kKick, 44);
    crash(s, last, 30);

    bassLine(s, {chords.begin(), chords.end() - 1}, "R.......F.......", 44);
    s.play(kBassCh, last, pitch("D2"), kBass, 44);
    s.off(kBassCh, bar(kOutro, 15));

    // The last chord is released on beat 3 of bar 15 and has died away by the end.
    pads(s, chords, {30}, pitch("A3"), pitch("A4"));

    bells(s, kOutro, 34, kThemeA);
    line(s, {kLeadCh, kLead, 28}, bar(kOutro, 5),
         "B4/2 D5/2 F#5/3 E5/1 D5/2 F#5/2 B5/4 "
         "B5/3 A5/1 G5/2 B5/2 D6/2 B5/2 G5/4 "
         "A5/3 G5/1 F#5/2 E5/2 C#5/2 E5/2 A5/2 G5/2 "
         "F#5/4 E5/2 C#5/2 D5/8 "
         "D6/6 B5/2 G5/8 "
         "D6/6 Bb5/2 G5/8 "
         "A5/8 F#5/8 "
         "G5/4 E5/4 C#5/4 E5/4 "
         "D5/16 r/16");
    bells(s, last, 30, "D5/2 F#5/2 A5/2 D6/2 F#6/2 A6/6 r/16 D6/16");
}

}  // namespace

std::vector<Section> sections()
{
    return {{"intro", kIntro}, {"rolling cubes", kCubes}, {"dance and parade", kMain}, {"end and credits", kOutro}};
}

xm::Module compose()
{
    Score s;
    intro(s);
    cubes(s);
    mainTheme(s);
    outro(s);

    xm::Module m;
    m.name = "tr-003: Lindoria";
    m.tracker = "lindoria xmgen";
    m.channels = kChannels;
    m.speed = 6;
    m.bpm = kIntroBpm;
    m.instruments = instruments();
    s.cut({64, 48, 64, 64, 64, 32, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64}, m);
    return m;
}

}  // namespace song
