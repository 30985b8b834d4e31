// SPDX-License-Identifier: Apache-2.0
#include "kit/Application.h"

#include "kit/ApplicationDelegate.h"
#include "kit/EventTracker.h"
#include "kit/Interface.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace kit {

namespace {

// Keeps the one interface the running program has loaded and answers questions about its delegate,
// windows and pointer. The pointer here is not owned; setMainInterface changes it, and
// mainInterface, delegate and mainWindow give null while it is unset. The default bodies of the
// delegate protocol stand here too, and reopen relies on the one that agrees.
Interface* loadedInterface = nullptr;

bool anyWindowVisible()
{
    // Counts every top-level widget, not just the main window, so an open secondary window is
    // enough.
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            return true;
    }
    return false;
}

} // namespace

void ApplicationDelegate::applicationDidFinishLaunching(QApplication&) {}

void ApplicationDelegate::applicationWillTerminate(QApplication&) {}

bool ApplicationDelegate::applicationShouldHandleReopen(QApplication&, bool)
{
    return true;
}

Interface* Application::mainInterface()
{
    return loadedInterface;
}

void Application::setMainInterface(Interface* interface)
{
    loadedInterface = interface;
}

ApplicationDelegate* Application::delegate()
{
    return loadedInterface ? loadedInterface->applicationDelegate() : nullptr;
}

QWidget* Application::mainWindow()
{
    return loadedInterface ? loadedInterface->mainWindow() : nullptr;
}

void Application::reopen()
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    // Sampled before the delegate is asked: a window the delegate shows in its answer does not
    // stop the main window from being shown too.
    const bool visible = anyWindowVisible();
    if (ApplicationDelegate* d = delegate()) {
        if (!d->applicationShouldHandleReopen(*application, visible))
            return;
    }
    if (QWidget* window = mainWindow(); window && !visible) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

std::optional<Event>
Application::nextEventMatchingMask(EventMask mask, std::optional<std::chrono::milliseconds> until)
{
    EventTracker tracker(mask);
    return tracker.next(until);
}

QPointF Application::mouseLocation()
{
    return QCursor::pos();
}

} // namespace kit
