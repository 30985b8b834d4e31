// SPDX-License-Identifier: Apache-2.0
#include "cli/ProgressLine.h"

#include <unistd.h>

#include <cerrno>

// Back to the start of the line, and everything after the cursor cleared.
const std::string ProgressLine::wipe = "\r\x1b[K";

ProgressLine::ProgressLine(const platform::BundleWalk::Progress& progress, int fd,
                           std::chrono::milliseconds delay)
    : progress_(progress)
    , fd_(fd)
    , delay_(delay)
{
    // With a descriptor that is no terminal, -1 included, no thread starts and the destructor has
    // nothing to stop or wipe.
    if (::isatty(fd_)) {
        thread_ = std::thread([this] { show(); });
    }
}

ProgressLine::~ProgressLine()
{
    if (!thread_.joinable()) {
        return;
    }
    {
        // Set under the mutex, so the stop cannot fall between show()'s check of the flag and its
        // going to sleep, which would delay the join until the wait times out.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // Read without the lock, as the joined thread can no longer change it.
    if (drawn_) {
        write(wipe);
    }
}

std::string ProgressLine::text(std::uint64_t folders, std::uint64_t found, std::uint64_t tested)
{
    return "wirelurker-cli: " + std::to_string(folders) + " folders walked, " +
           std::to_string(found) + " bundles found, " + std::to_string(tested) + " tested";
}

std::string ProgressLine::redrawn(const std::string& text)
{
    return "\r" + text + "\x1b[K";
}

void ProgressLine::show()
{
    std::unique_lock lock(mutex_);
    // True means the stop came within the delay: a short walk ends without drawing anything.
    if (wake_.wait_for(lock, delay_, [this] { return stop_; })) {
        return;
    }
    do {
        // Relaxed loads suffice for display; the three counts may be from slightly different
        // moments.
        write(redrawn(text(progress_.foldersWalked.load(std::memory_order_relaxed),
                           progress_.bundlesFound.load(std::memory_order_relaxed),
                           progress_.bundlesTested.load(std::memory_order_relaxed))));
        drawn_ = true;
    } while (!wake_.wait_for(lock, redrawInterval, [this] { return stop_; }));
}

// A line that cannot be drawn is no reason to stop the scan.
void ProgressLine::write(const std::string& bytes) const
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        // A short write resumes where it ended: 20 of 60 bytes taken leaves 40 for the next call.
        done += static_cast<std::size_t>(written);
    }
}
