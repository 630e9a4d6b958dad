// The module's channels and instruments, in the order the module stores
// them.
#pragma once

#include <vector>

#include "xmwriter.h"

namespace song {

enum Channel {
    kKickCh,
    kSnareCh,
    kClapCh,
    kHatCh,
    kPercCh,   // shaker, tambourine
    kCrashCh,
    kFxCh,     // riser, toms
    kBassCh,
    kPadCh,    // three voices
    kStabCh = kPadCh + 3,  // three voices
    kLeadCh = kStabCh + 3,
    kLead2Ch,  // harmony and counter-lines
    kPluckCh,  // two, alternating, so each note rings under the next
    kBellCh = kPluckCh + 2,  // two, alternating
    kChannels = kBellCh + 2
};

enum InstrumentId {
    kKick = 1,
    kSnare,
    kClap,
    kClosedHat,
    kOpenHat,
    kShaker,
    kTambourine,
    kCrash,
    kTom,
    kRiser,
    kBass,
    kPad,
    kStab,
    kLead,
    kBell,
    kPluck,
};

// Every instrument, in InstrumentId order, placed in the stereo field.
std::vector<xm::Instrument> instruments();

}  // namespace song
