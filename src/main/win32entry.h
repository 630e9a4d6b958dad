// What SDL's Windows entry wrapper does before main, for the Windows program
// built on other systems.
#pragma once

namespace win32 {

// Sends standard output to "stdout.txt" and standard error to "stderr.txt" in
// the working directory; a file that stays empty is removed at exit.
void redirectStandardStreams();

}  // namespace win32
