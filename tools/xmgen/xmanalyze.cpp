// xmanalyze: the figures of an XM module as the demo hears it (see
// analysis.h), for our tune or any other.
//   xmanalyze in.xm [options]
//     --rate R           render at R Hz (default 44100)
//     --stretch A:B      also the RMS level from A to B seconds (repeatable)
//     --instrument N     N (number or name) alone: its level (and that of
//                        each stretch), worst sample step and worst dip
//                        where it changes notes
//     --each             the same for every instrument, as a table
//     --channel C        channel C (0-based) alone: its vibrato
//     --orders           when each order position starts
//     --repetition       how the composition repeats (see repetition.h), in
//                        bars of --bar R rows (default 16), with the lead
//                        --lead N and the drums --drums N,N,... (numbers or
//                        names; guessed when not given)
//     --cues FILE        for each moment of a cue list ("seconds hit|silent
//                        name" lines; xmgen --cues writes the demo's) the
//                        distance to the nearest accent (see accents.h)
//     --wav out.wav      write the render
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "accents.h"
#include "analysis.h"
#include "repetition.h"
#include "xmreader.h"

namespace {

// Holds the parsed command line. An empty string, an empty list or a channel of -1 means the
// option was not given, and main skips that part of the report. Instruments stay as text here
// because a name can only be matched once the module has been read.
struct Options {
    std::string input;
    int rate = 44100;
    // Start and end in seconds, in the order given; solo() returns its levels in the same order,
    // so main can index both lists with one counter.
    std::vector<std::pair<double, double>> stretches;
    std::string instrument;
    bool each = false;
    int channel = -1;
    bool orders = false;
    bool repetition = false;
    int bar = 16;
    std::string lead;
    std::vector<std::string> drums;
    std::string cues;
    std::string wav;
};

// Exits with status 2, which tells a wrong command line from the 1 that main returns for a failure
// while working. Since it never returns, callers go on as if their check had passed.
[[noreturn]] void usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s in.xm [--rate R] [--stretch A:B]... [--instrument N] [--each] [--channel C] [--orders] "
                 "[--repetition [--bar R] [--lead N] [--drums N,N,...]] [--cues FILE] [--wav out.wav]\n",
                 program);
    std::exit(2);
}

// Reads the arguments once from left to right. A repeated --stretch or --drums adds to its list,
// while any other option with a value keeps the last one given.
Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Captures the loop's i by reference and moves it on to the option's value, so the loop's
        // own ++i then steps past both. The value is taken as it stands, even if it begins with a
        // dash; an option at the end of the line with no value ends in usage().
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(argv[0]);
            return argv[++i];
        };
        if (a == "--rate") {
            // atoi gives 0 for text that is not a number, which the range check below turns away
            // along with rates that are too low or too high.
            o.rate = std::atoi(value().c_str());
            if (o.rate < 8000 || o.rate > 48000) usage(argv[0]);
        } else if (a == "--stretch") {
            const std::string v = value();
            // Splits at the first colon: "12:20.5" becomes 12.0 and 20.5.
            const size_t colon = v.find(':');
            if (colon == std::string::npos) usage(argv[0]);
            o.stretches.push_back({std::atof(v.substr(0, colon).c_str()), std::atof(v.substr(colon + 1).c_str())});
        } else if (a == "--instrument") {
            o.instrument = value();
        } else if (a == "--each") {
            o.each = true;
        } else if (a == "--channel") {
            o.channel = std::atoi(value().c_str());
        } else if (a == "--orders") {
            o.orders = true;
        } else if (a == "--repetition") {
            o.repetition = true;
        } else if (a == "--bar") {
            o.bar = std::atoi(value().c_str());
            if (o.bar < 1 || o.bar > 256) usage(argv[0]);
        } else if (a == "--lead") {
            o.lead = value();
        } else if (a == "--drums") {
            const std::string v = value();
            // Splits at the commas. min() turns "not found" into the end of the string, so the
            // last item needs no case of its own: "1,kick" gives "1" with from = 2, then "kick"
            // with from = 7, past the size of 6, which ends the loop. An empty item is kept as an
            // empty string.
            for (size_t from = 0; from <= v.size();) {
                const size_t comma = std::min(v.find(',', from), v.size());
                o.drums.push_back(v.substr(from, comma - from));
                from = comma + 1;
            }
        } else if (a == "--cues") {
            o.cues = value();
        } else if (a == "--wav") {
            o.wav = value();
        } else if (!a.empty() && a[0] != '-' && o.input.empty()) {
            // Only the first bare argument gets here; a second one finds input already set and
            // falls through to usage().
            o.input = a;
        } else {
            usage(argv[0]);
        }
    }
    if (o.input.empty()) usage(argv[0]);
    return o;
}

