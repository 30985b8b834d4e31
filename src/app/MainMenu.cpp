#include "app/MainMenu.h"

#include "AppDelegate.h"
#include "Common/Extesion/NSColor+Extension.h"
#include "Controller/MainWindow/HXOpaqueWindow.h"
#include "platform/kit/Interface.h"

#include "ui_MainMenu.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSvgRenderer>

namespace {

constexpr unsigned windowStyle =
    kit::TitledWindowMask | kit::ClosableWindowMask | kit::MiniaturizableWindowMask;
const QString windowTitle = QStringLiteral("WireLurker Scanner");

// The window is made with the shell's shortest title bar above this
// rectangle and keeps its frame when the bar grows to 40 points on waking;
// so the rectangle leaves room for the difference below the content.
// The window opens in the middle of the main screen.
QRect contentRectFor(QSize content)
{
    const int shortestBar = static_cast<int>(kit::TitleBarWindow::minimumTitleBarHeight);
    const int growth = static_cast<int>(HXOpaqueWindow::titleBarHeightInPoints) - shortestBar;
    QRect rect(QPoint(0, 0), content + QSize(0, growth));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect frame = rect.adjusted(0, -shortestBar, 0, 0);
        rect.translate(screen->availableGeometry().center() - frame.center());
    }
    return rect;
}

// Drawn here rather than through Qt's SVG icon plugin, which would be loaded
// for this one picture before the window could show.
QIcon applicationIcon()
{
    QSvgRenderer renderer(QStringLiteral(":/icons/wirelurker-scanner.svg"));
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

void loadMainMenu(kit::Interface& nib)
{
    QGuiApplication::setApplicationDisplayName(windowTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral("wirelurker-scanner"));
    QApplication::setWindowIcon(applicationIcon());

    Ui::MainMenu ui;
    auto* content = new QWidget;
    ui.setupUi(content); // sized as the interface file records it

    auto* window = nib.add(std::make_unique<HXOpaqueWindow>(
        contentRectFor(content->size()), windowStyle, kit::BackingStoreType::Buffered, false));
    window->setWindowTitle(windowTitle);
    window->setBackgroundColor(HEX::colorWithHex(HEX::windowWhite));
    window->setContentView(content);

    auto* delegate = nib.add(std::make_unique<AppDelegate>());
    delegate->operateButton = ui.operateButton;
    delegate->animationView = ui.animationView;
    delegate->resultTextField = ui.resultTextField;
    delegate->setWindow(window);
    ui.operateButton->setAction(delegate, &AppDelegate::operateAction);

    nib.setMainWindow(window);
    nib.setApplicationDelegate(delegate);
}
