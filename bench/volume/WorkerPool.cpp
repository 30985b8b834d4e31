// SPDX-License-Identifier: Apache-2.0
#include "WorkerPool.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace WorkerPool {

// Calls work once for each index below count, unless a call throws. The calling thread takes part,
// so threads - 1 are started, and 0 or 1 runs everything on the caller.
void forEach(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto run = [&] {
        // Testing stop first means no new index is claimed after a failure; calls already running
        // finish.
        for (std::size_t index; !stop && (index = next++) < count;) {
            try {
                work(index);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureMutex);
                if (!failure) {
                    failure = std::current_exception();
                }
                stop = true;
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < threads; ++i) {
        pool.emplace_back(run);
    }
    run();
    for (std::thread& thread : pool) {
        thread.join();
    }
    // Only the first exception is kept, and it is rethrown once every thread has been joined.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace WorkerPool
