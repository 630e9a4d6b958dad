// The device handle. The five device objects are function-local statics of
// the constructor: the first construction makes them, every later one points
// at the same five and ignores its arguments.
#pragma once

#include "tio/event.h"
#include "tio/sound.h"
#include "tio/texture.h"
#include "tio/timer.h"
#include "tio/video.h"

namespace tio {

class Manager {
public:
    // The last argument is not used: the volume is set through sound->setVol.
    Manager(int width, int height, int depth, bool fullscreen, bool altMode, const char* caption,
            bool soundstatus, int freq, int);

    Video* video;
    Sound* sound;
    Event* event;
    Timer* timer;
    Texture* texture;
};

}  // namespace tio