// Binary mode keeps every byte as stored, which the module needs; the cue list is read through
// here too. A file that cannot be opened throws, and main reports it.
std::vector<uint8_t> load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Turns a name or a number into the 1-based instrument number the rest of the program uses. Names
// are tried first and must match exactly, so an instrument called "3" wins over the third one, and
// of two with the same name the first is taken.
int instrumentNumber(const xm::ReadModule& m, const std::string& which)
{
    for (size_t i = 0; i < m.instruments.size(); ++i)
        if (m.instruments[i].name == which) return static_cast<int>(i + 1);
    // Text without a leading number gives 0, below the first valid number, so an unknown name ends
    // in the exception.
    const int n = std::atoi(which.c_str());
    if (n < 1 || n > static_cast<int>(m.instruments.size())) throw std::runtime_error("no instrument " + which);
    return n;
}

// Effects 0 to 9 are written as digits and those from 10 up as letters: 10 gives "Axy", 15 "Fxy"
// and 33 "Xxy".
std::string effectName(int type)
{
    if (type < 10) return std::string(1, static_cast<char>('0' + type)) + "xy";
    return std::string(1, static_cast<char>('A' + type - 10)) + "xy";
}

// Prints how often each effect occurs, sorted by name because the map is ordered. A pattern that
// the order list holds twice counts twice, and one it never names does not count.
void printEffects(const xm::ReadModule& m)
{
    // Counted over the order list, as the song plays them.
    std::map<std::string, int> count;
    for (uint8_t order : m.orders) {
        // An order may point past the stored patterns; it has no cells to count, and indexing with
        // it would read out of bounds.
        if (order >= m.patterns.size()) continue;
        const xm::Pattern& p = m.patterns[order];
        for (int r = 0; r < p.rows(); ++r) {
            for (int c = 0; c < p.channels(); ++c) {
                const xm::Cell& cell = p.at(r, c);
                // An extended effect keeps its sub-command in the upper four bits of the
                // parameter, so a parameter of 0x93 counts as "E9x". Otherwise effect 0 counts
                // only with a parameter other than 0, since 0 with 0 is an empty effect column.
                if (cell.effect == xm::kExtended) ++count["E" + std::string(1, "0123456789ABCDEF"[cell.param >> 4]) + "x"];
                else if (cell.effect || cell.param) ++count[effectName(cell.effect)];
                // Volume column values below 0x60 are empty or set a plain volume; from there up
                // they are commands named by their upper four bits, so 0xC8 counts as "Cx". A cell
                // can add to this count and to the effect count above.
                if (cell.volume >= 0x60) ++count["volume column " + std::string(1, "0123456789ABCDEF"[cell.volume >> 4]) + "x"];
            }
        }
    }
    std::printf("effects in the order list:");
    for (const auto& [name, n] : count) std::printf(" %s %d,", name.c_str(), n);
    std::printf("\n");
}

