// The arranger's helpers: melodies, echoes, drum patterns, accordion pads and
// stabs, bass lines, arpeggios, bells and fills written into the score on
// the channels and with the instruments the song gives them.
#pragma once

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

// Who plays a melody: its channel, instrument and usual volume.
struct Voice {
    int channel;
    int instrument;
    int volume;
};

// A melody in the note notation from `row` on; rests release the note.
void line(Score& s, const Voice& v, int row, const std::string& text);

// An echo of a line on another channel: `delay` rows later, quieter and
// panned to one side; notes from row `until` on are left out, and the echo
// is released there.
void echo(Score& s, int channel, int row, int delay, int until, int volume, int pan, const std::string& text);

// Drums: one character a row; each symbol names an instrument and volume,
// '.' is nothing. The pattern repeats until `rows` rows are filled.
struct Hit {
    char symbol;
    int instrument;
    int volume;
};
void drums(Score& s, int ch, int row, int rows, const std::string& pattern, std::initializer_list<Hit> hits);

// Sustained chords on the pad voices; a voice whose note stays the same is
// not struck again. `volumes` gives one volume per span (the last repeats).
void pads(Score& s, const std::vector<Span>& spans, const std::vector<int>& volumes, int lo, int hi,
          std::vector<int> previous = {});

// Offbeat accordion chords: the three stab voices on every 'x' of the
// bar-long rhythm ('X' accented).
void stabs(Score& s, const std::vector<Span>& spans, const std::string& rhythm, int volume, int lo, int hi);

// Bass: one character a row, counted from each chord's start: R root, O
// octave above, F fifth above, L the fifth below, '-' release, '.' nothing.
// Stops before row `to`.
void bassLine(Score& s, const std::vector<Span>& spans, const std::string& rhythm, int volume, int to = kEnd);

// Arpeggio on the two pluck channels, alternating: `steps` (digits) index
// the chord's tones climbing from `lowest`, one step every `every` rows.
void arpeggio(Score& s, const std::vector<Span>& spans, int from, int to, const std::string& steps, int every,
              int lowest, const std::function<int(int)>& volumeAt);

// A line on the two bell channels, alternating so the bars ring on.
void bells(Score& s, int row, int volume, const std::string& text);

// A snare roll from `row` for `rows` rows, one hit every `every` rows,
// growing from volume `from` to `to`.
void roll(Score& s, int row, int rows, int every, int from, int to);

void riser(Score& s, int row, int volume);
void crash(Score& s, int row, int volume);

}  // namespace song
