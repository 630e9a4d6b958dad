// The performance of the demo's music, measured on renders as the demo mixes
// them (libmikmod with SDL_mixer's settings): every section starts on its
// scene's second at both of the rates the demo uses most (the breakdown and
// theme A's return on the truck's arrival and leaving), the stop before
// the dance is silent, the drums rest from the credits having risen, the
// low end carries and the mix is wide, the pad holds through its chord
// changes, no note clicks where it changes, a beat runs under the whole
// main theme, the lead is played with vibrato, slides and accents, and the
// glockenspiel stays clear of it; libxmp and libopenmpt hear the same.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt_ext.hpp>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "accents.h"
#include "analysis.h"
#include "audio.h"
#include "instruments.h"
#include "moments.h"
#include "scene/show.h"
#include "song.h"
#include "testsupport.h"
#include "timeline.h"
#include "xmreader.h"

namespace {

// Where the demo first shows a scene at 60 fps (seconds): the dance and
// street (greets), the end.
constexpr double seen(std::size_t n) { return moments::shownMs(moments::shownFrame(n)) / 1000.0; }
constexpr double kDance = seen(show::sceneIndex("Greets"));
// The stop after "Let's dance!" lasts to the rolling cube scene's end: to
// where the next scene is first shown.
constexpr double kStopEnd = seen(show::sceneIndex("Rolling cube") + 1);
constexpr double kEnd = seen(show::sceneIndex("End"));
constexpr double kHalfTick = 0.010 + 1e-9;

class Performance : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string text = testsupport::readFile(musictest::modulePath());
        bytes = new std::vector<uint8_t>(text.begin(), text.end());
        module = new xm::ReadModule(xm::read(*bytes));
        at22 = new analysis::Render(analysis::render(*bytes, 22050));
        at44 = new analysis::Render(analysis::render(*bytes, 44100));
    }
    static void TearDownTestSuite()
    {
        delete at44;
        delete at22;
        delete module;
        delete bytes;
    }

    static int instrument(const std::string& name)
    {
        for (size_t i = 0; i < module->instruments.size(); ++i)
            if (module->instruments[i].name == name) return static_cast<int>(i + 1);
        ADD_FAILURE() << "no instrument " << name;
        return 1;
    }

    // The instrument alone, as the demo would play it.
    static analysis::Render alone(const std::string& name, int rate)
    {
        return analysis::render(xm::solo(*bytes, {instrument(name)}), rate);
    }

    static std::vector<uint8_t>* bytes;
    static xm::ReadModule* module;
    static analysis::Render* at22;
    static analysis::Render* at44;
};

std::vector<uint8_t>* Performance::bytes = nullptr;
xm::ReadModule* Performance::module = nullptr;
analysis::Render* Performance::at22 = nullptr;
analysis::Render* Performance::at44 = nullptr;

// When notes change: the starts of the notes, chords counted once.
std::vector<double> changes(const std::vector<analysis::Note>& notes)
{
    std::vector<double> times;
    for (const analysis::Note& n : notes)
        if (times.empty() || n.start - times.back() > 0.001) times.push_back(n.start);
    return times;
}

// The module as libxmp (stereo at full width) or libopenmpt plays it, on
// the rows of libmikmod's render `clock` (every row lasts whole 20 ms ticks,
// so all three players start each row on the same frame). `soloChannel` >= 0
// mutes every other channel.
enum class Player { kXmp, kOpenmpt };

