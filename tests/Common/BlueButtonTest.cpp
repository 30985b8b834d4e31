// SPDX-License-Identifier: Apache-2.0
// The blue buttons: their outlines and title colours from the interface
// file and from code, resizing, the grey and green normal looks, and the
// operate button's life as the scan controller drives it.

#include "qtsupport/ColorNames.h"
#include "qtsupport/MouseEvents.h"
#include "qtsupport/QtPrinters.h"
#include "qtsupport/TestApplication.h"

#include "Common/Button/HXBlueButton.h"
#include "Common/Button/HXBlueLiteButton.h"
#include "Common/Button/HXBlueLongButton.h"
#include "kit/Interface.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <utility>

namespace {

// Runs the same checks over three button classes through a typed suite, then plays a press,
// disable and retitle cycle on one of them. Outlines are judged from a single sampled pixel and
// titles from the colour of their first character, both turned into hex text before they are
// compared. Buttons get their looks by two routes, waking once their properties are set or being
// built in code, and the tests check what each route leaves in the pictures and titles.
const QColor green(0x50, 0xB4, 0x65);
const QColor pressedGreen(157, 219, 171);
const QColor disabledGrey(0xCF, 0xD8, 0xDD);
const QColor borderGrey(0xA5, 0xB0, 0xB5);

QString titleColorOf(const kit::AttributedString& text)
{
    return hex(text.foregroundColorAt(0));
}

// The colour an outline is drawn in: its top edge, half way along.
QString outlineColor(const QImage& image)
{
    // A null image has no pixel to read, so it yields a text that equals no colour and the
    // comparison fails with a clear message.
    if (image.isNull())
        return QStringLiteral("no picture");
    // For a picture 140 pixels wide this reads (70, 0), on the straight part of the capsule and
    // far from its curved ends.
    return hexAt(image, image.width() / 2, 0);
}

QSize pointSize(const QImage& image)
{
    // Pixels are divided by the device pixel ratio, so the sizes expected below hold on a
    // high-density screen too.
    return image.deviceIndependentSize().toSize();
}

template <class Button>
class BlueButtons : public testing::Test {
protected:
    // As the interface file makes it.
    void wakeFromInterface()
    {
        // Size and text go in before awakeFromNib, because the pictures made by then have the size
        // the button has at that moment.
        woken.setGeometry(130, 300, 140, 42);
        woken.setBordered(false);
        woken.setText(QStringLiteral("开始扫描"));
        woken.awakeFromNib();
    }

    Button woken;
};

using Family = testing::Types<HXBlueButton, HXBlueLongButton, HXBlueLiteButton>;
// Each TYPED_TEST on BlueButtons is compiled once for every class in Family, so a class added
// there must offer all the members those tests use.
TYPED_TEST_SUITE(BlueButtons, Family);

} // namespace

TYPED_TEST(BlueButtons, FromTheInterfaceFileTheyShowGreenOutlinesOfTheirSizeAtOnce)
{
    // The base fixture depends on the template parameter, so its members are found only through
    // this->.
    this->wakeFromInterface();
    auto& button = this->woken;
    EXPECT_EQ(pointSize(button.image()), QSize(140, 42));
    EXPECT_EQ(outlineColor(button.image()), hex(green));
    EXPECT_EQ(outlineColor(button.alternateImage()), hex(pressedGreen));
    EXPECT_EQ(outlineColor(button.hoverImage()), hex(green));
    EXPECT_EQ(outlineColor(button.disableImage()), hex(disabledGrey));
    EXPECT_EQ(titleColorOf(button.attributedTitle()), hex(green));
    // No alternate title was given, yet by now it equals the title, so the pressed look has a text
    // to colour.
    EXPECT_EQ(button.alternateTitle(), QStringLiteral("开始扫描"));
    EXPECT_EQ(titleColorOf(button.attributedAlternateTitle()), hex(pressedGreen));

    sendEnter(button); // the hover colour brought tracking with it
    // Equal cache keys mean that both images share the same data, which says more than equal
    // pixels would.
    EXPECT_EQ(button.image().cacheKey(), button.hoverImage().cacheKey());
    sendPress(button);
    EXPECT_EQ(outlineColor(button.displayedImage()), hex(pressedGreen));
    EXPECT_EQ(titleColorOf(button.displayedTitle()), hex(pressedGreen));
    sendRelease(button);

    button.setEnabled(false);
    EXPECT_EQ(outlineColor(button.image()), hex(disabledGrey));
    EXPECT_EQ(outlineColor(button.alternateImage()), hex(disabledGrey));
    EXPECT_EQ(titleColorOf(button.attributedTitle()), hex(disabledGrey));
}

TYPED_TEST(BlueButtons, MadeInCodeTheyShowNothingOfTheirOwnUntilTheFirstChange)
{
    TypeParam button(QRect(0, 0, 100, 30));
    button.setText(QStringLiteral("开始扫描"));
    // The constructor and setText leave the default picture unset, while the pressed one is
    // already in place.
    EXPECT_TRUE(button.image().isNull());
    EXPECT_EQ(outlineColor(button.alternateImage()), hex(pressedGreen)) << "set whatever the state";
    EXPECT_FALSE(button.attributedTitle().foregroundColorAt(0).isValid());

    // Setting the enabled state is what brings in the default picture and the title colour, at the
    // constructor's 100 by 30.
    button.setEnabled(true);
    EXPECT_EQ(pointSize(button.image()), QSize(100, 30));
    EXPECT_EQ(outlineColor(button.image()), hex(green));
    EXPECT_EQ(titleColorOf(button.attributedTitle()), hex(green));
}

