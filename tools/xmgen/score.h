// The score: one long grid of rows x channels for the whole song, cut into
// patterns at the end. Writing two notes or two effects into one cell is a
// composition mistake and throws.
#pragma once

#include <cstdint>
#include <vector>

#include "xmwriter.h"

namespace song {

class Score {
public:
    Score();

    xm::Cell& at(int ch, int row);

    void play(int ch, int row, int note, int instrument, int volume);

    // Releases the channel's note, unless a note already starts there.
    void off(int ch, int row);

    void effect(int ch, int row, uint8_t type, uint8_t param);

    // A BPM change, put in the first channel whose effect column is free.
    void tempo(int row, int bpm);

    // Cuts the grid into patterns of the given row counts; identical
    // patterns are stored once. Fills the module's patterns and orders.
    void cut(const std::vector<int>& lengths, xm::Module& m);

private:
    std::vector<xm::Cell> grid;
};

}  // namespace song
