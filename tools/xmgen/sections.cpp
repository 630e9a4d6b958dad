#include "sections.h"

#include "arrangement.h"

namespace song {

namespace {

// ---------------------------------------------------------------------------
// The melodies (D major; lengths in rows, 16 to a bar).

// The main theme: a question (bars 1-4) and its answer (bars 5-8).
const char* const kThemeA =
    "A4/2 D5/2 F#5/3 E5/1 D5/2 F#5/2 A5/4 "   // D
    "B5/3 A5/1 G5/2 B5/2 A5/2 G5/2 D5/4 "     // G
    "C#5/2 E5/2 A5/3 G5/1 F#5/2 E5/2 C#5/4 "  // A
    "D5/2 F#5/2 E5/2 D5/2 A4/8 "              // D
    "B4/2 D5/2 F#5/3 E5/1 D5/2 F#5/2 B5/4 "   // Bm
    "B5/3 A5/1 G5/2 B5/2 D6/2 B5/2 G5/4 "     // G
    "A5/3 G5/1 F#5/2 E5/2 C#5/2 E5/2 A5/2 G5/2 "  // A
    "F#5/4 E5/2 C#5/2 D5/6 r/2";              // D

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

}  // namespace

// ---------------------------------------------------------------------------
// Intro, 0-13 s: calm and growing. Bars 1-3 pads swelling and a few bells
// (logo, "Proudly Presents", title); at bar 4 (6 s, the small flowers) a
// soft arpeggio starts; at bar 6 (9 s, the flower field) bass, kick and a
// riser come in; bar 7 rolls into the cubes.
void intro(Score& s)
{
    s.tempo(kIntro, kIntroBpm);
    const auto chords = progression(kIntro, "Dadd9:32 Gmaj7 A Bm G A");
    pads(s, chords, {30, 32, 34, 36, 40, 42}, pitch("F#3"), pitch("E5"));

    bells(s, bar(kIntro, 1), 42,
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

    drums(s, kPercCh, bar(kIntro, 5), 2 * kBar, "..o...o...o...o.", {{'o', kShaker, 18}});
    drums(s, kPercCh, bar(kIntro, 7), kBar, "o.o.o.o.o.o.o.o.", {{'o', kShaker, 26}});

    // Flower field: bass and a half-time kick, then four to the floor.
    s.play(kBassCh, bar(kIntro, 6), pitch("G2"), kBass, 40);
    bassLine(s, progression(bar(kIntro, 7), "A"), "R.R.R.R.R.R.R.R.", 44);
    drums(s, kKickCh, bar(kIntro, 6), kBar, "o.......o.......", {{'o', kKick, 40}});
    drums(s, kKickCh, bar(kIntro, 7), kBar, "x...x...x...x...", {{'x', kKick, 50}});
    riser(s, bar(kIntro, 6), 32);
    roll(s, bar(kIntro, 7), 8, 2, 14, 24);
    roll(s, bar(kIntro, 7) + 8, 8, 1, 24, 40);
}

// ---------------------------------------------------------------------------
// Rolling cubes, 13-38.5 s: the build-up over Bm G D A. Bars 1-4 groove
// (the box opens with a noise swell on beat 3 of bar 1, 14 s), bars 5-8
// add pads and claps, bars 9-12 the lead's hook, bars 13-14 the build with
// a snare roll and a riser; the last beat ("Let's dance!") is silent.
void cubes(Score& s)
{
    s.tempo(kCubes, kBpm);
    const auto loop = progression(kCubes, "Bm G D A Bm G D A Bm G D A G A");
    const int build = bar(kCubes, 13);
    const int stop = kMain - kBeat;

    crash(s, kCubes, 44);
    s.play(kFxCh, kCubes + 8, pitch("C4"), kRiser, 24);  // the box opening: a short swell
    s.effect(kFxCh, kCubes + 8, xm::kSampleOffset, 0x80);  // start halfway up the riser
    s.off(kFxCh, bar(kCubes, 3));

    // The groove grows every four bars.
    const char* const fourToTheFloor = "x...x...x...x...";
    drums(s, kKickCh, kCubes, 4 * kBar, fourToTheFloor, {{'x', kKick, 42}});
    drums(s, kKickCh, bar(kCubes, 5), 4 * kBar, fourToTheFloor, {{'x', kKick, 46}});
    drums(s, kKickCh, bar(kCubes, 9), stop - bar(kCubes, 9), fourToTheFloor, {{'x', kKick, 50}});
    drums(s, kHatCh, kCubes, 8 * kBar, "c.h.c.h.c.h.c.hc", {{'c', kClosedHat, 20}, {'h', kClosedHat, 32}});
    drums(s, kHatCh, bar(kCubes, 9), build - bar(kCubes, 9), "c.o.c.o.c.o.c.oc",
          {{'c', kClosedHat, 22}, {'o', kOpenHat, 30}});
    drums(s, kClapCh, bar(kCubes, 5), build - bar(kCubes, 5), "....x.......x...", {{'x', kClap, 46}});
    drums(s, kPercCh, bar(kCubes, 9), build - bar(kCubes, 9), "t.t.t.t.t.t.t.t.", {{'t', kTambourine, 26}});

    bassLine(s, {loop.begin(), loop.begin() + 4}, "R.R.R.R.R.R.R.RO", 38);
    bassLine(s, {loop.begin() + 4, loop.begin() + 8}, "R.R.R.R.R.R.R.RO", 41);
    bassLine(s, {loop.begin() + 8, loop.begin() + 12}, "R.R.R.R.R.R.R.RO", 44);
    bassLine(s, {loop.begin() + 12, loop.end()}, "R.R.R.R.RRRRRRRR", 44, stop);
    s.off(kBassCh, stop);

    arpeggio(s, loop, kCubes, stop, "0123432101234321", 1, pitch("D4"),
             [=](int r) { return r < bar(kCubes, 9) ? 24 : 20; });

    pads(s, {loop.begin() + 4, loop.end()}, {28, 28, 30, 30, 32, 32, 34, 34, 32}, pitch("F#3"), pitch("E5"));

    // A small snare fill closes every four bars.
    for (int n : {4, 8, 12}) roll(s, bar(kCubes, n) + 12, kBeat, 1, 24, 40);

    const Voice lead{kLeadCh, kLead, 48};
    const char* const hook =
        "D5/3 D5/3 F#5/2 B5/8 "
        "B5/3 A5/3 G5/2 D5/8 "
        "F#5/3 F#5/3 A5/2 D6/8 "
        "C#6/3 B5/3 A5/2 E5/8 "
        "D6/3 D6/3 D6/2 D6/8 "
        "E6/3 E6/3 E6/6 r/4";
    line(s, lead, bar(kCubes, 9), hook);
    echo(s, kLead2Ch, bar(kCubes, 9), 3, build, 20, 0x50, hook);
    line(s, {kLead2Ch, kLead, 30}, bar(kCubes, 13), "B5/3 B5/3 B5/2 B5/8 C#6/3 C#6/3 C#6/6 r/4");

    // The build: eighths then sixteenths, louder and louder, to the stop.
    roll(s, build, kBar, 2, 26, 42);
    roll(s, build + kBar, kBar - kBeat, 1, 42, 62);
    riser(s, build, 46);
    s.off(kFxCh, stop);
    for (int k = 0; k < 3; ++k) s.off(kPadCh + k, stop);
    s.tempo(stop, 126);  // the silent beat is a hair longer: the dance starts at 38.5 s
}

// ---------------------------------------------------------------------------
// The dance and the street parade, 38.5-89.5 s. Theme A (bars 1-8, the
// dancers round the pole), theme B (bars 9-16, the truck and the street;
// a tom fill as the banners leave at bar 15), theme A again in thirds with
// bells (bars 17-24; the drums thin out while the street slows, bars
// 21-24), and a four-bar finale that slows into the outro.
void mainTheme(Score& s)
{
    s.tempo(kMain, kBpm);
    const int a1 = bar(kMain, 1), b = bar(kMain, 9), a2 = bar(kMain, 17), calm = bar(kMain, 21),
              finale = bar(kMain, 25);
    const auto themeA = "D G A D Bm G A D:4 A7:4 D:8";
    const auto chordsA1 = progression(a1, themeA);
    const auto chordsB = progression(b, "G A F#m Bm G A D A7");
    const auto chordsA2 = progression(a2, themeA);
    const auto chordsEnd = progression(finale, "G A Bm:8 G:8 Em7:8 A7:8");

    // Drums.
    crash(s, a1, 50);
    crash(s, b, 40);
    crash(s, a2, 46);
    crash(s, finale, 50);
    drums(s, kKickCh, a1, calm - a1, "x...x...x...x...", {{'x', kKick, 58}});
    drums(s, kKickCh, finale, kOutro - finale - kBar, "x...x...x...x...", {{'x', kKick, 58}});
    drums(s, kKickCh, kOutro - kBar, kBar, "x...x...x.x.x.xx", {{'x', kKick, 58}});
    drums(s, kClapCh, a1, kOutro - a1, "....x.......x...", {{'x', kClap, 60}});
    drums(s, kHatCh, a1, calm - a1, "c.o.c.o.c.o.c.oc", {{'c', kClosedHat, 24}, {'o', kOpenHat, 36}});
    drums(s, kHatCh, finale, kOutro - finale, "c.o.c.o.c.o.c.oc", {{'c', kClosedHat, 24}, {'o', kOpenHat, 36}});
    drums(s, kPercCh, a1, b - a1, "t.ttt.ttt.ttt.tt", {{'t', kTambourine, 24}});
    drums(s, kPercCh, b, calm - b, "tTttTtttTtttTttt", {{'t', kTambourine, 22}, {'T', kTambourine, 32}});
    drums(s, kPercCh, calm, finale - calm, "s.s.s.s.s.s.s.s.", {{'s', kShaker, 26}});
    drums(s, kPercCh, finale, kOutro - finale, "tTttTtttTtttTttt", {{'t', kTambourine, 22}, {'T', kTambourine, 32}});

    // Tom fill as the banners leave (bar 16), snare fill into the finale.
    const Voice toms{kFxCh, kTom, 44};
    line(s, toms, bar(kMain, 16) + 8, "A4/2 A4/2 F4/2 F4/1 F4/1 ");
    roll(s, bar(kMain, 8) + 12, kBeat, 1, 28, 44);
    roll(s, bar(kMain, 16) + 8, 8, 1, 30, 52);
    roll(s, bar(kMain, 24) + 8, 8, 2, 30, 48);

    // Bass: octave bounce, with the fifth in theme B; long notes in the calm.
    bassLine(s, chordsA1, "R.O.R.O.R.O.R.O.", 56);
    bassLine(s, chordsB, "R.O.F.O.R.O.F.O.", 56);
    bassLine(s, {chordsA2.begin(), chordsA2.begin() + 4}, "R.O.R.O.R.O.R.O.", 56);
    bassLine(s, {chordsA2.begin() + 4, chordsA2.end()}, "R.......R.....O.", 50);
    bassLine(s, chordsEnd, "R.O.R.O.R.O.R.O.", 56);

    // Accordion: offbeat stabs all through, sustained pads in B and A'.
    stabs(s, chordsA1, "..x...x...x...x.", 28, pitch("F#4"), pitch("E5"));
    stabs(s, chordsB, "..x...x...x...x.", 26, pitch("F#4"), pitch("E5"));
    stabs(s, {chordsA2.begin(), chordsA2.begin() + 4}, "..x...x...x...x.", 28, pitch("F#4"), pitch("E5"));
    stabs(s, chordsEnd, "..x...x...x...x.", 30, pitch("F#4"), pitch("E5"));
    pads(s, chordsB, {26}, pitch("A3"), pitch("A4"));
    pads(s, {chordsA2.begin() + 4, chordsA2.end()}, {30}, pitch("A3"), pitch("A4"));

    // Melodies.
    const Voice lead{kLeadCh, kLead, 60};
    line(s, lead, a1, kThemeA);
    line(s, lead, b, kThemeB);
    echo(s, kLead2Ch, a1, 3, b, 20, 0x48, kThemeA);
    echo(s, kLead2Ch, b, 3, a2, 20, 0xB8, kThemeB);
    line(s, lead, a2, kThemeA);
    line(s, {kLead2Ch, kLead, 34}, a2, harmonyLine(a2, kThemeA, chordsA2));
    line(s, lead, finale,
         "D6/4 B5/4 G5/4 B5/4 "
         "C#6/4 A5/4 E5/4 A5/4 "
         "B5/4 F#5/4 G5/4 B5/4 "
         "G5/4 E5/4 A5/4 C#6/4");
    line(s, {kLead2Ch, kLead, 34}, finale,
         "B5/4 G5/4 D5/4 G5/4 "
         "A5/4 E5/4 C#5/4 E5/4 "
         "F#5/4 D5/4 D5/4 G5/4 "
         "E5/4 B4/4 E5/4 A5/4");
    s.off(kLeadCh, kOutro);
    s.off(kLead2Ch, kOutro);

    // Plucked counter-rhythm in B, bells sparkling over A'.
    arpeggio(s, chordsB, b, a2, "0212", 2, pitch("A4"), [](int) { return 24; });
    bells(s, a2, 28,
          "A5/4 D6/4 F#6/4 D6/4 B5/4 D6/4 G6/4 D6/4 "
          "A5/4 C#6/4 E6/4 C#6/4 D6/4 F#6/4 A6/8 "
          "F#6/4 D6/4 B5/4 D6/4 G6/4 D6/4 B5/4 D6/4 "
          "E6/4 C#6/4 A5/4 C#6/4 D6/16");

    // The last bar slows down: the outro starts at 89.5 s.
    s.tempo(kOutro - 2 * kBeat, 126);
    s.tempo(kOutro - kBeat, 114);
}

// ---------------------------------------------------------------------------
// End and credits, 89.5-118.6 s: the theme once more, slowly, as a music box
// over pads and a half-time beat; a warm cadence with the minor fourth
// (Gm) and a last D major chord that rings out while the credits finish.
void outro(Score& s)
{
    s.tempo(kOutro, kBpm);
    const int last = bar(kOutro, 13);
    const auto chords = progression(kOutro, "D G A D Bm G A D:4 A7:4 D:8 G Gm D:8 Bm7:8 Em7:8 A7:8 Dadd9:40");

    crash(s, kOutro, 40);
    drums(s, kKickCh, kOutro, last - kOutro, "x.......x.......", {{'x', kKick, 44}});
    drums(s, kSnareCh, kOutro, bar(kOutro, 9) - kOutro, "........x.......", {{'x', kSnare, 26}});
    drums(s, kPercCh, kOutro, last - kOutro, "s.s.s.s.s.s.s.s.", {{'s', kShaker, 18}});
    s.play(kKickCh, last, pitch("C4"), kKick, 44);
    crash(s, last, 30);

    bassLine(s, {chords.begin(), chords.end() - 1}, "R.......F.......", 44);
    s.play(kBassCh, last, pitch("D2"), kBass, 44);
    s.off(kBassCh, bar(kOutro, 15));

    // The last chord is released on beat 3 of bar 15 and has died away by the end.
    pads(s, chords, {30}, pitch("A3"), pitch("A4"));

    bells(s, kOutro, 34, kThemeA);
    line(s, {kLeadCh, kLead, 28}, bar(kOutro, 5),
         "B4/2 D5/2 F#5/3 E5/1 D5/2 F#5/2 B5/4 "
         "B5/3 A5/1 G5/2 B5/2 D6/2 B5/2 G5/4 "
         "A5/3 G5/1 F#5/2 E5/2 C#5/2 E5/2 A5/2 G5/2 "
         "F#5/4 E5/2 C#5/2 D5/8 "
         "D6/6 B5/2 G5/8 "
         "D6/6 Bb5/2 G5/8 "
         "A5/8 F#5/8 "
         "G5/4 E5/4 C#5/4 E5/4 "
         "D5/16 r/16");
    bells(s, last, 30, "D5/2 F#5/2 A5/2 D6/2 F#6/2 A6/6 r/16 D6/16");
}


}  // namespace song
