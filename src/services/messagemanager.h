// Process services: the message store behind ts::warning. Non-fatal problems
// are added here; with echo on, each is printed as one line on standard output.
#pragma once

#include <map>
#include <string>

namespace ts {

class MessageManager {
public:
    explicit MessageManager(const char* prefix);

    // Prints prefix + text + newline when echo is set, then stores a copy of
    // text under the next key (replacing a text still held there).
    void add(const char* text);

    // The newest text not yet returned, or "" when none is left. The text is
    // not removed; the pointer stays valid until add stores under its key.
    const char* get();

    bool echo;

private:
    std::map<int, std::string> messages;
    int last;
    std::string prefix;
};

extern MessageManager warning;

}  // namespace ts
