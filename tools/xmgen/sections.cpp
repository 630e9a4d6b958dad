#include "sections.h"

#include "arrangement.h"

namespace song {

namespace {

// ---------------------------------------------------------------------------
// The melodies (D major; lengths in rows, 16 to a bar).

// The main theme: a question (bars 1-4) and its answer (bars 5-8).
const char* const kThemeA =
    "A4/2 D5/2 F#5/3 E5/1 D5/2 F#5/2 A5/4 "       // D
    "B5/3 A5/1 G5/2 B5/2 A5/2 G5/2 D5/4 "         // G
    "C#5/2 E5/2 A5/3 G5/1 F#5/2 E5/2 C#5/4 "      // A
    "D5/2 F#5/2 E5/2 D5/2 A4/8 "                  // D
    "B4/2 D5/2 F#5/3 E5/1 D5/2 F#5/2 B5/4 "       // Bm
    "B5/3 A5/1 G5/2 B5/2 D6/2 B5/2 G5/4 "         // G
    "A5/3 G5/1 F#5/2 E5/2 C#5/2 E5/2 A5/2 G5/2 "  // A
    "F#5/4 E5/2 C#5/2 D5/6 r/2";                  // D

// The second theme: longer, higher notes over G A F#m Bm G A D A7.
const char* const kThemeB =
    "B5/6 A5/2 G5/4 B5/4 "
    "C#6/6 B5/2 A5/4 E5/4 "
    "F#5/2 A5/2 C#6/4 B5/2 A5/2 F#5/4 "
    "D6/6 C#6/2 B5/8 "
    "B5/6 A5/2 G5/4 D6/4 "
    "E6/6 C#6/2 A5/4 C#6/4 "
    "D6/4 A5/2 F#5/2 A5/2 F#5/2 D5/4 "
    "G5/2 E5/2 C#5/2 E5/2 A5/4 E5/4";

// The cubes' hook: four bars of call, two of climb.
const char* const kHook =
    "D5/3 D5/3 F#5/2 B5/8 "
    "B5/3 A5/3 G5/2 D5/8 "
    "F#5/3 F#5/3 A5/2 D6/8 "
    "C#6/3 B5/3 A5/2 E5/8 "
    "D6/3 D6/3 D6/2 D6/8 "
    "E6/3 E6/3 E6/6 r/4";

const Voice kLeadVoice{kLeadCh, kLead, 50};

// Drum kits: symbol, instrument, volume.
constexpr Hit kKickHit{'x', kKick, 64};
constexpr Hit kSoftKick{'x', kKick, 54};

}  // namespace

// ---------------------------------------------------------------------------
// Intro, 0-13 s: calm and growing. Bars 1-3 pads swelling and a few bells
// (logo, "Proudly Presents", title); at bar 4 (6 s, the small flowers) a
// soft arpeggio starts, bouncing between the sides; at bar 6 (9 s, the
// flower field) bass, kick and a riser come in; bar 7 rolls into the cubes.
void intro(Score& s)
{
    const auto chords = progression(kIntro, "Dadd9:32 Gmaj7 A Bm G A");
    pads(s, chords, {18, 20, 21, 22, 24, 26}, pitch("F#3"), pitch("E5"));

    bells(s, bar(kIntro, 1), 34,
          "r/8 A5/4 D6/4 "
          "F#6/8 E6/4 D6/4 "
          "B5/8 D6/4 F#6/4 "
          "E6/8 C#6/4 A5/4 "
          "D6/8 F#6/4 D6/4 "
          "B5/8 D6/8 "
          "C#6/4 E6/4 A6/8");

    // Small flowers: the arpeggio starts on beat 2 of bar 4, in eighths,
    // then sixteenths from bar 6, growing.
    arpeggio(s, chords, bar(kIntro, 4) + kBeat, bar(kIntro, 6), "01234321", 2, pitch("D4"),
             [](int r) { return 20 + (r - bar(kIntro, 4)) / 4; });
    arpeggio(s, chords, bar(kIntro, 6), kCubes, "0123432101234321", 1, pitch("D4"),
             [](int r) { return 26 + (r - bar(kIntro, 6)) / 3; });

    drums(s, kPercCh, bar(kIntro, 5), 2 * kBar, {"..o...o...o...o.", "..o...o...o.o.o."}, {{'o', kShaker, 18}});
    drums(s, kPercCh, bar(kIntro, 7), kBar, {"o.o.o.o.o.o.o.oo"}, {{'o', kShaker, 26}}, 1);

    // Flower field: bass and a half-time kick, then four to the floor.
    bassLine(s, progression(bar(kIntro, 6), "G"), "R...............", 40, 40);
    bassLine(s, progression(bar(kIntro, 7), "A"), "R.R.R.R.R.R.R.R.", 44, 44);
    drums(s, kKickCh, bar(kIntro, 6), kBar, {"x.......x......."}, {{'x', kKick, 44}});
    drums(s, kKickCh, bar(kIntro, 7), kBar, {"x...x...x...x..."}, {{'x', kKick, 52}});
    riser(s, bar(kIntro, 6), 32);
    roll(s, bar(kIntro, 7), 8, 2, 14, 24);
    roll(s, bar(kIntro, 7) + 8, 8, 1, 24, 40);
}

// ---------------------------------------------------------------------------
// Rolling cubes, 13-38.5 s: the build-up over Bm G D A. Bars 1-4 groove
// (the box opens with a noise swell on beat 3 of bar 1, 14 s), bars 5-8
// add pads, claps and ghost notes, bars 9-12 the lead's hook with its echo
// on the left, bars 13-14 the build with a snare roll and a riser; the last
// beat ("Let's dance!") is a real silence.
void cubes(Score& s)
{
    const auto loop = progression(kCubes, "Bm G D A Bm G D A Bm G D A G A");
    const int build = bar(kCubes, 13);

    crash(s, kCubes, 44);
    s.play(kFxCh, kCubes + 8, pitch("C4"), kRiser, 24);  // the box opening: a short swell
    s.effect(kFxCh, kCubes + 8, xm::kSampleOffset, 0x80);  // start halfway up the riser
    s.off(kFxCh, bar(kCubes, 3));

    // The groove grows every four bars; every fourth bar varies.
    const std::vector<std::string> kick = {"x...x...x...x...", "x...x...x...x...", "x...x...x...x...",
                                           "x...x...x...x.x."};
    drums(s, kKickCh, kCubes, 4 * kBar, kick, {{'x', kKick, 46}});
    drums(s, kKickCh, bar(kCubes, 5), 4 * kBar, kick, {{'x', kKick, 50}});
    drums(s, kKickCh, bar(kCubes, 9), kStop - bar(kCubes, 9), kick, {{'x', kKick, 54}});
    drums(s, kHatCh, kCubes, 8 * kBar, {"c.h.c.h.c.h.c.hc", "c.h.c.h.c.h.c.hc", "c.h.c.h.c.h.c.hc", "c.h.c.hcc.h.chhc"},
          {{'c', kClosedHat, 18}, {'h', kClosedHat, 30}}, 1);
    drums(s, kHatCh, bar(kCubes, 9), build - bar(kCubes, 9), {"c.o.c.o.c.o.c.oc", "c.o.c.o.c.o.ccoc"},
          {{'c', kClosedHat, 22}, {'o', kOpenHat, 28}}, 1);
    drums(s, kClapCh, bar(kCubes, 5), build - bar(kCubes, 5),
          {"....x.......x...", "....x.......x...", "....x.......x...", "....x.......x..x"}, {{'x', kClap, 34}});
    drums(s, kSnareCh, bar(kCubes, 5), 3 * kBar, {"......g.......g.", ".........g....g."}, {{'g', kSnare, 12}}, 1);
    drums(s, kSnareCh, bar(kCubes, 9), 3 * kBar, {"......g..g....g.", ".........g..g.g."}, {{'g', kSnare, 13}}, 1);
    drums(s, kPercCh, bar(kCubes, 9), build - bar(kCubes, 9), {"t.t.t.t.t.t.t.t.", "t.t.t.t.t.t.tttt"},
          {{'t', kTambourine, 24}}, 1);

    bassLine(s, {loop.begin(), loop.begin() + 4}, "R.R.R.R.R.R.R.RO", 42, 40);
    bassLine(s, {loop.begin() + 4, loop.begin() + 8}, "R.R.R.R.R.R.R.RO", 45, 44);
    bassLine(s, {loop.begin() + 8, loop.begin() + 12}, "R.R.R.R.R.R.R.RO", 48, 48);
    bassLine(s, {loop.begin() + 12, loop.end()}, "R.R.R.R.RRRRRRRR", 48, 48, kStop);

    arpeggio(s, loop, kCubes, kStop, "0123432101234321", 1, pitch("D4"),
             [=](int r) { return r < bar(kCubes, 9) ? 24 : 20; }, 1);

    pads(s, {loop.begin() + 4, loop.end()}, {16, 16, 18, 18, 19, 19, 21, 21, 19}, pitch("F#3"), pitch("E5"));

    // A small snare fill closes every four bars.
    for (int n : {4, 8, 12}) roll(s, bar(kCubes, n) + 12, kBeat, 1, 24, 40);

    phrase(s, {kLeadCh, kLead, 48}, bar(kCubes, 9), kHook);
    echo(s, {kLead2Ch, kLead, 48}, bar(kCubes, 9), 3, build, 26, pan::kEcho, kHook);
    phrase(s, {kLead2Ch, kLead, 30}, bar(kCubes, 13), "B5/3 B5/3 B5/2 B5/8 C#6/3 C#6/3 C#6/6 r/4",
           {true, 4, 0x83, false, pan::kHarmony});

    // The build: eighths then sixteenths, louder and louder, to the stop.
    roll(s, build, kBar, 2, 26, 42);
    roll(s, build + kBar, kBar - kBeat, 1, 42, 62);
    riser(s, build, 46);
    s.silence(kStop);
}

// ---------------------------------------------------------------------------
// The dance and the street parade, 38.5-89.5 s. Theme A (bars 1-8, the
// dancers round the pole), theme B (bars 9-16, the truck and the street;
// a tom fill as the banners leave at bar 16), theme A again in thirds with
// glockenspiel sparkles above the lead (bars 17-24; the street
// slows in bars 21-24 and the drums thin out, but the kick goes on), and a
// four-bar finale that slows into the outro.
void mainTheme(Score& s)
{
    const int a1 = bar(kMain, 1), b = bar(kMain, 9), a2 = bar(kMain, 17), calm = bar(kMain, 21),
              finale = bar(kMain, 25);
    const auto themeA = "D G A D Bm G A D:4 A7:4 D:8";
    const auto chordsA1 = progression(a1, themeA);
    const auto chordsB = progression(b, "G A F#m Bm G A D A7");
    const auto chordsA2 = progression(a2, themeA);
    const auto chordsEnd = progression(finale, "G A Bm:8 G:8 Em7:8 A7:8");

    // Drums: a beat under the whole theme, varied every four bars.
    crash(s, a1, 44);
    crash(s, b, 36);
    crash(s, a2, 38);
    crash(s, finale, 44);
    const std::vector<std::string> kick = {"x...x...x...x...", "x...x...x...x...", "x...x...x...x...",
                                           "x...x...x..xx..."};
    drums(s, kKickCh, a1, calm - a1, kick, {kKickHit});
    drums(s, kKickCh, calm, finale - calm, {"x...x...x...x...", "x.....x.x...x..."}, {kSoftKick});
    drums(s, kKickCh, finale, kOutro - finale - kBar, kick, {kKickHit});
    drums(s, kKickCh, kOutro - kBar, kBar, {"x...x...x.x.x.xx"}, {kKickHit});
    drums(s, kClapCh, a1, kOutro - a1,
          {"....x.......x...", "....x.......x...", "....x.......x...", "....x.......x.xx"}, {{'x', kClap, 40}});
    drums(s, kSnareCh, a1, 7 * kBar, {"......g.......g.", "...g......g...g."}, {{'g', kSnare, 13}}, 1);
    drums(s, kSnareCh, a2, 3 * kBar, {"......g.......g.", "...g......g...g."}, {{'g', kSnare, 12}}, 1);
    const std::vector<std::string> hats = {"c.o.c.o.c.o.c.oc", "c.o.c.o.c.o.c.oc", "c.o.c.o.c.o.c.oc",
                                           "c.o.c.o.c.ocooco"};
    drums(s, kHatCh, a1, calm - a1, hats, {{'c', kClosedHat, 22}, {'o', kOpenHat, 32}}, 1);
    drums(s, kHatCh, calm, finale - calm, {"c...c...c...c...", "c...c...c...c.c."}, {{'c', kClosedHat, 18}}, 1);
    drums(s, kHatCh, finale, kOutro - finale, hats, {{'c', kClosedHat, 22}, {'o', kOpenHat, 32}}, 1);
    drums(s, kPercCh, a1, b - a1, {"t.ttt.ttt.ttt.tt", "t.ttt.ttt.ttt.tt", "t.ttt.ttt.ttt.tt", "t.ttt.ttt.tTtTtT"},
          {{'t', kTambourine, 22}, {'T', kTambourine, 30}}, 1);
    drums(s, kPercCh, b, calm - b, {"tTttTtttTtttTttt", "tTttTtttTtttTtTT"},
          {{'t', kTambourine, 20}, {'T', kTambourine, 30}}, 1);
    drums(s, kPercCh, calm, finale - calm, {"s.s.s.s.s.s.s.s."}, {{'s', kShaker, 24}}, 1);
    drums(s, kPercCh, finale, kOutro - finale, {"tTttTtttTtttTttt"}, {{'t', kTambourine, 20}, {'T', kTambourine, 30}},
          1);

    // Fills: snare into B, toms as the banners leave, a snare pickup in the
    // calm and a roll into the finale.
    roll(s, bar(kMain, 8) + 12, kBeat, 1, 28, 44);
    roll(s, bar(kMain, 12) + 14, 2, 1, 30, 38);
    toms(s, bar(kMain, 16) + 8, 44, "A4/2 A4/2 F4/2 F4/1 D4/1 ");
    roll(s, bar(kMain, 16) + 8, 8, 1, 30, 52);
    roll(s, bar(kMain, 20) + 12, kBeat, 2, 24, 34);
    roll(s, bar(kMain, 24) + 8, 8, 2, 30, 48);

    // Bass: octave bounce, with the fifth in theme B; long notes in the calm.
    bassLine(s, chordsA1, "R.O.R.O.R.O.R.O.", 56, 54);
    bassLine(s, chordsB, "R.O.F.O.R.O.F.O.", 56, 54);
    bassLine(s, {chordsA2.begin(), chordsA2.begin() + 4}, "R.O.R.O.R.O.R.O.", 56, 54);
    bassLine(s, {chordsA2.begin() + 4, chordsA2.end()}, "R.......R.....O.", 50, 50);
    bassLine(s, chordsEnd, "R.O.R.O.R.O.R.O.", 56, 54);

    // Accordion: offbeat stabs all through, sustained pads in B and A'.
    stabs(s, chordsA1, "..x...X...x...X.", 18, pitch("F#4"), pitch("E5"));
    stabs(s, chordsB, "..x...X...x...X.", 16, pitch("F#4"), pitch("E5"));
    stabs(s, {chordsA2.begin(), chordsA2.begin() + 4}, "..x...X...x...X.", 18, pitch("F#4"), pitch("E5"));
    stabs(s, chordsEnd, "..x...X...x...X.", 20, pitch("F#4"), pitch("E5"));
    pads(s, chordsB, {16}, pitch("A3"), pitch("A4"));
    pads(s, {chordsA2.begin() + 4, chordsA2.end()}, {19}, pitch("A3"), pitch("A4"));

    // Melodies.
    phrase(s, kLeadVoice, a1, kThemeA);
    phrase(s, kLeadVoice, b, kThemeB);
    echo(s, {kLead2Ch, kLead, kLeadVoice.volume}, a1, 3, b, 30, pan::kEcho, kThemeA);
    echo(s, {kLead2Ch, kLead, kLeadVoice.volume}, b, 3, a2, 30, pan::kEcho, kThemeB);
    phrase(s, kLeadVoice, a2, kThemeA);
    phrase(s, {kLead2Ch, kLead, 28}, a2, harmonyLine(a2, kThemeA, chordsA2),
           {true, 4, 0x83, false, pan::kHarmony});
    phrase(s, kLeadVoice, finale,
           "D6/4 B5/4 G5/4 B5/4 "
           "C#6/4 A5/4 E5/4 A5/4 "
           "B5/4 F#5/4 G5/4 B5/4 "
           "G5/4 E5/4 A5/4 C#6/4");
    phrase(s, {kLead2Ch, kLead, 28}, finale,
           "B5/4 G5/4 D5/4 G5/4 "
           "A5/4 E5/4 C#5/4 E5/4 "
           "F#5/4 D5/4 D5/4 G5/4 "
           "E5/4 B4/4 E5/4 A5/4",
           {true, 4, 0x83, false, pan::kHarmony});
    for (int ch = kLeadCh; ch < kLead2Ch + 2; ++ch) s.off(ch, kOutro);

    // Plucked counter-rhythm in B; glockenspiel sparkles over A', above the
    // lead's register and left out wherever they would rub against it.
    arpeggio(s, chordsB, b, a2, "0212", 2, pitch("A4"), [](int) { return 24; });
    bells(s, a2, 22,
          "F#6/4 A6/4 D7/4 A6/4 G6/4 B6/4 D7/4 B6/4 "
          "E6/4 A6/4 C#7/4 A6/4 F#6/4 A6/4 D7/8 "
          "F#6/4 B6/4 D7/4 B6/4 G6/4 B6/4 D7/4 B6/4 "
          "E6/4 A6/4 C#7/4 A6/4 D7/16",
          {kLeadCh, kLeadCh + 1, kLead2Ch, kLead2Ch + 1});
}

// ---------------------------------------------------------------------------
// End and credits, 89.5-118.6 s: the theme once more, slowly, as a music box
// over pads and a half-time beat; a warm cadence with the minor fourth
// (Gm) and a last D major chord that rings out while the credits finish.
void outro(Score& s)
{
    const int last = bar(kOutro, 13);
    const auto chords = progression(kOutro, "D G A D Bm G A D:4 A7:4 D:8 G Gm D:8 Bm7:8 Em7:8 A7:8 Dadd9:40");

    crash(s, kOutro, 40);
    drums(s, kKickCh, kOutro, last - kOutro, {"x.......x.......", "x.......x.......", "x.......x.......",
                                              "x.......x.....x."}, {{'x', kKick, 46}});
    drums(s, kSnareCh, kOutro, bar(kOutro, 9) - kOutro, {"........x.......", "........x.....g."},
          {{'x', kSnare, 26}, {'g', kSnare, 10}}, 1);
    drums(s, kPercCh, kOutro, last - kOutro, {"s.s.s.s.s.s.s.s.", "s.s.s.s.s.s.s.ss"}, {{'s', kShaker, 18}}, 1);
    s.play(kKickCh, last, pitch("C4"), kKick, 46);
    crash(s, last, 30);

    bassLine(s, {chords.begin(), chords.end() - 1}, "R.......F.......", 44, 44);
    bassLine(s, {chords.end() - 1, chords.end()}, "R...............", 44, 44, last + 1);
    s.off(kSubCh, bar(kOutro, 15));
    s.off(kSubCh + 1, bar(kOutro, 15));
    s.off(kBassCh, bar(kOutro, 15));
    s.off(kBassCh + 1, bar(kOutro, 15));

    // The last chord is released on beat 3 of bar 15 and has died away by
    // the end.
    pads(s, chords, {19}, pitch("A3"), pitch("A4"));

    bells(s, kOutro, 28, kThemeA);
    phrase(s, {kLeadCh, kLead, 28}, bar(kOutro, 5),
           "B4/2 D5/2 F#5/3 E5/1 D5/2 F#5/2 B5/4 "
           "B5/3 A5/1 G5/2 B5/2 D6/2 B5/2 G5/4 "
           "A5/3 G5/1 F#5/2 E5/2 C#5/2 E5/2 A5/2 G5/2 "
           "F#5/4 E5/2 C#5/2 D5/8 "
           "D6/6 B5/2 G5/8 "
           "D6/6 Bb5/2 G5/8 "
           "A5/8 F#5/8 "
           "G5/4 E5/4 C#5/4 E5/4 "
           "D5/16 r/16");
    bells(s, last, 28, "D5/2 F#5/2 A5/2 D6/2 F#6/2 A6/6 r/16 D6/16");
}

}  // namespace song
