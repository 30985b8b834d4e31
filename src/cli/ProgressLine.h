// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/BundleWalk.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// A line on a terminal that shows how far the walk of a volume has come while
// it runs: the folders walked and the bundles found and tested. It appears
// only when the walk has taken longer than the delay, is redrawn a few times
// a second, and is wiped when the object goes, so that the report that
// follows stands alone. Written to anything but a terminal it never appears.
class ProgressLine {
public:
    static constexpr std::chrono::milliseconds defaultDelay{1000};
    static constexpr std::chrono::milliseconds redrawInterval{100};

    ProgressLine(const platform::BundleWalk::Progress& progress, int fd,
                 std::chrono::milliseconds delay = defaultDelay);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // What the line says.
    static std::string text(std::uint64_t folders, std::uint64_t found, std::uint64_t tested);
    // The bytes that draw the line anew over what was there, and that wipe it.
    static std::string redrawn(const std::string& text);
    static const std::string wipe;

private:
    void show();
    void write(const std::string& bytes) const;

    const platform::BundleWalk::Progress& progress_;
    const int fd_;
    const std::chrono::milliseconds delay_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool drawn_ = false;
    std::thread thread_;
};
