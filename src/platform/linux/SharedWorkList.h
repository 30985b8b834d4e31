// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

// Work shared by a fixed team of threads, each of which may add more as it
// goes: a stack, so that what was added last is taken first. A thread hands
// in what its last item gave (nothing at the start) and takes the next item
// in one step; it waits while the stack is empty and others are still busy,
// since they may add more, and the work is over when the stack is empty and
// no one is busy.
template <class Item>
class SharedWorkList {
public:
    explicit SharedWorkList(std::vector<Item> start)
        : stack_(std::move(start))
    {
    }

    // Adds first (its items below those of added) and then added, and takes
    // the next item; none when the work is over. finishedOne says that the
    // caller took an item before, which it has now done with.
    std::optional<Item> exchange(std::optional<Item>& first, std::vector<Item>& added,
                                 bool finishedOne)
    {
        std::unique_lock lock(mutex_);
        busy_ -= finishedOne ? 1 : 0;
        if (first) {
            stack_.push_back(std::move(*first));
            first.reset();
        }
        for (Item& item : added) {
            stack_.push_back(std::move(item));
        }
        added.clear();
        while (stack_.empty() && busy_ > 0) {
            ++waiting_;
            wake_.wait(lock);
            --waiting_;
        }
        if (stack_.empty()) {
            wake_.notify_all();
            return std::nullopt;
        }
        std::optional<Item> next(std::move(stack_.back()));
        stack_.pop_back();
        ++busy_;
        for (std::size_t woken = 0; woken < waiting_ && woken < stack_.size(); ++woken) {
            wake_.notify_one();
        }
        return next;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Item> stack_;
    std::size_t busy_ = 0;
    std::size_t waiting_ = 0;
};

} // namespace platform
