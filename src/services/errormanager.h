// Process services: the one fatal-error path. Prints "Error: " and the text on
// standard output (and on standard error as well when standard output cannot
// take it: a full disk, a closed pipe), runs the shutdown callbacks and exits
// with status 1.
#pragma once

#include <string>

namespace ts {

class ErrorManager {
public:
    [[noreturn]] void add(const char* text);
    [[noreturn]] void add(const std::string& text) { add(text.c_str()); }
};

extern ErrorManager error;

}  // namespace ts
