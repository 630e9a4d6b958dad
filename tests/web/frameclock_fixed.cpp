// The browser test build's clock: the capture tool's fixed-step clock
// (tools/capture/clock.h), moved on one frame of 1000 / 60 ms each time a
// frame is presented, as the capture does. The browser then shows exactly
// the frames demo-capture writes.
#include "clock.h"
#include "tio/web/frameclock.h"

namespace tio::web {

void framePresented()
{
    capture::clock().step();
}

}  // namespace tio::web
