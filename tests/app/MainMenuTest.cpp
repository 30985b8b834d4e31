// SPDX-License-Identifier: Apache-2.0
// The main interface as the program loads it: what it makes, how it connects
// the controller, and the window it opens with.

#include "ControllerDoubles.h"
#include "qtsupport/TestApplication.h"

#include "AppDelegate.h"
#include "Common/Button/HXBlueButton.h"
#include "Controller/DuplicateView/HXDuplicateDropView.h"
#include "Controller/MainWindow/HXOpaqueWindow.h"
#include "app/MainMenu.h"
#include "kit/Button.h"
#include "kit/GlobalQueue.h"
#include "kit/Interface.h"
#include "kit/Layer.h"
#include "kit/NamedImage.h"
#include "kit/RenderedPicture.h"
#include "kit/SvgPicture.h"
#include "support/RootedTree.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QTest>

namespace {

class MainMenu : public testing::Test {
protected:
    MainMenu()
    {
        loadMainMenu(nib);
        nib.awakeFromNib();
        window = dynamic_cast<HXOpaqueWindow*>(nib.mainWindow());
        delegate = dynamic_cast<AppDelegate*>(nib.applicationDelegate());
    }
    ~MainMenu() override { kit::GlobalQueue::waitForDone(); }

    QApplication& application = testApplication();
    RootedTree tree; // a press scans the test tree
    kit::Interface nib;
    HXOpaqueWindow* window = nullptr;
    AppDelegate* delegate = nullptr;
};

// Where a widget of the content view lies, in the content view's coordinates.
QRect placeOf(const QWidget& widget, const QWidget& content)
{
    return QRect(widget.mapTo(&content, QPoint(0, 0)), widget.size());
}

} // namespace

TEST_F(MainMenu, MakesTheWindowAndTheControllerAndConnectsAllFourFields)
{
    ASSERT_NE(window, nullptr);
    ASSERT_NE(delegate, nullptr);
    ASSERT_TRUE(delegate->operateButton && delegate->animationView && delegate->resultTextField);
    EXPECT_EQ(delegate->window(), window);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             delegate->operateButton, delegate->animationView, delegate->resultTextField})
        EXPECT_TRUE(window->contentView()->isAncestorOf(widget));
    // Woken: the title bar is the main window's, the view has its layers.
    EXPECT_EQ(window->titleBarHeight(), 40.0);
    EXPECT_NE(delegate->animationView->duplicateBackLayer(), nullptr);

    // The button's action is the controller's: a press starts a scan.
    delegate->operateButton->click();
    EXPECT_FALSE(delegate->operateButton->isEnabled());
    EXPECT_EQ(delegate->resultTextField->text(), QStringLiteral("正在扫描WireLurker病毒..."));
    ASSERT_TRUE(runEventLoopUntil([&] { return delegate->operateButton->isEnabled(); }, 10000));
    EXPECT_EQ(delegate->operateButton->tag(), AppDelegate::Safe);
}

TEST_F(MainMenu, OpensReadyWithTheProgressViewAboveTheTextAboveTheButton)
{
    kit::Button& button = *delegate->operateButton;
    QLabel& text = *delegate->resultTextField;
    HXDuplicateDropView& view = *delegate->animationView;
    EXPECT_EQ(button.tag(), 0);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.title(), QStringLiteral("开始扫描"));
    EXPECT_EQ(text.text(), QStringLiteral("WireLurker病毒爆发\uFF0C一键查杀\uFF01"));
    EXPECT_EQ(view.imageLayer()->contents(), kit::NamedImage::imageNamed("defaults"));
    EXPECT_FALSE(window->isOpaque());
    EXPECT_FALSE(window->styleMask() & kit::ResizableWindowMask);

    const QWidget& content = *window->contentView();
    const QRect viewPlace = placeOf(view, content);
    const QRect textPlace = placeOf(text, content);
    const QRect buttonPlace = placeOf(button, content);
    EXPECT_EQ(viewPlace.size(), QSize(200, 200)); // the ring frames the 200 x 200 picture
    for (const QRect& place : {viewPlace, textPlace, buttonPlace}) {
        EXPECT_TRUE(content.rect().contains(place));
        EXPECT_LE(std::abs(place.center().x() - content.rect().center().x()), 1);
    }
    EXPECT_LT(viewPlace.top(), content.height() / 4);
    EXPECT_LE(viewPlace.bottom(), textPlace.top());
    EXPECT_LE(textPlace.bottom(), buttonPlace.top());

    // The longest text and title fit their widgets whole.
    const QString longestText = QStringLiteral("发现了WireLurker病毒\uFF0C请立即清除\uFF01");
    EXPECT_LE(QFontMetrics(text.font()).horizontalAdvance(longestText), text.width());
    EXPECT_LE(QFontMetrics(text.font()).height(), text.height());
    EXPECT_LT(QFontMetrics(button.font()).horizontalAdvance(QStringLiteral("开始扫描")),
              button.width() - 20);
}

