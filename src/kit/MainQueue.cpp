// SPDX-License-Identifier: Apache-2.0
#include "kit/MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace kit {

void MainQueue::async(std::function<void()> task)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || !task)
        return;
    // Queued calls are posted events of one priority, and Qt delivers those
    // in the order they were posted.
    QMetaObject::invokeMethod(application, std::move(task), Qt::QueuedConnection);
}

} // namespace kit
