/*
 * Keeps one status line on a terminal by going back to its start, printing the new text and
 * erasing the rest. start() sets the total and the clock that update() measures from, so it has to
 * come first. drawn tells whether a line is showing.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace capture {

namespace {

constexpr int kBarWidth = 30;

std::string minutes(double seconds)
{
    if (seconds < 0) seconds = 0;
    // Rounded before the split, so 59.6 seconds prints as 1:00.
    const long s = static_cast<long>(seconds + 0.5);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld", s / 60, s % 60);
    return buffer;
}

}  // namespace

Progress::Progress(bool enabled) : on(enabled && isatty(STDOUT_FILENO)) {}

void Progress::start(long long total)
{
    totalUs = total > 0 ? total : 1;
    started = lastDraw = std::chrono::steady_clock::now();
}

std::string Progress::line(long long doneUs, long long totalUs, double elapsedSeconds)
{
    // The scenes end a frame or so after their nominal length: never show
    // more than 100 % or a negative time left.
    double share = totalUs > 0 ? double(doneUs) / double(totalUs) : 1.0;
    if (share > 1.0) share = 1.0;
    const int filled = static_cast<int>(share * kBarWidth);
    std::string bar(static_cast<size_t>(filled), '#');
    // The cap on share keeps this difference from going negative, which would turn into a huge
    // length.
    bar.append(static_cast<size_t>(kBarWidth - filled), '-');
    std::string left = "--:-- left";
    // Assumes the speed so far holds: 30 seconds for a share of 0.25 leaves 30 * 0.75 / 0.25 = 90,
    // shown as 1:30. A share of zero would divide by zero, so the dashes stay.
    if (share > 0.0 && elapsedSeconds > 0.5) left = minutes(elapsedSeconds * (1.0 - share) / share) + " left";
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "[%s] %3d%%  %s of %s  %s", bar.c_str(), static_cast<int>(share * 100),
                  minutes(doneUs / 1e6).c_str(), minutes(totalUs / 1e6).c_str(), left.c_str());
    return buffer;
}

void Progress::update(long long doneUs)
{
    if (!on) return;
    const auto now = std::chrono::steady_clock::now();
    // The first draw, or the first after clear(), skips this limit.
    if (drawn && now - lastDraw < std::chrono::milliseconds(100)) return;
    lastDraw = now;
    const double elapsed = std::chrono::duration<double>(now - started).count();
    std::printf("\r%s\033[K", line(doneUs, totalUs, elapsed).c_str());
    std::fflush(stdout);
    drawn = true;
}

void Progress::note(const std::string& text)
{
    if (!on) return;
    std::printf("\r%s\033[K", text.c_str());
    std::fflush(stdout);
    drawn = true;
}

void Progress::clear()
{
    if (!on || !drawn) return;
    std::printf("\r\033[K");
    std::fflush(stdout);
    drawn = false;
}

}  // namespace capture
