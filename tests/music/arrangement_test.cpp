// What holds the arrangement together, read from the module the build made:
// the lead's two-bar hook comes back through the main theme, is foretold
// before it and recalled in the ending; the theme's return restates the
// first statement bar for bar, then its last four bars once more with two
// parts added in the last phrase;
// the second theme's first phrase and the ending's four bars come back
// with every part the same; each section's
// drums keep one groove and vary only on the bars that lead into a new
// phrase; the breakdown thins out, the build-up adds one instrument at a
// time and the last statement brings everything back; the lead is accented
// on a few levels, and most notes play at their instrument's own volume.
// The accents on the picture's moments (their own pair of channels) follow
// the picture, not the form, and are left out of the form's figures; the
// sync tests hold them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio.h"
#include "instruments.h"
#include "testsupport.h"
#include "timeline.h"
#include "xmreader.h"

namespace {

using song::kBar;

// The main theme's bar (1-based) where the return of theme A begins.
constexpr int kReturnBar = (song::kReturn - song::kMain) / kBar + 1;

bool isNote(const xm::Cell& c) { return c.note >= 1 && c.note <= 96; }

// The module's rows in playing order (one straight order list), every cell
// with the instrument it plays filled in from the channel's last one.
struct Song {
    xm::ReadModule module;
    std::vector<std::vector<xm::Cell>> rows;  // [row][channel]
    std::vector<std::vector<int>> instrument;  // [row][channel], 0 for none yet

    Song() : module(xm::read(bytes()))
    {
        std::vector<int> current(static_cast<size_t>(module.channels), 0);
        for (uint8_t order : module.orders) {
            const xm::Pattern& p = module.patterns.at(order);
            for (int r = 0; r < p.rows(); ++r) {
                std::vector<xm::Cell> cells;
                for (int ch = 0; ch < module.channels; ++ch) {
                    xm::Cell c = p.at(r, ch);
                    if (c.instrument) current[static_cast<size_t>(ch)] = c.instrument;
                    if (c.effect == xm::kSpeedTempo) c.effect = c.param = 0;  // the tempo only conducts
                    cells.push_back(c);
                }
                rows.push_back(cells);
                instrument.push_back(current);
            }
        }
    }

    static std::vector<uint8_t> bytes()
    {
        const std::string text = testsupport::readFile(musictest::modulePath());
        return {text.begin(), text.end()};
    }

    // The notes on `channels` from `row` for `length` rows: (row offset,
    // pitch), in order.
    std::vector<std::pair<int, int>> notes(int row, int length, const std::vector<int>& channels) const
    {
        std::vector<std::pair<int, int>> out;
        for (int r = row; r < row + length; ++r)
            for (int ch : channels)
                if (isNote(rows.at(static_cast<size_t>(r))[static_cast<size_t>(ch)]))
                    out.push_back({r - row, rows[static_cast<size_t>(r)][static_cast<size_t>(ch)].note});
        return out;
    }

    // Every cell of a channel over a bar, as one comparable list.
    std::vector<int> bar(int row, int ch) const
    {
        std::vector<int> out;
        for (int r = row; r < row + kBar; ++r) {
            const xm::Cell& c = rows.at(static_cast<size_t>(r))[static_cast<size_t>(ch)];
            out.insert(out.end(), {c.note, c.instrument, c.volume, c.effect, c.param});
        }
        return out;
    }

    bool plays(int row, int ch) const
    {
        for (int r = row; r < row + kBar; ++r)
            if (isNote(rows.at(static_cast<size_t>(r))[static_cast<size_t>(ch)])) return true;
        return false;
    }

    // The instruments of the form (the accent channels left out) struck from
    // `row` for `length` rows.
    std::set<int> instruments(int row, int length) const
    {
        std::set<int> out;
        for (int r = row; r < row + length; ++r)
            for (int ch = 0; ch < song::kHitCh; ++ch)
                if (isNote(rows.at(static_cast<size_t>(r))[static_cast<size_t>(ch)]))
                    out.insert(instrument[static_cast<size_t>(r)][static_cast<size_t>(ch)]);
        return out;
    }
};

const Song& theSong()
{
    static const Song s;
    return s;
}

const std::vector<int> kLead = {song::kLeadCh, song::kLeadCh + 1};
const std::vector<int> kBells = {song::kBellCh, song::kBellCh + 1};

// A melody moved by whole octaves, or not at all.
bool sameTune(const std::vector<std::pair<int, int>>& a, const std::vector<std::pair<int, int>>& b)
{
    if (a.size() != b.size() || a.empty()) return false;
    const int shift = b.front().second - a.front().second;
    if (shift % 12) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].first != b[i].first || a[i].second + shift != b[i].second) return false;
    return true;
}

