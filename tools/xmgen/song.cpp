#include "song.h"

#include <algorithm>

#include "instruments.h"
#include "score.h"
#include "sections.h"
#include "timeline.h"

namespace song {

std::vector<Section> sections()
{
    std::vector<Section> all;
    for (std::size_t k = 0; k < kSections.size(); ++k) all.push_back({kSections[k].name, sectionRow(k)});
    return all;
}

std::vector<Section> passages()
{
    return {{"theme A", kMain}, {"breakdown", kBreakdown}, {"theme A again", kReturn}, {"finale", kFinale}};
}

xm::Module compose()
{
    Score s;
    intro(s);
    cubes(s);
    mainTheme(s);
    outro(s);
    // The lead, its second voice and the snare fade before every note,
    // however long they rested, so that a phrase or a groove played again
    // is written the same; the other parts where a note comes within a bar
    // of the one before.
    std::vector<int> melodic;
    for (int ch = kBassCh; ch < kPadCh + 6; ++ch) melodic.push_back(ch);
    for (int ch = kPluckCh; ch < kChannels; ++ch) melodic.push_back(ch);
    s.declick(melodic, kBar);
    s.declick({kSnareCh, kLeadCh, kLeadCh + 1, kLead2Ch, kLead2Ch + 1}, kEnd);

    xm::Module m;
    m.name = "tr-003: Lindoria";
    m.tracker = "lindoria xmgen";
    m.channels = kChannels;
    m.speed = s.conduct();
    m.bpm = kBpm;
    m.instruments = instruments();
    s.settleVolumes(m.instruments);
    // Patterns of 64 rows from each section's start, the section's rest in a
    // shorter last one.
    std::vector<int> lengths;
    for (const SectionBars& section : kSections)
        for (int rows = section.bars * kBar; rows > 0; rows -= 64) lengths.push_back(std::min(rows, 64));
    s.cut(lengths, m);
    return m;
}

}  // namespace song
