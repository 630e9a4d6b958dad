// The data directory a capture reads, checked before anything is loaded: the
// demo's picture directories must be there and readable. Each problem gets
// its own cause (missing, permission denied, a loop of symbolic links, not a
// directory), where the texture store would only say that it cannot list a
// directory.
#pragma once

#include <string>

namespace capture {

// Returns false with a one-line text for "Error: " when data is not a
// readable data directory of the demo.
bool checkDataDirectory(const std::string& data, std::string* error);

}  // namespace capture
