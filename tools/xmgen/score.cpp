/*
 * Holds the whole song as one grid of cells, guards each write against a cell already taken, and
 * copies the grid into patterns at the end. Order matters among the later passes: declick() reads
 * the struck volumes from the volume column, so it belongs before settleVolumes(), which empties
 * many of them. conduct() takes whatever effect columns are still free, so effects that need a
 * certain cell go in first. cut() copies the cells as they are, so it comes last.
 */
#include "score.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "instruments.h"
#include "timeline.h"

namespace song {

namespace {

bool same(const xm::Pattern& a, const xm::Pattern& b)
{
    // Must come first, since the loop reads both patterns by the row count of `a`.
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

bool isNote(const xm::Cell& c) { return c.note >= 1 && c.note <= 96; }

// Effect 5 carries on a tone portamento while sliding the volume, and 0xF0 and up is the
// portamento of the volume column.
bool glides(const xm::Cell& c) { return c.effect == xm::kTonePorta || c.effect == 0x5 || c.volume >= 0xF0; }

bool cuts(const xm::Cell& c) { return c.effect == xm::kExtended && (c.param >> 4) == 0xC; }

}  // namespace

Score::Score() : grid(kEnd * kChannels), rowTicks(song::rowTicks()) {}

xm::Cell& Score::at(int ch, int row)
{
    // Cells lie row by row, so a channel out of range would otherwise land in a neighbouring row
    // instead of failing.
    if (row < 0 || row >= kEnd || ch < 0 || ch >= kChannels) throw std::out_of_range("score position");
    return grid[static_cast<size_t>(row) * kChannels + ch];
}

const xm::Cell& Score::at(int ch, int row) const { return const_cast<Score*>(this)->at(ch, row); }

int Score::ticks(int row) const { return rowTicks.at(static_cast<size_t>(row)); }

// Adds up row lengths until the tick falls inside one. With rows of 6, 6 and 7 ticks, tick 13
// gives row 2 and a delay of 1.
Score::TickAt Score::atTick(int tick) const
{
    if (tick < 0) throw std::out_of_range("tick " + std::to_string(tick) + " lies before the song");
    int start = 0;
    for (int row = 0; row < kEnd; ++row) {
        if (tick < start + ticks(row)) return {row, tick - start};
        start += ticks(row);
    }
    throw std::out_of_range("tick " + std::to_string(tick) + " lies after the song");
}

void Score::play(int ch, int row, int note, int instrument, int volume)
{
    xm::Cell& c = at(ch, row);
    // A new note may take the place of a release: it ends the old note anyway.
    if (c.note && c.note != xm::kKeyOff)
        throw std::logic_error("two notes in one cell at row " + std::to_string(row));
    c.note = static_cast<uint8_t>(note);
    c.instrument = static_cast<uint8_t>(instrument);
    // The volume is written even when it is 64, so later passes can read it from the cell.
    c.volume = xm::setVolume(std::clamp(volume, 0, 64));
}

void Score::repeat(int first, int last, int from, int to, int rows)
{
    for (int r = 0; r < rows; ++r) {
        for (int ch = first; ch < last; ++ch) {
            const xm::Cell& c = at(ch, from + r);
            xm::Cell& target = at(ch, to + r);
            // The target must be empty even where the source is empty too. Rows are copied as the
            // loop goes, so those before a clash are already written when this throws.
            if (target.note || target.instrument || target.volume || target.effect || target.param)
                throw std::logic_error("a repeat over written cells at row " + std::to_string(to + r));
            target = c;
        }
    }
}

void Score::off(int ch, int row)
{
    // A part may release its note right at the song's end without a check of its own.
    if (row >= kEnd) return;
    xm::Cell& c = at(ch, row);
    if (!c.note) c.note = xm::kKeyOff;
}

void Score::effect(int ch, int row, uint8_t type, uint8_t param)
{
    if (!effectFree(ch, row))
        throw std::logic_error("two effects in one cell at row " + std::to_string(row) + ", channel " +
                               std::to_string(ch));
    xm::Cell& c = at(ch, row);
    c.effect = type;
    c.param = param;
}

bool Score::effectFree(int ch, int row) const
{
    const xm::Cell& c = at(ch, row);
    // Effect 0 with a parameter is an arpeggio, so both must be zero for the column to be free.
    return !c.effect && !c.param;
}

int Score::sounding(int ch, int row) const
{
    for (int r = row; r >= 0; --r) {
        const xm::Cell& c = at(ch, r);
        // A cut in the asked row itself still lets the note start. This comes before the test for
        // a note, so a cell that strikes and cuts in an earlier row counts as silent.
        if (cuts(c) && r < row) return 0;
        if (c.note == xm::kKeyOff) return 0;
        if (isNote(c)) return c.note;
    }
    return 0;
}

void Score::fadeOut(int ch, int end, int volume, int rows)
{
    // Counted in the song's shortest rows, so that the same fade is
    // written the same wherever it falls.
    const int first = std::max(0, end - rows);
    const int slides = (end - first) * (*std::min_element(rowTicks.begin(), rowTicks.end()) - 1);
    // Rounded up so that the slides reach zero, and held to 15 because the step has four bits.
    // With a shortest row of 5 ticks, one row has 4 slides: volume 50 gives step 13, which takes
    // off 52. Over two rows, 64 gives step 8. The max() covers an empty range.
    const uint8_t step = static_cast<uint8_t>(std::clamp((volume + slides - 1) / std::max(1, slides), 1, 15));
    for (int row = first; row < end; ++row) {
        xm::Cell& c = at(ch, row);
        if (isNote(c)) {
            // The volume column of a struck note is its volume, said or not.
            if (effectFree(ch, row)) effect(ch, row, xm::kVolumeSlide, step);
        } else if (!c.volume) {
            // 0x60 to 0x6F slides down in the volume column. A value already there is kept.
            c.volume = static_cast<uint8_t>(0x60 | step);
        }
    }
}

void Score::silence(int row)
{
    for (int ch = 0; ch < kChannels; ++ch) {
        fadeOut(ch, row, 64, 3);
        off(ch, row);
        // Unlike off(), this throws for a row at the song's end, so `row` must lie inside the
        // song.
        xm::Cell& c = at(ch, row);
        if (!isNote(c)) c.volume = xm::setVolume(0);
    }
}

void Score::declick(const std::vector<int>& channels, int reach)
{
    // The sections of the song: a fade takes the pace of the channel's
    // loudest note in the section of the note it makes room for.
    auto section = [&](int row) {
        std::size_t k = 0;
        while (row >= sectionRow(k + 1)) ++k;
        return k;
    };
    for (int ch : channels) {
        std::array<int, kSections.size()> loudest{};
        for (int row = 0; row < kEnd; ++row) {
            const xm::Cell& c = at(ch, row);
            // A note without a set volume counts as full, which is why the volumes must still be
            // written out here.
            const int volume = c.volume >= 0x10 && c.volume <= 0x50 ? c.volume - 0x10 : 64;
            if (isNote(c)) loudest[section(row)] = std::max(loudest[section(row)], volume);
        }
        // Far enough back that the first note has no near predecessor, unless `reach` is very
        // large.
        int last = -1000;  // the row of the last note on the channel
        for (int row = 0; row < kEnd; ++row) {
            const xm::Cell& c = at(ch, row);
            if (!isNote(c)) continue;
            const bool near = reach >= kEnd || row - last <= reach;
            // The pace follows the section of the new note, even when the old one began in the
            // section before. Row 0 has nothing ahead of it to fade.
            if (row > 0 && !glides(c) && near) fadeOut(ch, row, loudest[section(row)], row - last >= kBeat ? 2 : 1);
            last = row;
        }
    }
}

int Score::conduct()
{
    for (int row = 1; row < kEnd; ++row) {
        if (ticks(row) == ticks(row - 1)) continue;
        // Searches from the last channel down and takes the first free column.
        int ch = kChannels - 1;
        while (ch >= 0 && !effectFree(ch, row)) --ch;
        if (ch < 0) throw std::logic_error("no free effect column for a speed change at row " + std::to_string(row));
        // Fxx sets the speed for values below 32 and the tempo from there up, so a row's ticks
        // must stay below 32.
        effect(ch, row, xm::kSpeedTempo, static_cast<uint8_t>(ticks(row)));
    }
    return ticks(0);
}

void Score::settleVolumes(std::vector<xm::Instrument>& instruments)
{
    // The cell must name its instrument, because only then does the player load the sample's own
    // volume.
    auto struck = [&](const xm::Cell& c) { return isNote(c) && c.instrument >= 1 && c.instrument <= instruments.size(); };
    std::vector<std::vector<int>> count(instruments.size() + 1, std::vector<int>(65, 0));
    for (const xm::Cell& c : grid)
        if (struck(c) && c.volume >= 0x10 && c.volume <= 0x50) ++count[c.instrument][c.volume - 0x10];
    for (size_t i = 1; i <= instruments.size(); ++i) {
        // The commonest volume, the louder one on a tie.
        int best = 64;
        // Starting from 64, an instrument with no counted note keeps 64. With 12 notes each at 50
        // and 40, 50 is found first and an equal count does not replace it.
        for (int v = 64; v >= 0; --v)
            if (count[i][v] > count[i][best]) best = v;
        instruments[i - 1].sample.volume = static_cast<uint8_t>(best);
    }
    for (xm::Cell& c : grid)
        if (struck(c) && c.volume == xm::setVolume(instruments[c.instrument - 1].sample.volume)) c.volume = 0;
}

void Score::cut(const std::vector<int>& lengths, xm::Module& m) const
{
    int row = 0;
    for (int length : lengths) {
        xm::Pattern p(length, kChannels);
        // Lengths that run past the song throw in at(); the check after the loop catches those
        // that fall short.
        for (int r = 0; r < length; ++r)
            for (int ch = 0; ch < kChannels; ++ch) p.at(r, ch) = at(ch, row + r);
        row += length;
        size_t index = 0;
        while (index < m.patterns.size() && !same(m.patterns[index], p)) ++index;
        if (index == m.patterns.size()) m.patterns.push_back(p);
        // Every pattern gets an order, stored or found again: A, B, A gives orders 0, 1, 0. The
        // index has to fit one byte.
        m.orders.push_back(static_cast<uint8_t>(index));
    }
    if (row != kEnd) throw std::logic_error("pattern lengths do not cover the song");
}

}  // namespace song
