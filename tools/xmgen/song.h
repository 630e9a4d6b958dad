// "Lindoria", the demo's music: a festive midsummer street-party dance in D
// major, composed here note by note and arranged to the demo's four scenes.
#pragma once

#include <string>
#include <vector>

#include "xmwriter.h"

namespace song {

// The sections, in playing order, with the first row of each (16 rows to a
// bar, rows counted from the start of the song).
struct Section {
    std::string name;
    int firstRow;
};
std::vector<Section> sections();

// The main section's passages (theme A, the breakdown, theme A again, the
// finale), in playing order, with the first row of each.
std::vector<Section> passages();

// The whole module: instruments, patterns and one straight order list.
xm::Module compose();

}  // namespace song
