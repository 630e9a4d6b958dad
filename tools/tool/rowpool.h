// The renderer's second core: a helper thread that takes half the rows of
// every large blit and fill (tio::RowSplitter), so that a run to a far frame,
// a reload's replay and a seek render in less time than on one core. The
// pixels are the same: the rows of one operation are independent.
//
// The caller offers the second half; the helper claims it, or the caller
// takes it back itself when the helper has not claimed it by the time its
// own half is done (a busy machine), so nobody waits for a thread that is
// not running. The helper spins briefly between operations and sleeps when
// the renderer waits. A fork leaves the child without the helper: the child
// starts its own at its first split (pthread_atfork).
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "tio/rows.h"

namespace tool {

class RowPool : public tio::RowSplitter {
public:
    RowPool();
    void run(int rows, tio::RowBody body, void* context) override;

private:
    enum State : int { kIdle, kOffered, kClaimed, kDone };
    void start();
    void serve();
    static void forgetThread();

    std::atomic<int> state{kIdle};
    std::atomic<bool> started{false};
    tio::RowBody body = nullptr;
    void* context = nullptr;
    int from = 0;
    int to = 0;
    std::mutex* lock;
    std::condition_variable* wake;
};

}  // namespace tool
