// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>

namespace kit {

// The global concurrent queue of default priority
// (dispatch_get_global_queue): tasks run on the threads of Qt's global
// thread pool, several at once when several are posted, in no promised
// order. Posting never waits. A task that has to touch widgets posts that
// part to the MainQueue.
class GlobalQueue {
public:
    static void async(std::function<void()> task);

    // Waits until every task posted so far has finished. The application
    // main function calls it after the event loop ends, so that no task
    // outlives the objects it was given; tests call it to let work finish.
    static void waitForDone();

    GlobalQueue() = delete;
};

} // namespace kit
