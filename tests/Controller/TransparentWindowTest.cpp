// SPDX-License-Identifier: Apache-2.0
// The transparent window: its clear background, the background view it
// installs (or finds) and its colour, made in code or from the interface
// file.

#include "qtsupport/ColorNames.h"
#include "qtsupport/QtPrinters.h"
#include "qtsupport/TestApplication.h"

#include "Controller/SheetWindow/HXColorBackgroundView.h"
#include "Controller/SheetWindow/HXTransparentWindow.h"

#include <gtest/gtest.h>

#include <QPointer>

namespace {

// At 200 by 120 points, the contents hold the pixel (100, 60) that the tests read halfway across
// and well away from every edge.
const QRect contentRect(100, 100, 200, 120);
constexpr unsigned style = kit::TitledWindowMask | kit::ClosableWindowMask;
const QColor sheetColor(0x33, 0x66, 0x99);

// DrawChildren without DrawWindowBackground leaves the window's own background out, so the pixels
// show what the views inside it paint.
QImage rendered(QWidget& window)
{
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory. Without this fill, a pixel that nothing paints
    // would not read as transparent.
    image.fill(Qt::transparent);
    window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The clearness must come from the background's alpha of 0 alone: alphaValue stays 1.0, so the
// views are not faded with it. Both callers pass true as the fourth constructor argument, and the
// window must still report that it is not deferred.
void expectClearWindow(const HXTransparentWindow& window)
{
    EXPECT_FALSE(window.isOpaque());
    EXPECT_EQ(window.backgroundColor().alpha(), 0);
    EXPECT_EQ(window.alphaValue(), 1.0);
    EXPECT_FALSE(window.isDeferred());
}

} // namespace

TEST(HXTransparentWindow, MadeWithoutAColourItHasNoBackgroundViewAndShowsNothing)
{
    HXTransparentWindow window(contentRect, style, kit::BackingStoreType::Buffered, true);
    expectClearWindow(window);
    EXPECT_EQ(window.backgroundView(), nullptr);
    // With no background view there is nothing to take the colour, so it is dropped: the getter
    // then gives an invalid QColor and the pixel stays clear.
    window.setBackViewColor(sheetColor);
    EXPECT_FALSE(window.backViewColor().isValid());
    EXPECT_EQ(hexAt(rendered(window), 100, 60), hex(Qt::transparent));
}

TEST(HXTransparentWindow, MadeWithAColourItsContentViewPaintsIt)
{
    HXTransparentWindow window(contentRect, style, kit::BackingStoreType::Buffered, true,
                               sheetColor);
    expectClearWindow(window);
    // The cast gives null for a content view of another class, so the assertion has to come before
    // view is dereferenced.
    auto* view = qobject_cast<HXColorBackgroundView*>(window.contentView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(window.backgroundView(), view);
    EXPECT_EQ(view->size(), contentRect.size());
    EXPECT_EQ(window.backViewColor(), sheetColor);
    const QImage image = rendered(window);
    EXPECT_EQ(hexAt(image, 100, 60), hex(sheetColor));

    // Again: the same view, the same colour.
    window.initViews();
    // A second initViews must find the installed view and leave it in place, not build another one
    // that would lose the colour.
    EXPECT_EQ(window.contentView(), view);
    EXPECT_EQ(window.backViewColor(), sheetColor);

    // An invalid QColor takes the colour away again: the view stays but paints nothing.
    window.setBackViewColor(QColor());
    EXPECT_EQ(hexAt(rendered(window), 100, 60), hex(Qt::transparent));
}

TEST(HXTransparentWindow, OnWakingItKeepsABackgroundViewTheInterfaceFileGaveIt)
{
    HXTransparentWindow window(contentRect, style, kit::BackingStoreType::Buffered, false);
    auto* fromFile = new HXColorBackgroundView;
    auto* child = new QWidget(fromFile);
    window.setContentView(fromFile);
    // The view is installed and woken before the window, so the window's own waking already finds
    // a background view as its content.
    fromFile->awakeFromNib();
    window.awakeFromNib();
    EXPECT_EQ(window.backgroundView(), fromFile);
    EXPECT_EQ(window.contentView(), fromFile);
    EXPECT_EQ(child->parent(), fromFile);
    // The test sets no colour, so this opaque near-white, written alpha first, is what the classes
    // supply by themselves.
    EXPECT_EQ(hexAt(rendered(window), 100, 60), QStringLiteral("#fffcfdfd"));
}

TEST(HXTransparentWindow, OnWakingItPutsAColourlessBackgroundViewInPlaceOfAnyOtherContent)
{
    HXTransparentWindow window(contentRect, style, kit::BackingStoreType::Buffered, false);
    // QPointer turns null when its widget is destroyed, which lets the test ask about the former
    // view after waking. A raw pointer would dangle.
    QPointer<QWidget> former = window.contentView();
    ASSERT_NE(former, nullptr);
    // Copied now, because the former view no longer exists once the window has woken.
    const QRect formerFrame = former->geometry();
    window.awakeFromNib();
    EXPECT_TRUE(former.isNull()) << "the former content left the window";
    ASSERT_NE(window.backgroundView(), nullptr);
    EXPECT_EQ(window.contentView(), window.backgroundView());
    EXPECT_EQ(window.backgroundView()->geometry(), formerFrame);
    EXPECT_FALSE(window.backViewColor().isValid());
}
