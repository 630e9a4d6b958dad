// The instruments of the module, synthesised in code: drums from swept sines
// and filtered noise, tones from band-limited additive waveforms whose loops
// hold a whole number of cycles of every partial (so they loop without a
// click), plucks from a Karplus-Strong string. Every random value comes from
// a seeded generator, so the same source always gives the same samples.
#pragma once

#include "xmwriter.h"

namespace synth {

// Percussion: each plays at its natural pitch on C-4.
xm::Instrument kick();
xm::Instrument snare();
xm::Instrument clap();
xm::Instrument closedHat();
xm::Instrument openHat();
xm::Instrument shaker();
xm::Instrument tambourine();
xm::Instrument crash();
xm::Instrument tom();      // pitched: C-4 is a mid tom, lower notes lower toms
xm::Instrument riser();    // a 4-bar swell of rising filtered noise
// Tones: each sounds at the pitch of the played note.
xm::Instrument bass();     // round plucked synth bass
xm::Instrument pad();      // musette accordion pad: slow swell, long release
xm::Instrument stab();     // the same reeds, short and punchy, for offbeat chords
xm::Instrument lead();     // soft bowed lead with delayed vibrato
xm::Instrument bell();     // glockenspiel
xm::Instrument pluck();    // plucked string for arpeggios
xm::Instrument sub();      // sine sub-bass under the bass roots

}  // namespace synth
