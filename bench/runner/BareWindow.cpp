// SPDX-License-Identifier: Apache-2.0
// bare_qt_window: the least a Qt Widgets program does to put a window on
// screen, as the baseline of the window's start-up: one empty top-level
// window of the given size (the scanner's by default) with the scanner's
// frameless, translucent style, shown at once.
//
//   bare_qt_window [--text] [WIDTH HEIGHT]
//
// --text puts one line of text in it (a label): the least a window that has
// anything to say does. A text set before the window shows makes Qt start its
// accessibility bridge then, before the window maps; the empty window starts
// it only as it shows, after the map.

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstdlib>
#include <cstring>

namespace {
constexpr int scannerWidth = 400;
constexpr int scannerHeight = 420;
} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const bool withText = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    const int first = withText ? 2 : 1;
    const bool sized = argc == first + 2;
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(sized ? std::atoi(argv[first]) : scannerWidth,
                  sized ? std::atoi(argv[first + 1]) : scannerHeight);
    if (withText) {
        auto* text = new QLabel(&window);
        text->setGeometry(16, 246, 368, 30);
        text->setText(QStringLiteral("WireLurker"));
    }
    window.show();
    return QApplication::exec();
}
