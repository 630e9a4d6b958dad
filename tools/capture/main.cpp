// demo-capture: renders tr-003: Lindoria to a video, PNG frames, single
// frames or a contact sheet, on a fixed-step clock and without a window. The
// demo's four scenes run through the same scene manager as in the demo.
#include <string>
#include <vector>

#include "main/demo.h"
#include "program.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    capture::runCapture(args, {demo::kScenes.begin(), demo::kScenes.end()});
}
