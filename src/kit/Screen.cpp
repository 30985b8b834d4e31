// SPDX-License-Identifier: Apache-2.0
#include "kit/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace kit {

// Asks Qt for the primary screen's pixel ratio, but only once a GUI application object exists to
// answer.
double Screen::mainBackingScaleFactor()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 1.0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace kit
