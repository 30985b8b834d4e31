// SPDX-License-Identifier: Apache-2.0
#include "kit/WindowButton.h"

#include "kit/WindowButtonGroup.h"

#include <QEvent>
#include <QPainter>

namespace kit {

// Paints a button from one of five pictures, chosen afresh on each paint from its enabled and
// pressed state, its group's rollover flag and its window's activation. The chosen look is not
// stored, so a change to one of these inputs must lead to a repaint. The constructor joins the
// group and the destructor leaves it; group_ is looked up through groupIdentifier_, which must
// therefore stay declared before it.
WindowButton::WindowButton(QSize size, const QString& groupIdentifier, QWidget* parent)
    : QAbstractButton(parent)
    , size_(size)
    , groupIdentifier_(groupIdentifier.isEmpty() ? defaultGroupIdentifier() : groupIdentifier)
    , group_(WindowButtonGroup::named(groupIdentifier_))
{
    setFixedSize(size);
    setFocusPolicy(Qt::NoFocus);
    // A press here is the button's until the release, dragged off or not,
    // enabled or not: it never moves the window.
    setAttribute(Qt::WA_NoMousePropagation);
    group_.add(this);
}

WindowButton::~WindowButton()
{
    group_.remove(this);
}

QString WindowButton::defaultGroupIdentifier()
{
    return QStringLiteral("kit.window-buttons.default");
}

void WindowButton::setImage(DeferredImage& slot, const DeferredImage& image)
{
    slot = image;
    update();
}

void WindowButton::setActiveImage(const DeferredImage& image)
{
    setImage(activeImage_, image);
}

void WindowButton::setActiveNotKeyWindowImage(const DeferredImage& image)
{
    setImage(activeNotKeyWindowImage_, image);
}

void WindowButton::setInactiveImage(const DeferredImage& image)
{
    setImage(inactiveImage_, image);
}

void WindowButton::setPressedImage(const DeferredImage& image)
{
    setImage(pressedImage_, image);
}

void WindowButton::setRolloverImage(const DeferredImage& image)
{
    setImage(rolloverImage_, image);
}

WindowButton::Look WindowButton::look() const
{
    // The order of the tests ranks the looks: a disabled button stays Inactive even while its
    // group is rolled over, and a held one shows Pressed rather than Rollover.
    if (!isEnabled())
        return Look::Inactive;
    if (isDown())
        return Look::Pressed;
    if (group_.isRolledOver())
        return Look::Rollover;
    return window()->isActiveWindow() ? Look::Active : Look::ActiveNotKeyWindow;
}

QImage WindowButton::displayedImage() const
{
    switch (look()) {
    case Look::Active:
        return activeImage();
    case Look::ActiveNotKeyWindow:
        return activeNotKeyWindowImage();
    case Look::Inactive:
        return inactiveImage();
    case Look::Pressed:
        return pressedImage();
    case Look::Rollover:
        return rolloverImage();
    }
    return {};
}

void WindowButton::paintEvent(QPaintEvent*)
{
    const QImage image = displayedImage();
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = image.deviceIndependentSize();
    // A picture 28 pixels wide with a devicePixelRatio of 2 measures 14 points, so in a button 20
    // wide it starts at x = 3. A picture larger than the button gets a negative start and is
    // cropped equally on both sides.
    painter.drawImage(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0),
                      image);
}

bool WindowButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::EnabledChange:
        // Activation is read only while painting, so its change must request a paint here.
        update();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

} // namespace kit