TEST(Arrangement, TheHookComesBackIsForetoldAndReturnsInTheEnding)
{
    const Song& s = theSong();
    const auto hook = s.notes(song::kMain, 2 * kBar, kLead);
    ASSERT_GE(hook.size(), 8u);

    // Hook, a turn that keeps the first bar, hook; the same again in the
    // theme's return, and its turn and hook once more.
    std::vector<int> heard;
    for (int n = 1; n < song::kMainBars; n += 2)
        if (s.notes(song::bar(song::kMain, n), 2 * kBar, kLead) == hook) heard.push_back(n);
    EXPECT_EQ(heard, (std::vector<int>{1, 5, kReturnBar, kReturnBar + 4, kReturnBar + 8}));
    const int turn = song::bar(song::kMain, 3);
    EXPECT_EQ(s.notes(turn, kBar, kLead), s.notes(song::kMain, kBar, kLead)) << "the turn starts as the hook";
    EXPECT_NE(s.notes(turn + kBar, kBar, kLead), s.notes(song::kMain + kBar, kBar, kLead));

    // Heard before the main theme (on the glockenspiel or the lead), and in
    // the ending.
    auto heardOn = [&](int from, int to) {
        std::vector<int> at;
        for (int row = from; row + 2 * kBar <= to; row += kBar / 4)
            for (const auto& channels : {kLead, kBells})
                if (sameTune(hook, s.notes(row, 2 * kBar, channels))) at.push_back(row);
        return at;
    };
    EXPECT_FALSE(heardOn(song::kIntro, song::kCubes).empty()) << "in the intro";
    EXPECT_FALSE(heardOn(song::kCubes, song::kMain).empty()) << "in the build-up";
    EXPECT_FALSE(heardOn(song::kOutro, song::kEnd).empty()) << "in the ending";
}

// The repeats carry the phrase's playing with them: its slides, vibrato
// and accents come back cell for cell.
TEST(Arrangement, ARepeatedPhraseIsPlayedTheSameWithItsSlidesAndVibrato)
{
    const Song& s = theSong();
    int slides = 0, vibrato = 0;
    for (int bar = 1; bar <= 2; ++bar) {
        for (int ch : kLead) {
            const int row = song::bar(song::kMain, bar);
            const std::vector<int> first = s.bar(row, ch);
            for (int again : {5, kReturnBar, kReturnBar + 4, kReturnBar + 8})
                EXPECT_EQ(first, s.bar(song::bar(song::kMain, again + bar - 1), ch)) << "bar " << again + bar - 1;
            for (int r = row; r < row + kBar; ++r) {
                const xm::Cell& c = s.rows[static_cast<size_t>(r)][static_cast<size_t>(ch)];
                slides += c.effect == xm::kTonePorta;
                vibrato += c.effect == xm::kVibrato;
            }
        }
    }
    EXPECT_GE(slides, 1) << "a slide into the hook's peak";
    EXPECT_GE(vibrato, 1) << "vibrato on its long notes";
}

// Which part each channel belongs to.
std::string part(int ch)
{
    if (ch >= song::kBassCh && ch < song::kSubCh) return "bass";
    if (ch >= song::kSubCh && ch < song::kPadCh) return "sub";
    if (ch >= song::kPadCh && ch < song::kStabCh) return "pad";
    if (ch >= song::kStabCh && ch < song::kLeadCh) return "stabs";
    if (ch >= song::kLeadCh && ch < song::kLead2Ch) return "lead";
    if (ch >= song::kLead2Ch && ch < song::kPluckCh) return "lead's echo";
    if (ch >= song::kPluckCh && ch < song::kBellCh) return "plucks";
    if (ch >= song::kBellCh && ch < song::kHitCh) return "glockenspiel";
    if (ch >= song::kHitCh) return "accents";
    return "drum channel " + std::to_string(ch);
}

