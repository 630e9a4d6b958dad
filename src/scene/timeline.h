// Scene timelines are written as inclusive windows of scene time.
#pragma once

namespace scene {

// An inclusive range of scene time, in ms since the scene began.
struct Window {
    long first;
    long last;
    constexpr bool holds(long t) const { return first <= t && t <= last; }
};

}  // namespace scene
