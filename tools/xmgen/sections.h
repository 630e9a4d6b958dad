// The four sections of the song, each written into the score on its own
// rows (see timeline.h): one function per scene of the demo.
#pragma once

#include "score.h"

namespace song {

void intro(Score& s);      // 0-13 s: logo, title, flowers growing
void cubes(Score& s);      // 13-38.5 s: rolling cubes, the build-up
void mainTheme(Score& s);  // 38.5-89.5 s: the dance and the street parade
void outro(Score& s);      // 89.5 s to the end: end and credits

}  // namespace song
