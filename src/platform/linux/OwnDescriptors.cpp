// SPDX-License-Identifier: Apache-2.0
#include "platform/linux/OwnDescriptors.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace platform::OwnDescriptors {
namespace {

// Keeps one descriptor of this process's descriptor folder: folder() opens it on the first call
// and registers a fork handler that replaces it in each child.
std::atomic<int> descriptorsFolder{-1};

void openDescriptorsFolder()
{
    // The new number goes in before the old is closed, so folder() never loads a closed one.
    const int old =
        descriptorsFolder.exchange(::open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (old >= 0) {
        ::close(old);
    }
}

} // namespace

int folder()
{
    static const bool opened = [] {
        openDescriptorsFolder();
        return pthread_atfork(nullptr, nullptr, openDescriptorsFolder) == 0;
    }();
    static_cast<void>(opened);
    return descriptorsFolder.load(std::memory_order_relaxed);
}

std::string nameOf(int fd)
{
    return std::to_string(fd);
}

std::string pathOf(int fd)
{
    return "/proc/self/fd/" + nameOf(fd);
}

} // namespace platform::OwnDescriptors
