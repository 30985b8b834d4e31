// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/ApplicationMain.h"
#include "kit/Event.h"

#include <QPointF>

#include <chrono>
#include <optional>

class QWidget;

namespace kit {

class ApplicationDelegate;
class Interface;

// What the program asks of the running application (NSApp) beyond Qt's own
// QApplication. Main thread only.
class Application {
public:
    // The interface that applicationMain loaded; null outside it.
    static Interface* mainInterface();
    static ApplicationDelegate* delegate();
    static QWidget* mainWindow();

    // The user asks for the running application again: asks the delegate
    // (applicationShouldHandleReopen with whether any window is visible)
    // and, when it agrees and no window is visible, shows the main window.
    static void reopen();

    // Event tracking for loops that follow the mouse themselves (a window
    // that runs its own drag loop, nextEventMatchingMask:untilDate:inMode:
    // dequeue: with dequeue YES). Waits, processing the event loop, for the
    // next mouse event of a type in `mask`, takes it off the queue and
    // returns it: no widget receives it. Gives none when the time runs out
    // (no limit when none is given) or the application is quitting.
    //
    // While it waits, the keyboard, wheel and mouse events of other types
    // that arrive are held back and delivered afterwards, in order;
    // painting, timers and posted tasks run as usual.
    static std::optional<Event>
    nextEventMatchingMask(EventMask mask,
                          std::optional<std::chrono::milliseconds> until = std::nullopt);

    // The pointer's position in global screen coordinates (NSEvent
    // mouseLocation). Screen coordinates are Qt's: origin at the top left
    // of the virtual desktop, y growing downward; a displacement keeps its
    // meaning under both conventions, which is all a drag loop needs.
    static QPointF mouseLocation();

    Application() = delete;

private:
    friend int applicationMain(int, char**, const InterfaceLoader&);
    static void setMainInterface(Interface* interface);
};

} // namespace kit
