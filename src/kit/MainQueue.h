// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>

namespace kit {

// The main queue (dispatch_get_main_queue): tasks run one at a time on the
// main thread, from its event loop, in the order they were posted, whichever
// thread posted them. Posting never waits.
//
// The tasks are queued calls on the application object, so they run only
// while a QCoreApplication exists and its event loop turns; a task posted
// when there is none is dropped, and tasks still queued when the application
// object is destroyed never run. Each task object (with whatever it
// captures) lives until it has run or been dropped.
//
// One-time initialisation (dispatch_once) is std::call_once with a static
// std::once_flag; the kit adds nothing to it.
class MainQueue {
public:
    static void async(std::function<void()> task);

    MainQueue() = delete;
};

} // namespace kit
