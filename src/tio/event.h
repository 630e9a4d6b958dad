// Input: one event taken from SDL's queue per frame. Escape and the window's
// close request end the process with status 0.
#pragma once

namespace tio {

class Event {
public:
    Event();
    void update();

    int lastKey;  // symbol of the last key pressed other than Escape
};

}  // namespace tio
