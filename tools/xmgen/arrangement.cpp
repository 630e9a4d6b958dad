/*
 * Writes musical parts into a Score as cells: melodies, echoes, drums, pads, stabs, bass,
 * arpeggios, bells and effects. A melody goes from parseLine() through shape(), which sets volumes
 * and marks glides, to write(), which places the notes. Melody, bass and pads alternate between
 * two channels or sets of channels, so the old note is released on one while the new one starts on
 * the other. Some parts ask the score what is already sounding, so the order in which parts are
 * written affects the result.
 */
#include "arrangement.h"

#include <algorithm>
#include <stdexcept>

namespace song {

namespace {

// A melody note as it will be played.
struct Played {
    // The parsed note, with its volume already adjusted and its row possibly shifted by echo().
    MelodyNote n;
    bool slide;
};

// The volume a note gets from its place in the bar and the phrase, on one
// of three levels: the bar's downbeat, the phrase's first note and the
// bar's highest note lean in; offbeat sixteenths and a phrase's short last
// note fall back; the rest is played as written. The same bar played again
// is played the same.
int accent(const MelodyNote& n, bool first, bool last, bool peak)
{
    const int pos = n.row % kBar;
    // The leaning cases are tested first, so an offbeat note that is also the bar's highest gets
    // +6, not -4.
    if (pos == 0 || first || peak) return 6;
    if (pos % 2 || (last && n.length < kBeat)) return -4;
    return 0;
}

std::vector<Played> shape(const std::vector<MelodyNote>& notes, const Expression& e)
{
    std::vector<Played> out;
    for (size_t i = 0; i < notes.size(); ++i) {
        MelodyNote n = notes[i];
        if (!n.note) {
            out.push_back({n, false});
            continue;
        }
        // A phrase is a run of notes between rests, so the note after a rest is a first one and
        // the note before a rest a last one.
        const bool first = i == 0 || !notes[i - 1].note;
        const bool last = i + 1 == notes.size() || !notes[i + 1].note;
        // The bar's highest note (the first, if it comes twice).
        bool peak = true;
        for (size_t j = 0; j < notes.size() && peak; ++j) {
            if (j == i || !notes[j].note || notes[j].row / kBar != n.row / kBar) continue;
            if (notes[j].note > n.note || (notes[j].note == n.note && j < i)) peak = false;
        }
        // The clamp keeps a leaned note within 64 and a weak one audible: 62 + 6 becomes 64, and
        // 10 - 4 becomes 8.
        if (e.accents) n.volume = std::clamp(n.volume + accent(n, first, last, peak), 8, 64);
        // A glide needs a bar's peak at least three semitones above a note that ends exactly where
        // this one begins. `!first` must stay ahead of the reads of notes[i - 1], as it also rules
        // out i = 0.
        const bool slide = e.slides && peak && !first && n.length >= 2 && n.note - notes[i - 1].note >= 3 &&
                           notes[i - 1].row + notes[i - 1].length == n.row;
        out.push_back({n, slide});
    }
    return out;
}

// Strikes a note on the channel of the pair that is not playing (the
// other one; the first of the pair to begin a part, so a part played again
// is written again cell for cell) and releases the other there. Returns the
// channel.
int strike(Score& s, int pair, int current, int row, int note, int instrument, int volume)
{
    // `pair` is the lower channel, and 2 * pair + 1 is the sum of both, so subtracting one gives
    // the other: for pair 4, channel 4 leads to 5 and 5 back to 4.
    const int ch = current < 0 ? pair : 2 * pair + 1 - current;
    s.play(ch, row, note, instrument, volume);
    s.off(2 * pair + 1 - ch, row);
    return ch;
}

void write(Score& s, const Voice& v, const std::vector<Played>& notes, const Expression& e)
{
    int ch = -1;  // the channel of the note sounding
    for (const Played& p : notes) {
        const MelodyNote& n = p.n;
        if (!n.note) {
            // `ch` is kept through a rest, so the next note still goes to the other channel.
            if (ch >= 0) s.off(ch, n.row);
            continue;
        }
        // A glide stays on the channel of the note before it, since that is the pitch it starts
        // from. Its effect is the portamento, so no panning is written.
        if (p.slide && ch >= 0) {
            // The note glides from the one before: no instrument, so the
            // sample is not struck again.
            xm::Cell& c = s.at(ch, n.row);
            c.note = static_cast<uint8_t>(n.note);
            c.volume = xm::setVolume(n.volume);
            s.effect(ch, n.row, xm::kTonePorta, 0x20);
        } else {
            ch = strike(s, v.channel, ch, n.row, n.note, v.instrument, n.volume);
            if (e.pan >= 0) s.effect(ch, n.row, xm::kSetPanning, static_cast<uint8_t>(e.pan));
        }
        if (e.vibratoFrom > 0 && n.length >= e.vibratoFrom)
            for (int r = n.row + 2; r < n.row + n.length - 1; ++r) s.effect(ch, r, xm::kVibrato, e.vibrato);
    }
}

// The second set mirrors the first: voices 0 and 2 trade places and voice 1 keeps its own.
uint8_t padPan(int set, int voice) { return pan::kPadVoices[set == 0 ? voice : 2 - voice]; }

}  // namespace

void phrase(Score& s, const Voice& v, int row, const std::string& text, const Expression& e)
{
    write(s, v, shape(parseLine(row, v.volume, text), e), e);
}

void echo(Score& s, const Voice& v, int row, int delay, int until, int quieter, int pan, const std::string& text)
{
    Expression e;
    e.pan = pan;
    std::vector<Played> notes;
    // Shaped before it is moved, so the accents follow the original's places in the bar, not those
    // of the delayed copy.
    for (Played p : shape(parseLine(row, v.volume, text), e)) {
        p.n.row += delay;
        if (p.n.row >= until) break;
        // Cut so that nothing reaches past `until`: with until 64 and a delay of 2, a note of 8
        // rows at row 60 becomes 2 rows at row 62.
        p.n.length = std::min(p.n.length, until - p.n.row);
        p.n.volume = std::max(8, p.n.volume - quieter);
        notes.push_back(p);
    }
    write(s, v, notes, e);
    s.off(v.channel, until);
    s.off(v.channel + 1, until);
}

void drums(Score& s, int ch, int row, int rows, const std::vector<std::string>& bars, std::initializer_list<Hit> hits,
           int swing)
{
    // Bar lengths are checked before any cell is written. `bars` must not be empty, and is
    // repeated from its start when `rows` outlasts it.
    for (const std::string& b : bars)
        if (b.size() != static_cast<size_t>(kBar)) throw std::invalid_argument("drum bar of other than 16 rows: " + b);
    for (int r = 0; r < rows; ++r) {
        const char c = bars[static_cast<size_t>(r / kBar) % bars.size()][static_cast<size_t>(r % kBar)];
        if (c == '.') continue;
        const Hit* h = std::find_if(hits.begin(), hits.end(), [c](const Hit& x) { return x.symbol == c; });
        if (h == hits.end()) throw std::invalid_argument(std::string("drum symbol ") + c);
        s.play(ch, row + r, pitch("C4"), h->instrument, h->volume);
        // Swing goes by the row of the song, not of the part: odd rows are delayed by `swing`
        // ticks, which must fit the low four bits of EDx.
        if (swing && (row + r) % 2) s.effect(ch, row + r, xm::kExtended, static_cast<uint8_t>(0xD0 | swing));
    }
}

void pads(Score& s, const std::vector<Span>& spans, const std::vector<int>& volumes, int lo, int hi)
{
    // When the first pad channel is still sounding, this part begins on the second set, so the
    // chord before it can be released as the new one starts.
    int set = s.sounding(kPadCh, spans.front().row) ? 1 : 0;
    std::vector<int> previous;
    for (size_t i = 0; i < spans.size(); ++i) {
        const std::vector<int> v = voicing(spans[i].chord, lo, hi, previous);
        // The last volume serves all further chords when there are fewer volumes than spans.
        const int volume = volumes[std::min(i, volumes.size() - 1)];
        for (int k = 0; k < 3; ++k) {
            const int ch = kPadCh + 3 * set + k;
            s.play(ch, spans[i].row, v[k], kPad, volume);
            s.effect(ch, spans[i].row, xm::kSetPanning, padPan(set, k));
            s.off(kPadCh + 3 * (1 - set) + k, spans[i].row);
        }
        previous = v;
        set = 1 - set;
    }
    const Span& last = spans.back();
    for (int k = 0; k < 6; ++k) s.off(kPadCh + k, last.row + last.length);
}

void stabs(Score& s, const std::vector<Span>& spans, const std::string& rhythm, int volume, int lo, int hi)
{
    std::vector<int> previous;
    for (const Span& span : spans) {
        const std::vector<int> v = voicing(span.chord, lo, hi, previous);
        previous = v;
        for (int r = span.row; r < span.row + span.length; ++r) {
            // The rhythm is read by place in the bar, so a chord that starts mid-bar picks it up
            // there. bassLine() differs: it restarts its rhythm with each span.
            const char c = rhythm[r % kBar];
            if (c == '.') continue;
            // The bar's second and fourth beats get 2 more, an 'X' 6 more, and the middle voice 2
            // less: at volume 40 an 'X' on the second beat gives 48, 46, 48.
            const int lean = (r % kBar) / kBeat % 2 ? 2 : 0;
            for (int k = 0; k < 3; ++k) {
                s.play(kStabCh + k, r, v[k], kStab, volume + (c == 'X' ? 6 : 0) + lean - (k == 1 ? 2 : 0));
                s.effect(kStabCh + k, r, xm::kSetPanning, pan::kStabs[k]);
            }
        }
    }
}

void bassLine(Score& s, const std::vector<Span>& spans, const std::string& rhythm, int volume, int sub, int to)
{
    int ch = -1, subCh = -1;
    for (const Span& span : spans) {
        if (span.row >= to) break;
        const int root = bassNote(span.chord);
        // Roots from A2 upwards are taken down an octave, so the sub stays below A2. It is struck
        // once per chord and is not affected by '-' in the rhythm.
        if (sub > 0) subCh = strike(s, kSubCh, subCh, span.row, root >= pitch("A2") ? root - 12 : root, kSub, sub);
        for (int r = span.row; r < std::min(span.row + span.length, to); ++r) {
            const char c = rhythm[(r - span.row) % kBar];
            switch (c) {
            case 'R': ch = strike(s, kBassCh, ch, r, root, kBass, volume); break;
            case 'O': ch = strike(s, kBassCh, ch, r, root + 12, kBass, volume - 10); break;
            case 'F': ch = strike(s, kBassCh, ch, r, root + 7, kBass, volume - 6); break;
            case 'L': ch = strike(s, kBassCh, ch, r, root - 5, kBass, volume); break;
            case '-':
                s.off(kBassCh, r);
                s.off(kBassCh + 1, r);
                break;
            case '.': break;
            default: throw std::invalid_argument(std::string("bass symbol ") + c);
            }
        }
    }
}

void arpeggio(Score& s, const std::vector<Span>& spans, int from, int to, const std::string& steps, int every,
              int lowest, const std::function<int(int)>& volumeAt, int swing)
{
    int count = 0;
    for (const Span& span : spans) {
        // Eight chord notes upwards from `lowest`, picked by the digits '0' to '7' in `steps`. For
        // C major from C4 (49) they begin 49, 53, 56, 61, so '3' is the first note an octave up.
        // The chord needs at least one tone, or the loop would not end.
        std::vector<int> ladder;
        std::vector<int> pcs = span.chord.tones;
        if (pcs.size() > 3 && (pcs[3] - pcs[0] + 12) % 12 == 2) pcs.pop_back();  // add9: keep the triad
        for (int n = lowest; ladder.size() < 8; ++n)
            if (std::find(pcs.begin(), pcs.end(), (n - 1) % 12) != pcs.end()) ladder.push_back(n);
        for (int r = std::max(span.row, from); r < std::min(span.row + span.length, to); ++r) {
            if ((r - from) % every) continue;
            // Steps are counted from `from`, not from the span, so the figure runs on through
            // chord changes.
            const int step = steps[((r - from) / every) % steps.size()] - '0';
            const int side = count++ % 2;
            const int ch = kPluckCh + side;
            s.play(ch, r, ladder[step], kPluck, volumeAt(r) + (step >= 3 ? 2 : 0));
            // The delay and the panning both go in as the cell's effect, so a swung row carries
            // the delay alone.
            if (swing && r % 2) {
                s.effect(ch, r, xm::kExtended, static_cast<uint8_t>(0xD0 | swing));
            } else {
                s.effect(ch, r, xm::kSetPanning, pan::kPluck[side]);
            }
        }
    }
}

void bells(Score& s, int row, int volume, const std::string& text, const std::vector<int>& against)
{
    int count = 0;
    for (const MelodyNote& n : parseLine(row, volume, text)) {
        if (!n.note) continue;
        bool rubs = false;
        for (int ch : against) {
            const int other = s.sounding(ch, n.row);
            // Intervals of 1 and 11 are a semitone and a major seventh, octaves ignored: 54 over
            // 53 gives 1 and 64 over 53 gives 11, and both are left out. The channels in `against`
            // must be written before the bells for this to see them.
            const int interval = ((n.note - other) % 12 + 12) % 12;
            if (other && (interval == 1 || interval == 11)) rubs = true;
        }
        if (rubs) continue;
        const int side = count++ % 2;
        s.play(kBellCh + side, n.row, n.note, kBell, n.volume);
        s.effect(kBellCh + side, n.row, xm::kSetPanning, pan::kBell[side]);
    }
}

void roll(Score& s, int row, int rows, int every, int from, int to)
{
    // The volume climbs in a straight line but stops short of `to`: from 20 to 60 over 16 rows,
    // every 4, gives 20, 30, 40, 50.
    for (int r = 0; r < rows; r += every) s.play(kSnareCh, row + r, pitch("C4"), kSnare, from + (to - from) * r / rows);
}

void toms(Score& s, int row, int volume, const std::string& text)
{
    const std::vector<MelodyNote> hits = parseLine(row, volume, text);
    int k = 0;
    for (const MelodyNote& n : hits) {
        if (!n.note) continue;
        s.play(kFxCh, n.row, n.note, kTom, n.volume);
        // Moves from right to left: four hits without rests get 208, 155, 102 and 48. The divisor
        // is at least 1, so a single hit stays at 208.
        const int pan = 208 - 160 * k++ / std::max<int>(1, static_cast<int>(hits.size()) - 1);
        s.effect(kFxCh, n.row, xm::kSetPanning, static_cast<uint8_t>(pan));
    }
}

void hit(Score& s, int ch, int tick, int note, int instrument, int volume)
{
    const Score::TickAt at = s.atTick(tick);
    s.play(ch, at.row, note, instrument, volume);
    // The score splits the tick into a row and the ticks left over; the remainder becomes a note
    // delay, and a hit right on a row needs none.
    if (at.delay) s.effect(ch, at.row, xm::kExtended, static_cast<uint8_t>(0xD0 | at.delay));
}

void riser(Score& s, int row, int volume) { s.play(kFxCh, row, pitch("C4"), kRiser, volume); }
void crash(Score& s, int row, int volume) { s.play(kCrashCh, row, pitch("C4"), kCrash, volume); }

}  // namespace song
