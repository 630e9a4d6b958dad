#include "instruments.h"

#include "synth.h"

namespace song {

std::vector<xm::Instrument> instruments()
{
    // In InstrumentId order.
    std::vector<xm::Instrument> list = {synth::kick(),    synth::snare(),  synth::clap(),  synth::closedHat(),
                                        synth::openHat(), synth::shaker(), synth::tambourine(), synth::crash(),
                                        synth::tom(),     synth::riser(),  synth::bass(),  synth::pad(),
                                        synth::stab(),    synth::lead(),   synth::bell(),  synth::pluck(),
                                        synth::sub()};
    // Drums near the middle, the hats and the crash a little right, the
    // shaker and tambourine a little left; the rest is placed per note.
    auto place = [&](InstrumentId id, int p) { list[id - 1].sample.panning = static_cast<uint8_t>(p); };
    place(kClap, 144);
    place(kClosedHat, 184);
    place(kOpenHat, 184);
    place(kShaker, 64);
    place(kTambourine, 60);
    place(kCrash, 176);
    place(kStab, pan::kStabs[1]);
    place(kBell, pan::kBell[0]);
    place(kPluck, pan::kPluck[1]);  // a swung note (EDx) has no room for its own panning
    return list;
}

}  // namespace song
