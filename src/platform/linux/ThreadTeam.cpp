// SPDX-License-Identifier: Apache-2.0
#include "platform/ThreadTeam.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {
namespace {

unsigned processorsAvailable()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) {
        return 1;
    }
    return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
}

// The processors a helper may run on: this process's, but the one the caller
// runs on, when there are others. A new thread is placed beside its parent
// while the others are busy (on a shared machine, often), and the kernel's
// balancing moves it only milliseconds later: a team that lasts a few would
// share one processor all along.
bool awayFromCaller(cpu_set_t& set)
{
    CPU_ZERO(&set);
    const int current = ::sched_getcpu();
    if (current < 0 || ::sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) < 2) {
        return false;
    }
    CPU_CLR(current, &set);
    return true;
}

} // namespace

unsigned ThreadTeam::fullSize()
{
    return std::min(processorsAvailable(), maximumSize);
}

void ThreadTeam::run(unsigned size, const std::function<void(unsigned member)>& work)
{
    size = std::max(size, 1u);
    // A member that throws must not end the process from its own thread:
    // what it threw waits for the others to end, then goes to the caller.
    std::vector<std::exception_ptr> failures(size);
    const auto member = [&](unsigned index) {
        try {
            work(index);
        } catch (...) {
            failures[index] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(size - 1);
    unsigned started = 1;
    cpu_set_t others;
    const bool placed = size > 1 && awayFromCaller(others);
    try {
        for (; started < size; ++started) {
            helpers.emplace_back(member, started);
            if (placed) {
                ::pthread_setaffinity_np(helpers.back().native_handle(), sizeof others, &others);
            }
        }
    } catch (const std::system_error&) {
        // No thread to be had: the members left run here, after the first.
    }
    member(0);
    for (unsigned index = started; index < size; ++index) {
        member(index);
    }
    for (std::thread& helper : helpers) {
        helper.join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

} // namespace platform
