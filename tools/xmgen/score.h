// The score: one long grid of rows x channels for the whole song, with the
// length of every row in ticks (timeline.h), cut into patterns at the end.
// Writing two notes or two effects into one cell is a composition mistake and
// throws.
#pragma once

#include <cstdint>
#include <vector>

#include "xmwriter.h"

namespace song {

class Score {
public:
    Score();

    xm::Cell& at(int ch, int row);
    const xm::Cell& at(int ch, int row) const;

    // Ticks in the row (5 to 7 in this song).
    int ticks(int row) const;

    // The row that holds the song's tick `tick` (counted from the start of
    // the song), and how many ticks into the row it lies.
    struct TickAt {
        int row;
        int delay;
    };
    TickAt atTick(int tick) const;

    void play(int ch, int row, int note, int instrument, int volume);

    // Writes the cells of channels [first, last) from rows [from, from +
    // rows) again from row `to`, where those channels must be empty.
    void repeat(int first, int last, int from, int to, int rows);

    // Releases the channel's note, unless a note already starts there.
    void off(int ch, int row);

    void effect(int ch, int row, uint8_t type, uint8_t param);
    bool effectFree(int ch, int row) const;

    // The note sounding on the channel at `row`: the last one started at or
    // before it, unless a release or a cut came after; 0 for none.
    int sounding(int ch, int row) const;

    // Fades the channel from `volume` to silence over `rows` rows ending
    // before `end`: a volume slide on every tick but each row's first (as
    // many as the song's shortest rows have), in the volume column, or in
    // the effect column on a row that strikes a note (a row with both taken
    // keeps its volume).
    void fadeOut(int ch, int end, int volume = 64, int rows = 1);

    // Silence from `row` on: every channel fades out over the three rows
    // before, and is released and takes volume 0 at `row` unless it starts
    // a note there, so even the tails of released notes stop.
    void silence(int row);

    // On each of `channels`, a note struck up to `reach` rows after the one
    // before first fades out whatever the channel still plays (that note, or
    // its release): over the row before, or the two rows before when the
    // old note lasted a beat or more, at the pace that silences the
    // channel's loudest note in the section, so that the same notes get the
    // same fades wherever they come in it. libmikmod cross-fades a struck voice from its last value, and
    // ramps any large change of volume, over about 1.5 ms; but when that
    // ramp straddles the end of a mixing chunk (1024 frames) the rest of it
    // is skipped: a step of up to the old note's whole amplitude. Fading
    // tick by tick leaves at most one tick's share of it. Glides (tone
    // portamento) do not strike the voice again and are left alone.
    void declick(const std::vector<int>& channels, int reach);

    // Writes the speed (Fxx) wherever a row's ticks differ from the row
    // before, in a free effect column; returns the first row's speed, the
    // module's own.
    int conduct();

    // Lets each instrument's commonest volume go without saying: the
    // instrument's sample starts at it by default, and the notes struck with
    // the instrument at that volume lose their volume-column value. Notes
    // sound exactly as before; only the others carry a volume.
    void settleVolumes(std::vector<xm::Instrument>& instruments);

    // Cuts the grid into patterns of the given row counts; identical
    // patterns are stored once. Fills the module's patterns and orders.
    void cut(const std::vector<int>& lengths, xm::Module& m) const;

private:
    std::vector<xm::Cell> grid;
    std::vector<int> rowTicks;
};

}  // namespace song
