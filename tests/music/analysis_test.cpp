// The listening tools: the XM reader gives back what the writer wrote and
// refuses what it cannot read; solo copies silence exactly the other
// instruments; renders locate every row where libmikmod's rounded ticks put
// it; and each figure reads right on small modules whose answer is known
// (a pure tone in one band or on one side, a square wave's edges, a pad
// retriggered from silence against one that glides, a vibrato of known
// depth), and the accents lie on the note starts and the swell's peak. Last,
// the xmanalyze program prints them and refuses non-modules.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "accents.h"
#include "analysis.h"
#include "modules.h"
#include "repetition.h"
#include "testsupport.h"
#include "xmreader.h"
#include "xmwriter.h"

namespace {

// Checks the module tools on small songs built in memory, so that the right answer can be worked
// out by hand. song lays out an empty pattern, tone supplies instruments, and a test fills in
// cells; bytes then gives the file image, which goes to xm::read for notes and instruments and to
// analysis::render for sound. A figure that takes both must get them from the same bytes, or note
// times and sound drift apart. Unless a test sets another tempo, a tick lasts 2.5 / 125 = 0.02 s
// and a row of six ticks 0.12 s, which is where the time windows come from.
constexpr double kPi = 3.14159265358979323846;

// A looped tone of `cycles` whole periods in `frames` frames, which sounds
// at C-4 on C-4; `shape` gives one period's value at phase 0..1.
xm::Instrument tone(const char* name, const std::function<double(double)>& shape, double amplitude = 0.8)
{
    // 4096 / 32 gives 128 frames a period. The division must stay whole: the loop then ends on a
    // period boundary, and the seam adds no step that the click and vibrato figures would pick up.
    constexpr int frames = 4096, cycles = 32;
    xm::Instrument ins;
    ins.name = name;
    ins.sample.name = name;
    for (int i = 0; i < frames; ++i)
        ins.sample.pcm.push_back(static_cast<int16_t>(
            std::lround(amplitude * 32767 * shape(std::fmod(static_cast<double>(i) * cycles / frames, 1.0)))));
    // The loop covers the whole sample, so a note sounds until a key off, a cut or another note
    // ends it.
    ins.sample.loopLength = frames;
    // The rate at which 128 frames last one period of C-4: 261.63 * 4096 / 32, about 33488 Hz.
    // Changing frames or cycles keeps the pitch, since both enter here.
    xm::tuneSample(ins.sample, 261.6255653005986 * frames / cycles);
    return ins;
}

// Takes the phase in periods, not radians. Whole periods may be added freely, which accentModule
// relies on when it passes a phase that keeps growing.
double sine(double phase) { return std::sin(2 * kPi * phase); }
double square(double phase) { return phase < 0.5 ? 1.0 : -1.0; }

// Channels x rows at speed 6 and the given BPM, one pattern played once.
xm::Module song(int channels, int rows, int bpm = 125)
{
    // The speed is left at the module's default; tests that need another one set it themselves or
    // use a speed effect in the pattern.
    xm::Module m;
    m.name = "analysis test";
    m.tracker = "musictest";
    m.channels = channels;
    m.bpm = bpm;
    m.orders = {0};
    m.patterns.push_back(xm::Pattern(rows, channels));
    return m;
}

// The one way from a module to a file image here, so the tests that call it exercise the writer as
// well.
std::vector<uint8_t> bytes(const xm::Module& m) { return xm::write(m); }

// Note byte of a pitch in Hz on an instrument that plays C-4 at 261.6 Hz.
int noteFor(double hz) { return 49 + static_cast<int>(std::lround(12 * std::log2(hz / 261.6255653005986))); }

// Writes a module whose parts differ from each other wherever a mix-up could hide: two patterns of
// 8 and 4 rows, an order list that starts with the second, two samples of unequal length. It then
// compares the parsed fields, and decodes the sample data from the raw bytes.
TEST(XmReader, ReadsBackWhatTheWriterWrote)
{
    xm::Module m = song(3, 8, 140);
    m.speed = 5;
    m.patterns.push_back(xm::Pattern(4, 3));
    // Out of order and with a repeat, so a reader that took pattern numbers for positions, or
    // dropped duplicates, would show up.
    m.orders = {1, 0, 1};
    m.instruments = {tone("first", sine), tone("second", square)};
    // A short sample without a loop beside a long looped one. The loop length must go to 0 along
    // with the cut, as the old 4096 would reach past the 100 frames left.
    m.instruments[1].sample.pcm.resize(100);
    m.instruments[1].sample.loopLength = 0;
    // The cells fill different sets of columns (note, instrument, volume, effect, parameter): no
    // effect, no volume, a key off alone, no note. A packed cell that loses or shifts a column
    // then fails below.
    m.patterns[0].at(0, 0) = {49, 1, xm::setVolume(40), 0, 0};
    m.patterns[0].at(3, 2) = {61, 2, 0, xm::kVibrato, 0x53};
    m.patterns[0].at(7, 1) = {xm::kKeyOff, 0, 0, 0, 0};
    m.patterns[1].at(2, 1) = {0, 0, 0xC4, xm::kSpeedTempo, 0x7D};

    const std::vector<uint8_t> b = bytes(m);
    const xm::ReadModule r = xm::read(b);
    EXPECT_EQ(r.name, "analysis test");
    EXPECT_EQ(r.channels, 3);
    EXPECT_EQ(r.speed, 5);
    EXPECT_EQ(r.bpm, 140);
    EXPECT_EQ(r.orders, m.orders);
    // Asserted, not expected: the loop below indexes r.patterns, and a shorter list would be read
    // out of bounds.
    ASSERT_EQ(r.patterns.size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
        ASSERT_EQ(r.patterns[p].rows(), m.patterns[p].rows());
        for (int row = 0; row < m.patterns[p].rows(); ++row) {
            for (int ch = 0; ch < 3; ++ch) {
                const xm::Cell &got = r.patterns[p].at(row, ch), &want = m.patterns[p].at(row, ch);
                EXPECT_TRUE(got.note == want.note && got.instrument == want.instrument && got.volume == want.volume &&
                            got.effect == want.effect && got.param == want.param)
                    << "pattern " << p << " row " << row << " channel " << ch;
            }
        }
    }
    ASSERT_EQ(r.instruments.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(r.instruments[i].name, m.instruments[i].name);
        ASSERT_EQ(r.instruments[i].sampleData.size(), 1u);
        const auto range = r.instruments[i].sampleData[0];
        const std::vector<int16_t>& pcm = m.instruments[i].sample.pcm;
        ASSERT_EQ(range.length, pcm.size() * 2);
        // XM stores 16-bit samples as little-endian differences from the frame before, modulo
        // 65536, so the sum must wrap in an unsigned 16-bit value. At the square's edge the sample
        // goes from 26214 to -26214: the difference -52428 is stored as 13108, and 26214 + 13108 =
        // 39322 reads as -26214 again.
        uint16_t acc = 0;
        for (size_t k = 0; k < pcm.size(); ++k) {
            acc = static_cast<uint16_t>(acc + (b[range.offset + 2 * k] | b[range.offset + 2 * k + 1] << 8));
            ASSERT_EQ(static_cast<int16_t>(acc), pcm[k]) << "instrument " << i + 1 << " frame " << k;
        }
    }
    // The last sample ends exactly at the end of the file, so neither the offset nor the length
    // can be wrong by itself.
    EXPECT_EQ(r.instruments[1].sampleData[0].offset + r.instruments[1].sampleData[0].length, b.size());
}

// Spoils one thing at a time in a good module and expects std::invalid_argument for each, rather
// than a crash or a half-filled result.
TEST(XmReader, RefusesWhatItCannotRead)
{
    const std::vector<uint8_t> good = bytes(musictest::tinyModule());
    // The XM header takes 60 + 276 = 336 bytes and the first pattern's header 9 more, so packed
    // cells start at 345. The sample position is counted back from the end and holds as long as
    // tinyModule ends in 64 bytes of sample data.
    const size_t patternData = 336 + 9, sampleData = good.size() - 64;
    const std::vector<std::pair<const char*, std::function<void(std::vector<uint8_t>&)>>> cases = {
        {"empty file", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"cut inside the header", [](std::vector<uint8_t>& b) { b.resize(70); }},
        {"wrong id text", [](std::vector<uint8_t>& b) { b[9] = 'm'; }},
        {"no 0x1A marker", [](std::vector<uint8_t>& b) { b[37] = ' '; }},
        {"format version 1.03", [](std::vector<uint8_t>& b) { b[58] = 3; }},
        {"cut inside the pattern data", [=](std::vector<uint8_t>& b) { b.resize(patternData + 10); }},
        {"cut inside the sample data", [=](std::vector<uint8_t>& b) { b.resize(sampleData + 10); }},
        {"65 channels", [](std::vector<uint8_t>& b) { b[68] = 65; }},
    };
    // Without this check, a reader that refused every module would pass the cases below.
    ASSERT_NO_THROW(xm::read(good));
    for (const auto& [name, spoil] : cases) {
        // A fresh copy for each case, so that earlier damage cannot be the reason for a later
        // refusal.
        std::vector<uint8_t> b = good;
        spoil(b);
        EXPECT_THROW(xm::read(b), std::invalid_argument) << name;
    }
}

// Instrument 1 plays alone in rows 0-7, instrument 2 alone from row 16.
xm::Module twoInstruments()
{
    // 32 rows of 0.12 s: the first tone lasts from 0 to 0.96 s, where the key off in row 8 stops
    // it, and the second from 1.92 s to the end. The gap between them lets tests measure silence;
    // moving a row means moving their windows.
    xm::Module m = song(2, 32);
    m.instruments = {tone("low", sine), tone("high", square, 0.3)};
    m.patterns[0].at(0, 0) = {static_cast<uint8_t>(noteFor(220)), 1, xm::setVolume(64), 0, 0};
    m.patterns[0].at(8, 0) = {xm::kKeyOff, 0, 0, 0, 0};
    m.patterns[0].at(16, 1) = {static_cast<uint8_t>(noteFor(880)), 2, xm::setVolume(64), 0, 0};
    return m;
}

// Checks solo twice: byte by byte in the file, then by ear through two renders. The file must
// differ in the silenced sample's bytes and nowhere else, so notes, timing and offsets stay
// comparable between solo and full mix.
TEST(Solo, SilencesExactlyTheOtherInstruments)
{
    const std::vector<uint8_t> full = bytes(twoInstruments());
    const xm::ReadModule m = xm::read(full);
    const std::vector<uint8_t> high = xm::solo(full, {2});
    ASSERT_EQ(high.size(), full.size());
    const auto low = m.instruments[0].sampleData[0];
    for (size_t i = 0; i < full.size(); ++i) {
        if (i >= low.offset && i < low.offset + low.length) {
            // Sample data holds differences, so zero bytes decode to a flat line at 0, which is
            // silence.
            ASSERT_EQ(high[i], 0) << "byte " << i;
        } else {
            ASSERT_EQ(high[i], full[i]) << "byte " << i;
        }
    }
    // With both instruments kept, nothing is left to silence and the copy must equal the input.
    EXPECT_EQ(xm::solo(full, {1, 2}), full);

    const analysis::Render a = analysis::render(full, 22050), b = analysis::render(high, 22050);
    // The comparison from row 16 on walks both buffers by the length of the first, so they must be
    // equally long.
    ASSERT_EQ(a.samples.size(), b.samples.size());
    EXPECT_GT(analysis::rmsDb(a, 0.1, 0.9), -30);
    // -120 dB is the figure for complete silence. The window stops at 1.6 s, before the second
    // instrument enters at 1.92 s.
    EXPECT_EQ(analysis::rmsDb(b, 0.0, 1.6), -120) << "the first instrument is silent";
    // Rows give frames, while samples holds left and right in turn, hence the factor 2. Row 16
    // starts at frame 16 * 6 * 441 = 42336, so the comparison starts at sample 84672.
    const long from = a.rows.at(16).frame * 2;
    EXPECT_TRUE(std::equal(a.samples.begin() + from, a.samples.end(), b.samples.begin() + from))
        << "the second instrument sounds as before";
}

// Compares row positions in whole frames, with no tolerance, because the rounding adds up: at 132
// BPM and 22050 Hz a lost 0.6 frame a tick amounts to some 22 frames after 36 ticks.
TEST(Render, RowsStartWhereLibmikmodsRoundedTicksPutThem)
{
    // libmikmod mixes rate * 2.5 / BPM frames a tick, rounded down: 441 at
    // 125 BPM and 22050 Hz, 417 (not 417.6) at 132 BPM, 835 at 44100 Hz.
    // Speed 3 from row 4.
    struct Case {
        int bpm, rate;
        long tick;
    };
    for (const Case c : {Case{125, 22050, 441}, Case{132, 22050, 417}, Case{132, 44100, 835}, Case{129, 32000, 620}}) {
        xm::Module m = song(1, 8, c.bpm);
        m.instruments = {tone("sine", sine)};
        m.patterns[0].at(0, 0) = {49, 1, 0, 0, 0};
        // A parameter this small sets the speed (ticks a row); from 0x20 up the same effect sets
        // the BPM. The new speed already holds for row 4 itself.
        m.patterns[0].at(4, 0) = {0, 0, 0, xm::kSpeedTempo, 3};
        const analysis::Render r = analysis::render(bytes(m), c.rate);
        ASSERT_EQ(r.rows.size(), 8u) << c.bpm << " BPM at " << c.rate << " Hz";
        for (int row = 0; row < 8; ++row) {
            // Ticks before the row, times frames a tick. Row 4 starts after 24 ticks under either
            // formula; row 6 after 24 + 3 * 2 = 30, which at 417 frames a tick is frame 12510.
            const long expected = c.tick * (row <= 4 ? 6 * row : 24 + 3 * (row - 4));
            EXPECT_EQ(r.rows[row].frame, expected) << c.bpm << " BPM at " << c.rate << " Hz, row " << row;
            EXPECT_EQ(r.rows[row].row, row);
            EXPECT_EQ(r.rows[row].speed, row < 4 ? 6 : 3);
        }
        // Four rows of six ticks and four of three make 36 ticks. The buffer may be longer than
        // that, while played has to match the song's own length within 0.03 s.
        EXPECT_GE(r.frames(), c.tick * 36);
        EXPECT_NEAR(r.played, c.tick * 36.0 / c.rate, 0.03);
    }
}

// Gives each tone a range for three figures, with 1e9 standing for no limit. The 262 Hz tone lies
// in neither the low nor the middle band, so its ratio of the two says nothing and is left open.
TEST(Figures, BandBalanceAndStereoWidthOfPureTones)
{
    struct Case {
        const char* name;
        double hz;
        int pan;  // 0 left, 128 centre
        // A tone on one side has mid (L+R)/2 and side (L-R)/2 of equal size, so side over mid is
        // near 0 dB, whichever side it is. In the centre the side is close to nothing and the
        // figure falls below -40 dB.
        double lowOverMidAtLeast, lowOverMidAtMost, midShareAtLeast, midShareAtMost, sideMidAtLeast,
            sideMidAtMost;
    };
    const Case cases[] = {
        {"1 kHz in the middle", 1046.5, 128, -1e9, -40, 0.95, 1.0, -1e9, -40},
        {"65 Hz on the left", 65.4, 0, 40, 1e9, 0.0, 0.01, -0.5, 0.5},
        {"262 Hz on the right", 261.6, 255, -1e9, 1e9, 0.0, 0.05, -0.5, 0.5},
    };
    for (const Case& c : cases) {
        xm::Module m = song(1, 32);
        m.instruments = {tone("sine", sine)};
        m.instruments[0].sample.panning = static_cast<uint8_t>(c.pan);
        m.patterns[0].at(0, 0) = {static_cast<uint8_t>(noteFor(c.hz)), 1, 0, 0, 0};
        const analysis::Render r = analysis::render(bytes(m), 44100);
        const analysis::BandBalance b = analysis::bandBalance(r);
        const double width = analysis::sideOverMidDb(r);
        // The tone's own band holds its whole level.
        EXPECT_NEAR(c.hz < 100 ? b.lowDb : c.hz >= 500 ? b.midDb : analysis::levels(r).rmsDb,
                    analysis::rmsDb(r, 0, r.seconds()), 0.5)
            << c.name;
        EXPECT_TRUE(b.lowOverMidDb >= c.lowOverMidAtLeast && b.lowOverMidDb <= c.lowOverMidAtMost)
            << c.name << ": " << b.lowOverMidDb << " dB";
        EXPECT_TRUE(b.midShare >= c.midShareAtLeast && b.midShare <= c.midShareAtMost) << c.name << ": " << b.midShare;
        EXPECT_TRUE(width >= c.sideMidAtLeast && width <= c.sideMidAtMost) << c.name << ": " << width << " dB";
    }
}

// Separates a large step from a click: worstStep reports the largest jump between samples, while
// worstClick must ignore jumps that belong to the waveform.
TEST(Figures, LevelsOfStretchesAndTheWorstStep)
{
    // A square wave's edges are steps of a tenth of full scale or more in
    // the mix (one voice at full volume peaks near 0.2), but they come back
    // every period: no click; a low sine of the same level moves by a few
    // thousandths from sample to sample. Both stop at row 8 (without an
    // envelope, a key off stops the voice at once): in the sine, a click.
    for (const bool edges : {true, false}) {
        xm::Module m = song(1, 16);
        m.instruments = {tone("tone", edges ? square : sine, 0.9)};
        m.patterns[0].at(0, 0) = {static_cast<uint8_t>(noteFor(110)), 1, xm::setVolume(64), 0, 0};
        m.patterns[0].at(8, 0) = {xm::kKeyOff, 0, 0, 0, 0};
        const analysis::Render r = analysis::render(bytes(m), 44100);
        const analysis::Step s = analysis::worstStep(r, 0, 0.9);
        if (edges) {
            EXPECT_GT(s.size, 0.08);
        } else {
            EXPECT_LT(s.size, 0.01);
        }
        EXPECT_LT(s.time, 0.9);
        // The window ends at 0.9 s, ahead of the key off at 8 * 0.12 = 0.96 s, so it holds steady
        // tone and neither shape may count as a click.
        EXPECT_EQ(analysis::worstClick(r, 0, 0.9).size, 0) << (edges ? "square" : "sine");
        if (!edges) {
            // Over the whole render the sine's sudden stop comes into view and is the click to
            // find.
            const analysis::Step stop = analysis::worstClick(r);
            EXPECT_GT(stop.size, 0.01);
            EXPECT_NEAR(stop.time, 0.96, 0.005);
        }
        EXPECT_GT(analysis::rmsDb(r, 0.1, 0.9), -30);
        EXPECT_EQ(analysis::rmsDb(r, 1.0, 1.9), -120) << "silent after the key off";
        EXPECT_EQ(analysis::worstStep(r, 1.0, 1.9).size, 0);
    }
}

// A pad-like tone that swells from silence, changing chords every 8 rows.
// Struck again on one channel, each change starts from nothing (libmikmod
// restarts the envelope even under a tone portamento); alternating between
// two channels, the old note releases while the new one swells.
TEST(Figures, WorstDipAtNoteChanges)
{
    for (const bool alternate : {false, true}) {
        xm::Module m = song(2, 40);
        m.instruments = {tone("pad", sine, 0.5)};
        // Points are tick and level: the swell takes 12 ticks, 0.24 s or two rows of a chord's
        // eight. The sustain point holds the full 64 until a key off, after which the level falls
        // to 0.
        m.instruments[0].volumeEnvelope.points = {{0, 0}, {12, 64}, {20, 64}, {40, 0}};
        m.instruments[0].volumeEnvelope.sustain = 2;
        const int notes[] = {noteFor(220), noteFor(330), noteFor(262), noteFor(392)};
        for (int k = 0; k < 4; ++k) {
            const int ch = alternate ? k % 2 : 0;
            // With alternation, note k goes to channel k % 2 and the other channel gets its key
            // off in the same row. At k = 1, row 8 starts the new chord on channel 1 and releases
            // channel 0, so the two overlap.
            m.patterns[0].at(8 * k, ch) = {static_cast<uint8_t>(notes[k]), 1, 0, 0, 0};
            if (alternate && k > 0) m.patterns[0].at(8 * k, 1 - ch).note = xm::kKeyOff;
        }
        // The fourth note, k = 3, is on channel 1 when alternating, so the final key off has to
        // follow it there.
        m.patterns[0].at(36, alternate ? 1 : 0).note = xm::kKeyOff;
        const std::vector<uint8_t> b = bytes(m);
        const analysis::Render r = analysis::render(b, 44100);
        const std::vector<analysis::Note> played = analysis::notes(xm::read(b), r, 1);
        ASSERT_EQ(played.size(), 4u);
        std::vector<double> changes;
        for (const analysis::Note& n : played) changes.push_back(n.start);
        const analysis::Dip d = analysis::worstDip(r, changes);
        // Four starts give three changes, as nothing sounds before the first note that could dip.
        EXPECT_EQ(d.measured, 3) << "the first note starts from silence";
        if (alternate) {
            EXPECT_LT(d.depthDb, 3.0);
            EXPECT_EQ(d.deeperThan6, 0);
        } else {
            EXPECT_GT(d.depthDb, 20.0);
            EXPECT_EQ(d.deeperThan6, 3);
            // Compared exactly: the time reported has to be one of the start times passed in, not
            // a nearby moment.
            EXPECT_TRUE(d.time == changes[1] || d.time == changes[2] || d.time == changes[3]) << d.time;
        }
    }
}

// Two channels hold the ways a note can begin and end. notes has to keep track of the instrument
// last named on each channel, because a note without an instrument number belongs to that one.
TEST(Figures, NotesFollowDelaysCutsKeyOffsAndTheChannelsInstrument)
{
    xm::Module m = song(2, 16);
    m.instruments = {tone("one", sine), tone("two", sine)};
    xm::Pattern& p = m.patterns[0];
    p.at(0, 0) = {49, 1, 0, 0, 0};
    p.at(2, 0) = {52, 0, 0, xm::kExtended, 0xD3};  // instrument 1 again, three ticks late
    p.at(4, 0) = {xm::kKeyOff, 0, 0, 0, 0};
    p.at(1, 1) = {49, 2, 0, 0, 0};
    p.at(6, 1) = {56, 1, 0, xm::kExtended, 0xC2};  // instrument 1 on channel 1, cut at tick 2
    p.at(8, 1) = {58, 0, 0, 0, 0};                 // still instrument 1
    p.at(10, 1) = {59, 2, 0, 0, 0};
    const std::vector<uint8_t> b = bytes(m);
    const analysis::Render r = analysis::render(b, 22050);
    // 0.12 s and 0.02 s, written as frames over rate so that the results match to 1e-9.
    const double row = 6 * 441 / 22050.0, tick = 441 / 22050.0;
    const std::vector<analysis::Note> one = analysis::notes(xm::read(b), r, 1);
    ASSERT_EQ(one.size(), 4u);
    struct Want {
        int channel, note;
        double start, end;
    };
    // The late note begins at 0.24 + 0.06 = 0.30 s, and the one before it ends there, not at the
    // row's start. The cut note lasts 0.04 s from 0.72 s. The last ends at row 10, when instrument
    // 2 takes the channel.
    const Want want[] = {
        {0, 49, 0, 2 * row + 3 * tick},
        {0, 52, 2 * row + 3 * tick, 4 * row},
        {1, 56, 6 * row, 6 * row + 2 * tick},
        {1, 58, 8 * row, 10 * row},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(one[i].channel, want[i].channel) << i;
        EXPECT_EQ(one[i].note, want[i].note) << i;
        EXPECT_NEAR(one[i].start, want[i].start, 1e-9) << i;
        EXPECT_NEAR(one[i].end, want[i].end, 1e-9) << i;
    }
    // The notes in rows 1 and 10 of channel 1; those in rows 6 and 8 between them belong to
    // instrument 1.
    EXPECT_EQ(analysis::notes(xm::read(b), r, 2).size(), 2u);
}

TEST(Figures, VibratoSwingGrowsWithTheDepth)
{
    // One held A-4 with vibrato 4xy of speed 5 and depth 0, 2, 4 on rows
    // 1-59; a pure tone with a little second harmonic.
    std::vector<double> swing;
    for (int depth : {0, 2, 4}) {
        xm::Module m = song(1, 64);
        m.instruments = {tone("tone", [](double p) { return 0.8 * sine(p) + 0.2 * std::sin(4 * kPi * p); })};
        m.patterns[0].at(0, 0) = {58, 1, 0, 0, 0};
        // With depth 0 the loop does not run at all, which leaves a plain held note as the
        // baseline. Otherwise the high digit is the speed and the low one the depth: 0x52 is speed
        // 5, depth 2.
        for (int row = 1; row < 60 && depth; ++row) m.patterns[0].at(row, 0) = {0, 0, 0, xm::kVibrato,
                                                                                 static_cast<uint8_t>(0x50 + depth)};
        m.patterns[0].at(60, 0) = {xm::kKeyOff, 0, 0, 0, 0};
        const std::vector<uint8_t> b = bytes(m);
        const analysis::Render r = analysis::render(b, 44100, 0);
        const analysis::Vibrato v = analysis::vibrato(r, analysis::notes(xm::read(b), r, 1), 0.5);
        // Asserted because the swing is a median over the notes measured, and here there is just
        // the one held note to measure.
        ASSERT_EQ(v.notes, 1) << "depth " << depth;
        swing.push_back(v.medianSwingCents);
    }
    EXPECT_LT(swing[0], 2.0) << "a steady tone";
    EXPECT_GT(swing[1], 25.0);
    // Doubling the depth should about double the swing; 1.7 to 2.6 leaves room for the
    // measurement.
    EXPECT_GT(swing[2], 1.7 * swing[1]) << swing[1] << " and " << swing[2] << " cents";
    EXPECT_LT(swing[2], 2.6 * swing[1]) << swing[1] << " and " << swing[2] << " cents";
}

// The third argument of render is a channel counted from 0, not an instrument number. The windows
// lie on either side of row 16 at 1.92 s, so each render is loud where the other is silent.
TEST(Render, SoloChannelMutesTheOthers)
{
    const std::vector<uint8_t> b = bytes(twoInstruments());
    const analysis::Render first = analysis::render(b, 22050, 0), second = analysis::render(b, 22050, 1);
    EXPECT_GT(analysis::rmsDb(first, 0.1, 0.9), -30);
    EXPECT_EQ(analysis::rmsDb(first, 2.0, 3.5), -120);
    EXPECT_EQ(analysis::rmsDb(second, 0.0, 1.8), -120);
    EXPECT_GT(analysis::rmsDb(second, 2.0, 3.5), -30);
}

// Seven bars of four rows: A B A B A' (A's notes, softer) then a bell
// alone, then A. A kick on one pitch (a drum), a tune on four (the lead).
TEST(Figures, RepetitionOfBarsPhrasesAndDrums)
{
    // Works on notes alone, so the rows further down get made-up times and nothing is rendered.
    xm::Module m = song(3, 28);
    m.instruments = {tone("kick", sine), tone("tune", sine), tone("bell", sine)};
    auto bar = [&](int b, const char* which) {
        xm::Pattern& p = m.patterns[0];
        const int row = 4 * b;
        const bool a = which[0] == 'A';
        p.at(row, 0) = {49, 1, 0, 0, 0};
        if (!a) p.at(row + 2, 0) = {49, 1, 0, 0, 0};
        // A plain "A" or "B" has its terminating zero at index 1, so the test is valid for them
        // too and leaves the volume column empty.
        const uint8_t volume = which[1] == '\'' ? xm::setVolume(30) : 0;
        p.at(row, 1) = {static_cast<uint8_t>(a ? 61 : 63), 2, volume, 0, 0};
        p.at(row + 2, 1) = {static_cast<uint8_t>(a ? 65 : 68), 2, volume, 0, 0};
    };
    bar(0, "A");
    bar(1, "B");
    bar(2, "A");
    bar(3, "B");
    bar(4, "A'");
    m.patterns[0].at(20, 2) = {73, 3, 0, 0, 0};
    bar(6, "A");
    const xm::ReadModule r = xm::read(bytes(m));
    std::vector<analysis::PlayedRow> rows;
    // Order position, row and time, at an even 0.1 s a row: the two-bar loop of eight rows must
    // therefore come out as 0.8 s.
    for (int row = 0; row < 28; ++row) rows.push_back({0, row, 0.1 * row});

    analysis::RepetitionOptions o;
    o.barRows = 4;
    o.windowBars = 2;
    const analysis::Repetition x = analysis::repetition(r, rows, o);
    EXPECT_EQ(x.bars, 7);
    EXPECT_NEAR(x.exactShare, 3.0 / 7, 1e-9) << "bars 3, 4 and 7 repeat exactly";
    EXPECT_NEAR(x.notesShare, 4.0 / 7, 1e-9) << "and bar 5 in its notes";
    EXPECT_EQ(x.mostRepeated, 3);
    EXPECT_EQ(x.longestLoopBars, 2) << "A B, A B";
    EXPECT_NEAR(x.longestLoopSeconds, 0.8, 1e-9);

    // The bell keeps to one pitch as well, but strikes once and is not to be listed as a drum.
    EXPECT_EQ(x.drums, std::vector<int>{1});
    EXPECT_EQ(x.lead, 2);
    EXPECT_EQ(x.leadPhrases, 3);
    EXPECT_EQ(x.leadDistinct, 2) << "A B twice, then A alone";
    EXPECT_EQ(x.leadCommonest, 2);
    EXPECT_EQ(x.leadVolumes, 2) << "its own volume, and 30";
    // The bell's bar has no kick and does not count. The kick has two patterns: one strike in an A
    // bar, two in a B bar.
    EXPECT_EQ(x.drumBars, 6);
    EXPECT_EQ(x.drumDistinct, 2);
    EXPECT_DOUBLE_EQ(x.drumDistinctPerInstrument, 2.0);
    // Kick 4 * 1 + 2 * 2 = 8, tune 6 * 2 = 12, bell 1. Two of the 21, the tune's notes in A',
    // carry a volume.
    EXPECT_EQ(x.notes, 21);
    EXPECT_NEAR(x.volumeColumnShare, 2.0 / 21, 1e-9);
    EXPECT_EQ(x.fewestInstruments, 2);
    EXPECT_EQ(x.fewestAt, 0);
    EXPECT_EQ(x.mostInstruments, 3);
    // Bars count from 0 here: the two-bar window from bar 4 takes in A' with kick and tune, then
    // the bell.
    EXPECT_EQ(x.mostAt, 4);

    // Named explicitly, a drum is not the lead's rival.
    o.lead = 3;
    o.drums = {1, 2};
    const analysis::Repetition y = analysis::repetition(r, rows, o);
    EXPECT_EQ(y.leadPhrases, 1);
    EXPECT_EQ(y.drumDistinct, 3) << "A, B and A' differ in the tune's volume";
}

// Kick strikes on row 0, on row 2 three ticks late, and as a ghost note on
// row 4; a pad (no accent) on row 6; a riser on row 8 that grows for 0.25 s
// and stops: at 125 BPM, speed 6, a row is 0.12 s and a tick 0.02 s.
xm::Module accentModule()
{
    xm::Module m = song(2, 16);
    xm::Instrument riser;
    riser.name = "riser";
    riser.sample.name = "riser";
    // A quarter of a second, rounded down to 5512 frames. The sample has no loop, so it stops at
    // its loudest, and tuning it to its own rate makes C-4 play it at its recorded speed.
    constexpr int kRate = 22050, kFrames = kRate / 4;
    for (int i = 0; i < kFrames; ++i)
        riser.sample.pcm.push_back(static_cast<int16_t>(std::lround(30000.0 * i / kFrames * sine(i * 440.0 / kRate))));
    xm::tuneSample(riser.sample, kRate);
    m.instruments = {tone("kick", sine), tone("pad", sine), riser};
    xm::Pattern& p = m.patterns[0];
    p.at(0, 0) = {49, 1, 0, 0, 0};
    p.at(2, 0) = {49, 1, 0, xm::kExtended, 0xD3};
    p.at(4, 0) = {49, 1, xm::setVolume(10), 0, 0};
    p.at(6, 1) = {49, 2, 0, 0, 0};
    p.at(8, 1) = {49, 3, 0, 0, 0};
    return m;
}

// Of the five notes three count: the kick at 0 and 0.30 s and the riser's peak at 0.96 + 0.25 =
// 1.21 s. The ghost note and the pad must be missing.
TEST(Accents, NoteStartsAfterDelaysAndTheSwellsPeak)
{
    const std::vector<uint8_t> b = bytes(accentModule());
    const xm::ReadModule m = xm::read(b);
    const analysis::Render r = analysis::render(b, 22050);
    analysis::AccentOptions o;
    // A name that no instrument has must be passed over without an error. The riser is not listed
    // here, so it has to come in through the options left at their defaults.
    o.struck = {"kick", "no such instrument"};
    const std::vector<analysis::Accent> a = analysis::accents(b, m, r, o);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_NEAR(a[0].time, 0.0, 1e-9);
    EXPECT_NEAR(a[1].time, 2 * 0.12 + 3 * 0.02, 1e-9) << "the note delay counts";
    EXPECT_EQ(a[1].instrument, 1);
    EXPECT_NEAR(a[2].time, 8 * 0.12 + 0.25, 0.01) << "the riser's loudest moment, at its end";
    EXPECT_EQ(a[2].instrument, 3);

    struct Case {
        double time;
        long index;
        double distance;
    };
    // The distance is accent minus time: positive when the accent is still to come. At 0.29 s the
    // one at 0.30 s is 0.01 ahead, at 0.31 s it is 0.01 behind. Times outside the list get its
    // first or last accent.
    const Case cases[] = {{-1.0, 0, 1.0}, {0.29, 1, 0.01}, {0.31, 1, -0.01}, {5.0, 2, a[2].time - 5.0}};
    for (const Case& c : cases) {
        const analysis::Nearest n = analysis::nearest(a, c.time);
        EXPECT_EQ(n.index, c.index) << c.time;
        EXPECT_NEAR(n.distance, c.distance, 1e-9) << c.time;
    }
    // An empty list gives index -1, so callers have to check the index before using it.
    EXPECT_EQ(analysis::nearest({}, 1.0).index, -1);
}

// A cue is a time, a kind and a name that runs to the end of the line, spaces included; comments
// and blank lines yield no cue.
TEST(Accents, CueListsReadAndRefuse)
{
    const std::vector<analysis::Cue> cues = analysis::readCues("# comment\n\n1.5 hit the box opens\n2 silent stop\n");
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].time, 1.5);
    EXPECT_FALSE(cues[0].silent);
    EXPECT_EQ(cues[0].name, "the box opens");
    EXPECT_TRUE(cues[1].silent);
    EXPECT_EQ(cues[1].name, "stop");
    // An unknown kind, the fields in the wrong order, a missing kind, and a time that parses as a
    // number but is not one.
    for (const char* bad : {"1.5 boom name\n", "hit 1.5 name\n", "1.5\n", "nan hit x\n"}) {
        try {
            analysis::readCues(std::string("0 hit fine\n") + bad);
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("cue list line 2"), std::string::npos) << e.what();
        }
    }
}

