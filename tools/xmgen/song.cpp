#include "song.h"

#include "instruments.h"
#include "score.h"
#include "sections.h"
#include "timeline.h"

namespace song {

std::vector<Section> sections()
{
    return {{"intro", kIntro}, {"rolling cubes", kCubes}, {"dance and parade", kMain}, {"end and credits", kOutro}};
}

xm::Module compose()
{
    Score s;
    intro(s);
    cubes(s);
    mainTheme(s);
    outro(s);

    xm::Module m;
    m.name = "tr-003: Lindoria";
    m.tracker = "lindoria xmgen";
    m.channels = kChannels;
    m.speed = 6;
    m.bpm = kIntroBpm;
    m.instruments = instruments();
    s.cut({64, 48, 64, 64, 64, 32, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64}, m);
    return m;
}

}  // namespace song
