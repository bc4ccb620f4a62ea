/*
 * Pins the main thread to one processor and lets threads started through startThread undo that
 * pin. The first bind records the thread's original processor set, under a lock it shares with
 * releaseThreadBinding. A new thread starts with its creator's affinity, so each thread from
 * startThread restores the recorded set before its body runs.
 */
#include "thread.h"

#include "log.h"

#include <mutex>
#include <pthread.h>
#include <sched.h>

namespace glint {

namespace {

std::mutex bindingLock;
bool haveOriginal = false;
cpu_set_t originalSet;

// The low 32 processors of a set as a mask, the form the log shows.
unsigned lowMask(const cpu_set_t& set) {
    unsigned mask = 0;
    for (int cpu = 0; cpu < 32; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            mask |= 1u << cpu;
    }
    return mask;
}

} // namespace

void bindMainThreadToFirstCpu() {
    std::lock_guard<std::mutex> hold(bindingLock);
    cpu_set_t current;
    CPU_ZERO(&current);
    if (pthread_getaffinity_np(pthread_self(), sizeof current, &current) != 0)
        return;
    int first = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE && first < 0; ++cpu) {
        if (CPU_ISSET(cpu, &current))
            first = cpu;
    }
    if (first < 0)
        return;
    // Only the first call records the set, so a second bind still restores the full one.
    if (!haveOriginal) {
        originalSet = current;
        haveOriginal = true;
    }
    unsigned previous = lowMask(current);
    // The thread is already on one processor, so nothing changes and only the mask is logged.
    if (CPU_COUNT(&current) == 1) {
        logMessage("System: cpu mask is 0x%X", previous);
        return;
    }
    cpu_set_t single;
    CPU_ZERO(&single);
    CPU_SET(first, &single);
    if (pthread_setaffinity_np(pthread_self(), sizeof single, &single) == 0)
        logMessage("System: main thread bound to first cpu; cpu mask is 0x%X", previous);
}

void releaseThreadBinding() {
    std::lock_guard<std::mutex> hold(bindingLock);
    if (haveOriginal)
        pthread_setaffinity_np(pthread_self(), sizeof originalSet, &originalSet);
}

std::thread startThread(std::function<void()> body) {
    return std::thread([body = std::move(body)] {
        // This runs on the new thread, so it widens only that thread. Before any bind, it leaves
        // the inherited set alone.
        releaseThreadBinding();
        body();
    });
}

} // namespace glint
