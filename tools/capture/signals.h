// The signals that stop a capture: SIGINT, SIGTERM, SIGHUP and SIGQUIT. The
// handler only notes the signal and puts a byte on a wake-up pipe. The capture
// looks for it between loading steps, at every frame and every block of music,
// and every wait for ffmpeg polls the pipe beside what it waits for, so a
// signal is seen at once whatever the capture is doing. The end of a child
// process (SIGCHLD) puts a byte on the same pipe, so a wait for ffmpeg's end
// cannot miss it either. Ending the process is the session's job (see
// stopIfSignalled in session.h).
#pragma once

namespace capture {

// Installs the handlers; later calls do nothing. A stop signal that was
// ignored when the program started (nohup, a background job) stays ignored.
// SIGPIPE is ignored from then on: a write to an ffmpeg that has gone fails
// instead of ending the process.
void catchStopSignals();

// The first stop signal caught, or 0.
int stopSignal();

// "SIGINT" for SIGINT, and so on.
const char* signalName(int signal);

// Waits until fd is ready for events (poll's POLLIN, POLLOUT) or a byte is on
// the wake-up pipe, whichever comes first, and empties the pipe. The caller
// looks again at what it waits for and at stopSignal().
void waitForEventOrWakeUp(int fd, short events);

// Waits for a byte on the wake-up pipe (a stop signal or a child's end) and
// empties the pipe.
void waitForWakeUp();

}  // namespace capture
