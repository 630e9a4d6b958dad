/*
 * Redirects both standard streams to files and registers an exit handler that deletes empty ones.
 */
#include "main/win32entry.h"

#include <cstdio>
#include <cstdlib>

namespace win32 {

namespace {

void removeIfEmpty(const char* name, FILE* stream)
{
    // Buffered text must reach the file first, or a file with pending output would read as empty
    // and be removed.
    std::fflush(stream);
    FILE* check = std::fopen(name, "rb");
    if (!check) return;
    const bool empty = std::fgetc(check) == EOF;
    std::fclose(check);
    if (empty) std::remove(name);
}

void cleanUp()
{
    removeIfEmpty("stdout.txt", stdout);
    removeIfEmpty("stderr.txt", stderr);
}

}  // namespace

void redirectStandardStreams()
{
    if (std::freopen("stdout.txt", "w", stdout)) std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    if (std::freopen("stderr.txt", "w", stderr)) std::setbuf(stderr, nullptr);
    std::atexit(cleanUp);
}

}  // namespace win32