// The figures of one instrument played alone. solo() fills the fields by position, so their order
// here must match its return list.
struct Solo {
    double rmsDb;
    std::vector<double> stretchDb;  // the RMS of each --stretch, alone
    analysis::BandBalance bands;
    analysis::Step step;
    analysis::Step click;
    analysis::Dip dip;
    int notes;
};

// Renders the song again with one instrument and measures that render. The notes are looked up in
// the full module m but timed by the solo render. Each call costs a whole render.
Solo solo(const std::vector<uint8_t>& bytes, const xm::ReadModule& m, int instrument, int rate,
          const std::vector<std::pair<double, double>>& stretches = {})
{
    const analysis::Render r = analysis::render(xm::solo(bytes, {instrument}), rate);
    const std::vector<analysis::Note> notes = analysis::notes(m, r, instrument);
    // The moments where worstDip looks for a drop in level. Starts within 1 ms of the last one
    // kept are merged, so a chord counts as one change: 1.0000, 1.0004 and 1.0200 s leave 1.0000
    // and 1.0200. This relies on the notes coming in order of their start.
    std::vector<double> changes;
    for (const analysis::Note& n : notes)
        if (changes.empty() || n.start - changes.back() > 0.001) changes.push_back(n.start);
    std::vector<double> stretchDb;
    for (const auto& [from, to] : stretches) stretchDb.push_back(analysis::rmsDb(r, from, to));
    return {analysis::levels(r).rmsDb, stretchDb, analysis::bandBalance(r), analysis::worstStep(r),
            analysis::worstClick(r), analysis::worstDip(r, changes), static_cast<int>(notes.size())};
}

// Resolves the lead and drum names, which throws for an unknown one, and passes on only what was
// given, leaving the other settings at their defaults. The rows are taken from the render, so loop
// lengths can be given in seconds.
void printRepetition(const xm::ReadModule& m, const analysis::Render& r, const Options& o)
{
    analysis::RepetitionOptions ro;
    ro.barRows = o.bar;
    if (!o.lead.empty()) ro.lead = instrumentNumber(m, o.lead);
    for (const std::string& d : o.drums) ro.drums.push_back(instrumentNumber(m, d));
    const analysis::Repetition x = analysis::repetition(m, analysis::playedRows(m, r), ro);
    // A number outside the module's instruments prints as "none" instead of indexing the list.
    auto name = [&](int n) {
        if (n < 1 || n > static_cast<int>(m.instruments.size())) return std::string("none");
        return "\"" + m.instruments[static_cast<size_t>(n - 1)].name + "\"";
    };
    // A whole of 0 gives 0 % rather than a division by zero; 3 of 4 gives 75.
    auto percent = [](int part, int whole) { return whole ? 100.0 * part / whole : 0.0; };
    std::printf("repetition, in bars of %d rows: %d bars with notes; exact repeats %.0f %%, notes only %.0f %%; "
                "the commonest bar %d times; longest exact loop %d bars, %.1f s\n",
                o.bar, x.bars, 100 * x.exactShare, 100 * x.notesShare, x.mostRepeated, x.longestLoopBars,
                x.longestLoopSeconds);
    std::printf("lead %d %s: %d distinct of %d 2-bar phrases (%.0f %%), the commonest %d times; %d distinct volumes\n",
                x.lead, name(x.lead).c_str(), x.leadDistinct, x.leadPhrases, percent(x.leadDistinct, x.leadPhrases),
                x.leadCommonest, x.leadVolumes);
    std::printf("drums");
    for (int d : x.drums) std::printf(" %d %s", d, name(d).c_str());
    std::printf(": %d distinct of %d bars (%.0f %%), %.1f distinct bars per instrument\n", x.drumDistinct, x.drumBars,
                percent(x.drumDistinct, x.drumBars), x.drumDistinctPerInstrument);
    std::printf("notes %d, %.0f %% with a volume-column volume\n", x.notes, 100 * x.volumeColumnShare);
    // Bars are counted from 0 inside and printed from 1, hence the + 1.
    std::printf("instruments per %d bars: fewest %d (from bar %d), most %d (from bar %d), %.0f %%\n",
                ro.windowBars, x.fewestInstruments, x.fewestAt + 1, x.mostInstruments, x.mostAt + 1,
                percent(x.fewestInstruments, x.mostInstruments));
}

