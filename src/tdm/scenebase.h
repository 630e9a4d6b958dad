// The scene interface. draw is called once per frame with t, the milliseconds
// since the scene began, and f, the previous frame's duration divided by 40
// (1.0 at 25 frames per second); it draws into the back buffer and returns
// non-zero when the scene is finished.
#pragma once

namespace tdm {

class Scenebase {
public:
    virtual int draw(long t, float f) = 0;
    virtual ~Scenebase() = default;
};

}  // namespace tdm