// Runs the built program and looks for pieces of its output, in any order. The exit status is part
// of what is tested: 0 for success, 1 for a file it cannot read as a module, 2 for a wrong command
// line.
TEST(XmAnalyze, PrintsTheFiguresAndRefusesWhatIsNotAModule)
{
    testsupport::TempDir dir;
    const std::vector<uint8_t> b = bytes(twoInstruments());
    dir.write("two.xm", std::string(b.begin(), b.end()));
    dir.write("text.xm", "not a module at all, just some text that is long enough to read a header from it");
    const testsupport::ChildResult ok = testsupport::runProgram(
        {LINDORIA_XMANALYZE, dir.file("two.xm"), "--rate", "22050", "--stretch", "0:1", "--instrument", "high",
         "--channel", "0", "--repetition", "--lead", "high"});
    ASSERT_TRUE(ok.exited && ok.status == 0) << ok.out << ok.err;
    // Instrument "high" enters at 1.92 s, so its solo level over the stretch 0 to 1 s must read as
    // silence.
    for (const char* line : {"module \"analysis test\": 2 channels, 2 instruments, rendered at 22050 Hz",
                             "below 100 Hz over 500-2000 Hz", "side/mid", "worst sample step", "rms 0.00-1.00 s",
                             "instrument 2 \"high\" alone: 1 notes", "rms 0.00-1.00 s alone: -120.0 dBFS",
                             "channel 0 alone", "repetition, in bars of 16 rows:", "lead 2 \"high\":",
                             "with a volume-column volume", "instruments per 8 bars:"})
        EXPECT_NE(ok.out.find(line), std::string::npos) << line << "\n" << ok.out;

    const std::vector<uint8_t> accented = bytes(accentModule());
    dir.write("accents.xm", std::string(accented.begin(), accented.end()));
    dir.write("cues.txt", "0.29 hit late kick\n0.5 silent rest\n3 hit nothing near\n");
    const testsupport::ChildResult cues =
        testsupport::runProgram({LINDORIA_XMANALYZE, dir.file("accents.xm"), "--cues", dir.file("cues.txt")});
    ASSERT_TRUE(cues.exited && cues.status == 0) << cues.out << cues.err;
    // The delayed kick at 0.30 s lies 10 ms after its cue at 0.29 s. The cue at 3 s is far from
    // the last accent at about 1.21 s, and the silent one is counted apart, which makes 1 of 2.
    for (const char* line : {"late kick                               0.290s     +10ms  kick",
                             "(silent by design)", "within one tick (20 ms): 1 of 2; silent by design: 1"})
        EXPECT_NE(cues.out.find(line), std::string::npos) << line << "\n" << cues.out;

    const testsupport::ChildResult bad = testsupport::runProgram({LINDORIA_XMANALYZE, dir.file("text.xm")});
    EXPECT_TRUE(bad.exited && bad.status == 1);
    EXPECT_EQ(bad.err, "xmanalyze: not an XM module\n");
    // The module itself is fine here, so the status can come from the unknown option alone.
    const testsupport::ChildResult usage = testsupport::runProgram({LINDORIA_XMANALYZE, dir.file("two.xm"), "--x"});
    EXPECT_TRUE(usage.exited && usage.status == 2);
}

}  // namespace
