// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>

// Drives every Qt animation (layer animations included) by hand while it
// lives: time stands still until advance() moves it, so a test can look at
// an animation half-way and at its end without waiting. Header-only, for
// any test that animates layers.
class ManualAnimationClock : public QAnimationDriver {
public:
    ManualAnimationClock() { install(); }
    ~ManualAnimationClock() override { uninstall(); }

    qint64 elapsed() const override { return now_; }

    // Lets animations started since the last call register (Qt starts them
    // from the event loop), then moves time on and updates them.
    void advance(qint64 milliseconds)
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        now_ += milliseconds;
        QAnimationDriver::advance();
    }

private:
    qint64 now_ = 0;
};