analysis::Render renderWith(Player player, const std::vector<uint8_t>& module, const analysis::Render& clock,
                            int soloChannel = -1)
{
    analysis::Render r;
    r.rate = clock.rate;
    r.rows = clock.rows;
    if (player == Player::kXmp) {
        xmp_context c = xmp_create_context();
        EXPECT_EQ(xmp_load_module_from_memory(c, module.data(), static_cast<long>(module.size())), 0);
        EXPECT_EQ(xmp_start_player(c, clock.rate, 0), 0);
        xmp_set_player(c, XMP_PLAYER_MIX, 100);
        if (soloChannel >= 0)
            for (int ch = 0; ch < song::kChannels; ++ch) xmp_channel_mute(c, ch, ch != soloChannel);
        xmp_frame_info fi;
        while (xmp_play_frame(c) == 0) {
            xmp_get_frame_info(c, &fi);
            if (fi.loop_count > 0) break;
            const int16_t* b = static_cast<const int16_t*>(fi.buffer);
            r.samples.insert(r.samples.end(), b, b + fi.buffer_size / 2);
        }
        xmp_end_player(c);
        xmp_release_module(c);
        xmp_free_context(c);
    } else {
        std::ostringstream log;
        openmpt::module_ext m(module, log);
        if (soloChannel >= 0) {
            auto* interactive = static_cast<openmpt::ext::interactive*>(m.get_interface(openmpt::ext::interactive_id));
            for (int ch = 0; ch < song::kChannels; ++ch) interactive->set_channel_mute_status(ch, ch != soloChannel);
        }
        std::vector<int16_t> chunk(2048);
        while (const size_t n = m.read_interleaved_stereo(clock.rate, chunk.size() / 2, chunk.data()))
            r.samples.insert(r.samples.end(), chunk.begin(), chunk.begin() + static_cast<long>(2 * n));
    }
    return r;
}

// libmikmod rounds every tick to whole samples; at 22050 Hz (demo-direct)
// a tempo whose tick is not whole drifts, and the dance started 46 ms early.
TEST_F(Performance, SectionsLandOnTheirScenesAndTheStopIsSilentAtBothRates)
{
    const std::vector<song::Section> sections = song::sections();
    ASSERT_EQ(sections.size(), show::kScenes.size());
    for (const analysis::Render* r : {at22, at44}) {
        SCOPED_TRACE(std::to_string(r->rate) + " Hz");
        ASSERT_EQ(r->rows.size(), static_cast<size_t>(song::kEnd)) << "one straight run of rows";
        for (size_t i = 0; i < sections.size(); ++i)
            EXPECT_NEAR(r->time(r->rows[static_cast<size_t>(sections[i].firstRow)].frame), seen(i), kHalfTick)
                << sections[i].name;
        // The breakdown comes with the truck, theme A's return as it leaves
        // with the floats.
        for (const auto& [row, frame] : {std::pair{song::kBreakdown, moments::kTruckDrivesIn},
                                         std::pair{song::kReturn, moments::kTruckDrivesOff}})
            EXPECT_NEAR(r->time(r->rows[static_cast<size_t>(row)].frame), moments::shownMs(frame) / 1000.0, kHalfTick)
                << "row " << row;
        // "Let's dance!": every channel silent on the rolling cubes' last beat.
        EXPECT_LT(analysis::rmsDb(*r, kStopEnd - 0.45, kStopEnd - 0.05), -45.0);
        EXPECT_GT(analysis::rmsDb(*r, kDance, kDance + 0.4), -25.0);
    }
}

// Every moment of the picture that the music answers (moments.h) has an
// accent within one tick of the frame that first shows it at 60 fps, at both
// rates; "Let's dance!" comes with the stop, in silence.
TEST_F(Performance, EveryMomentOfThePictureHasItsAccentWithinATick)
{
    constexpr double kTick = 0.020 + 1e-9;
    for (const analysis::Render* r : {at22, at44}) {
        SCOPED_TRACE(std::to_string(r->rate) + " Hz");
        const std::vector<analysis::Accent> accents = analysis::accents(*bytes, *module, *r);
        auto expectAccent = [&](long frame, const std::string& name) {
            const double t = moments::shownMs(frame) / 1000.0;
            const analysis::Nearest n = analysis::nearest(accents, t);
            ASSERT_GE(n.index, 0);
            EXPECT_LE(std::fabs(n.distance), kTick) << name << " at " << t << " s";
        };
        for (const moments::Cue& c : moments::kMajor) {
            if (!c.silent) {
                expectAccent(c.frame, c.name);
                continue;
            }
            const double t = moments::shownMs(c.frame) / 1000.0;
            EXPECT_LT(analysis::rmsDb(*r, t, t + 0.4), -45.0) << c.name;
        }
        int n = 1;
        for (long frame : moments::kDropOutFrames) expectAccent(frame, "flower " + std::to_string(n++) + " drops out");
    }
}

