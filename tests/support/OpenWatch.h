// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

// Watches files for being opened for reading or writing. Opening with O_PATH,
// which reaches a file without opening it, is not seen: what the watch sees
// is what a device's or a FIFO's own open would have seen.
class OpenWatch {
public:
    explicit OpenWatch(const std::vector<std::string>& paths);
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool watching() const { return watching_; }
    // Whether any of the files was opened since the watch began.
    bool sawAnOpen() const;

private:
    int fd_;
    bool watching_ = true;
};
