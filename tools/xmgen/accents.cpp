/*
 * Builds a time-ordered list of accents from a module's notes, and reads cue lists whose times can
 * be looked up in it. For struck instruments accents() takes the note starts from the render it is
 * given; for swells it renders the instrument alone and searches each note for its loudest moment.
 * nearest() scans such a list for one time, while readCues() only parses text.
 */
#include "accents.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace analysis {

namespace {

// A name match wins over reading the text as a number, and the first of several equal names is
// taken. The whole text must be a number in range: with five instruments "3" gives 3, while "3a"
// and "9" give 0, which accents() skips.
int numberOf(const xm::ReadModule& m, const std::string& which)
{
    for (size_t i = 0; i < m.instruments.size(); ++i)
        if (m.instruments[i].name == which) return static_cast<int>(i + 1);
    char* end = nullptr;
    const long n = std::strtol(which.c_str(), &end, 10);
    if (end && !*end && n >= 1 && n <= static_cast<long>(m.instruments.size())) return static_cast<int>(n);
    return 0;
}

// The middle of the loudest 10 ms of the note, searched in 5 ms steps.
double peakOf(const Render& alone, const Note& n)
{
    constexpr double kWindow = 0.010, kStep = 0.005;
    const double end = std::min(n.end, alone.seconds());
    // A note shorter than one window never enters the loop, so its start stands as the peak.
    double best = -1e9, at = n.start;
    for (double w = n.start; w + kWindow <= end; w += kStep) {
        const double db = rmsDb(alone, w, w + kWindow);
        if (db > best) {
            best = db;
            at = w + kWindow / 2;
        }
    }
    return at;
}

}  // namespace

std::vector<Accent> accents(const std::vector<uint8_t>& bytes, const xm::ReadModule& m, const Render& r,
                            const AccentOptions& o)
{
    std::vector<Accent> out;
    for (const std::string& name : o.struck) {
        const int n = numberOf(m, name);
        if (!n) continue;
        for (const Note& note : notes(m, r, n))
            if (note.volume >= o.minVolume) out.push_back({note.start, n});
    }
    for (const std::string& name : o.swells) {
        const int n = numberOf(m, name);
        if (!n) continue;
        const Render alone = render(xm::solo(bytes, {n}), r.rate);
        for (const Note& note : notes(m, alone, n))
            if (note.volume >= o.minVolume) out.push_back({peakOf(alone, note), n});
    }
    std::stable_sort(out.begin(), out.end(), [](const Accent& a, const Accent& b) { return a.time < b.time; });
    return out;
}

Nearest nearest(const std::vector<Accent>& accents, double time)
{
    Nearest best;
    for (size_t i = 0; i < accents.size(); ++i) {
        const double d = accents[i].time - time;
        // The strict comparison keeps the earlier entry on a tie: accents at 1.0 and 2.0 seen from
        // 1.5 give index 0, distance -0.5.
        if (best.index < 0 || std::fabs(d) < std::fabs(best.distance)) best = {static_cast<long>(i), d};
    }
    return best;
}

std::vector<Cue> readCues(const std::string& text)
{
    std::vector<Cue> out;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Cue c;
        std::string kind;
        if (!(words >> c.time >> kind) || (kind != "hit" && kind != "silent") || !std::isfinite(c.time))
            throw std::invalid_argument("cue list line " + std::to_string(number) + ": \"" + line + "\"");
        c.silent = kind == "silent";
        // The name is the rest of the line, inner spaces included, and stays empty when nothing
        // follows the kind.
        std::getline(words >> std::ws, c.name);
        out.push_back(c);
    }
    return out;
}

}  // namespace analysis
