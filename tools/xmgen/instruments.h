// The module's channels and instruments, in the order the module stores
// them, and where each sits in the stereo field.
#pragma once

#include <cstdint>
#include <vector>

#include "xmwriter.h"

namespace song {

enum Channel {
    kKickCh,
    kSnareCh,  // also the ghost notes and rolls
    kClapCh,
    kHatCh,
    kPercCh,   // shaker, tambourine
    kCrashCh,
    kFxCh,     // riser, toms
    // A melodic part plays on a pair of channels, note by note in turn, so
    // each note's release rings on under the next instead of being cut.
    kBassCh,                 // two
    kSubCh = kBassCh + 2,    // two: the sine under the bass roots
    kPadCh = kSubCh + 2,     // two sets of three voices, taking turns chord by chord
    kStabCh = kPadCh + 6,    // three voices
    kLeadCh = kStabCh + 3,   // two
    kLead2Ch = kLeadCh + 2,  // two: echo, harmony and counter-lines
    kPluckCh = kLead2Ch + 2, // two, panned apart
    kBellCh = kPluckCh + 2,  // two, panned apart
    kHitCh = kBellCh + 2,    // two: the accents on the picture's moments (moments.h), by turns
    kChannels = kHitCh + 2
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
    kSub,
};

// Stereo positions (0 left, 128 centre, 255 right). Kick, snare, bass, sub
// and lead stay in the middle; the accordion's stabs lean right and the
// lead's echo left, the pad voices spread across, the two pluck and bell
// channels answer each other from either side.
namespace pan {
constexpr uint8_t kCentre = 128;
constexpr uint8_t kStabs[3] = {192, 216, 240};
constexpr uint8_t kEcho = 32;
constexpr uint8_t kHarmony = 204;
constexpr uint8_t kPadVoices[3] = {24, 96, 232};  // low, middle, high voice; the second set mirrors them
constexpr uint8_t kPluck[2] = {48, 208};
constexpr uint8_t kBell[2] = {200, 56};
}  // namespace pan

// Every instrument, in InstrumentId order, placed in the stereo field.
std::vector<xm::Instrument> instruments();

}  // namespace song
