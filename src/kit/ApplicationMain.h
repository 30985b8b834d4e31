// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>

namespace kit {

class Interface;

// Builds the objects of the application's main interface file into the
// Interface it is given (see Interface).
using InterfaceLoader = std::function<void(Interface& interface)>;

// The application main function (NSApplicationMain). `main` hands it argc
// and argv unchanged, with the application's interface loader:
//
//     int main(int argc, char* argv[])
//     {
//         return kit::applicationMain(argc, argv, loadMainMenu);
//     }
//
// It creates the QApplication from argc and argv, runs the loader, sends
// awakeFromNib to every loaded object that defines it (NibObject), shows the
// main window, brings it to the front, tells the application delegate that
// launching has finished and runs the event loop until the application
// quits (by default when its last window closes). Then it tells the delegate
// that the application will terminate, waits for the tasks still running on
// the GlobalQueue, destroys the interface's objects and the application, and
// returns the event loop's exit status.
//
// While it runs, Application reaches the loaded interface.
int applicationMain(int argc, char** argv, const InterfaceLoader& loadInterface);

} // namespace kit
