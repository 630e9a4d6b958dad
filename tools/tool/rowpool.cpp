#include "rowpool.h"

#include <pthread.h>

#include <new>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LINDORIA_PAUSE() _mm_pause()
#else
#define LINDORIA_PAUSE() ((void)0)
#endif

namespace tool {

namespace {

RowPool* thePool = nullptr;
// The helper spins this many turns for the next operation before it sleeps
// (a few tenths of a millisecond; a frame's operations follow each other
// closer than that, and a renderer waiting for the window sleeps).
constexpr int kSpins = 4000;

// The mutex and condition variable live in storage that a fork's child can
// construct anew: the helper may have held the lock at the fork.
alignas(std::mutex) unsigned char lockStorage[sizeof(std::mutex)];
alignas(std::condition_variable) unsigned char wakeStorage[sizeof(std::condition_variable)];

}  // namespace

RowPool::RowPool()
    : lock(new (lockStorage) std::mutex), wake(new (wakeStorage) std::condition_variable)
{
    thePool = this;
    pthread_atfork(nullptr, nullptr, forgetThread);
}

void RowPool::forgetThread()
{
    RowPool* p = thePool;
    if (!p) return;
    p->lock = new (lockStorage) std::mutex;
    p->wake = new (wakeStorage) std::condition_variable;
    p->state.store(kIdle, std::memory_order_relaxed);
    p->started.store(false, std::memory_order_relaxed);
}

void RowPool::start()
{
    started.store(true, std::memory_order_relaxed);
    std::thread([this] { serve(); }).detach();
}

void RowPool::run(int rows, tio::RowBody b, void* c)
{
    if (!started.load(std::memory_order_relaxed)) start();
    const int half = rows / 2;
    body = b;
    context = c;
    from = half;
    to = rows;
    state.store(kOffered, std::memory_order_release);
    {
        std::lock_guard<std::mutex> held(*lock);
    }
    wake->notify_one();
    b(c, 0, half);
    int expected = kOffered;
    if (state.compare_exchange_strong(expected, kIdle, std::memory_order_acq_rel)) {
        b(c, half, rows);  // not claimed: this thread does it
        return;
    }
    while (state.load(std::memory_order_acquire) != kDone) LINDORIA_PAUSE();
    state.store(kIdle, std::memory_order_relaxed);
}

void RowPool::serve()
{
    for (;;) {
        int spins = 0;
        while (state.load(std::memory_order_acquire) != kOffered) {
            if (++spins < kSpins) {
                LINDORIA_PAUSE();
                continue;
            }
            std::unique_lock<std::mutex> held(*lock);
            wake->wait(held, [this] { return state.load(std::memory_order_acquire) == kOffered; });
        }
        int expected = kOffered;
        if (!state.compare_exchange_strong(expected, kClaimed, std::memory_order_acq_rel)) continue;
        body(context, from, to);
        state.store(kDone, std::memory_order_release);
    }
}

}  // namespace tool