// Each cue with the nearest accent: how far after (+) or before (-) the
// frame that shows it, and what strikes there.
void printCues(const std::vector<uint8_t>& bytes, const xm::ReadModule& m, const analysis::Render& r,
               const std::string& path)
{
    const std::vector<uint8_t> text = load(path);
    const std::vector<analysis::Cue> cues = analysis::readCues(std::string(text.begin(), text.end()));
    const std::vector<analysis::Accent> accents = analysis::accents(bytes, m, r);
    std::printf("%-36s %9s %9s  %s\n", "cue", "shown at", "accent", "nearest accent");
    int hits = 0, onTick = 0, silent = 0;
    for (const analysis::Cue& c : cues) {
        // A negative index means there is no accent to compare with; both uses below test for it
        // before indexing.
        const analysis::Nearest n = analysis::nearest(accents, c.time);
        if (c.silent) {
            ++silent;
        } else {
            ++hits;
            // Both sides count alike: an accent 18 ms early is on the tick, one 21 ms late is not.
            // Silent cues stay out of this tally but still get their line in the table.
            if (n.index >= 0 && std::fabs(n.distance) <= 0.020) ++onTick;
        }
        const std::string what =
            n.index < 0 ? "none"
                        : m.instruments[static_cast<size_t>(accents[static_cast<size_t>(n.index)].instrument - 1)].name;
        std::printf("%-36s %8.3fs %+7.0fms  %s%s\n", c.name.c_str(), c.time, 1000 * n.distance, what.c_str(),
                    c.silent ? " (silent by design)" : "");
    }
    std::printf("cues with an accent within one tick (20 ms): %d of %d; silent by design: %d\n", onTick, hits,
                silent);
}

}  // namespace

