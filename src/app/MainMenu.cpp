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
#include <QSvgRenderer>

namespace {

constexpr unsigned windowStyle =
    kit::TitledWindowMask | kit::ClosableWindowMask | kit::MiniaturizableWindowMask;
const QString windowTitle = QStringLiteral("WireLurker Scanner");

// The window is made with the shell's shortest title bar above this
// rectangle and keeps its frame when the bar grows to 40 points on waking;
// so the rectangle leaves room for the difference below the content.
QRect contentRectFor(QSize content)
{
    const int shortestBar = static_cast<int>(kit::TitleBarWindow::minimumTitleBarHeight);
    const int growth = static_cast<int>(HXOpaqueWindow::titleBarHeightInPoints) - shortestBar;
    return {QPoint(0, shortestBar), content + QSize(0, growth)};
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
    window->setDefaultButton(ui.operateButton);
    // In the middle of the main screen, and all of its title bar on it.
    window->center();

    auto* delegate = nib.add(std::make_unique<AppDelegate>());
    delegate->operateButton = ui.operateButton;
    delegate->animationView = ui.animationView;
    delegate->resultTextField = ui.resultTextField;
    delegate->setWindow(window);
    ui.operateButton->setAction(delegate, &AppDelegate::operateAction);

    nib.setMainWindow(window);
    nib.setApplicationDelegate(delegate);
}
