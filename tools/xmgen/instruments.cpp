#include "instruments.h"

#include "synth.h"

namespace song {

std::vector<xm::Instrument> instruments()
{
    // In InstrumentId order.
    std::vector<xm::Instrument> list = {synth::kick(),   synth::snare(),     synth::clap(),  synth::closedHat(),
                                        synth::openHat(), synth::shaker(),   synth::tambourine(), synth::crash(),
                                        synth::tom(),     synth::riser(),    synth::bass(),  synth::pad(),
                                        synth::stab(),    synth::lead(),     synth::bell(),  synth::pluck()};
    // Stereo placement: drums near the middle, the band spread around the lead.
    auto pan = [&](InstrumentId id, int p) { list[id - 1].sample.panning = static_cast<uint8_t>(p); };
    pan(kClosedHat, 160);
    pan(kOpenHat, 160);
    pan(kShaker, 96);
    pan(kTambourine, 92);
    pan(kCrash, 150);
    pan(kTom, 110);
    pan(kPluck, 84);
    pan(kBell, 172);
    pan(kStab, 140);
    return list;
}

}  // namespace song