// The operate button is the green-outlined blue button: green while it can be
// pressed, the grey disabled look while a scan runs, green again after.
TEST_F(MainMenu, TheOperateButtonShowsTheBlueButtonsLooksThroughAScan)
{
    auto* button = qobject_cast<HXBlueButton*>(delegate->operateButton.data());
    ASSERT_NE(button, nullptr);
    const auto titleColor = [&] { return button->attributedTitle().foregroundColorAt(0); };
    EXPECT_EQ(titleColor(), QColor(0x50, 0xB4, 0x65));
    EXPECT_EQ(button->image(), button->defaultImage());
    EXPECT_EQ(button->image().size(), button->size());

    button->click();
    EXPECT_EQ(titleColor(), QColor(0xCF, 0xD8, 0xDD));
    EXPECT_EQ(button->image(), button->disableImage());
    EXPECT_TRUE(static_cast<QWidget*>(button)->isEnabled()); // the control itself stays enabled
    ASSERT_TRUE(runEventLoopUntil([&] { return button->isEnabled(); }, 10000));
    EXPECT_EQ(button->title(), QStringLiteral("完成"));
    EXPECT_EQ(titleColor(), QColor(0x50, 0xB4, 0x65));
    EXPECT_EQ(button->image(), button->defaultImage());
}

// The text's own pixels, where a glyph covers them whole, are its grey.
TEST_F(MainMenu, TheResultTextIsDrawnInItsSlateGrey)
{
    QLabel& text = *delegate->resultTextField;
    QImage image(text.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    text.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 255) {
                ++covered;
                EXPECT_EQ(pixel, qRgb(0x61, 0x6C, 0x72)) << x << "," << y;
            }
        }
    }
    EXPECT_GT(covered, 20);
}

// The window's pictures were drawn when the program was built, to the pixel
// as drawing their SVGs gives them: the progress view's at scales 1 and 2,
// and the icon the window manager takes.
TEST_F(MainMenu, ItsPicturesWereDrawnAheadAsTheirSvgsDraw)
{
    for (const char* name : {"defaults", "good", "warn"}) {
        for (int scale : {1, 2}) {
            const QImage drawn = kit::RenderedPicture::fromResource(
                kit::RenderedPicture::pathAtScale(QStringLiteral(":/pictures/") + name, scale));
            ASSERT_FALSE(drawn.isNull()) << name << scale;
            EXPECT_EQ(drawn.devicePixelRatio(), scale);
            EXPECT_EQ(drawn, kit::SvgPicture::rendered(
                                 QStringLiteral(":/pictures/%1.svg").arg(name), scale))
                << name << scale;
            EXPECT_EQ(kit::NamedImage::imageNamed(name, scale), drawn);
        }
    }
    const QImage icon =
        kit::RenderedPicture::fromResource(QStringLiteral(":/icons/wirelurker-scanner.pixels"));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon, kit::SvgPicture::renderedInto(QStringLiteral(":/icons/wirelurker-scanner.svg"),
                                                  icon.size()));
    EXPECT_EQ(QApplication::windowIcon().pixmap(icon.size()).toImage(), icon);
}

TEST_F(MainMenu, TheWindowHasAFixedSizeAndOpensInTheMiddleOfTheScreen)
{
    EXPECT_EQ(window->size(), QSize(400, 420));
    EXPECT_EQ(window->minimumSize(), window->size());
    EXPECT_EQ(window->maximumSize(), window->size());
    const QRect available = window->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(window->frame())) << "the title bar on screen";
    EXPECT_LE((window->frame().center() - available.center()).manhattanLength(), 1);
}

TEST_F(MainMenu, ReturnAndEnterPressTheOperateButtonOnlyWhileItCanBePressed)
{
    kit::Button& button = *delegate->operateButton;
    window->makeKeyAndOrderFront();
    // Active for the widgets too, which is what key equivalents go by.
    ASSERT_TRUE(runEventLoopUntil([&] { return window->isActiveWindow(); }));

    // A scan is the only way from ready to safe.
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(runEventLoopUntil([&] { return button.tag() == AppDelegate::Safe; }, 10000))
        << "Return scanned nothing";

    // Disabled, as while a scan runs: the keys press nothing.
    button.setEnabled(false);
    QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::qWait(300);
    EXPECT_EQ(button.tag(), AppDelegate::Safe);
    button.setEnabled(true);

    QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(runEventLoopUntil([&] { return button.tag() == AppDelegate::Ready; }));
    EXPECT_EQ(delegate->resultTextField->text(),
              QStringLiteral("WireLurker病毒爆发\uFF0C一键查杀\uFF01"));
    window->hide();
}

