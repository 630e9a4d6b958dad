// The renderer's second core: a helper thread that shares the rows of every
// large blit and fill (tio::RowSplitter), so that a run to a far frame, a
// reload's replay and a seek render in less time than on one core. The
// pixels are the same: the rows of one operation are independent.
//
// An operation is cut into chunks of rows, which the caller and the helper
// claim one at a time from one counter; the caller ends when every chunk is
// done, so a helper that is late (asleep, or on a busy machine) leaves more
// of them to the caller and nobody waits for a thread that is not running.
// The helper spins for a while between operations and then sleeps. A fork
// leaves the child without the helper: the child starts its own at its
// first split (pthread_atfork).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "tio/rows.h"

namespace tool {

class RowPool : public tio::RowSplitter {
public:
    RowPool();
    void run(int rows, tio::RowBody body, void* context) override;

private:
    void serve();
    // Claims and runs chunks of the operation while there are any; true if
    // it ran one.
    bool work();
    static void forgetThread();

    // The operation on offer: its number, its count of chunks and the next
    // chunk to claim, in one word, so that a claim can never take a chunk of
    // an operation other than the one whose count it read.
    std::atomic<uint64_t> ticket{0};
    std::atomic<int> done{0};
    std::atomic<bool> sleeping{false};
    bool started = false;
    uint32_t operations = 0;
    tio::RowBody body = nullptr;
    void* context = nullptr;
    int rows = 0;
    std::mutex* lock;
    std::condition_variable* wake;
};

}  // namespace tool
