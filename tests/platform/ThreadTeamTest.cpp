// SPDX-License-Identifier: Apache-2.0
// The team of threads the walk and the scan's tests share.

#include "platform/ThreadTeam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

using platform::ThreadTeam;

// Runs teams of different sizes and checks which threads do the work and how an exception gets
// out. The run call returns or throws only after its members have ended, so the tests read what
// the members wrote without taking the lock.
TEST(ThreadTeam, CallsEachMemberOnceTheFirstOnTheCallingThread)
{
    // A team of 0 still runs one member, on the calling thread.
    for (const unsigned size : {0u, 1u, 5u}) {
        std::mutex lock;
        // A multiset keeps duplicates, so a member called twice raises the size, and the set made
        // from it below reveals a number that stands in for a missing one.
        std::multiset<unsigned> members;
        std::set<std::thread::id> threads;
        std::thread::id first;
        ThreadTeam::run(size, [&](unsigned member) {
            const std::lock_guard hold(lock);
            members.insert(member);
            threads.insert(std::this_thread::get_id());
            if (member == 0) {
                first = std::this_thread::get_id();
            }
        });
        const unsigned expected = std::max(size, 1u);
        EXPECT_EQ(members.size(), expected) << size;
        EXPECT_EQ(std::set<unsigned>(members.begin(), members.end()).size(), expected) << size;
        EXPECT_EQ(threads.size(), expected) << size;
        EXPECT_EQ(first, std::this_thread::get_id()) << size;
    }
}

TEST(ThreadTeam, ThrowsWhatAMemberThrewOnceAllHaveEnded)
{
    std::atomic<unsigned> ended{0};
    const auto work = [&](unsigned member) {
        if (member == 2) {
            throw std::runtime_error("member 2");
        }
        // The delay lets the others outlast the throw; an exception passed on too early would find
        // fewer than 3 of them ended.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++ended;
    };
    EXPECT_THROW(
        {
            try {
                ThreadTeam::run(4, work);
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(ended.load(), 3u);
                EXPECT_STREQ(error.what(), "member 2");
                // Thrown on so that EXPECT_THROW sees it; the inner catch is there only to look at
                // the counter at that moment.
                throw;
            }
        },
        std::runtime_error);
}
