/*
 * Turns the row starts of a render into a list of played rows, and measures how much the music in
 * those rows repeats. playedRows builds the list, and repetition first fills a grid with what each
 * cell plays, carrying instrument and volume forward on each channel. The drums are settled before
 * the lead, because the guess at the lead leaves them out. Each bar then becomes a text that is
 * traded for a small number, so the later search for loops compares integers.
 */
#include "repetition.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace analysis {

namespace {

// An empty cell (0) and a release (97) both fall outside this range, so neither counts as a
// strike.
bool isNote(const xm::Cell& c) { return c.note >= 1 && c.note <= 96; }

// A cell as the song plays it: its instrument filled in from the channel's
// last one, and the volume the note starts at.
struct Heard {
    xm::Cell cell;
    int instrument = 0;  // 0: none known
    int volume = 0;      // of a note, 0..64
};

// The braces build the string from a list of chars, so zero bytes are kept and every key is five
// chars long. Keys joined over a bar therefore line up cell by cell.
std::string key(const xm::Cell& c)
{
    return {static_cast<char>(c.note), static_cast<char>(c.instrument), static_cast<char>(c.volume),
            static_cast<char>(c.effect), static_cast<char>(c.param)};
}

// The ids of a sequence of texts: equal texts get equal ids.
struct Ids {
    std::map<std::string, int> seen;
    // The size is read before emplace runs, so a new text gets the next free number and a known
    // one keeps its own: A, B, A gives 0, 1, 0. Afterwards seen.size() is the number of distinct
    // texts.
    int operator()(const std::string& text) { return seen.emplace(text, static_cast<int>(seen.size())).first->second; }
};

}  // namespace

std::vector<PlayedRow> playedRows(const xm::ReadModule& m, const Render& r)
{
    std::vector<PlayedRow> rows;
    for (const RowStart& s : r.rows) {
        if (s.order < 0 || s.order >= static_cast<int>(m.orders.size())) continue;
        const int pattern = m.orders[static_cast<size_t>(s.order)];
        // repetition() indexes the patterns with these numbers without checking them again, so an
        // order naming a pattern past the end, or a row past the pattern's last, is dropped here.
        if (pattern >= static_cast<int>(m.patterns.size()) || s.row >= m.patterns[static_cast<size_t>(pattern)].rows())
            continue;
        rows.push_back({pattern, s.row, r.time(s.frame)});
    }
    return rows;
}

