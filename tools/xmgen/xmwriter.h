// The XM writer: a module as plain data (patterns of cells, instruments with
// one 16-bit sample and their envelopes) and its serialisation into the bytes
// of a FastTracker 2 "Extended Module", format version 0x0104, with the linear
// frequency table. Every size field is computed from the bytes emitted, every
// cell of every pattern is written, and out-of-range values are refused
// before a byte is written, because libmikmod (SDL_mixer's decoder) rejects
// whole modules for such mistakes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xm {

// Note byte values: 1..96 are C-0..B-7, 97 releases the note.
constexpr uint8_t kNoNote = 0;
constexpr uint8_t kKeyOff = 97;

// Volume column: 0x10 + v sets the volume v (0..64).
constexpr uint8_t setVolume(int v) { return static_cast<uint8_t>(0x10 + v); }

// Effect types used by the composition.
enum Effect : uint8_t {
    kArpeggio = 0x0,
    kPortaUp = 0x1,
    kPortaDown = 0x2,
    kTonePorta = 0x3,
    kVibrato = 0x4,
    kSetPanning = 0x8,
    kSampleOffset = 0x9,
    kVolumeSlide = 0xA,
    kSetVolume = 0xC,
    kExtended = 0xE,  // parameter high nibble: 0xC note cut, 0xD note delay
    kSpeedTempo = 0xF,
};

struct Cell {
    uint8_t note = kNoNote;
    uint8_t instrument = 0;  // 1-based, 0 = none
    uint8_t volume = 0;      // volume column byte, 0 = nothing
    uint8_t effect = 0;
    uint8_t param = 0;
};

class Pattern {
public:
    Pattern(int rows, int channels);
    Cell& at(int row, int channel);
    const Cell& at(int row, int channel) const;
    int rows() const { return rowCount; }
    int channels() const { return channelCount; }

private:
    int rowCount;
    int channelCount;
    std::vector<Cell> cells;  // row by row, channel 0 first
};

struct EnvelopePoint {
    uint16_t tick;
    uint16_t value;  // 0..64
};

// Off while it has no points. Indices are point numbers, -1 = not used.
struct Envelope {
    std::vector<EnvelopePoint> points;
    int sustain = -1;
    int loopStart = -1;
    int loopEnd = -1;
};

struct Sample {
    std::string name;
    std::vector<int16_t> pcm;  // mono, signed 16-bit
    uint32_t loopStart = 0;    // frames
    uint32_t loopLength = 0;   // frames; 0 = no loop
    uint8_t volume = 64;       // 0..64
    int8_t finetune = 0;       // 1/128 semitone
    uint8_t panning = 128;     // 0 left .. 255 right
    int8_t relativeNote = 0;   // semitones added to the played note
};

struct Instrument {
    std::string name;
    Sample sample;
    Envelope volumeEnvelope;
    Envelope panningEnvelope;
    uint16_t fadeout = 0;  // 0..0xFFF per tick after key off
    uint8_t vibratoSweep = 0;
    uint8_t vibratoDepth = 0;  // 0..15, sine
    uint8_t vibratoRate = 0;   // 0..63
};

struct Module {
    std::string name;
    std::string tracker;
    int channels = 8;
    int speed = 6;   // ticks per row, 1..31
    int bpm = 125;   // 32..255
    std::vector<uint8_t> orders;
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;
};

// Sets relativeNote and finetune so that the note C-4 plays the sample at
// rate Hz (the rate at which its content sounds at the intended pitch).
void tuneSample(Sample& sample, double rate);

// Start time in seconds of every row in playing order, plus one entry for
// the end of the song. Follows speed and BPM changes (Fxx); the module must
// use no jumps, breaks or pattern delays, which this writer's songs never do.
std::vector<double> rowTimes(const Module& module);
// The same for a song of any module (one read back, say), in `unit`s of
// 2.5 / BPM seconds a tick: 2.5 for seconds, 2500 for milliseconds (the
// sum is made in that unit, so that it is exact where the unit allows).
// Order entries without their pattern are passed over.
std::vector<double> rowTimes(int speed, int bpm, const std::vector<uint8_t>& orders,
                             const std::vector<Pattern>& patterns, double unit);

// The module's bytes. Throws std::invalid_argument naming the first value a
// loader would refuse (bad counts, speed, BPM, order entries, envelopes).
std::vector<uint8_t> write(const Module& module);

}  // namespace xm
