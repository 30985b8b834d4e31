// SPDX-License-Identifier: Apache-2.0
#include "kit/GlobalQueue.h"

#include <QThreadPool>

namespace kit {

// Hands non-empty tasks to Qt's global thread pool, and blocks on request until that pool is idle.
void GlobalQueue::async(std::function<void()> task)
{
    if (task)
        QThreadPool::globalInstance()->start(std::move(task));
}

void GlobalQueue::waitForDone()
{
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace kit
