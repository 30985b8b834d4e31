// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <functional>

// Runs work(0) ... work(count - 1) on a few threads, each index once; the
// first exception thrown is rethrown once every thread has stopped.
namespace WorkerPool {

void forEach(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work);

} // namespace WorkerPool