// The return plays the first statement's six bars and then its last four
// once more; only the last phrase adds parts, and adds rather than changes.
TEST(Arrangement, TheThemesReturnRestatesTheFirstBarForBarWithTwoPartsAddedInItsLastPhrase)
{
    const Song& s = theSong();
    struct Restatement {
        int first, again, bars;  // bars of the main theme, 1-based
    };
    const Restatement restatements[] = {
        {1, kReturnBar, song::kThemeABars},
        {song::kThemeABars - 3, kReturnBar + song::kThemeABars, song::kReturnBars - song::kThemeABars},
    };
    const int lastPhrase = (song::kFinale - song::kMain) / kBar - 1;
    std::set<std::string> changed;
    for (const Restatement& r : restatements) {
        for (int n = 0; n < r.bars; ++n) {
            const int first = song::bar(song::kMain, r.first + n), again = song::bar(song::kMain, r.again + n);
            for (int ch = 0; ch < song::kHitCh; ++ch) {
                if (s.bar(first, ch) == s.bar(again, ch)) continue;
                EXPECT_GE(r.again + n, lastPhrase) << "bar " << r.again + n << " before the last phrase, " << part(ch);
                changed.insert(part(ch));
                EXPECT_FALSE(s.plays(first, ch)) << part(ch) << " changed rather than added";
            }
        }
    }
    EXPECT_EQ(changed, (std::set<std::string>{"plucks", "glockenspiel"}));
}

// Whole bars written again, every channel cell for cell: the second
// theme's first phrase (over the same chords), and the ending's four bars
// (but for the first bar of the ending's repeat, which follows other music:
// it has the same notes, the crash that opens the ending and the pad's
// first chord, voiced after the same chord, aside).
TEST(Arrangement, PhrasesComeBackWithEveryPartTheSame)
{
    const Song& s = theSong();
    struct Repeat {
        const char* name;
        int first, again, bars;
    };
    const Repeat repeats[] = {
        {"the second theme's first phrase", song::kBreakdown, song::bar(song::kBreakdown, 5), 2},
        {"the ending's four bars", song::kOutro, song::bar(song::kOutro, 5), 4},
    };
    for (const Repeat& r : repeats) {
        for (int n = 0; n < r.bars; ++n) {
            for (int ch = 0; ch < song::kHitCh; ++ch) {
                const bool opening = r.first == song::kOutro && n == 0;
                const bool pad = ch >= song::kPadCh && ch < song::kStabCh;
                if (opening && (ch == song::kCrashCh || pad)) continue;
                if (opening) {
                    EXPECT_EQ(s.notes(r.first, kBar, {ch}), s.notes(r.again, kBar, {ch})) << r.name << ", " << part(ch);
                    continue;
                }
                EXPECT_EQ(s.bar(r.first + n * kBar, ch), s.bar(r.again + n * kBar, ch))
                    << r.name << ", bar " << n + 1 << ", " << part(ch);
            }
        }
    }
    EXPECT_TRUE(s.plays(song::kOutro, song::kCrashCh));
    EXPECT_FALSE(s.plays(song::bar(song::kOutro, 5), song::kCrashCh));
}

// Each section's drums: one bar repeated exactly; any other bar comes only
// where a period of the section ends (every 4th bar; in theme A, where its
// six bars end and on the return's last bar), leading into the next.
TEST(Arrangement, EachSectionsDrumsKeepOneGrooveAndFillOnlyIntoANewPhrase)
{
    const Song& s = theSong();
    struct Section {
        const char* name;
        int row;
        int bars;
        std::set<int> fills;
    };
    const Section sections[] = {
        {"build-up", song::kCubes, 12, {4, 8, 12}},
        {"theme A", song::kMain, song::kThemeABars, {song::kThemeABars}},
        {"theme B", song::kBreakdown, song::kBreakdownBars, {4, 8}},
        {"theme A again", song::kReturn, song::kReturnBars, {song::kThemeABars, song::kReturnBars}},
        {"finale", song::kFinale, song::kFinaleBars, {4}},
        {"ending", song::kOutro, 8, {4, 8}},
    };
    const int drums[] = {song::kKickCh, song::kSnareCh, song::kClapCh, song::kHatCh, song::kPercCh};
    for (const Section& section : sections) {
        for (int ch : drums) {
            std::map<std::vector<int>, std::vector<int>> bars;  // bar -> where (1-based)
            for (int n = 1; n <= section.bars; ++n) {
                const int row = section.row + (n - 1) * kBar;
                if (s.plays(row, ch)) bars[s.bar(row, ch)].push_back(n);
            }
            if (bars.empty()) continue;
            const auto groove = std::max_element(bars.begin(), bars.end(), [](const auto& a, const auto& b) {
                return a.second.size() < b.second.size();
            });
            for (const auto& [cells, where] : bars) {
                if (&cells == &groove->first) continue;
                for (int n : where)
                    EXPECT_TRUE(section.fills.count(n))
                        << section.name << ", channel " << ch << ": bar " << n << " leaves the groove";
            }
            if (ch == song::kKickCh) {
                EXPECT_GE(groove->second.size(), static_cast<size_t>(section.bars - section.bars / 4)) << section.name;
            }
        }
    }
}

