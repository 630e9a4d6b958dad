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

}  // namespace

Score::Score() : grid(kEnd * kChannels) {}

xm::Cell& Score::at(int ch, int row)
{
    if (row < 0 || row >= kEnd || ch < 0 || ch >= kChannels) throw std::out_of_range("score position");
    return grid[static_cast<size_t>(row) * kChannels + ch];
}

void Score::play(int ch, int row, int note, int instrument, int volume)
{
    xm::Cell& c = at(ch, row);
    // A new note may take the place of a release: it ends the old note anyway.
    if (c.note && c.note != xm::kKeyOff)
        throw std::logic_error("two notes in one cell at row " + std::to_string(row));
    c.note = static_cast<uint8_t>(note);
    c.instrument = static_cast<uint8_t>(instrument);
    c.volume = xm::setVolume(std::clamp(volume, 0, 64));
}

void Score::off(int ch, int row)
{
    if (row >= kEnd) return;
    xm::Cell& c = at(ch, row);
    if (!c.note) c.note = xm::kKeyOff;
}

void Score::effect(int ch, int row, uint8_t type, uint8_t param)
{
    xm::Cell& c = at(ch, row);
    if (c.effect || c.param) throw std::logic_error("two effects in one cell at row " + std::to_string(row));
    c.effect = type;
    c.param = param;
}

void Score::tempo(int row, int bpm)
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

void Score::cut(const std::vector<int>& lengths, xm::Module& m)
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

}  // namespace song
