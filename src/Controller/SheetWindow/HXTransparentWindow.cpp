// SPDX-License-Identifier: Apache-2.0
#include "Controller/SheetWindow/HXTransparentWindow.h"

#include "Controller/SheetWindow/HXColorBackgroundView.h"
#include "kit/SystemColor.h"

// Sets up a see-through window whose visible colour comes from a background view used as its
// content view. Both the non-opaque flag and the clear background are needed for what lies behind
// to show. initViews finds or creates the view, and the colour accessors then forward to it.
HXTransparentWindow::HXTransparentWindow(const QRect& contentRect, unsigned styleMask,
                                         kit::BackingStoreType backing, bool, QWidget* parent)
    : kit::Window(contentRect, styleMask, backing, false, parent)
{
    setAlphaValue(1.0);
    setOpaque(false);
    setBackgroundColor(kit::SystemColor::clearColor());
}

HXTransparentWindow::HXTransparentWindow(const QRect& contentRect, unsigned styleMask,
                                         kit::BackingStoreType backing, bool defer,
                                         const QColor& backColor, QWidget* parent)
    : HXTransparentWindow(contentRect, styleMask, backing, defer, parent)
{
    // The view has to exist first: setBackViewColor drops the colour when there is none.
    initViews();
    setBackViewColor(backColor);
}

HXTransparentWindow::~HXTransparentWindow() = default;

void HXTransparentWindow::initViews()
{
    QWidget* content = contentView();
    // Reusing the view makes repeated calls harmless: a colour set earlier survives a later
    // awakeFromNib.
    if (auto* existing = qobject_cast<HXColorBackgroundView*>(content)) {
        m_backgroundView = existing;
        return;
    }
    // The frame is read before setContentView replaces the old content; with no content view the
    // new one starts from an empty rectangle.
    const QRect frame = content ? content->geometry() : QRect();
    auto* view = new HXColorBackgroundView(frame);
    m_backgroundView = view;
    setContentView(view);
}

void HXTransparentWindow::awakeFromNib()
{
    initViews();
}

void HXTransparentWindow::setBackViewColor(const QColor& color)
{
    // The QPointer turns null when the view is destroyed, so this test also covers a view that has
    // since been replaced and deleted.
    if (m_backgroundView)
        m_backgroundView->setBackColor(color);
}

QColor HXTransparentWindow::backViewColor() const
{
    return m_backgroundView ? m_backgroundView->backColor() : QColor();
}
