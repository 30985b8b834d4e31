// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QApplication>

#include <functional>

// The one QApplication of a Qt test program. Linking the support library
// makes it before the first test runs; something that needs it earlier (a
// fixture's member, a static) makes it on first use. It is kept until the
// process ends: Qt does not like a second application once the first is
// gone while widgets of the first linger. Made lazily, so listing the tests
// needs no display. A test that wants another platform or scale sets
// QT_QPA_PLATFORM or QT_SCALE_FACTOR in its environment (CMake).
QApplication& testApplication();

// Runs whole turns of a real event loop, which is what ends an implicit
// transaction, until the condition holds or the time is up.
bool runEventLoopUntil(const std::function<bool()>& condition, int timeoutMs = 2000);

// One turn of a real event loop, at least.
void runEventLoopTurn();
