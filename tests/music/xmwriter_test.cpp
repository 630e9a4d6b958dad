// The XM writer: the bytes of the format notes' worked example, the sample
// encoding, the values every loader refuses (the writer must refuse them
// first), the tuning and timing helpers, and the result in the real loaders.
#include <gtest/gtest.h>
#include <mikmod.h>
#include <xmp.h>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "modules.h"
#include "testsupport.h"
#include "xmwriter.h"

namespace {

using musictest::bytesOf;
using musictest::tinyModule;

// Assembles a little-endian value whatever the host's byte order. Each char goes through uint8_t
// first, because a signed char of 0x80 or more would sign-extend and set all the higher bits. The
// top byte is widened to uint32_t before its shift, which would otherwise reach the sign bit of an
// int. Nothing checks the range: off + 3 must lie inside b.
uint32_t u32At(const std::string& b, size_t off)
{
    return static_cast<uint8_t>(b[off]) | static_cast<uint8_t>(b[off + 1]) << 8 |
           static_cast<uint8_t>(b[off + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[off + 3])) << 24;
}

uint16_t u16At(const std::string& b, size_t off)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[off]) | static_cast<uint8_t>(b[off + 1]) << 8);
}

// Narrows each int to one char, so 0x80 and above compare equal to the same raw byte in the file.
// The length comes from the list, so zero bytes are kept and do not end the string.
std::string hex(std::initializer_list<int> bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(XmWriter, WritesTheWorkedExampleByteForByte)
{
    const std::string b = bytesOf(tinyModule());

    // File header.
    EXPECT_EQ(b.substr(0, 17), "Extended Module: ");
    EXPECT_EQ(b.substr(17, 20), "tiny test           ");
    EXPECT_EQ(b[37], '\x1A');
    EXPECT_EQ(b.substr(38, 20), "xmcheck             ");
    EXPECT_EQ(b.substr(58, 2), hex({0x04, 0x01}));
    // The header size counts from its own field at offset 60: 60 + 276 = 336, where the first
    // pattern begins.
    EXPECT_EQ(u32At(b, 60), 276u);
    // Eight 16-bit words, low byte first: one order, restart position 0, one channel, one pattern,
    // one instrument, flags 1, speed 6 and 0x7D = 125 BPM.
    EXPECT_EQ(b.substr(64, 16), hex({1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 6, 0, 0x7D, 0}));
    EXPECT_EQ(b.substr(80, 256), std::string(256, '\0'));

    // Pattern: 9-byte header, 16 rows, 29 packed bytes.
    EXPECT_EQ(b.substr(336, 9), hex({9, 0, 0, 0, 0, 16, 0, 29, 0}));
    // A byte with bit 7 set is a mask whose bits 0 to 4 announce note, instrument, volume, effect
    // and parameter. So 0x87 brings three bytes, 0x83 two, 0x9B note, instrument, effect and
    // parameter without a volume, and 0x80 alone is an empty row. The last row, 0x81 0x61, holds
    // only note 97, key off.
    EXPECT_EQ(b.substr(345, 29), hex({0x87, 0x31, 0x01, 0x50, 0x80, 0x80, 0x80, 0x83, 0x35, 0x01, 0x80, 0x80, 0x80,
                                      0x87, 0x38, 0x01, 0x30, 0x80, 0x80, 0x80, 0x9B, 0x3D, 0x01, 0x0C, 0x40, 0x80,
                                      0x80, 0x81, 0x61}));

    // Instrument header (263 bytes), one sample, sample header size 40,
    // keymap, envelopes, vibrato and fadeout all zero.
    const size_t ins = 374;
    EXPECT_EQ(u32At(b, ins), 263u);
    EXPECT_EQ(b.substr(ins + 4, 22), "sine                  ");
    EXPECT_EQ(b[ins + 26], '\0');
    EXPECT_EQ(u16At(b, ins + 27), 1);
    EXPECT_EQ(u32At(b, ins + 29), 40u);
    EXPECT_EQ(b.substr(ins + 33, 263 - 33), std::string(263 - 33, '\0'));

    // Sample header: 32 frames of 16-bit data, looped whole, volume 64,
    // centre panning; then the data; nothing after it.
    const size_t smp = ins + 263;
    // Length, loop start and loop length are stored in bytes, not frames: 32 frames of two bytes
    // make 64.
    EXPECT_EQ(u32At(b, smp), 64u);
    EXPECT_EQ(u32At(b, smp + 4), 0u);
    EXPECT_EQ(u32At(b, smp + 8), 64u);
    // In order: volume 64, finetune 0, type 0x11 (0x10 for 16-bit plus 0x01 for a forward loop),
    // panning 0x80, relative note 0 and a reserved byte.
    EXPECT_EQ(b.substr(smp + 12, 6), hex({0x40, 0, 0x11, 0x80, 0, 0}));
    EXPECT_EQ(b.size(), 336u + 9 + 29 + 263 + 40 + 64);
}

TEST(XmWriter, StoresSamplesAsWrappingSixteenBitDeltas)
{
    xm::Module m = tinyModule();
    // The steps cover the hard cases: 32767 to -32768 is -65535, which wraps to a delta of 1, and
    // the repeated -32768 gives a delta of 0.
    const std::vector<int16_t> pcm = {0, 100, -100, 32767, -32768, -32768, 5};
    m.instruments[0].sample.pcm = pcm;
    // The tiny module loops over 32 frames. With only 7 left, that loop would run past the end and
    // the writer would refuse the module.
    m.instruments[0].sample.loopLength = 0;
    const std::string b = bytesOf(m);
    const size_t data = 336 + 9 + 29 + 263 + 40;
    ASSERT_EQ(b.size(), data + 2 * pcm.size());
    EXPECT_EQ(b[data - 40 + 14], '\x10');  // sample type: 16-bit, no loop
    uint16_t acc = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        // Decodes as a player does, by a running sum modulo 65536; the cast drops the carry that
        // int arithmetic would keep.
        acc = static_cast<uint16_t>(acc + u16At(b, data + 2 * i));
        EXPECT_EQ(static_cast<int16_t>(acc), pcm[i]) << "frame " << i;
    }
    EXPECT_EQ(u16At(b, data + 2 * 3), 32867);  // 32767 - (-100), wrapped
}

