// SPDX-License-Identifier: Apache-2.0
// The main and global queues: where tasks run and in which order.

#include "qtsupport/TestApplication.h"

#include "kit/GlobalQueue.h"
#include "kit/MainQueue.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <mutex>
#include <vector>

// Observes the queues through what their tasks record. Main-queue tasks are delivered by turning
// the event loop and append to a plain vector, which holds only because they all run on one
// thread; global-queue tasks share a mutex and atomics. waitForDone must return before the results
// of global work are read or built on.
TEST(Queues, MainQueueTasksRunOnTheMainThreadInTheOrderPosted)
{
    QApplication& application = testApplication();
    std::vector<int> order;
    bool allOnMainThread = true;
    const auto record = [&](int n) {
        return [&, n] {
            allOnMainThread = allOnMainThread && QThread::currentThread() == application.thread();
            order.push_back(n);
        };
    };

    // Posted from the main thread, then from a worker, then from the main
    // thread again once the worker is done: one sequence, in posting order.
    kit::MainQueue::async(record(0));
    kit::GlobalQueue::async([&] {
        for (int n = 1; n <= 500; ++n)
            kit::MainQueue::async(record(n));
    });
    // Without this wait, task 501 could be posted ahead of some of the worker's 500.
    kit::GlobalQueue::waitForDone();
    kit::MainQueue::async(record(501));

    ASSERT_TRUE(runEventLoopUntil([&] { return order.size() == 502; }));
    std::vector<int> expected(502);
    for (int n = 0; n < 502; ++n)
        expected[n] = n;
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(allOnMainThread);
}

TEST(Queues, GlobalQueueTasksRunOffTheMainThreadConcurrently)
{
    QApplication& application = testApplication();
    std::mutex mutex;
    std::vector<QThread*> threads;
    std::atomic<int> running = 0, mostAtOnce = 0;
    for (int i = 0; i < 4; ++i) {
        kit::GlobalQueue::async([&] {
            const int now = ++running;
            int seen = mostAtOnce;
            // Raises the maximum without a lock: a failed exchange reloads seen, and the loop ends
            // once another task has recorded as much or more.
            while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
            }
            QThread::msleep(50);
            --running;
            std::lock_guard lock(mutex);
            threads.push_back(QThread::currentThread());
        });
    }
    kit::GlobalQueue::waitForDone();
    ASSERT_EQ(threads.size(), 4u);
    for (QThread* thread : threads)
        EXPECT_NE(thread, application.thread());
    // With a single ideal thread the tasks may run one after another, so overlap is not required.
    if (QThread::idealThreadCount() > 1) {
        EXPECT_GT(mostAtOnce.load(), 1);
    }
}