// The drums rest from the frame that shows the credits risen to the top:
// their last stroke comes on it, and none after.
TEST_F(Performance, TheDrumsComeToRestWhereTheCreditsHaveRisen)
{
    constexpr double kTick = 0.020 + 1e-9;
    const double risen = moments::shownMs(moments::kCreditsRisen) / 1000.0;
    double last = 0;
    for (const char* name : {"kick", "snare", "clap", "closed hat", "open hat", "shaker", "tambourine", "crash", "tom"})
        for (const analysis::Note& n : analysis::notes(*module, *at22, instrument(name)))
            if (n.start > kEnd) last = std::max(last, n.start);
    EXPECT_NEAR(last, risen, kTick) << "the ending's last drum stroke";
}

TEST_F(Performance, TheLowEndCarriesAndTheMixIsWide)
{
    const analysis::BandBalance b = analysis::bandBalance(*at44);
    EXPECT_GE(b.lowOverMidDb, 5.0) << "energy below 100 Hz over 500-2000 Hz";
    EXPECT_LT(b.midShare, 0.2);
    EXPECT_GE(analysis::sideOverMidDb(*at44), -17.0) << "side over mid";
    // Kick, bass and sub stay in the middle: the low end is mono.
    const analysis::Render low =
        analysis::render(xm::solo(*bytes, {instrument("kick"), instrument("bass"), instrument("sub")}), 22050);
    EXPECT_LT(analysis::sideOverMidDb(low), -40.0);
}

// Each chord used to start the same three voices again from silence: the
// pad fell by 10-25 dB for a fifth of a second at every change.
TEST_F(Performance, ThePadHoldsThroughEveryChordChange)
{
    const analysis::Render pad = alone("musette pad", 22050);
    const analysis::Dip d = analysis::worstDip(pad, changes(analysis::notes(*module, pad, instrument("musette pad"))));
    EXPECT_GE(d.measured, 30);
    EXPECT_LT(d.depthDb, 6.0) << "at " << d.time << " s";
}

// A note struck over a sounding one, or a sudden change of volume, made
// steps of up to a sixth of full scale (libmikmod's short fades are cut
// short at the end of each mixing chunk).
TEST_F(Performance, NotesDoNotClickWhereTheyChange)
{
    for (const char* name : {"bass", "sub", "musette pad", "musette stab", "lead"}) {
        for (int rate : {22050, 44100}) {
            const analysis::Step click = analysis::worstClick(alone(name, rate));
            EXPECT_LT(click.size, 0.03) << name << " at " << rate << " Hz, " << click.time << " s";
        }
    }
}

// The kick once fell silent for seven seconds where the street slows; the
// breakdown now thins everything but the beat.
TEST_F(Performance, ABeatRunsUnderTheWholeMainTheme)
{
    // Kick notes in every bar of the main theme, by the render's clock.
    const std::vector<analysis::Note> kicks = analysis::notes(*module, *at44, instrument("kick"));
    for (int bar = 1; bar <= song::kMainBars; ++bar) {
        const double from = at44->time(at44->rows[static_cast<size_t>(song::bar(song::kMain, bar))].frame);
        const double to = at44->time(at44->rows[static_cast<size_t>(song::bar(song::kMain, bar + 1))].frame);
        const long hits = std::count_if(kicks.begin(), kicks.end(),
                                        [&](const analysis::Note& n) { return n.start >= from && n.start < to; });
        EXPECT_GE(hits, 2) << "bar " << bar << " of the main theme";
    }
}

TEST_F(Performance, TheLeadIsPlayedWithVibratoSlidesAndAccents)
{
    // A vibrato of 20-30 cents either way on its held notes (it was 1-3
    // cents in all). Each phrase starts on the pair's first channel, so most
    // held notes fall there.
    int held = 0;
    for (const int ch : {int(song::kLeadCh), song::kLeadCh + 1}) {
        const analysis::Render alone = analysis::render(*bytes, 22050, ch);
        std::vector<analysis::Note> notes;
        for (const analysis::Note& n : analysis::notes(*module, alone, instrument("lead")))
            if (n.channel == ch) notes.push_back(n);
        const analysis::Vibrato v = analysis::vibrato(alone, notes, 0.5);
        EXPECT_LT(analysis::sideOverMidDb(alone), -40.0) << "the lead stays in the middle";
        held += v.notes;
        if (v.notes == 0) continue;
        EXPECT_GE(v.medianSwingCents, 40.0) << "channel " << ch;
        EXPECT_LE(v.medianSwingCents, 60.0) << "channel " << ch;
    }
    EXPECT_GE(held, 8);

    // Accents: the main theme's notes were all at one volume.
    std::set<int> volumes;  // as struck: the volume column, or the lead's own volume
    const int own = module->instruments[static_cast<size_t>(instrument("lead") - 1)].volume;
    int slides = 0;
    int row = 0;
    for (uint8_t order : module->orders) {
        const xm::Pattern& p = module->patterns[order];
        for (int r = 0; r < p.rows(); ++r, ++row) {
            for (const int ch : {int(song::kLeadCh), song::kLeadCh + 1}) {
                const xm::Cell& c = p.at(r, ch);
                if (row < song::kMain || row >= song::kOutro || c.note < 1 || c.note > 96) continue;
                if (c.instrument) volumes.insert(c.volume >= 0x10 && c.volume <= 0x50 ? c.volume - 0x10 : own);
                if (c.effect == xm::kTonePorta) ++slides;
            }
        }
    }
    EXPECT_GE(volumes.size(), 2u);
    EXPECT_GE(slides, 8) << "slides into the phrases' peaks";
}

