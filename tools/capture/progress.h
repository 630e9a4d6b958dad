// The progress bar: one line redrawn in place, with the share of the demo
// captured and the time left, estimated from the speed so far. Only drawn when
// standard output is a terminal.
#pragma once

#include <chrono>
#include <string>

namespace capture {

class Progress {
public:
    // Draws only if enabled and standard output is a terminal.
    explicit Progress(bool enabled);

    // totalUs: the demo time the capture is expected to reach.
    void start(long long totalUs);
    // doneUs: the demo time captured so far. Redraws at most ten times a second.
    void update(long long doneUs);
    // Replaces the bar with a short text (the last steps after the frames).
    void note(const std::string& text);
    // Removes the line, so that the next output starts on a clean line.
    void clear();

    // The bar line for a state, without the leading carriage return.
    static std::string line(long long doneUs, long long totalUs, double elapsedSeconds);

private:
    bool on;
    bool drawn = false;
    long long totalUs = 0;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point lastDraw;
};

}  // namespace capture