TYPED_TEST(BlueButtons, KeepTheirOutlinesThroughAResizeUntilANormalLookIsRedrawn)
{
    this->wakeFromInterface();
    auto& button = this->woken;
    button.resize(200, 50);
    // A resize alone redraws nothing: the picture stays 140 by 42 in a button of 200 by 50.
    EXPECT_EQ(pointSize(button.image()), QSize(140, 42));

    button.showBorderState();
    EXPECT_EQ(pointSize(button.image()), QSize(200, 50));
    EXPECT_EQ(outlineColor(button.image()), hex(borderGrey));
    EXPECT_EQ(titleColorOf(button.attributedTitle()), hex(borderGrey));
    EXPECT_EQ(pointSize(button.hoverImage()), QSize(140, 42)) << "only the default is redrawn";
    EXPECT_EQ(pointSize(button.downImage()), QSize(140, 42));
    EXPECT_EQ(pointSize(button.disableImage()), QSize(140, 42));
    // The tracking area must follow the new size without a second one being added beside it.
    ASSERT_EQ(button.trackingAreas().size(), 1u);
    EXPECT_EQ(button.trackingAreas()[0].rect(), QRectF(0, 0, 200, 50));

    button.showBaseState();
    EXPECT_EQ(outlineColor(button.image()), hex(green));
    EXPECT_EQ(titleColorOf(button.attributedTitle()), hex(green));
}

TYPED_TEST(BlueButtons, WithTheFocusTheyShowARingInTheirOwnColourInsideTheOutline)
{
    QWidget window;
    window.resize(200, 100);
    // The window is the button's Qt parent and deletes it when the test ends.
    auto* button = new TypeParam(&window);
    button->setGeometry(20, 20, 140, 42);
    button->setBordered(false);
    button->setText(QStringLiteral("开始扫描"));
    button->awakeFromNib();
    window.show();
    window.activateWindow();
    // A widget has the focus only in an active window, so without this wait the hasFocus check
    // could fail by timing alone.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto ringAt = [&](QPoint p) {
        QImage image(button->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Leaving out DrawWindowBackground keeps the widget's background out of the image, so the
        // alpha read is that of the button's own drawing.
        button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(p);
    };
    // Just inside the top and the left of the capsule outline.
    const QPoint top(70, 2), left(2, 21);
    // Blending a translucent colour and reading it back rounds the channels, hence the allowance
    // of two.
    const auto sameColour = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
               std::abs(a.blue() - b.blue()) <= 2;
    };

    button->clearFocus(); // the window gave it the focus when it became active
    EXPECT_EQ(ringAt(top).alpha(), 0) << "no focus, no ring";
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    // The enabled case comes first because setFocus has no effect on a disabled widget. The second
    // pass expects the ring to stay, now in the disabled grey.
    for (const auto& [enabled, colour] : {std::pair{true, green}, std::pair{false, disabledGrey}}) {
        button->setEnabled(enabled);
        for (QPoint p : {top, left}) {
            const QColor ring = ringAt(p);
            EXPECT_TRUE(sameColour(ring, colour))
                << hex(ring).toStdString() << (enabled ? " enabled" : " disabled") << " at "
                << p.x() << "," << p.y();
            EXPECT_NEAR(ring.alphaF(), 0.55, 0.02); // translucent, as the Mac draws it
        }
        const QColor outline = ringAt({70, 0}); // not drawn over
        EXPECT_TRUE(sameColour(outline, colour) && outline.alpha() == 255)
            << hex(outline).toStdString();
    }
}

TEST(HXBlueButton, TheScanControllerDrivesItAsAPlatformButton)
{
    // Made as the interface file's code makes it, inside the window's
    // content, and woken with the rest of the interface.
    kit::Interface nib;
    // The content is handed to nib, and the button is the content's Qt child, so both raw pointers
    // stay good while nib lives.
    auto* content = nib.add(std::make_unique<QWidget>());
    auto* made = new HXBlueButton(content);
    made->setGeometry(130, 300, 140, 42);
    made->setBordered(false);
    made->setText(QStringLiteral("开始扫描"));
    nib.awakeFromNib();
    HXBlueButton& operate = *made;
    EXPECT_EQ(outlineColor(operate.image()), hex(green));

    // Calls through the base class must still reach the blue button's behaviour, so setEnabled and
    // setTitle have to recolour the title here as well.
    kit::Button& button = operate; // all the controller knows of it
    int presses = 0;
    button.setAction([&](kit::Button* sender) {
        ++presses;
        // This disables the button from inside its own action, while the click is still being
        // handled.
        sender->setEnabled(false); // a scan starts
        sender->setTag(1);
    });
    sendEnter(operate);
    sendClick(operate);
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(titleColorOf(operate.attributedTitle()), hex(disabledGrey)) << "at once";
    sendClick(operate);
    EXPECT_EQ(presses, 1) << "a running scan takes no press";

    // The scan ends: the controller enables it and retitles it.
    button.setEnabled(true);
    // The new text comes through setTitle and not setText, and must still turn green and reach the
    // alternate title.
    button.setTitle(QStringLiteral("立即清除"));
    EXPECT_EQ(button.tag(), 1);
    EXPECT_EQ(operate.attributedTitle().string(), QStringLiteral("立即清除"));
    EXPECT_EQ(titleColorOf(operate.attributedTitle()), hex(green));
    EXPECT_EQ(operate.alternateTitle(), QStringLiteral("立即清除"));
    EXPECT_EQ(outlineColor(operate.image()), hex(green));
    sendClick(operate);
    EXPECT_EQ(presses, 2);
}
