/*
 * Serialises a Module into XM bytes, and also works out sample tuning and row start times. write
 * checks the whole module, then appends header, patterns and instruments to one Bytes buffer
 * strictly in file order, since nothing is patched afterwards. Each pattern is packed into a
 * buffer of its own first, because its size stands before its data. tuneSample sets two Sample
 * fields that write later stores, so it has to run before write; rowTimes leaves the song
 * unchanged.
 */
#include "xmwriter.h"

#include <cmath>
#include <stdexcept>

namespace xm {

namespace {

// 4 bytes for this size itself, eight 16-bit fields (16 bytes) and the 256-byte order table.
constexpr uint32_t kHeaderSize = 276;          // counted from offset 60
// Everything writeInstrument emits up to the sample header, this size field included.
constexpr uint32_t kInstrumentHeaderSize = 263;
constexpr uint32_t kSampleHeaderSize = 40;
constexpr int kMaxPackedPattern = 32767;       // libmikmod reads the size as signed 16-bit

class Bytes {
public:
    // Keeps just the low 8 bits, so ranges must be checked before a value gets here.
    void u8(int v) { out.push_back(static_cast<uint8_t>(v)); }
    // Low byte first: 0x0104 becomes 04 01.
    void u16(uint32_t v) { u8(v & 0xFF); u8((v >> 8) & 0xFF); }
    void u32(uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    // Fixed-length text, space padded, plain ASCII.
    void text(const std::string& s, size_t length)
    {
        // Takes exactly length bytes whatever the input: longer text is cut and unprintable or
        // non-ASCII bytes become spaces, so the fields behind it stay at their offsets.
        for (size_t i = 0; i < length; ++i) {
            char c = i < s.size() ? s[i] : ' ';
            u8(c >= 0x20 && c < 0x7F ? c : ' ');
        }
    }
    void zeros(size_t n) { out.insert(out.end(), n, 0); }
    void append(const std::vector<uint8_t>& b) { out.insert(out.end(), b.begin(), b.end()); }
    size_t size() const { return out.size(); }
    std::vector<uint8_t> out;
};

void require(bool ok, const std::string& what)
{
    if (!ok) throw std::invalid_argument(what);
}

void checkEnvelope(const Envelope& e, const std::string& where)
{
    if (e.points.empty()) return;
    require(e.points.size() >= 2 && e.points.size() <= 12, where + ": an envelope needs 2..12 points");
    require(e.points[0].tick == 0, where + ": the first envelope point must be at tick 0");
    for (size_t i = 0; i < e.points.size(); ++i) {
        require(e.points[i].value <= 64, where + ": envelope value above 64");
        if (i > 0) require(e.points[i].tick > e.points[i - 1].tick, where + ": envelope ticks must increase");
    }
    const int n = static_cast<int>(e.points.size());
    // Just the upper bound is tested, as a negative index means unused. The loop ends must then be
    // both set or both unset; a loop on a single point is accepted.
    require(e.sustain < n && e.loopStart < n && e.loopEnd < n, where + ": envelope point index out of range");
    require((e.loopStart < 0) == (e.loopEnd < 0) && e.loopStart <= e.loopEnd, where + ": envelope loop");
}

void checkModule(const Module& m)
{
    require(m.channels >= 1 && m.channels <= 32, "channel count must be 1..32");
    require(m.speed >= 1 && m.speed <= 31, "speed must be 1..31");
    require(m.bpm >= 32 && m.bpm <= 255, "BPM must be 32..255");
    require(!m.orders.empty() && m.orders.size() <= 256, "order list must have 1..256 entries");
    require(!m.patterns.empty() && m.patterns.size() <= 256, "pattern count must be 1..256");
    require(!m.instruments.empty() && m.instruments.size() <= 128, "instrument count must be 1..128");
    // Order entries count patterns from 0, so the highest valid entry is one less than the pattern
    // count.
    for (uint8_t o : m.orders) require(o < m.patterns.size(), "order entry names a missing pattern");
    for (const Pattern& p : m.patterns) {
        require(p.channels() == m.channels, "pattern channel count differs from the module's");
        require(p.rows() >= 1 && p.rows() <= 256, "pattern rows must be 1..256");
        for (int r = 0; r < p.rows(); ++r) {
            for (int c = 0; c < p.channels(); ++c) {
                const Cell& cell = p.at(r, c);
                require(cell.note <= kKeyOff, "note value above key off");
                // Instruments count from 1, so the count itself is a valid number, and 0 (none)
                // passes too.
                require(cell.instrument <= m.instruments.size(), "cell names a missing instrument");
                // 0 is an empty column and 0x10..0x50 are the volumes 0..64 made by setVolume.
                // Values 0x01..0x0F are refused as well.
                require(cell.volume == 0 || (cell.volume >= 0x10 && cell.volume <= 0x50) || cell.volume >= 0x60,
                        "volume column value 0x51..0x5F does nothing");
            }
        }
    }
    for (const Instrument& ins : m.instruments) {
        const Sample& s = ins.sample;
        require(!s.pcm.empty(), ins.name + ": empty sample");
        require(s.volume <= 64, ins.name + ": sample volume above 64");
        require(s.loopStart + s.loopLength <= s.pcm.size(), ins.name + ": loop runs past the sample end");
        require(ins.fadeout <= 0xFFF && ins.vibratoDepth <= 15 && ins.vibratoRate <= 63,
                ins.name + ": fadeout or vibrato out of range");
        checkEnvelope(ins.volumeEnvelope, ins.name);
        checkEnvelope(ins.panningEnvelope, ins.name);
    }
}

std::vector<uint8_t> packPattern(const Pattern& p)
{
    Bytes b;
    for (int r = 0; r < p.rows(); ++r) {
        for (int c = 0; c < p.channels(); ++c) {
            const Cell& cell = p.at(r, c);
            // The mask is written even for an empty cell, which costs the single byte 0x80, so a
            // pattern never packs to size 0. Zero fields are left out because a reader takes
            // missing fields as zero. Note 49 with instrument 1 becomes 0x83 49 1.
            int flags = 0x80;
            if (cell.note) flags |= 0x01;
            if (cell.instrument) flags |= 0x02;
            if (cell.volume) flags |= 0x04;
            if (cell.effect) flags |= 0x08;
            if (cell.param) flags |= 0x10;
            b.u8(flags);
            if (cell.note) b.u8(cell.note);
            if (cell.instrument) b.u8(cell.instrument);
            if (cell.volume) b.u8(cell.volume);
            if (cell.effect) b.u8(cell.effect);
            if (cell.param) b.u8(cell.param);
        }
    }
    return b.out;
}

void writeEnvelopePoints(Bytes& b, const Envelope& e)
{
    // All 12 slots are written, 48 bytes per envelope, to keep the header's size fixed; the point
    // count stored later tells how many are in use.
    for (size_t i = 0; i < 12; ++i) {
        if (i < e.points.size()) {
            b.u16(e.points[i].tick);
            b.u16(e.points[i].value);
        } else {
            b.u32(0);
        }
    }
}

int envelopeFlags(const Envelope& e)
{
    if (e.points.empty()) return 0;
    // Bit 0 switches the envelope on, bit 1 the sustain point and bit 2 the loop: sustain without
    // a loop gives 3.
    return 1 | (e.sustain >= 0 ? 2 : 0) | (e.loopStart >= 0 ? 4 : 0);
}

void writeInstrument(Bytes& b, const Instrument& ins)
{
    const size_t start = b.size();
    b.u32(kInstrumentHeaderSize);
    b.text(ins.name, 22);
    b.u8(0);   // type
    b.u16(1);  // one sample
    b.u32(kSampleHeaderSize);
    b.zeros(96);  // keymap: every note plays sample 0
    writeEnvelopePoints(b, ins.volumeEnvelope);
    writeEnvelopePoints(b, ins.panningEnvelope);
    b.u8(static_cast<int>(ins.volumeEnvelope.points.size()));
    b.u8(static_cast<int>(ins.panningEnvelope.points.size()));
    // The file has no -1, so an unused index is stored as 0 and the flags written below tell it
    // from a real point 0. The three volume indices precede the three panning ones.
    for (const Envelope* e : {&ins.volumeEnvelope, &ins.panningEnvelope}) {
        b.u8(e->sustain < 0 ? 0 : e->sustain);
        b.u8(e->loopStart < 0 ? 0 : e->loopStart);
        b.u8(e->loopEnd < 0 ? 0 : e->loopEnd);
    }
    b.u8(envelopeFlags(ins.volumeEnvelope));
    b.u8(envelopeFlags(ins.panningEnvelope));
    b.u8(0);  // auto-vibrato waveform: sine
    b.u8(ins.vibratoSweep);
    b.u8(ins.vibratoDepth);
    b.u8(ins.vibratoRate);
    b.u16(ins.fadeout);
    b.zeros(22);
    // Readers find the sample header by the stored size, so a field added or dropped above without
    // changing the constant would shift all that follows.
    require(b.size() - start == kInstrumentHeaderSize, "instrument header size mismatch");

    const Sample& s = ins.sample;
    // The file counts bytes while Sample counts 16-bit frames, hence the doubling: 100 frames are
    // stored as 200.
    b.u32(static_cast<uint32_t>(s.pcm.size() * 2));
    // Without a loop length the start is written as 0, whatever the sample holds.
    b.u32(s.loopLength ? s.loopStart * 2 : 0);
    b.u32(s.loopLength * 2);
    b.u8(s.volume);
    b.u8(static_cast<uint8_t>(s.finetune));
    b.u8(0x10 | (s.loopLength ? 1 : 0));  // 16-bit, forward loop or none
    b.u8(s.panning);
    b.u8(static_cast<uint8_t>(s.relativeNote));
    b.u8(0);  // reserved: must not be 0xAD (ADPCM marker)
    b.text(s.name, 22);

    // Delta encoding, wrapping modulo 2^16.
    uint16_t prev = 0;
    // Each value is stored as its difference from the one before, the first from 0: 100, 50
    // becomes 100, 0xFFCE (-50). A reader's running 16-bit sum restores the samples.
    for (int16_t v : s.pcm) {
        uint16_t cur = static_cast<uint16_t>(v);
        b.u16(static_cast<uint16_t>(cur - prev));
        prev = cur;
    }
}

}  // namespace

Pattern::Pattern(int rows, int channels)
    : rowCount(rows), channelCount(channels), cells(static_cast<size_t>(rows) * channels)
{
}

Cell& Pattern::at(int row, int channel)
{
    if (row < 0 || row >= rowCount || channel < 0 || channel >= channelCount)
        throw std::out_of_range("pattern cell out of range");
    // Row 2, channel 3 of an 8-channel pattern is cell 2 * 8 + 3 = 19.
    return cells[static_cast<size_t>(row) * channelCount + channel];
}

const Cell& Pattern::at(int row, int channel) const
{
    // The non-const overload checks and indexes without changing anything, so casting const away
    // here modifies nothing, and the result is const again.
    return const_cast<Pattern*>(this)->at(row, channel);
}

void tuneSample(Sample& sample, double rate)
{
    // Distance in semitones from 8363 Hz, the rate at which an untuned sample plays C-4. 44100 Hz
    // gives about 28.78: relative note 28, finetune 100.
    const double t = 12.0 * std::log2(rate / 8363.0);
    // floor, not truncation, keeps the fraction non-negative for rates below 8363 Hz too, so
    // finetune stays within 0..127.
    int r = static_cast<int>(std::floor(t));
    int f = static_cast<int>(std::lround((t - r) * 128.0));
    // A fraction just under 1 can round to 128, which an int8_t cannot hold, so it carries into
    // the next semitone: 11.998 becomes 12 and 0.
    if (f == 128) {
        ++r;
        f = 0;
    }
    require(r >= -96 && r <= 95, "sample rate out of the relative note range");
    sample.relativeNote = static_cast<int8_t>(r);
    sample.finetune = static_cast<int8_t>(f);
}

// speed and bpm are by-value parameters used as running state: a change stays in force across
// later rows and patterns.
std::vector<double> rowTimes(int speed, int bpm, const std::vector<uint8_t>& orders,
                             const std::vector<Pattern>& patterns, double unit)
{
    std::vector<double> times;
    double now = 0;
    for (uint8_t order : orders) {
        if (order >= patterns.size()) continue;
        const Pattern& p = patterns[order];
        for (int r = 0; r < p.rows(); ++r) {
            // The row is scanned before its duration is added, so a change already applies to its
            // own row. If several channels set the same value, the highest channel wins.
            for (int c = 0; c < p.channels(); ++c) {
                const Cell& cell = p.at(r, c);
                if (cell.effect != kSpeedTempo || cell.param == 0) continue;
                // Parameters 0x01..0x1F set the speed, 0x20 and above the BPM.
                if (cell.param < 0x20) {
                    speed = cell.param;
                } else {
                    bpm = cell.param;
                }
            }
            times.push_back(now);
            // Speed 6 at 125 BPM with unit 2.5 gives 6 * 2.5 / 125 = 0.12 s a row.
            now += speed * unit / bpm;
        }
    }
    times.push_back(now);
    return times;
}

std::vector<double> rowTimes(const Module& m)
{
    // The general overload would skip such an entry and return fewer rows than the order list
    // implies, so it is refused here first.
    for (uint8_t order : m.orders)
        if (order >= m.patterns.size()) throw std::out_of_range("rowTimes: an order entry without its pattern");
    return rowTimes(m.speed, m.bpm, m.orders, m.patterns, 2.5);
}

std::vector<uint8_t> write(const Module& m)
{
    checkModule(m);
    Bytes b;
    b.text("Extended Module: ", 17);
    b.text(m.name, 20);
    b.u8(0x1A);
    b.text(m.tracker, 20);
    b.u16(0x0104);
    b.u32(kHeaderSize);
    b.u16(static_cast<uint32_t>(m.orders.size()));
    b.u16(0);  // restart position: SDL_mixer restarts at order 0 anyway
    b.u16(m.channels);
    b.u16(static_cast<uint32_t>(m.patterns.size()));
    b.u16(static_cast<uint32_t>(m.instruments.size()));
    b.u16(1);  // linear frequency table
    b.u16(m.speed);
    b.u16(m.bpm);
    // The table has a fixed 256 bytes; entries past the song length are filled with 0.
    for (int i = 0; i < 256; ++i) b.u8(i < static_cast<int>(m.orders.size()) ? m.orders[i] : 0);
    require(b.size() == 60 + kHeaderSize, "file header size mismatch");

    for (const Pattern& p : m.patterns) {
        std::vector<uint8_t> packed = packPattern(p);
        // A full cell takes 6 bytes, so a pattern of 256 rows by 32 channels could reach 49152
        // bytes even though checkModule accepts its dimensions.
        require(packed.size() <= kMaxPackedPattern, "packed pattern larger than 32767 bytes");
        // Pattern header length: this 4-byte field, the packing type, the rows and the packed
        // size, 4 + 1 + 2 + 2.
        b.u32(9);
        b.u8(0);  // packing type
        b.u16(p.rows());
        b.u16(static_cast<uint32_t>(packed.size()));
        b.append(packed);
    }
    for (const Instrument& ins : m.instruments) writeInstrument(b, ins);
    return b.out;
}

}  // namespace xm