TEST(XmWriter, RefusesWhatLoadersReject)
{
    const std::vector<std::pair<const char*, std::function<void(xm::Module&)>>> cases = {
        {"speed 0", [](xm::Module& m) { m.speed = 0; }},
        {"speed 32", [](xm::Module& m) { m.speed = 32; }},
        {"BPM 31", [](xm::Module& m) { m.bpm = 31; }},
        {"BPM 256", [](xm::Module& m) { m.bpm = 256; }},
        {"no channels", [](xm::Module& m) { m.channels = 0; }},
        {"33 channels", [](xm::Module& m) { m.channels = 33; }},
        {"empty order list", [](xm::Module& m) { m.orders.clear(); }},
        {"257 orders", [](xm::Module& m) { m.orders.assign(257, 0); }},
        {"order names a missing pattern", [](xm::Module& m) { m.orders.push_back(1); }},
        {"no instruments", [](xm::Module& m) { m.instruments.clear(); }},
        {"cell names a missing instrument", [](xm::Module& m) { m.patterns[0].at(1, 0).instrument = 2; }},
        {"note above key off", [](xm::Module& m) { m.patterns[0].at(1, 0).note = 98; }},
        {"volume column 0x55", [](xm::Module& m) { m.patterns[0].at(1, 0).volume = 0x55; }},
        {"pattern of 0 rows", [](xm::Module& m) { m.patterns[0] = xm::Pattern(0, 1); }},
        {"pattern of 257 rows", [](xm::Module& m) { m.patterns[0] = xm::Pattern(257, 1); }},
        {"pattern channel count", [](xm::Module& m) { m.patterns[0] = xm::Pattern(16, 2); }},
        {"packed pattern over 32767 bytes",
         [](xm::Module& m) {
             // The module's channel count must match the pattern's, or the mismatch would cause
             // the refusal instead of the size. With all five fields set, 256 * 32 = 8192 cells
             // take at least 5 bytes each, 40960 in all.
             m.channels = 32;
             m.patterns[0] = xm::Pattern(256, 32);
             for (int r = 0; r < 256; ++r)
                 for (int c = 0; c < 32; ++c) m.patterns[0].at(r, c) = {49, 1, 0x50, 0x0C, 0x20};
         }},
        {"empty sample", [](xm::Module& m) { m.instruments[0].sample.pcm.clear(); }},
        {"loop past the sample end", [](xm::Module& m) { m.instruments[0].sample.loopStart = 1; }},
        {"sample volume 65", [](xm::Module& m) { m.instruments[0].sample.volume = 65; }},
        {"fadeout 0x1000", [](xm::Module& m) { m.instruments[0].fadeout = 0x1000; }},
        {"envelope of one point", [](xm::Module& m) { m.instruments[0].volumeEnvelope.points = {{0, 64}}; }},
        {"envelope not starting at tick 0",
         [](xm::Module& m) { m.instruments[0].volumeEnvelope.points = {{1, 64}, {5, 0}}; }},
        {"envelope ticks not increasing",
         [](xm::Module& m) { m.instruments[0].volumeEnvelope.points = {{0, 64}, {5, 30}, {5, 0}}; }},
        {"envelope value 65", [](xm::Module& m) { m.instruments[0].panningEnvelope.points = {{0, 65}, {5, 0}}; }},
        {"sustain point past the end",
         [](xm::Module& m) {
             m.instruments[0].volumeEnvelope.points = {{0, 64}, {5, 0}};
             // Points are numbered from 0, so with two of them 2 is the first index out of range.
             m.instruments[0].volumeEnvelope.sustain = 2;
         }},
    };
    // The unspoiled module must pass, so that a throw below can be put down to the one change its
    // case makes.
    ASSERT_NO_THROW(xm::write(tinyModule()));
    for (const auto& [name, spoil] : cases) {
        // A fresh module for each case keeps one case's damage out of the next.
        xm::Module m = tinyModule();
        spoil(m);
        EXPECT_THROW(xm::write(m), std::invalid_argument) << name;
    }
}

