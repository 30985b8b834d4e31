// SPDX-License-Identifier: Apache-2.0
#pragma once

class QApplication;

namespace kit {

// The application delegate protocol (NSApplicationDelegate), each operation
// optional: the defaults do nothing. The interface names the delegate
// (Interface::setApplicationDelegate); the application main function sends:
//
// - applicationDidFinishLaunching once the window is shown, just before the
//   event loop starts;
// - applicationWillTerminate when the event loop is about to end;
// - applicationShouldHandleReopen when Application::reopen() is called (a
//   Linux desktop sends no reopen of its own; whatever brings the running
//   program back to the user calls it). Returning true lets the application
//   go on with its own handling: showing the main window when none is
//   visible.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual void applicationDidFinishLaunching(QApplication& application);
    virtual void applicationWillTerminate(QApplication& application);
    virtual bool applicationShouldHandleReopen(QApplication& application, bool hasVisibleWindows);

protected:
    ApplicationDelegate() = default;
    ApplicationDelegate(const ApplicationDelegate&) = default;
    ApplicationDelegate& operator=(const ApplicationDelegate&) = default;
};

} // namespace kit
