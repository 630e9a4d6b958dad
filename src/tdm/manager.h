// The scene manager: runs the scenes in the order they were added and owns the
// main loop. One pass per frame: lock the display if SDL needs it, draw the
// current scene with (t, f), unlock, present, poll one event, measure the
// frame into the next f. There is no frame-rate cap; scenes scale motion by f.
#pragma once

#include <map>

#include "tdm/scenebase.h"
#include "tio/manager.h"

namespace tdm {

class Manager {
public:
    explicit Manager(tio::Manager* devices);

    // Appends a scene (not owned); scenes run in the order they were added.
    void add(Scenebase* scene);
    // The main loop: start, then step without end. Never returns: after the
    // last scene, or with no scene at all, the process ends with status 0
    // through the shutdown registry.
    [[noreturn]] void runall();

    // The loop in single passes, for a host that calls back once per frame
    // (a browser's main loop cannot block). start begins the first scene and
    // its clock; with no scene the process ends at once. Each step is one pass
    // of runall: draw, present, poll input, measure; when the last scene
    // finishes, the process ends in that step.
    void start();
    void step();

    // Called once per pass, right after the frame is presented (before input
    // is polled and the frame time measured): the capture tool grabs each
    // frame and steps its clock here. No hook by default.
    void setFrameHook(void (*hook)(void* context), void* context);

private:
    // Presents the frame, polls input and measures the frame time.
    void update();

    long sceneStart;
    long lastTime;
    int current = 0;  // index of the scene being shown
    float speed;
    std::map<int, Scenebase*> scenes;
    tio::Manager* devices;
    void (*frameHook)(void*) = nullptr;
    void* frameHookContext = nullptr;
};

}  // namespace tdm
