/*
 * The map works as a stack topped by last: add climbs and writes, get steps down without erasing,
 * so an add after a get reuses its slot.
 */
#include "messagemanager.h"

#include <cstdio>

namespace ts {

MessageManager::MessageManager(const char* prefix) : echo(false), last(-1), prefix(prefix) {}

void MessageManager::add(const char* text)
{
    if (echo) {
        std::fputs(prefix.c_str(), stdout);
        std::fputs(text, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    ++last;
    messages[last] = text;
}

const char* MessageManager::get()
{
    if (last == -1) return "";
    return messages[last--].c_str();
}

}  // namespace ts
