// The browser entry tells the clock each time a frame has been presented.
// The page's real clock (timer_web.cpp) takes no notice; the fixed-step clock
// of the browser test build moves on by one frame, as the capture tool's
// clock does, so that the browser shows exactly the capture's frames.
#pragma once

namespace tio::web {

void framePresented();

}  // namespace tio::web
