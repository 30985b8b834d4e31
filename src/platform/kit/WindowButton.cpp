/*
 * A fixed-size button that shows one picture for each look, chosen from its enabled and pressed
 * state, its group's rollover and whether its window is active. Pictures are set by hand or drawn
 * by the painter when first needed, then kept. Buttons with the same group identifier share a
 * WindowButtonGroup, which each joins on construction and leaves on destruction.
 */
#include "platform/kit/WindowButton.h"

#include "platform/kit/WindowButtonGroup.h"

#include <QEvent>
#include <QPainter>

namespace kit {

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
    // Leaves the group before the button is gone, so that the group does not keep a pointer to it.
    group_.remove(this);
}

QString WindowButton::defaultGroupIdentifier()
{
    return QStringLiteral("kit.window-buttons.default");
}

QImage WindowButton::imageOf(Look look) const
{
    // Fills the cache even though the method is const. A picture set by hand is no longer
    // From::Nowhere, so the painter is not asked for that look, even if the image is null.
    Picture& picture = pictures_[static_cast<std::size_t>(look)];
    if (picture.from == Picture::From::Nowhere && painter_)
        picture = {painter_(look), Picture::From::Painter};
    return picture.image;
}

void WindowButton::setImage(Look look, const QImage& image)
{
    pictures_[static_cast<std::size_t>(look)] = {image, Picture::From::Hand};
    update();
}

void WindowButton::setPainter(Painter painter)
{
    painter_ = std::move(painter);
    for (Picture& picture : pictures_) {
        // Drops only what the previous painter drew; pictures set by hand stay.
        if (picture.from == Picture::From::Painter)
            picture = {};
    }
    update();
}

void WindowButton::setActiveImage(const QImage& image)
{
    setImage(Look::Active, image);
}

void WindowButton::setActiveNotKeyWindowImage(const QImage& image)
{
    setImage(Look::ActiveNotKeyWindow, image);
}

void WindowButton::setInactiveImage(const QImage& image)
{
    setImage(Look::Inactive, image);
}

void WindowButton::setPressedImage(const QImage& image)
{
    setImage(Look::Pressed, image);
}

void WindowButton::setRolloverImage(const QImage& image)
{
    setImage(Look::Rollover, image);
}

WindowButton::Look WindowButton::look() const
{
    // The order decides: disabled wins over pressed, pressed over rollover, and rollover over the
    // window's state. A disabled button thus stays Inactive while its group is rolled over.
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
    return imageOf(look());
}

void WindowButton::paintEvent(QPaintEvent*)
{
    const QImage image = displayedImage();
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The size in points, not pixels: 28 pixels at ratio 2 count as 14.
    const QSizeF size = image.deviceIndependentSize();
    // Centres the picture: 12 points wide in a 14-point button, it starts at 1. A larger one
    // starts at a negative offset and is clipped equally on both sides.
    painter.drawImage(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0),
                      image);
}

bool WindowButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::EnabledChange:
        // look() depends on these states, so a change needs a repaint; the event still goes on to
        // the base class.
        update();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

} // namespace kit
