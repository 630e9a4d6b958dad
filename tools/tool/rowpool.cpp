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
// Chunks an operation is cut into (a full-screen blit: 60 rows each).
constexpr int kChunks = 8;
// The helper spins this many turns for the next operation before it sleeps
// (a few milliseconds: a frame's operations follow each other closer than
// that, and a renderer that waits for the window lets it sleep).
constexpr int kSpins = 20000;

// ticket = operation << 40 | chunks << 32 | next chunk.
constexpr uint64_t ticketOf(uint32_t operation, int chunks, uint32_t next)
{
    return uint64_t(operation & 0xFFFFFFu) << 40 | uint64_t(chunks) << 32 | next;
}
inline int chunksOf(uint64_t t)
{
    return int(t >> 32 & 0xFFu);
}
inline uint32_t nextOf(uint64_t t)
{
    return uint32_t(t);
}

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
    p->sleeping.store(false);
    p->started = false;
}

bool RowPool::work()
{
    bool ran = false;
    uint64_t t = ticket.load(std::memory_order_acquire);
    while (nextOf(t) < uint32_t(chunksOf(t))) {
        if (!ticket.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
        // Claimed: the operation stays as it is until its chunks are done.
        const int chunks = chunksOf(t);
        const int chunk = int(nextOf(t));
        body(context, rows * chunk / chunks, rows * (chunk + 1) / chunks);
        done.fetch_add(1, std::memory_order_release);
        ran = true;
        t = ticket.load(std::memory_order_acquire);
    }
    return ran;
}

void RowPool::run(int count, tio::RowBody b, void* c)
{
    if (!started) {
        started = true;
        std::thread([this] { serve(); }).detach();
    }
    const int chunks = count < kChunks ? count : kChunks;
    body = b;
    context = c;
    rows = count;
    done.store(0, std::memory_order_relaxed);
    ticket.store(ticketOf(++operations, chunks, 0));  // seq_cst: against sleeping below
    if (sleeping.load()) {
        { std::lock_guard<std::mutex> held(*lock); }
        wake->notify_one();
    }
    work();
    while (done.load(std::memory_order_acquire) < chunks) LINDORIA_PAUSE();
}

void RowPool::serve()
{
    int idle = 0;
    for (;;) {
        if (work()) {
            idle = 0;
            continue;
        }
        if (++idle < kSpins) {
            LINDORIA_PAUSE();
            continue;
        }
        std::unique_lock<std::mutex> held(*lock);
        sleeping.store(true);  // seq_cst: against the ticket's store in run
        wake->wait(held, [this] {
            const uint64_t t = ticket.load();
            return nextOf(t) < uint32_t(chunksOf(t));
        });
        sleeping.store(false);
        idle = 0;
    }
}

}  // namespace tool
