#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// One QApplication for the whole test program, made on first use and kept
// until the process ends (Qt does not like a second one after the first is
// gone while widgets of the first linger).
inline QApplication& kitApplication()
{
    static int argc = 1;
    static char name[] = "kit-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// Runs whole turns of a real event loop, which is what ends an implicit
// transaction, until the condition holds or the time is up.
inline bool runEventLoopUntil(const std::function<bool()>& condition, int timeoutMs = 2000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// One turn of a real event loop, at least.
inline void runEventLoopTurn()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}
