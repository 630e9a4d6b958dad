// The arranger's helpers: melodies played with expression, echoes, drum
// bars with variations and swing, accordion pads and stabs, bass lines with
// their sub, arpeggios, bells and fills, written into the score on the
// channels and with the instruments the song gives them.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "harmony.h"
#include "instruments.h"
#include "notation.h"
#include "score.h"
#include "timeline.h"

namespace song {

// Who plays a melody: the first of its pair of channels, its instrument and
// usual volume.
struct Voice {
    int channel;
    int instrument;
    int volume;
};

// How a melody is played. With `accents`, each note's volume follows its
// place, on three levels: the bar's downbeat, the phrase's first note and
// the bar's highest note lean in, offbeat sixteenths and a phrase's short
// last note fall back. Notes of `vibratoFrom` rows or more take the vibrato `vibrato`
// (4xy) from their third row to the row before their last; a leap of a
// minor third or more up into the bar's highest note slides there (3xx)
// when `slides` is set. `pan` (0..255) is set on each struck note, -1 to
// leave the sample's own.
struct Expression {
    bool accents = true;
    int vibratoFrom = 4;
    uint8_t vibrato = 0x83;
    bool slides = true;
    int pan = -1;
};

// A melody in the note notation from `row` on, starting on the first
// channel of the voice's pair, each note on the other channel of the pair
// from the one before (which is released there), a slide on the same
// channel; rests release the note. The same phrase played elsewhere is
// written the same.
void phrase(Score& s, const Voice& v, int row, const std::string& text, const Expression& e = {});

// An echo of a melody on another channel, `delay` rows later and `quieter`
// volume steps softer, played the same way but panned to `pan`; notes from
// row `until` on are left out, and the echo is released there.
void echo(Score& s, const Voice& v, int row, int delay, int until, int quieter, int pan, const std::string& text);

// Drums, one character a row, '.' for nothing; each other symbol names an
// instrument and a volume. Bar k (counted from `row`) plays bars[k % n], so
// a list of four bars with a different last one varies every fourth bar.
// Hits on the offbeat sixteenths come `swing` ticks late (EDx).
struct Hit {
    char symbol;
    int instrument;
    int volume;
};
void drums(Score& s, int ch, int row, int rows, const std::vector<std::string>& bars, std::initializer_list<Hit> hits,
           int swing = 0);

// Sustained chords on the pad's two sets of voices, taking turns: each chord
// starts on the set that is silent while the set that held the chord before
// releases, so the old chord fades as the new one swells. `volumes` gives one
// volume per span (the last repeats). The released set is keyed off at the
// end.
void pads(Score& s, const std::vector<Span>& spans, const std::vector<int>& volumes, int lo, int hi);

// Offbeat accordion chords on the three stab voices, on every 'x' of the
// bar-long rhythm ('X' accented); the second and fourth beats lean in.
void stabs(Score& s, const std::vector<Span>& spans, const std::string& rhythm, int volume, int lo, int hi);

// Bass, on its pair of channels (starting on the first): one character a
// row, counted from each
// chord's start: R root, O
// octave above (well under the root), F fifth above, L the fifth below, '-'
// release, '.' nothing. Under every chord the sub holds its root between A1
// and G#2 at level `sub` (0 for none), on its own pair of channels, so that
// one chord's sine fades while the next one starts; the last one sounds on
// into the next call's chords (release it where it should stop). Stops
// before row `to`.
void bassLine(Score& s, const std::vector<Span>& spans, const std::string& rhythm, int volume, int sub,
              int to = kEnd);

// Arpeggio on the two pluck channels, alternating (so it bounces between
// the two sides): `steps` (digits) index the chord's tones climbing from
// `lowest`, one step every `every` rows; the top steps (3 and up) a little
// louder.
void arpeggio(Score& s, const std::vector<Span>& spans, int from, int to, const std::string& steps, int every,
              int lowest, const std::function<int(int)>& volumeAt, int swing = 0);

// A line on the two bell channels, alternating and panned apart, so the bars
// ring on. A note that would rub a semitone (or a major seventh) against a
// note sounding on one of the `against` channels is left out.
void bells(Score& s, int row, int volume, const std::string& text, const std::vector<int>& against = {});

// A snare roll from `row` for `rows` rows, one hit every `every` rows,
// growing from volume `from` to `to`.
void roll(Score& s, int row, int rows, int every, int from, int to);

// A tom fill in the melody notation, each hit a little further from right to
// left.
void toms(Score& s, int row, int volume, const std::string& text);

// An accent on the song's tick `tick` (counted from its start): struck in the
// row that holds the tick, that many ticks late (EDx), on channel `ch`.
void hit(Score& s, int ch, int tick, int note, int instrument, int volume);

void riser(Score& s, int row, int volume);
void crash(Score& s, int row, int volume);

}  // namespace song
