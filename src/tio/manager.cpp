/*
 * Builds the five devices once and hands out pointers to them.
 */
#include "tio/manager.h"

namespace tio {

Manager::Manager(int width, int height, int depth, bool fullscreen, bool altMode, const char* caption,
                 bool soundstatus, int freq, int)
{
    // Declaration order is construction order: video first, texture last.
    static Video v(width, height, depth, fullscreen, altMode, caption);
    static Sound s(soundstatus, freq);
    static Event e;
    static Timer t;
    static Texture tx;
    video = &v;
    sound = &s;
    event = &e;
    timer = &t;
    texture = &tx;
}

}  // namespace tio
