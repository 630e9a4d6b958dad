// The fatal path of the device layer when SDL fails: the text followed by
// SDL's own error text, through ts::error (an "Error: " line, the shutdown
// callbacks, status 1). Used by the screen of every build.
#pragma once

namespace tio {

[[noreturn]] void fatal(const char* text);

}  // namespace tio
