// demo-capture: renders tr-003: Lindoria to a video, PNG frames, single
// frames or a contact sheet, on a fixed-step clock and without a window. The
// four scenes run through the same scene manager as in the demo.
#include <string>
#include <vector>

#include "program.h"
#include "scene/end.h"
#include "scene/greets.h"
#include "scene/intro.h"
#include "scene/rollingcube.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    capture::runCapture(args, {
        {"Intro", 13000, [](tio::Manager* m) -> tdm::Scenebase* { return new scene::Intro(m); }},
        {"Rolling cube", 25500, [](tio::Manager* m) -> tdm::Scenebase* { return new scene::RollingCube(m); }},
        {"Greets", 51000, [](tio::Manager* m) -> tdm::Scenebase* { return new scene::Greets(m); }},
        {"End", 27800, [](tio::Manager* m) -> tdm::Scenebase* { return new scene::End(m); }},
    });
}