TEST_F(Performance, TheGlockenspielNeverRubsAgainstTheLead)
{
    // Over the dance's last theme the glockenspiel, the lead and its
    // harmony shared one register, with semitone rubs.
    const std::vector<analysis::Note> bells = analysis::notes(*module, *at22, instrument("glockenspiel"));
    const std::vector<analysis::Note> lead = analysis::notes(*module, *at22, instrument("lead"));
    ASSERT_GT(bells.size(), 50u);
    int together = 0;
    for (const analysis::Note& b : bells) {
        for (const analysis::Note& l : lead) {
            if (l.start > b.start + 1e-6 || l.end <= b.start + 1e-6) continue;
            ++together;
            const int interval = ((b.note - l.note) % 12 + 12) % 12;
            EXPECT_TRUE(interval != 1 && interval != 11)
                << "a bell note against the lead a semitone away at " << b.start << " s";
            if (b.start >= kDance && b.start < kEnd) {
                EXPECT_GT(b.note, l.note) << "a bell note inside the lead's register at " << b.start << " s";
            }
        }
    }
    EXPECT_GE(together, 5) << "the sparkles over the theme's last phrase, at least";
}

// The browser build plays the module with libopenmpt, and players built
// on libxmp are common: the performance must not lean on libmikmod's ways.
TEST_F(Performance, LibxmpAndLibopenmptHearTheSamePerformance)
{
    const analysis::Render& clock = *at44;
    for (const Player player : {Player::kXmp, Player::kOpenmpt}) {
        SCOPED_TRACE(player == Player::kXmp ? "libxmp" : "libopenmpt");
        const analysis::Render r = renderWith(player, *bytes, clock);
        EXPECT_NEAR(r.seconds(), clock.seconds(), 0.2);
        const analysis::Levels l = analysis::levels(r);
        EXPECT_EQ(l.clipped, 0);
        EXPECT_LT(analysis::rmsDb(r, kStopEnd - 0.45, kStopEnd - 0.05), -45.0);
        EXPECT_GT(analysis::rmsDb(r, kDance, kDance + 0.4), -25.0);
        const analysis::BandBalance b = analysis::bandBalance(r);
        EXPECT_GE(b.lowOverMidDb, 5.0);
        EXPECT_GE(analysis::sideOverMidDb(r), -17.0);

        const analysis::Render lead = renderWith(player, *bytes, clock, song::kLeadCh);
        std::vector<analysis::Note> held;
        for (const analysis::Note& n : analysis::notes(*module, lead, instrument("lead")))
            if (n.channel == song::kLeadCh) held.push_back(n);
        const analysis::Vibrato v = analysis::vibrato(lead, held, 0.5);
        // libopenmpt's vibrato runs a little deeper than libmikmod's (about
        // 67 cents against 57 here), still a fiddle's.
        EXPECT_GE(v.notes, 8);
        EXPECT_GE(v.medianSwingCents, 40.0);
        EXPECT_LE(v.medianSwingCents, 70.0);

        const analysis::Render pad = renderWith(player, xm::solo(*bytes, {instrument("musette pad")}), clock);
        const analysis::Dip d =
            analysis::worstDip(pad, changes(analysis::notes(*module, pad, instrument("musette pad"))));
        EXPECT_LT(d.depthDb, 6.0) << "at " << d.time << " s";
    }
}

}  // namespace
