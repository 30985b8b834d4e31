// SPDX-License-Identifier: Apache-2.0
#include "app/MainMenu.h"

#include "AppDelegate.h"
#include "Common/Extesion/NSColor+Extension.h"
#include "Controller/MainWindow/HXOpaqueWindow.h"
#include "kit/Interface.h"
#include "kit/RenderedPicture.h"
#include "kit/SvgPicture.h"

#include "ui_MainMenu.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace {

constexpr unsigned windowStyle =
    kit::TitledWindowMask | kit::ClosableWindowMask | kit::MiniaturizableWindowMask;
// The desktop entry's Name[zh_CN]; its English is the entry's Name.
const char* const windowTitle = QT_TRANSLATE_NOOP("MainMenu", "WireLurker 病毒查杀");

// The window is made with the shell's shortest title bar above this
// rectangle and keeps its frame when the bar grows to 40 points on waking;
// so the rectangle leaves room for the difference below the content.
QRect contentRectFor(QSize content)
{
    const int shortestBar = static_cast<int>(kit::TitleBarWindow::minimumTitleBarHeight);
    const int growth = static_cast<int>(HXOpaqueWindow::titleBarHeightInPoints) - shortestBar;
    return {QPoint(0, shortestBar), content + QSize(0, growth)};
}

constexpr int iconPixels = WIRELURKER_ICON_PIXELS;

// The window manager takes the icon before the window maps, so its pixels
// were drawn when the program was built; the SVG is drawn here only when the
// build left none that this machine reads (not through Qt's SVG icon engine,
// a plugin of its own).
QIcon applicationIcon()
{
    QImage picture =
        kit::RenderedPicture::fromResource(QStringLiteral(":/icons/wirelurker-scanner.pixels"));
    if (picture.isNull())
        picture = kit::SvgPicture::renderedInto(QStringLiteral(":/icons/wirelurker-scanner.svg"),
                                                QSize(iconPixels, iconPixels));
    return QIcon(QPixmap::fromImage(picture));
}

} // namespace

void loadMainMenu(kit::Interface& nib)
{
    const QString title = QCoreApplication::translate("MainMenu", windowTitle);
    QGuiApplication::setApplicationDisplayName(title);
    QGuiApplication::setDesktopFileName(QStringLiteral("wirelurker-scanner"));
    QApplication::setWindowIcon(applicationIcon());

    Ui::MainMenu ui;
    auto* content = new QWidget;
    ui.setupUi(content); // sized as the interface file records it
    ui.operateButton->setAccessibleDescription(ui.resultTextField->text());

    auto* window = nib.add(std::make_unique<HXOpaqueWindow>(
        contentRectFor(content->size()), windowStyle, kit::BackingStoreType::Buffered, false));
    window->setWindowTitle(title);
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
