// The browser test build's clock: the fixed-step clock (tio/fixedclock.h),
// moved on one frame of 1000 / 60 ms each time a frame is presented, as the
// capture tool does. The browser then shows exactly the frames demo-capture
// writes.
#include "tio/fixedclock.h"
#include "tio/web/frameclock.h"

namespace tio::web {

void framePresented()
{
    fixedClock().step();
}

}  // namespace tio::web