TEST(Arrangement, TheSectionsBreatheAndTheLastStatementBringsEverythingBack)
{
    const Song& s = theSong();
    auto bars = [&](int section, int from, int to) {
        return s.instruments(song::bar(section, from), (to - from + 1) * kBar);
    };

    // The breakdown: the beat, the bass and a few voices, all through the
    // second theme until its tom fill.
    const std::set<int> breakdown = bars(song::kBreakdown, 1, song::kBreakdownBars - 1);
    EXPECT_GE(breakdown.size(), 3u);
    EXPECT_LE(breakdown.size(), 5u);
    EXPECT_TRUE(breakdown.count(song::kKick) && breakdown.count(song::kBass));

    // The theme's last statement and the finale hold every instrument of the
    // theme so far.
    const std::set<int> first = s.instruments(song::kMain, song::kReturn - song::kMain),
                        last = s.instruments(song::kReturn, song::kOutro - song::kReturn);
    for (int ins : first) EXPECT_TRUE(last.count(ins)) << "instrument " << ins << " not back";
    EXPECT_GT(last.size(), bars(song::kMain, 1, song::kThemeABars).size());

    // The intro opens with the pad alone.
    EXPECT_EQ(bars(song::kIntro, 1, 1), std::set<int>{song::kPad});

    // The build-up brings in one instrument at a time after its first bar.
    std::set<int> so = bars(song::kCubes, 1, 1);
    int entries = 0;
    for (int n = 2; n <= song::kCubesBars; ++n) {
        const std::set<int> now = bars(song::kCubes, n, n);
        int added = 0;
        for (int ins : now) added += so.insert(ins).second;
        EXPECT_LE(added, 1) << "bar " << n << " of the build-up";
        entries += added;
    }
    EXPECT_GE(entries, 4);
}

TEST(Arrangement, TheLeadIsAccentedOnAFewLevelsAndMostNotesPlayAtTheirInstrumentsVolume)
{
    const Song& s = theSong();
    auto defaultVolume = [&](int ins) { return s.module.instruments.at(static_cast<size_t>(ins - 1)).volume; };

    std::set<int> lead;
    int notes = 0, withVolume = 0;
    for (size_t r = 0; r < s.rows.size(); ++r) {
        for (int ch = 0; ch < s.module.channels; ++ch) {
            const xm::Cell& c = s.rows[r][static_cast<size_t>(ch)];
            if (!isNote(c)) continue;
            const int ins = s.instrument[r][static_cast<size_t>(ch)];
            const bool set = c.volume >= 0x10 && c.volume <= 0x50;
            ++notes;
            withVolume += set;
            if (set && c.instrument) {
                EXPECT_NE(c.volume - 0x10, defaultVolume(ins)) << "a volume that goes without saying";
            }
            const bool inTheme = static_cast<int>(r) >= song::kMain && static_cast<int>(r) < song::kOutro;
            if (inTheme && (ch == song::kLeadCh || ch == song::kLeadCh + 1) && c.instrument)
                lead.insert(set ? c.volume - 0x10 : defaultVolume(ins));
        }
    }
    EXPECT_GE(lead.size(), 2u) << "accents";
    EXPECT_LE(lead.size(), 3u) << "accent levels, not a volume for every note";
    EXPECT_LT(2 * withVolume, notes) << "most notes play at their instrument's own volume";
}

}  // namespace