// The rows must come from the same module and be in playing order, since instruments and volumes
// are carried from one to the next and bar lengths are differences of their times.
Repetition repetition(const xm::ReadModule& m, const std::vector<PlayedRow>& rows, const RepetitionOptions& o)
{
    Repetition out;
    const int channels = m.channels;
    const int barRows = std::max(1, o.barRows);
    // Rows left over after the last whole bar belong to no bar: 40 rows at 16 to a bar give 2
    // bars. The last 8 still take part in guessing the drums and the lead.
    const int barCount = static_cast<int>(rows.size()) / barRows;
    if (barCount == 0) return out;

    // Every cell as heard, row by row in playing order.
    std::vector<std::vector<Heard>> heard(rows.size(), std::vector<Heard>(static_cast<size_t>(channels)));
    // The running state of each channel. It lives outside the row loop because a note may rely on
    // an instrument named many rows, or patterns, earlier.
    std::vector<int> instrumentOf(static_cast<size_t>(channels), 0), volumeOf(static_cast<size_t>(channels), 64);
    auto defaultVolume = [&](int ins) {
        const bool known = ins >= 1 && ins <= static_cast<int>(m.instruments.size());
        return known ? m.instruments[static_cast<size_t>(ins - 1)].volume : 64;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const xm::Pattern& p = m.patterns[static_cast<size_t>(rows[i].pattern)];
        for (int ch = 0; ch < channels; ++ch) {
            Heard& h = heard[i][static_cast<size_t>(ch)];
            h.cell = p.at(rows[i].row, ch);
            int& ins = instrumentOf[static_cast<size_t>(ch)];
            int& vol = volumeOf[static_cast<size_t>(ch)];
            // The order matters, as each step overrides the one before: the instrument's default,
            // then the volume column, then the Cxx effect. A default of 40 with 0x30 in the column
            // gives 32, and with C10 as well gives 16. Without any of them the channel keeps its
            // last value.
            if (h.cell.instrument) {
                ins = h.cell.instrument;
                vol = defaultVolume(ins);
            }
            if (h.cell.volume >= 0x10 && h.cell.volume <= 0x50) vol = h.cell.volume - 0x10;
            if (h.cell.effect == 0x0C) vol = std::min<int>(64, h.cell.param);
            h.instrument = ins;
            h.volume = vol;
        }
    }

    // Which instruments are the drums and which the lead.
    std::map<int, std::set<int>> pitches;
    std::map<int, int> noteCount;
    for (const auto& row : heard)
        for (const Heard& h : row)
            if (isNote(h.cell) && h.instrument) pitches[h.instrument].insert(h.cell.note), ++noteCount[h.instrument];
    out.drums = o.drums;
    // A guessed drum is struck at least four times and on no more than two pitches. A list given
    // in the options is taken as it stands.
    if (out.drums.empty())
        for (const auto& [ins, set] : pitches)
            if (noteCount[ins] >= 4 && set.size() <= 2) out.drums.push_back(ins);
    auto isDrum = [&](int ins) { return std::find(out.drums.begin(), out.drums.end(), ins) != out.drums.end(); };
    out.lead = o.lead;
    if (!out.lead) {
        std::vector<int> all;
        for (const auto& row : heard)
            for (const Heard& h : row)
                if (isNote(h.cell) && h.instrument && !isDrum(h.instrument)) all.push_back(h.cell.note);
        if (!all.empty()) {
            // Only the middle element has to be in place, so a full sort is not needed. With an
            // even count this is the upper of the two middle notes: 50, 52, 60, 62 gives 60.
            std::nth_element(all.begin(), all.begin() + static_cast<long>(all.size() / 2), all.end());
            const int median = all[all.size() / 2];
            std::map<int, int> high;  // rows in which each instrument strikes a note at or above the median
            for (const auto& row : heard) {
                // A set, so that a chord struck on several channels counts as one row and an
                // instrument gains nothing by its number of voices.
                std::set<int> struck;
                for (const Heard& h : row)
                    if (isNote(h.cell) && h.instrument && !isDrum(h.instrument) && h.cell.note >= median)
                        struck.insert(h.instrument);
                for (int ins : struck) ++high[ins];
            }
            int best = 0;
            // The map runs in ascending order and only a larger count replaces the best, so on a
            // tie the lower instrument number wins.
            for (const auto& [ins, n] : high)
                if (n > best) best = n, out.lead = ins;
        }
    }

    // The bars: all of their cells, the Fxx aside; their notes alone.
    Ids exactIds, notesIds, drumIds;
    std::map<int, Ids> perDrum;
    std::vector<int> exact(static_cast<size_t>(barCount)), notesOnly(static_cast<size_t>(barCount));
    std::vector<bool> sounding(static_cast<size_t>(barCount));
    std::vector<std::set<int>> instruments(static_cast<size_t>(barCount));
    std::vector<double> seconds(static_cast<size_t>(barCount));
    std::map<int, int> exactCount;
    std::set<int> notesSeen;
    int exactRepeats = 0, notesRepeats = 0;
    std::set<int> leadVolumes;
    int notes = 0, withVolume = 0;
    for (int b = 0; b < barCount; ++b) {
        std::string all, noteText, drumText;
        std::map<int, std::string> drumAlone;
        for (int r = 0; r < barRows; ++r) {
            const auto& row = heard[static_cast<size_t>(b * barRows + r)];
            for (int ch = 0; ch < channels; ++ch) {
                const Heard& h = row[static_cast<size_t>(ch)];
                xm::Cell c = h.cell;
                // Done on a copy and before the key is taken, so two bars that differ only in
                // speed or tempo commands get the same text.
                if (c.effect == 0x0F) c.effect = c.param = 0;
                all += key(c);
                // Every cell adds two chars, empty ones too, so a note's place in the text fixes
                // its row and channel. The instrument is the one written in the cell, not the one
                // carried forward.
                noteText += static_cast<char>(c.note);
                noteText += static_cast<char>(c.instrument);
                if (!isNote(c)) continue;
                sounding[static_cast<size_t>(b)] = true;
                instruments[static_cast<size_t>(b)].insert(h.instrument);
                ++notes;
                if (c.volume >= 0x10 && c.volume <= 0x50) ++withVolume;
                if (h.instrument == out.lead) leadVolumes.insert(h.volume);
                if (isDrum(h.instrument)) {
                    // The row goes in because only hits are stored, and without it the same hits
                    // at other times would look alike. The channel is left out.
                    const std::string hit = static_cast<char>(r) + key(c) + static_cast<char>(h.instrument);
                    drumText += hit;
                    drumAlone[h.instrument] += hit;
                }
            }
        }
        const size_t i = static_cast<size_t>(b);
        const long first = static_cast<long>(b) * barRows, next = first + barRows;
        // The last bar ends a row after its last row starts (as long as the
        // row before it).
        const double lastRow = rows.size() > 1 ? rows.back().seconds - rows[rows.size() - 2].seconds : 0;
        // With rows 0.12 s apart and 32 of them, the second bar starts at 1.92 s and its last row
        // at 3.72 s; adding one row gives an end of 3.84 s.
        const double end =
            next < static_cast<long>(rows.size()) ? rows[static_cast<size_t>(next)].seconds : rows.back().seconds + lastRow;
        seconds[i] = end - rows[static_cast<size_t>(first)].seconds;
        // Numbered before silent bars are skipped, so that the search for loops can read a valid
        // id for every bar.
        exact[i] = exactIds(all);
        notesOnly[i] = notesIds(noteText);
        if (!sounding[i]) continue;
        ++out.bars;
        // The count is tested before it goes up, so a bar's first appearance is no repeat: one
        // played five times adds four.
        if (exactCount[exact[i]]++) ++exactRepeats;
        if (!notesSeen.insert(notesOnly[i]).second) ++notesRepeats;
        if (!drumText.empty()) {
            ++out.drumBars;
            // Called only to record the text; the distinct grooves are counted from `seen` after
            // the loop.
            drumIds(drumText);
            for (const auto& [ins, text] : drumAlone) perDrum[ins](text);
        }
    }
    out.drumDistinct = static_cast<int>(drumIds.seen.size());
    if (!perDrum.empty()) {
        double sum = 0;
        // Each drum counts only the bars in which it strikes. One drum with 1 pattern and another
        // with 3 average 2.
        for (const auto& [ins, ids] : perDrum) sum += static_cast<double>(ids.seen.size());
        out.drumDistinctPerInstrument = sum / static_cast<double>(perDrum.size());
    }
    if (out.bars) {
        out.exactShare = static_cast<double>(exactRepeats) / out.bars;
        out.notesShare = static_cast<double>(notesRepeats) / out.bars;
    }
    for (const auto& [id, n] : exactCount) out.mostRepeated = std::max(out.mostRepeated, n);
    out.notes = notes;
    out.volumeColumnShare = notes ? static_cast<double>(withVolume) / notes : 0;
    out.leadVolumes = static_cast<int>(leadVolumes.size());

    // The longest run copying the bars the same distance back.
    for (int lag = 1; lag < barCount; ++lag) {
        int run = 0;
        double time = 0;
        for (int b = lag; b < barCount; ++b) {
            const size_t i = static_cast<size_t>(b);
            // A silent bar ends the run even when it matches, so stretches of silence never pass
            // for a loop.
            if (sounding[i] && exact[i] == exact[i - static_cast<size_t>(lag)]) {
                ++run;
                time += seconds[i];
                // Seconds decide, and the bar count is that of the same run, so a slower run can
                // win with fewer bars. Equal times keep the shorter distance.
                if (time > out.longestLoopSeconds) out.longestLoopSeconds = time, out.longestLoopBars = run;
            } else {
                run = 0;
                time = 0;
            }
        }
    }

    // The lead, two bars at a time: its pitches and where they start, on
    // whichever grid of two bars (from an even or from an odd bar) fits its
    // phrases better.
    for (int phase = 0; phase < 2; ++phase) {
        Ids ids;
        std::map<int, int> count;
        int phrases = 0;
        // Both bars must be whole. Of 5 bars, the even grid takes 0-1 and 2-3, the odd one 1-2 and
        // 3-4.
        for (int b = phase; b + 1 < barCount; b += 2) {
            std::string text;
            for (int r = 0; r < 2 * barRows; ++r)
                for (const Heard& h : heard[static_cast<size_t>(b * barRows + r)])
                    if (isNote(h.cell) && h.instrument == out.lead)
                        text += std::string{static_cast<char>(r), static_cast<char>(h.cell.note)};
            if (text.empty()) continue;
            ++phrases;
            ++count[ids(text)];
        }
        const int distinct = static_cast<int>(ids.seen.size());
        // Compares distinct/phrases between the grids by cross-multiplying, which needs no
        // division by a count that may be zero. With 6 of 8 distinct on the even grid and 3 of 7
        // on the odd, 3 * 8 = 24 is below 6 * 7 = 42 and the odd grid is taken. A tie keeps the
        // even one.
        const bool fewer = static_cast<long>(distinct) * out.leadPhrases < static_cast<long>(out.leadDistinct) * phrases;
        if (phase == 0 || fewer) {
            out.leadPhrases = phrases;
            out.leadDistinct = distinct;
            out.leadCommonest = 0;
            for (const auto& [id, n] : count) out.leadCommonest = std::max(out.leadCommonest, n);
        }
    }

    // Instruments per window.
    const int window = std::min(std::max(1, o.windowBars), barCount);
    out.fewestInstruments = 0;
    // Needed because fewestInstruments starts at 0, which no window could undercut.
    bool any = false;
    // From the first bar with a note to the last: a silence before the start
    // or after the end is no section.
    const long firstBar = std::find(sounding.begin(), sounding.end(), true) - sounding.begin();
    // The distance from the end of the reversed range is the index plus one, hence the - 1. With
    // no sounding bar this is -1 and the loop below does not run.
    const long lastBar = static_cast<long>(sounding.rend() - std::find(sounding.rbegin(), sounding.rend(), true)) - 1;
    // If the sounding bars span less than one window, nothing is measured and the figures stay 0.
    // Ties keep the earliest window.
    for (int b = static_cast<int>(firstBar); b + window <= lastBar + 1; ++b) {
        std::set<int> heardHere;
        for (int k = b; k < b + window; ++k) {
            const std::set<int>& bar = instruments[static_cast<size_t>(k)];
            heardHere.insert(bar.begin(), bar.end());
        }
        const int n = static_cast<int>(heardHere.size());
        if (!any || n < out.fewestInstruments) out.fewestInstruments = n, out.fewestAt = b;
        any = true;
        if (n > out.mostInstruments) out.mostInstruments = n, out.mostAt = b;
    }
    return out;
}

}  // namespace analysis