// What a screen reader reads: the window by its title, the operate button as
// a button by its title and the result as text, each following the state.
TEST_F(MainMenu, AScreenReaderReadsTheWindowTheButtonAndTheResult)
{
    const auto read = [](QObject* object) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
        return accessible ? std::pair{accessible->role(), accessible->text(QAccessible::Name)}
                          : std::pair{QAccessible::NoRole, QString()};
    };
    EXPECT_EQ(read(window), std::pair(QAccessible::Window, QStringLiteral("WireLurker 病毒查杀")));
    EXPECT_EQ(read(delegate->operateButton),
              std::pair(QAccessible::Button, QStringLiteral("开始扫描")));
    EXPECT_EQ(read(delegate->resultTextField),
              std::pair(QAccessible::StaticText,
                        QStringLiteral("WireLurker病毒爆发\uFF0C一键查杀\uFF01")));

    delegate->operateButton->click();
    EXPECT_EQ(read(delegate->resultTextField).second, QStringLiteral("正在扫描WireLurker病毒..."));
    ASSERT_TRUE(runEventLoopUntil([&] { return delegate->operateButton->isEnabled(); }, 10000));
    EXPECT_EQ(read(delegate->operateButton).second, QStringLiteral("完成"));
    EXPECT_EQ(read(delegate->resultTextField).second, QStringLiteral("你的电脑是安全的!"));

    // The title bar's buttons are named too, not three nameless buttons.
    for (auto kind : {kit::TitleBarWindow::WindowButtonKind::Close,
                      kit::TitleBarWindow::WindowButtonKind::Miniaturize,
                      kit::TitleBarWindow::WindowButtonKind::Zoom}) {
        const auto [role, name] = read(window->standardWindowButton(kind));
        EXPECT_EQ(role, QAccessible::Button);
        EXPECT_FALSE(name.isEmpty());
    }
}

// What Qt's own interfaces would get wrong: the operate button keeps the
// platform control enabled while its own flag refuses presses, so the
// button's interface reads the flag, for its state and its Press action.
TEST_F(MainMenu, WhileARemovalRunsTheOperateButtonReadsDisabledAndItsPressDoesNothing)
{
    kit::Button& button = *delegate->operateButton;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(accessible, nullptr);
    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_FALSE(accessible->state().disabled);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));

    tree.makeDirectory("/usr/local/machook");
    actions->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(runEventLoopUntil([&] { return button.tag() == AppDelegate::Found; }, 10000));
    EXPECT_EQ(accessible->text(QAccessible::Description), delegate->resultTextField->text());

    TreeAsThisMachine machine(tree, tree.fileSystem());
    platform::Service<platform::FileSystem>::Scoped useMachine(machine);
    RemovalStandIns standIns(std::nullopt);
    machine.holdRemovals();
    actions->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(runEventLoopUntil([&] { return machine.removalStarted(); }));
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(accessible->state().disabled);
    EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    runEventLoopUntil([] { return false; }, 300); // a click would have landed by now
    EXPECT_EQ(button.tag(), AppDelegate::Found);

    machine.release();
    ASSERT_TRUE(runEventLoopUntil([&] { return button.isEnabled(); }, 10000));
    EXPECT_EQ(button.tag(), AppDelegate::Ready);
    EXPECT_FALSE(accessible->state().disabled);
    EXPECT_FALSE(tree.exists("/usr/local/machook"));
}

// The result can be read as text and labels the button; the progress view is
// a progress indicator whose value is the ring's while a scan runs.
TEST_F(MainMenu, TheResultIsTextThatLabelsTheButtonAndTheRingIsAProgressIndicator)
{
    QAccessibleInterface* result =
        QAccessible::queryAccessibleInterface(delegate->resultTextField.data());
    ASSERT_NE(result, nullptr);
    QAccessibleTextInterface* text = result->textInterface();
    ASSERT_NE(text, nullptr);
    const QString shown = delegate->resultTextField->text();
    EXPECT_EQ(text->characterCount(), shown.size());
    EXPECT_EQ(text->text(0, text->characterCount()), shown);
    EXPECT_EQ(text->text(0, 10), shown.left(10));
    QAccessibleInterface* button =
        QAccessible::queryAccessibleInterface(delegate->operateButton.data());
    const auto labelFor = result->relations(QAccessible::Labelled);
    ASSERT_EQ(labelFor.size(), 1);
    EXPECT_EQ(labelFor.front().first, button);
    const auto labels = button->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first, result);

    HXDuplicateDropView& view = *delegate->animationView;
    QAccessibleInterface* progress = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->role(), QAccessible::ProgressBar);
    EXPECT_EQ(progress->text(QAccessible::Name), QStringLiteral("扫描进度"));
    QAccessibleValueInterface* value = progress->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toDouble(), 0.0);
    EXPECT_EQ(value->maximumValue().toDouble(), 100.0);

    view.startScanAnimation(nullptr);
    view.setProgressValue(0.4);
    EXPECT_TRUE(progress->state().busy);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 40.0);
    view.stopScanAnimation(false);
    EXPECT_FALSE(progress->state().busy);
    EXPECT_EQ(value->currentValue().toDouble(), 0.0); // the ring is hidden
}
