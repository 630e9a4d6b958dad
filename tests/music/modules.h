// Small modules made with our XM writer, for the tests of the writer and of
// the playback.
#pragma once

#include <string>

#include "xmwriter.h"

namespace musictest {

// The 1-channel module of the XM format notes' worked example: 16 rows at
// speed 6 and 125 BPM (1.92 s), C-4, E-4, G-4 at volume 32, C-5 with C40,
// key off; one instrument, a looped 32-frame sine (16-bit here).
xm::Module tinyModule();

// One second long: a loud beep on row 0, released on row 4, then silence
// until the end (8 rows at speed 6 and 120 BPM). Played repeating, the beeps
// come exactly one second apart.
xm::Module beepModule();

std::string bytesOf(const xm::Module& module);

}  // namespace musictest
