#include "sections.h"

#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "arrangement.h"
#include "moments.h"

namespace song {

namespace {

// ---------------------------------------------------------------------------
// The melodies (D major; lengths in rows, 16 to a bar).

// The hook: two bars, a call that climbs to the fifth and an answer that
// falls back to the root. It fits over D G and over A D alike; the third
// phrase of the theme turns its second bar up to the high D instead.
const std::string kCall = "A4/2 D5/2 F#5/3 E5/1 E5/2 F#5/2 A5/4 ";
const std::string kAnswer = "B5/3 A5/1 G5/2 B5/2 A5/2 F#5/2 D5/4 ";
const std::string kTurn = "B5/3 A5/1 G5/2 B5/2 D6/2 B5/2 G5/4 ";
const std::string kHook = kCall + kAnswer;

// The main theme: hook, the turn, hook; one phrase every two bars. Its
// return plays the turn and the hook once more.
const std::vector<std::string> kThemeA = {kHook, kCall + kTurn, kHook};
constexpr const char* kThemeAChords = "D G Bm G A D:4 A7:4 D:8";
constexpr const char* kThemeAAgain = "Bm G A D:4 A7:4 D:8";

// The second theme: longer, higher notes over G A F#m Bm G A D A7; its
// first phrase comes twice.
const std::string kB1 = "B5/6 A5/2 G5/4 B5/4 C#6/6 B5/2 A5/4 E5/4 ";
const std::vector<std::string> kThemeB = {kB1, "F#5/2 A5/2 C#6/4 B5/2 A5/2 F#5/4 D6/6 C#6/2 B5/8 ", kB1,
                                          "D6/4 A5/2 F#5/2 A5/2 F#5/2 D5/4 G5/2 E5/2 C#5/2 E5/2 A5/4 E5/4 "};

const Voice kLeadVoice{kLeadCh, kLead, 50};

// Phrases of two bars each, one after the other from `row`.
void phrases(Score& s, const Voice& v, int row, const std::vector<std::string>& texts, const Expression& e = {})
{
    for (size_t i = 0; i < texts.size(); ++i) phrase(s, v, row + static_cast<int>(i) * 2 * kBar, texts[i], e);
}

// The lead's echo on the left, three rows behind, phrase by phrase; each
// phrase's echo ends with the phrase, so a phrase played again is echoed
// the same.
void echoes(Score& s, int row, const std::vector<std::string>& texts, int volume = kLeadVoice.volume)
{
    for (size_t i = 0; i < texts.size(); ++i) {
        const int at = row + static_cast<int>(i) * 2 * kBar;
        echo(s, {kLead2Ch, kLead, volume}, at, 3, at + 2 * kBar - 1, 30, pan::kEcho, texts[i]);
    }
}

// A drum part of `bars` bars: the groove, with `fill` on every `every`th bar
// (counted from 1) and nothing before bar `from`.
std::vector<std::string> groove(int bars, const std::string& bar, const std::string& fill = "", int every = 4,
                                int from = 1)
{
    std::vector<std::string> out;
    for (int k = 1; k <= bars; ++k) {
        if (k < from) out.push_back("................");
        else if (!fill.empty() && k % every == 0) out.push_back(fill);
        else out.push_back(bar);
    }
    return out;
}

// The kit: one volume to each drum, the same all through the song, but for
// a softer kick before the main theme and after it.
constexpr Hit kKickHit{'x', kKick, 64};
constexpr Hit kSoftKick{'x', kKick, 50};
constexpr Hit kClapHit{'x', kClap, 40};
constexpr Hit kGhost{'g', kSnare, 13};
constexpr Hit kClosed{'c', kClosedHat, 22};
constexpr Hit kOpen{'o', kOpenHat, 32};
constexpr Hit kTamb{'t', kTambourine, 22};
constexpr Hit kTambAccent{'T', kTambourine, 30};

const std::string kFour = "x...x...x...x...";
const std::string kBackbeat = "....x.......x...";
const std::string kGhosts = "......g.......g.";
const std::string kHats = "c.o.c.o.c.o.c.oc";
const std::string kTambA = "t.ttt.ttt.ttt.tt";

// A snare roll over the last two beats of the bar at `at`.
void snareFill(Score& s, int at) { roll(s, at + 8, 8, 1, 30, 52); }

// The main theme's drums under a statement of theme A of `bars` bars: one
// groove, a fill where the theme's six bars end and on the last bar, into
// what follows, its snare roll the tom fill's.
void themeDrums(Score& s, int at, int bars)
{
    const auto part = [&](const std::string& groove, const std::string& fill) {
        std::vector<std::string> out(static_cast<size_t>(bars), groove);
        out[kThemeABars - 1] = out.back() = fill;
        return out;
    };
    crash(s, at, 40);
    const int rows = bars * kBar;
    drums(s, kKickCh, at, rows, part(kFour, "x...x...x..xx..."), {kKickHit});
    drums(s, kClapCh, at, rows, part(kBackbeat, "....x.......x.xx"), {kClapHit});
    drums(s, kSnareCh, at, rows, part(kGhosts, "......g........."), {kGhost}, 1);
    snareFill(s, bar(at, kThemeABars));
    if (bars != kThemeABars) snareFill(s, bar(at, bars));
    drums(s, kHatCh, at, rows, part(kHats, "c.o.c.o.c.ocooco"), {kClosed, kOpen}, 1);
    drums(s, kPercCh, at, rows, part(kTambA, "t.ttt.ttt.tTtTtT"), {kTamb, kTambAccent}, 1);
}

// A tom run with the snare roll under it.
void tomFill(Score& s, int at)
{
    toms(s, at + 8, 44, "A4/2 A4/2 F4/2 F4/1 D4/1 ");
    snareFill(s, at);
}

// An accent on a moment of the picture (moments.h): struck on the tick nearest
// to the frame that first shows it.
struct Accent {
    long frame;
    const char* note;
    int instrument;
    int volume;
};

// The accents in time order, by turns on the two accent channels, so that a
// bell rings on under the next.
void accents(Score& s, std::initializer_list<Accent> list)
{
    int k = 0;
    for (const Accent& a : list) hit(s, kHitCh + k++ % 2, tickOfFrame(a.frame), pitch(a.note), a.instrument, a.volume);
}

}  // namespace

// ---------------------------------------------------------------------------
// Intro, 0-13 s: calm and growing. The pad alone for the logo; the
// glockenspiel gives out the hook for the title (bars 2-3); at bar 4 (6 s,
// the small flowers) a soft arpeggio starts, bouncing between the sides, the
// shaker at bar 5; at bar 6 (9 s, the flower field) bass, kick and a riser
// come in; bar 7 rolls into the cubes.
void intro(Score& s)
{
    const auto chords = progression(kIntro, "Dadd9:32 Gmaj7 A Bm G A");
    pads(s, chords, {18, 18, 20, 20, 22, 22}, pitch("F#3"), pitch("E5"));

    bells(s, bar(kIntro, 2), 34,
          "A5/2 D6/2 F#6/3 E6/1 E6/2 F#6/2 A6/4 "  // the hook, an octave up
          "B6/3 A6/1 G6/2 B6/2 A6/2 F#6/2 D6/4 "
          "E6/8 C#6/4 A5/4 "
          "D6/8 F#6/4 D6/4 "
          "B5/8 D6/8 "
          "C#6/4 E6/4 A6/8");

    // Small flowers: the arpeggio starts on beat 2 of bar 4, in eighths,
    // then sixteenths from bar 6.
    arpeggio(s, chords, bar(kIntro, 4) + kBeat, bar(kIntro, 6), "01234321", 2, pitch("D4"), [](int) { return 22; });
    arpeggio(s, chords, bar(kIntro, 6), kCubes, "0123432101234321", 1, pitch("D4"), [](int) { return 28; });

    drums(s, kPercCh, bar(kIntro, 5), 2 * kBar, {"..o...o...o...o."}, {{'o', kShaker, 18}});
    drums(s, kPercCh, bar(kIntro, 7), kBar, {"o.o.o.o.o.o.o.oo"}, {{'o', kShaker, 26}}, 1);

    // Flower field: bass and a half-time kick, then four to the floor.
    bassLine(s, progression(bar(kIntro, 6), "G"), "R...............", 44, 44);
    bassLine(s, progression(bar(kIntro, 7), "A"), "R.R.R.R.R.R.R.R.", 44, 44);
    drums(s, kKickCh, bar(kIntro, 6), kBar, {"x.......x......."}, {kSoftKick});
    drums(s, kKickCh, bar(kIntro, 7), kBar, {kFour}, {kSoftKick});
    riser(s, bar(kIntro, 6), 32);
    roll(s, bar(kIntro, 7), 8, 2, 14, 24);
    roll(s, bar(kIntro, 7) + 8, 8, 1, 24, 40);

    // The picture's moments: a soft cymbal as the title fades in, a bell for
    // the small flowers and for the field; then each flower that drops out
    // of the field rings a glockenspiel note, falling through the chord (G,
    // then A).
    accents(s, {{moments::kTitleFadesIn, "C4", kCrash, 24},
                {moments::kSmallFlowersGrow, "A6", kBell, 30},
                {moments::kFieldSwells, "F#6", kBell, 30}});
    const char* falling[] = {"D7", "B6", "G6", "D6", "B5", "G5", "D5", "E7", "C#7", "A6", "E6", "C#6", "A5"};
    static_assert(std::size(falling) == moments::kDropOutFrames.size(), "a note for every flower that drops out");
    for (size_t i = 0; i < moments::kDropOutFrames.size(); ++i)
        hit(s, kHitCh + static_cast<int>(i + 1) % 2, tickOfFrame(moments::kDropOutFrames[i]), pitch(falling[i]), kBell, 24);
}

// ---------------------------------------------------------------------------
// Rolling cubes, 13-38.5 s: the build-up over Bm G D A, one instrument at a
// time: kick and bass (the box opens with a noise swell on beat 3 of bar 1,
// 14 s), the hats at bar 2, the claps at bar 3, the plucked arpeggio at
// bar 4, the lead at bar 5 with the hook and its echo on the left; bars
// 9-12 play bars 5-8 again, note for note; fills on bars 4, 8 and 12;
// bars 13-14 the build with the pad, a snare roll and a riser; the last
// beat ("Let's dance!") is a real silence.
void cubes(Score& s)
{
    const auto loop = progression(kCubes, "Bm G D A Bm G D A Bm G D A G A");
    const int build = bar(kCubes, 13);

    // The box opens with a snare's noise, and a short swell from there.
    const int box = s.atTick(tickOfFrame(moments::kBoxOpens)).row;
    s.play(kFxCh, box, pitch("C4"), kRiser, 24);
    s.effect(kFxCh, box, xm::kSampleOffset, 0x80);  // start halfway up the riser
    s.off(kFxCh, bar(kCubes, 3));

    drums(s, kKickCh, kCubes, build - kCubes, groove(12, kFour, "x...x...x...x.x."), {kSoftKick});
    drums(s, kKickCh, build, kStop - build, {kFour}, {kSoftKick});
    bassLine(s, {loop.begin(), loop.begin() + 4}, "R.R.R.R.R.R.R.RO", 40, 40);  // softer while the band comes in
    bassLine(s, {loop.begin() + 4, loop.begin() + 12}, "R.R.R.R.R.R.R.RO", 46, 46);
    bassLine(s, {loop.begin() + 12, loop.end()}, "R.R.R.R.RRRRRRRR", 48, 48, kStop);

    drums(s, kHatCh, kCubes, kStop - kCubes, groove(14, "c.h.c.h.c.h.c.hc", "c.h.c.hcc.h.chhc", 4, 2),
          {{'c', kClosedHat, 18}, {'h', kClosedHat, 30}}, 1);
    drums(s, kClapCh, kCubes, build - kCubes, groove(12, kBackbeat, "....x.......x.xx", 4, 3), {kClapHit});
    arpeggio(s, loop, bar(kCubes, 4), kStop, "0123432101234321", 1, pitch("D4"), [](int) { return 22; }, 1);
    for (int n : {8, 12}) roll(s, bar(kCubes, n) + 12, kBeat, 1, 24, 40);

    // The hook, foretold, twice: a phrase that answers like the theme's,
    // then one that turns up to the fifth.
    const std::vector<std::string> hook = {kHook, kCall + "C#6/3 B5/3 A5/2 E5/8 "};
    for (int n : {5, 9}) {
        phrases(s, {kLeadCh, kLead, 48}, bar(kCubes, n), hook);
        echoes(s, bar(kCubes, n), hook, 48);
    }

    // The build: the pad comes in, the lead climbs with its echo, the snare
    // rolls in eighths then sixteenths, louder and louder, to the stop.
    pads(s, {loop.begin() + 12, loop.end()}, {18}, pitch("F#3"), pitch("E5"));
    const std::string climb = "D6/3 D6/3 D6/2 D6/8 E6/3 E6/3 E6/6 r/4";
    phrase(s, {kLeadCh, kLead, 48}, build, climb);
    echoes(s, build, {climb}, 48);
    roll(s, build + 2, kBar - 2, 2, 28, 42);  // from the second eighth: bar 12's fill stays bar 8's
    roll(s, build + kBar, kBar - kBeat, 1, 42, 62);
    riser(s, build, 46);
    s.silence(kStop);

    // The box opening; a cymbal as the cubes cross-fade, pushing into bar 7,
    // and again where bars 9-12 play bars 5-8 once more, so they still do.
    accents(s, {{moments::kBoxOpens, "C4", kSnare, 36}, {moments::kCubesCrossFade, "C4", kCrash, 30}});
    s.repeat(kHitCh, kHitCh + 2, bar(kCubes, 5), bar(kCubes, 9), 4 * kBar);
}

// ---------------------------------------------------------------------------
// The dance and the street parade, 38.5-89.5 s (the passages: timeline.h).
//   bars 1-6    theme A (the dancers round the pole): hook, the turn, hook,
//               the whole band, the lead's echo
//   bars 7-14   the breakdown from the truck's arrival: theme B over kick,
//               bass, pad and lead alone, bars 11-12 playing bars 7-8
//               again; a tom fill into the truck driving off
//   bars 15-24  theme A again from the truck driving off with the floats,
//               bar for bar, then its turn and hook once more, the plucked
//               strings doubling the lead a third below and glockenspiel
//               sparkles above it in the last phrase
//   bars 25-28  the finale, everything at once, slowing into the outro
void mainTheme(Score& s)
{
    const int a1 = kMain, b = kBreakdown, a2 = kReturn, finale = kFinale;
    const auto chordsA1 = progression(a1, kThemeAChords);
    const auto chordsB = progression(b, "G A F#m Bm G A D A7");
    const auto chordsA2 = progression(a2, std::string(kThemeAChords) + " " + kThemeAAgain);
    const auto chordsEnd = progression(finale, "G A Bm:8 G:8 Em7:8 A7:8");
    std::vector<std::string> themeA2 = kThemeA;
    themeA2.insert(themeA2.end(), kThemeA.end() - 2, kThemeA.end());

    // Theme A, the same both times but for the return's last four bars,
    // which play its turn and hook once more.
    for (const auto& [at, chords, tune] :
         {std::tuple{a1, chordsA1, kThemeA}, std::tuple{a2, chordsA2, themeA2}}) {
        themeDrums(s, at, 2 * static_cast<int>(tune.size()));
        bassLine(s, chords, "R.O.R.O.R.O.R.O.", 56, 54);
        stabs(s, chords, "..x...X...x...X.", 18, pitch("F#4"), pitch("E5"));
        pads(s, chords, {16}, pitch("A3"), pitch("A4"));
        phrases(s, kLeadVoice, at, tune);
        echoes(s, at, tune);
    }
    // The return's last phrase: the plucked strings double the lead a third
    // below, the glockenspiel sparkles above it.
    const int lastPhrase = finale - 2 * kBar;
    phrase(s, {kPluckCh, kPluck, 30}, lastPhrase, harmonyLine(lastPhrase, themeA2.back(), chordsA2),
           {true, 0, 0, false, pan::kHarmony});
    bells(s, lastPhrase, 22, "E6/4 A6/4 C#7/4 A6/4 D7/16",
          {kLeadCh, kLeadCh + 1, kLead2Ch, kLead2Ch + 1, kPluckCh, kPluckCh + 1});

    // Theme B: the breakdown (kick, bass, pad, lead) all through, its first
    // phrase coming back with the same chords, the tom fill at its end.
    drums(s, kKickCh, b, kBreakdownBars * kBar, groove(kBreakdownBars, kFour, "x...x...x..xx..."), {kKickHit});
    tomFill(s, a2 - kBar);
    bassLine(s, chordsB, "R.O.F.O.R.O.F.O.", 56, 54);
    pads(s, chordsB, {16}, pitch("A3"), pitch("A4"));
    phrases(s, kLeadVoice, b, kThemeB);
    echoes(s, b, kThemeB);

    // The finale: everything, the same groove, the lead with its echo, the
    // tom fill again as it slows into the outro.
    crash(s, finale, 40);
    drums(s, kKickCh, finale, kFinaleBars * kBar, groove(kFinaleBars, kFour, "x...x...x..xx..."), {kKickHit});
    drums(s, kClapCh, finale, kFinaleBars * kBar, groove(kFinaleBars, kBackbeat, "....x.......x.xx"), {kClapHit});
    drums(s, kSnareCh, finale, kFinaleBars * kBar, groove(kFinaleBars, kGhosts, "......g........."), {kGhost}, 1);
    drums(s, kHatCh, finale, kFinaleBars * kBar, groove(kFinaleBars, kHats, "c.o.c.o.c.ocooco"), {kClosed, kOpen}, 1);
    drums(s, kPercCh, finale, kFinaleBars * kBar, groove(kFinaleBars, kTambA, "t.ttt.ttt.tTtTtT"), {kTamb, kTambAccent},
          1);
    tomFill(s, kOutro - kBar);
    bassLine(s, chordsEnd, "R.O.R.O.R.O.R.O.", 56, 54);
    stabs(s, chordsEnd, "..x...X...x...X.", 20, pitch("F#4"), pitch("E5"));
    pads(s, chordsEnd, {16}, pitch("A3"), pitch("A4"));
    arpeggio(s, chordsEnd, finale, kOutro, "0212", 2, pitch("A4"), [](int) { return 24; });
    const std::vector<std::string> last = {"D6/4 B5/4 G5/4 B5/4 C#6/4 A5/4 E5/4 A5/4 ",
                                           "B5/4 F#5/4 G5/4 B5/4 G5/4 E5/4 A5/4 C#6/4 "};
    phrases(s, kLeadVoice, finale, last);
    echoes(s, finale, last);
    for (int ch = kLeadCh; ch < kLead2Ch + 2; ++ch) s.off(ch, kOutro);

    // The street's moments: a cymbal where the pole is lifted onto the
    // truck (the return's own crash answers the parade setting off), toms
    // where a truck, the floats or the street start (high) or stop (low)
    // moving. The second truck's tom picks up into the finale, whose bar
    // line comes after it.
    accents(s, {{moments::kTruckDrivesIn, "A4", kTom, 44},
                {moments::kPoleLifted, "C4", kCrash, 40},
                {moments::kFloatsHalt, "D4", kTom, 44},
                {moments::kFloatsMoveOn, "A4", kTom, 44},
                {moments::kStreetBrakes, "D4", kTom, 44},
                {moments::kSecondTruckIn, "A4", kTom, 44},
                {moments::kSecondTruckStops, "D4", kTom, 44}});
    // The first statement of theme A plays the accents of the return's
    // first six bars too, so that the return still repeats it bar for bar.
    s.repeat(kHitCh, kHitCh + 2, a2, a1, kThemeABars * kBar);
}

// ---------------------------------------------------------------------------
// End and credits, 89.5-118.6 s: the theme once more, softly: the
// glockenspiel as a music box plays the hook twice over the theme's first
// four chords, and the same four bars again, over pads, the bass and a
// half-time kick and shaker that break off half-way through bars 4 and 8,
// the second time where the credits have risen; then the drums rest, and
// the glockenspiel alone sings a warm cadence with the minor fourth (Gm)
// over the pad and the bass, and a last D major chord that rings out while
// the credits finish.
void outro(Score& s)
{
    const int last = bar(kOutro, 13);
    const auto chords = progression(kOutro, "D G A D D G A D G Gm D:8 Bm7:8 Em7:8 A7:8 Dadd9:40");

    // The drums come to rest where the credits have risen, in bar 8: that
    // bar breaks off there with a last kick on the frame (an accent), and
    // so does bar 4, which bar 8 plays again.
    const Score::TickAt risen = s.atTick(tickOfFrame(moments::kCreditsRisen));
    if (risen.row < bar(kOutro, 8) || risen.row >= bar(kOutro, 9))
        throw std::logic_error("the credits no longer rise in the ending's 8th bar, where its drums come to rest");
    const auto breakOff = [&](std::string groove) {
        for (int r = risen.row - bar(kOutro, 8); r < kBar; ++r) groove[static_cast<size_t>(r)] = '.';
        return groove;
    };
    crash(s, kOutro, 40);
    drums(s, kKickCh, kOutro, 8 * kBar, groove(8, "x.......x.......", breakOff("x.......x.......")), {kSoftKick});
    drums(s, kPercCh, kOutro, 8 * kBar, groove(8, "s.s.s.s.s.s.s.s.", breakOff("s.s.s.s.s.s.s.s.")),
          {{'s', kShaker, 18}}, 1);

    bassLine(s, {chords.begin(), chords.end() - 1}, "R.......F.......", 44, 44);
    bassLine(s, {chords.end() - 1, chords.end()}, "R...............", 44, 44, last + 1);
    s.off(kSubCh, bar(kOutro, 15));
    s.off(kSubCh + 1, bar(kOutro, 15));
    s.off(kBassCh, bar(kOutro, 15));
    s.off(kBassCh + 1, bar(kOutro, 15));

    // The last chord is released on beat 3 of bar 15 and has died away by
    // the end.
    pads(s, chords, {19}, pitch("A3"), pitch("A4"));

    bells(s, kOutro, 28,
          kHook + kHook + kHook + kHook +
          "D6/6 B5/2 G5/8 "
          "D6/6 Bb5/2 G5/8 "
          "A5/8 F#5/8 "
          "G5/4 E5/4 C#5/4 E5/4 "
          "D5/2 F#5/2 A5/2 D6/2 F#6/2 A6/6 r/16 D6/16");

    // A high bell and the drums' last kick as the credits column reaches
    // the top (bar 8), and in bar 4 too, so that bars 5-8 still play bars 1-4
    // again.
    accents(s, {{moments::kCreditsRisen, "D7", kBell, 26}, {moments::kCreditsRisen, "C4", kKick, 50}});
    s.repeat(kHitCh, kHitCh + 2, bar(kOutro, 5), bar(kOutro, 1), 4 * kBar);
}

}  // namespace song
