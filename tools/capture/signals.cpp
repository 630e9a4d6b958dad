/*
 * Turns asynchronous signals into state that ordinary code can poll. The handler stores a stop
 * signal in a flag and writes a byte to a pipe, and the wait functions sleep on that pipe and
 * empty it. catchStopSignals has to run before a wait: until then the pipe's descriptors are -1,
 * which poll ignores.
 */
#include "signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "services/errormanager.h"

namespace capture {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile sig_atomic_t caught = 0;
int wakeUp[2] = {-1, -1};

void onSignal(int signal)
{
    // write can change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    // A SIGTERM after a SIGINT leaves SIGINT in place; SIGCHLD only wakes the waiter.
    if (signal != SIGCHLD && caught == 0) caught = signal;
    // The pipe does not block: when it is full, a wake-up is waiting anyway.
    const char byte = 0;
    const ssize_t written = write(wakeUp[1], &byte, 1);
    (void)written;
    errno = savedErrno;
}

void drain()
{
    // The read end does not block, so the loop ends with -1 once the pipe is empty.
    char buffer[64];
    while (read(wakeUp[0], buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

void catchStopSignals()
{
    if (wakeUp[0] >= 0) return;
    if (pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0)
        ts::error.add(std::string("cannot make a pipe: ") + std::strerror(errno));
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kStopSignals) {
        struct sigaction before;
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
    // SA_NOCLDSTOP: a child that is merely stopped sends no wake-up.
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

int stopSignal()
{
    return caught;
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "a signal";
    }
}

void waitForEventOrWakeUp(int fd, short events)
{
    pollfd fds[2] = {{wakeUp[0], POLLIN, 0}, {fd, events, 0}};
    // EINTR: a handler ran, and its byte is on the pipe for the next look.
    if (poll(fds, fd >= 0 ? 2 : 1, -1) > 0 && (fds[0].revents & POLLIN)) drain();
}

void waitForWakeUp()
{
    waitForEventOrWakeUp(-1, 0);
}

}  // namespace capture