TEST(XmWriter, TunesSamplesToTheirRecordingRate)
{
    // C-4 with the relative note r and finetune f plays at
    // 8363 * 2^((r + f/128) / 12) Hz: within half a finetune step of the
    // rate asked for, with 0 <= f < 128.
    for (double rate : {8363.0, 8363.0 / 2, 11025.0, 22050.0, 32000.0, 44100.0, 66976.0, 133955.0}) {
        xm::Sample s;
        xm::tuneSample(s, rate);
        EXPECT_GE(s.finetune, 0) << rate;
        const double played = 8363.0 * std::pow(2.0, (s.relativeNote + s.finetune / 128.0) / 12.0);
        // 12 * log2 of the ratio is the error in semitones, and a finetune step is 1/128 of one;
        // the 1e-9 allows for floating-point rounding.
        EXPECT_LE(std::fabs(12 * std::log2(played / rate)), 0.5 / 128 + 1e-9) << rate;
    }
    xm::Sample s;
    xm::tuneSample(s, 8363.0 / 2);
    EXPECT_EQ(s.relativeNote, -12);
    EXPECT_EQ(s.finetune, 0);
    xm::tuneSample(s, 44100);
    // 12 * log2(44100 / 8363) is about 28.7842: the whole part becomes the relative note, the
    // fraction the finetune.
    EXPECT_EQ(s.relativeNote, 28);
    EXPECT_EQ(s.finetune, 100);  // 128 * 0.7842 rounded
}

TEST(XmWriter, RowTimesFollowSpeedAndTempoChanges)
{
    xm::Module m = tinyModule();
    m.orders = {0, 0};
    // One effect sets both values: a small parameter such as 3 is a speed, a large one such as 250
    // a tempo.
    m.patterns[0].at(2, 0).effect = xm::kSpeedTempo;
    m.patterns[0].at(2, 0).param = 3;  // speed 3 from row 2
    m.patterns[0].at(4, 0).effect = xm::kSpeedTempo;
    m.patterns[0].at(4, 0).param = 250;  // 250 BPM from row 4
    const std::vector<double> t = xm::rowTimes(m);
    // Two passes over 16 rows give 32 start times, plus the time at which the last row ends.
    ASSERT_EQ(t.size(), 33u);
    // A row lasts speed * 2.5 / BPM seconds: 6 * 2.5 / 125 = 0.12, then 0.06 at speed 3 and 0.03
    // at 250 BPM.
    EXPECT_NEAR(t[1], 0.12, 1e-12);
    EXPECT_NEAR(t[3] - t[2], 0.06, 1e-12);
    EXPECT_NEAR(t[5] - t[4], 0.03, 1e-12);
    // The second pass keeps the changed speed and tempo (no reset on repeat).
    EXPECT_NEAR(t[17] - t[16], 0.03, 1e-12);
    // Two rows of 0.12, two of 0.06, then the 12 left in the first pass and all 16 of the second
    // at 0.03: 1.2 seconds.
    EXPECT_NEAR(t.back(), 0.24 + 0.12 + 28 * 0.03, 1e-9);
}

TEST(XmWriter, ItsModulesLoadInLibmikmodAndLibxmp)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("tiny.xm");
    dir.write("tiny.xm", bytesOf(tinyModule()));

    // The no-sound driver lets the test run without an audio device. Driver and loaders are
    // registered before they are needed by MikMod_Init and Player_Load.
    MikMod_RegisterDriver(&drv_nos);
    MikMod_RegisterAllLoaders();
    ASSERT_EQ(MikMod_Init(""), 0) << MikMod_strerror(MikMod_errno);
    MODULE* mm = Player_Load(const_cast<char*>(path.c_str()), 64, 0);
    ASSERT_NE(mm, nullptr) << MikMod_strerror(MikMod_errno);
    EXPECT_STREQ(mm->songname, "tiny test");
    EXPECT_EQ(mm->numchn, 1);
    EXPECT_EQ(mm->numpos, 1);
    EXPECT_EQ(mm->numins, 1);
    EXPECT_EQ(mm->initspeed, 6);
    EXPECT_EQ(mm->inittempo, 125);
    Player_Free(mm);
    MikMod_Exit();

    xmp_context c = xmp_create_context();
    ASSERT_EQ(xmp_load_module(c, const_cast<char*>(path.c_str())), 0);
    xmp_module_info info;
    xmp_get_module_info(c, &info);
    // In milliseconds: 16 rows of 0.12 s. It is read before the module is released, since seq_data
    // points to memory the context holds.
    EXPECT_EQ(info.seq_data[0].duration, 1920);
    xmp_release_module(c);
    xmp_free_context(c);
}

}  // namespace