// Parsing stays outside the try block because usage() exits by itself. The render r of the full
// mix serves all the figures of the whole song, while --instrument, --each and --channel make
// renders of their own. An error part way leaves the lines already printed and returns 1.
int main(int argc, char** argv)
{
    const Options o = parse(argc, argv);
    try {
        const std::vector<uint8_t> bytes = load(o.input);
        const xm::ReadModule m = xm::read(bytes);
        const analysis::Render r = analysis::render(bytes, o.rate);
        const analysis::Levels l = analysis::levels(r);
        std::printf("module \"%s\": %d channels, %zu instruments, rendered at %d Hz: %.3f s\n", m.name.c_str(),
                    m.channels, m.instruments.size(), o.rate, r.played);
        std::printf("peak %.2f dBFS, rms %.2f dBFS, clipped samples %ld\n", l.peakDb, l.rmsDb, l.clipped);
        const analysis::BandBalance b = analysis::bandBalance(r);
        std::printf("below 100 Hz over 500-2000 Hz %+.1f dB (%.1f and %.1f dBFS); share at 500-2000 Hz %.1f %%\n",
                    b.lowOverMidDb, b.lowDb, b.midDb, 100 * b.midShare);
        std::printf("side/mid %.1f dB\n", analysis::sideOverMidDb(r));
        const analysis::Step step = analysis::worstStep(r);
        const analysis::Step click = analysis::worstClick(r);
        std::printf("worst sample step %.4f of full scale at %.3f s; worst click %.4f at %.3f s\n", step.size,
                    step.time, click.size, click.time);
        printEffects(m);
        for (const auto& [from, to] : o.stretches)
            std::printf("rms %.2f-%.2f s: %.1f dBFS\n", from, to, analysis::rmsDb(r, from, to));
        if (o.orders) {
            // An order's start is the moment its row 0 plays, so a pattern entered at a later row
            // gets no line.
            for (const analysis::RowStart& row : r.rows)
                if (row.row == 0) std::printf("order %3d at %8.3f s\n", row.order, r.time(row.frame));
        }
        if (o.repetition) printRepetition(m, r, o);
        if (!o.instrument.empty()) {
            const int n = instrumentNumber(m, o.instrument);
            const Solo s = solo(bytes, m, n, o.rate, o.stretches);
            std::printf("instrument %d \"%s\" alone: %d notes, rms %.1f dBFS (%.1f below 100 Hz, %.1f at 500-2000 Hz), "
                        "worst step %.4f at %.3f s, worst click %.4f at %.3f s, worst dip at a note change %.1f dB at "
                        "%.3f s (%d changes measured, %d deeper than 6 dB)\n",
                        n, m.instruments[n - 1].name.c_str(), s.notes, s.rmsDb, s.bands.lowDb, s.bands.midDb,
                        s.step.size, s.step.time, s.click.size, s.click.time, s.dip.depthDb, s.dip.time, s.dip.measured,
                        s.dip.deeperThan6);
            for (size_t i = 0; i < o.stretches.size(); ++i)
                std::printf("rms %.2f-%.2f s alone: %.1f dBFS\n", o.stretches[i].first, o.stretches[i].second,
                            s.stretchDb[i]);
        }
        if (o.each) {
            std::printf("%-3s %-14s %5s %8s %8s %8s %7s %8s %7s %8s %6s %8s %5s\n", "no", "instrument", "notes",
                        "rms dBFS", "<100 Hz", "500-2k", "step", "at s", "click", "at s", "dip dB", "at s", ">6 dB");
            // One full render per instrument, so the time grows with their number. No stretches
            // are passed, as the table has no column for them.
            for (int n = 1; n <= static_cast<int>(m.instruments.size()); ++n) {
                const Solo s = solo(bytes, m, n, o.rate);
                std::printf("%-3d %-14s %5d %8.1f %8.1f %8.1f %7.4f %8.3f %7.4f %8.3f %6.1f %8.3f %5d\n", n,
                            m.instruments[n - 1].name.c_str(), s.notes, s.rmsDb, s.bands.lowDb, s.bands.midDb,
                            s.step.size, s.step.time, s.click.size, s.click.time, s.dip.depthDb, s.dip.time,
                            s.dip.deeperThan6);
            }
        }
        // Renders the one channel, then gathers its notes instrument by instrument. The check on
        // note.channel is needed because notes() is given the whole module, whose instruments may
        // play on other channels too. Only notes of at least 0.5 s enter the vibrato figures.
        if (o.channel >= 0) {
            const analysis::Render alone = analysis::render(bytes, o.rate, o.channel);
            std::vector<analysis::Note> notes;
            for (int n = 1; n <= static_cast<int>(m.instruments.size()); ++n)
                for (const analysis::Note& note : analysis::notes(m, alone, n))
                    if (note.channel == o.channel) notes.push_back(note);
            const analysis::Vibrato v = analysis::vibrato(alone, notes, 0.5);
            std::printf("channel %d alone: rms %.1f dBFS; vibrato over %d notes of 0.5 s or more: median swing "
                        "%.0f cents peak to peak, widest %.0f\n",
                        o.channel, analysis::levels(alone).rmsDb, v.notes, v.medianSwingCents, v.widestSwingCents);
        }
        if (!o.cues.empty()) printCues(bytes, m, r, o.cues);
        // Writes the full mix, not a solo render. A failed write becomes an exception, so it ends
        // in the same message and exit status as any other error.
        if (!o.wav.empty() && !analysis::writeWav(o.wav, r)) throw std::runtime_error("cannot write " + o.wav);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xmanalyze: %s\n", e.what());
        return 1;
    }
    return 0;
}
