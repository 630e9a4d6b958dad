/*
 * Parses a module's bytes into plain data and makes copies with chosen instruments silenced. read
 * walks the file from front to back with one running offset: the fixed header first, then the
 * patterns, then the instruments, each block's start following from the sizes stored before it.
 * Reader checks bounds on its fetches, so a short file ends in std::invalid_argument. solo depends
 * on the sample ranges that read records and overwrites them in a copy of the same layout.
 */
#include "xmreader.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace xm {

namespace {

constexpr size_t kSampleHeaderBytes = 40;  // every loader reads 40, whatever the field says

class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : b(bytes) {}

    void need(size_t at, size_t n, const char* what) const
    {
        // Testing at first keeps b.size() - at from wrapping below zero, and comparing n with the
        // remainder avoids a sum at + n that could overflow.
        if (at > b.size() || n > b.size() - at) throw std::invalid_argument(std::string("truncated ") + what);
    }
    uint8_t u8(size_t at) const
    {
        need(at, 1, "module");
        return b[at];
    }
    uint32_t u16(size_t at) const { return u8(at) | u8(at + 1) << 8; }
    uint32_t u32(size_t at) const { return u16(at) | u16(at + 2) << 16; }
    std::string text(size_t at, size_t n) const
    {
        need(at, n, "text");
        std::string s(reinterpret_cast<const char*>(&b[at]), n);
        // Text ends at the first NUL, whatever follows it; trailing padding spaces are then
        // dropped, so "AB  " comes back as "AB".
        s.erase(std::find(s.begin(), s.end(), '\0'), s.end());
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

private:
    const std::vector<uint8_t>& b;
};

// One pattern's packed cells (see the writer for the packing).
Pattern unpack(const Reader& in, size_t at, size_t size, int rows, int channels)
{
    Pattern p(rows, channels);
    if (size == 0) return p;
    const size_t end = at + size;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < channels; ++c) {
            if (at >= end) return p;  // short data: the rest is empty, as libmikmod pads it
            Cell& cell = p.at(r, c);
            const uint8_t first = in.u8(at++);
            // The top bit marks a mask whose low five bits tell which fields follow: 0x83 49 1
            // sets note 49 and instrument 1, leaving the rest zero. Without that bit the byte is
            // the note itself and four more bytes follow.
            if (first & 0x80) {
                if (first & 0x01) cell.note = in.u8(at++);
                if (first & 0x02) cell.instrument = in.u8(at++);
                if (first & 0x04) cell.volume = in.u8(at++);
                if (first & 0x08) cell.effect = in.u8(at++);
                if (first & 0x10) cell.param = in.u8(at++);
            } else {
                cell.note = first;
                cell.instrument = in.u8(at++);
                cell.volume = in.u8(at++);
                cell.effect = in.u8(at++);
                cell.param = in.u8(at++);
            }
            // A cell may begin inside the pattern and still run past it: with a packed size of 3,
            // a mask of 0x9F takes six bytes and is refused here.
            if (at > end) throw std::invalid_argument("pattern data longer than its packed size");
        }
    }
    return p;
}

}  // namespace

ReadModule read(const std::vector<uint8_t>& bytes)
{
    const Reader in(bytes);
    // Covers the fixed fields up to the BPM at 78..79, which also makes the direct accesses to
    // bytes below valid.
    in.need(0, 80, "file header");
    if (std::memcmp(bytes.data(), "Extended Module: ", 17) != 0 || bytes[37] != 0x1A)
        throw std::invalid_argument("not an XM module");
    if (in.u16(58) != 0x0104) throw std::invalid_argument("XM format version other than 1.04");

    ReadModule m;
    m.name = in.text(17, 20);
    const size_t headerSize = in.u32(60);
    const int songLength = static_cast<int>(in.u16(64));
    m.channels = static_cast<int>(in.u16(68));
    const int patternCount = static_cast<int>(in.u16(70));
    const int instrumentCount = static_cast<int>(in.u16(72));
    m.speed = static_cast<int>(in.u16(76));
    m.bpm = static_cast<int>(in.u16(78));
    if (m.channels < 1 || m.channels > 64 || songLength > 256 || patternCount > 256)
        throw std::invalid_argument("header counts out of range");
    for (int i = 0; i < songLength; ++i) m.orders.push_back(in.u8(80 + i));

    // The header size counts from its own field at offset 60, so a size of 276 puts the first
    // pattern at 336.
    size_t at = 60 + headerSize;
    for (int i = 0; i < patternCount; ++i) {
        const size_t length = in.u32(at);
        const int rows = static_cast<int>(in.u16(at + 5));
        const size_t packed = in.u16(at + 7);
        in.need(at + length, packed, "pattern data");
        // A row count of 0 is raised to 1, so the pattern still has a row.
        m.patterns.push_back(unpack(in, at + length, packed, std::max(rows, 1), m.channels));
        at += length + packed;
    }

    for (int i = 0; i < instrumentCount; ++i) {
        ReadInstrument ins;
        const size_t size = in.u32(at);
        ins.name = in.text(at + 4, 22);
        const int samples = static_cast<int>(in.u16(at + 27));
        size_t next = at + size;
        std::vector<size_t> lengths;
        // The headers of an instrument's samples all come before the first sample's data, so the
        // lengths are gathered first. With two samples, data starts 80 bytes after the instrument
        // header.
        for (int s = 0; s < samples; ++s, next += kSampleHeaderBytes) {
            lengths.push_back(in.u32(next));
            if (s == 0) ins.volume = std::min<int>(64, in.u8(next + 12));
        }
        for (size_t length : lengths) {
            in.need(next, length, "sample data");
            ins.sampleData.push_back({next, length});
            next += length;
        }
        m.instruments.push_back(ins);
        at = next;
    }
    return m;
}

std::vector<uint8_t> solo(const std::vector<uint8_t>& bytes, const std::vector<int>& keep)
{
    const ReadModule m = read(bytes);
    std::vector<uint8_t> out = bytes;
    for (size_t i = 0; i < m.instruments.size(); ++i) {
        // keep counts instruments from 1, hence i + 1.
        if (std::find(keep.begin(), keep.end(), static_cast<int>(i + 1)) != keep.end()) continue;
        for (const ReadInstrument::Range& r : m.instruments[i].sampleData)
            std::fill(out.begin() + static_cast<long>(r.offset), out.begin() + static_cast<long>(r.offset + r.length), 0);
    }
    return out;
}

}  // namespace xm
