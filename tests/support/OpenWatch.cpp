// SPDX-License-Identifier: Apache-2.0
#include "support/OpenWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

// Puts an inotify watch on each path and later asks whether any event has queued up. One path that
// cannot be watched makes watching() false for good.
OpenWatch::OpenWatch(const std::vector<std::string>& paths)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    for (const std::string& path : paths) {
        watching_ = watching_ && fd_ >= 0 &&
                    inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_DONT_FOLLOW) >= 0;
    }
}

OpenWatch::~OpenWatch()
{
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool OpenWatch::sawAnOpen() const
{
    alignas(inotify_event) char events[4096];
    // The descriptor does not block, so an empty queue fails the read and counts as no open.
    return read(fd_, events, sizeof events) > 0;
}
