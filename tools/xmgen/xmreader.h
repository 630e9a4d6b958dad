// The XM reader: the parts of a FastTracker 2 module (format version 0x0104)
// that the analysis needs — the order list, every pattern's cells, and where
// each instrument's sample data lies in the file — read from any tracker's
// module, not only from ours. It also makes "solo" copies of a module in
// which every other instrument is silent, so one instrument can be heard
// (and measured) alone while the song plays with all of its effects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xmwriter.h"

namespace xm {

struct ReadInstrument {
    std::string name;
    // Byte ranges of the instrument's sample data (delta encoded) in the file.
    struct Range {
        size_t offset;
        size_t length;
    };
    std::vector<Range> sampleData;
    int volume = 64;  // the first sample's default volume (a note struck with the instrument starts at it)
};

struct ReadModule {
    std::string name;
    int channels = 0;
    int speed = 0;
    int bpm = 0;
    std::vector<uint8_t> orders;
    std::vector<Pattern> patterns;
    std::vector<ReadInstrument> instruments;  // instrument 1 first
};

// Throws std::invalid_argument naming what is wrong when the bytes are not
// a whole version 0x0104 XM module.
ReadModule read(const std::vector<uint8_t>& bytes);

// A copy of the module's bytes in which every instrument except those
// numbered in `keep` (1-based) plays silence: their sample data is zeroed,
// which in delta encoding is a sample of zeros. Everything else, timing and
// effects included, is unchanged.
std::vector<uint8_t> solo(const std::vector<uint8_t>& bytes, const std::vector<int>& keep);

}  // namespace xm
