// SPDX-License-Identifier: Apache-2.0
#include "kit/ApplicationMain.h"

#include "kit/Application.h"
#include "kit/ApplicationDelegate.h"
#include "kit/GlobalQueue.h"
#include "kit/Interface.h"

#include <QApplication>
#include <QWidget>

namespace kit {

// Runs the program from launch to exit status. The interface lives in an inner block, so its
// objects are destroyed while the QApplication still exists. It stays registered with Application
// from before the loader runs until the global queue has finished.
int applicationMain(int argc, char** argv, const InterfaceLoader& loadInterface)
{
    // QApplication keeps a reference to the count: this copy outlives it.
    int count = argc;
    QApplication application(count, argv);
    int status = 0;
    {
        Interface interface;
        // Registered first, so the loader and the awakeFromNib handlers can already reach it
        // through Application.
        Application::setMainInterface(&interface);
        if (loadInterface)
            loadInterface(interface);
        interface.awakeFromNib();

        if (QWidget* window = interface.mainWindow()) {
            window->show();
            window->raise();
            window->activateWindow();
        }
        // Read once, after loading: a delegate set later gets neither the launch nor the
        // termination notice, though reopen() would find it.
        ApplicationDelegate* delegate = interface.applicationDelegate();
        QObject::connect(&application, &QCoreApplication::aboutToQuit, &application,
                         [delegate, &application] {
                             if (delegate)
                                 delegate->applicationWillTerminate(application);
                         });
        if (delegate)
            delegate->applicationDidFinishLaunching(application);

        status = QApplication::exec();

        // Tasks on the global queue may still use the interface's objects.
        GlobalQueue::waitForDone();
        Application::setMainInterface(nullptr);
    }
    return status;
}

} // namespace kit
