// SPDX-License-Identifier: Apache-2.0
// window_shot OUT.png: the program's window as the window system shows it,
// taken with the widget library's own snapshot, for the screenshots the
// metainfo points to. Run on a real X server (support/with-xvfb), in the
// locale whose texts the picture is to show.

#include "Common/Extesion/NSWindow+Extesion.h"
#include "app/MainMenu.h"
#include "app/WindowLanguage.h"
#include "kit/Interface.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: window_shot OUT.png\n", stderr);
        return 2;
    }
    // As the program starts: its translation, its interface, woken and shown.
    WindowLanguage::install(application);
    kit::Interface nib;
    loadMainMenu(nib);
    nib.awakeFromNib();
    QWidget* window = nib.mainWindow();
    if (!window) {
        std::fputs("window_shot: the interface made no main window\n", stderr);
        return 1;
    }
    window->show();

    // Mapped and exposed first (windowImage waits for that); then a little
    // longer, for the paints the exposure brings.
    Extesion::windowImage(*window);
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();

    const QImage shot = Extesion::windowImage(*window);
    if (shot.isNull() || !shot.save(arguments[1], "PNG")) {
        std::fprintf(stderr, "window_shot: no picture of the window saved to %s\n",
                     qPrintable(arguments[1]));
        return 1;
    }
    return 0;
}
