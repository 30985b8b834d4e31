// bare_qt_window: the least a Qt Widgets program does to put a window on
// screen, as the baseline of the window's start-up: one empty top-level
// window of the given size (the scanner's by default) with the scanner's
// frameless, translucent style, shown at once.
//
//   bare_qt_window [WIDTH HEIGHT]

#include <QApplication>
#include <QWidget>

#include <cstdlib>

namespace {
constexpr int scannerWidth = 400;
constexpr int scannerHeight = 420;
} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(argc == 3 ? std::atoi(argv[1]) : scannerWidth,
                  argc == 3 ? std::atoi(argv[2]) : scannerHeight);
    window.show();
    return QApplication::exec();
}
