// Scene timelines are written as inclusive windows of scene time, built
// between named moments (see scene/cues.h).
#pragma once

namespace scene {

// An inclusive range of scene time, in ms since the scene began.
struct Window {
    long first;
    long last;
    constexpr bool holds(long t) const { return first <= t && t <= last; }
};

// The frames strictly after moment `from` and strictly before moment `to`:
// a step that begins at a moment starts on the first frame past it, and one
// that ends at a moment leaves that moment's frame to the next step.
constexpr Window between(long from, long to)
{
    return Window{from + 1, to - 1};
}

// Whether w holds at least one frame and lies inside a scene of `length` ms
// (the scene draws at 0 <= t < length; its call at t >= length ends it).
constexpr bool inside(Window w, long length)
{
    return 0 <= w.first && w.first <= w.last && w.last < length;
}

// Whether moment m falls inside a scene of `length` ms.
constexpr bool inside(long m, long length)
{
    return 0 <= m && m < length;
}

}  // namespace scene
