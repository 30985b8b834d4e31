// SPDX-License-Identifier: Apache-2.0
#include "kit/Button.h"

#include "kit/AccessibleButton.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace kit {

// Adds attributed titles, alternate looks, tracking areas and an action to QPushButton. Presses
// and releases pass through mouseDown and mouseUp, and the clicked signal ends in sendAction.
// Pointer events keep pointer_ current, and sendCrossings compares it with the inside flag of each
// tracking area to find the notices due. paintEvent leaves the bevel and its focus frame to the
// style, then draws the image, the title and the borderless focus ring itself.
Button::Button(QWidget* parent)
    : Button(QString(), parent)
{
}

Button::Button(const QString& title, QWidget* parent)
    : QPushButton(title, parent)
{
    connect(this, &QAbstractButton::clicked, this, &Button::sendAction);
    // A press here is the button's until the release, dragged off or not,
    // enabled or not: it never reaches the view or window behind.
    setAttribute(Qt::WA_NoMousePropagation);
    AccessibleButton::install();
}

QString Button::title() const
{
    return text();
}

void Button::setTitle(const QString& title)
{
    setAttributedTitle(AttributedString(title));
}

AttributedString Button::attributedTitle() const
{
    // The text can also change through QPushButton's own setText. The stored attributes then
    // belong to another string, so the current text is returned plain.
    if (title_.string() != text())
        return AttributedString(text());
    return title_;
}

void Button::setAttributedTitle(const AttributedString& title)
{
    title_ = title;
    setText(title.string());
    // setText does nothing when the string is unchanged, so a title that differs only in colour or
    // font needs this repaint.
    update();
}

void Button::setAlternateTitle(const QString& title)
{
    setAttributedAlternateTitle(AttributedString(title));
}

void Button::setAttributedAlternateTitle(const AttributedString& title)
{
    alternateTitle_ = title;
    update();
}

void Button::setImage(const DeferredImage& image)
{
    image_ = image;
    update();
}

void Button::setAlternateImage(const DeferredImage& image)
{
    alternateImage_ = image;
    update();
}

AttributedString Button::displayedTitle() const
{
    if (isDown() && !alternateTitle_.isEmpty())
        return alternateTitle_;
    return attributedTitle();
}

QImage Button::displayedImage() const
{
    if (isDown()) {
        // Without a usable alternate the normal image stays up during the press.
        if (QImage alternate = alternateImage_.image(); !alternate.isNull())
            return alternate;
    }
    return image_.image();
}

std::vector<TrackingArea> Button::trackingAreas() const
{
    std::vector<TrackingArea> areas;
    areas.reserve(trackingAreas_.size());
    for (const InstalledArea& installed : trackingAreas_)
        areas.push_back(installed.area);
    return areas;
}

void Button::addTrackingArea(const TrackingArea& area)
{
    // Like an area made without NSTrackingAssumeInside: it starts out as the
    // pointer is, so an area added under the pointer sends no enter notice.
    trackingAreas_.push_back({area, pointerIsIn(area)});
    // Without mouse tracking Qt sends moves only while a button is held, and crossings between
    // areas would go unnoticed.
    setMouseTracking(true);
}

void Button::removeTrackingArea(const TrackingArea& area)
{
    const auto found =
        std::find_if(trackingAreas_.begin(), trackingAreas_.end(),
                     [&](const InstalledArea& installed) { return installed.area == area; });
    // Removes the first equal area only; a duplicate added twice must be removed twice.
    if (found != trackingAreas_.end())
        trackingAreas_.erase(found);
    if (trackingAreas_.empty())
        setMouseTracking(false);
}

// A hook for subclasses to lay their areas out again; it runs after each resize and show event.
void Button::updateTrackingAreas() {}

// The activation options are alternatives: one that holds is enough, and an area with none of them
// is never live.
bool Button::isLive(const TrackingArea& area) const
{
    const unsigned options = area.options();
    if (options & TrackingArea::ActiveAlways)
        return true;
    if ((options & TrackingArea::ActiveInActiveApp) &&
        QGuiApplication::applicationState() == Qt::ApplicationActive)
        return true;
    if ((options & TrackingArea::ActiveInKeyWindow) && isActiveWindow())
        return true;
    return (options & TrackingArea::ActiveWhenFirstResponder) && hasFocus();
}

bool Button::pointerIsIn(const TrackingArea& area) const
{
    // With no known pointer position, as after a leave event, the pointer is outside every area.
    return pointer_ && area.rect().contains(*pointer_);
}

void Button::sendCrossings()
{
    int enters = 0;
    int exits = 0;
    for (InstalledArea& installed : trackingAreas_) {
        const bool inside = pointerIsIn(installed.area);
        if (inside == installed.inside)
            continue;
        // Recorded even when no notice goes out, so an area that becomes live later does not
        // report an old crossing.
        installed.inside = inside;
        if (!(installed.area.options() & TrackingArea::MouseEnteredAndExited) ||
            !isLive(installed.area))
            continue;
        ++(inside ? enters : exits);
    }
    // Counted first and sent afterwards: a handler may lay the areas out
    // again. Leaving comes before entering, as the pointer moves.
    for (int i = 0; i < exits; ++i) {
        QEvent leave(QEvent::Leave);
        mouseExited(&leave);
    }
    // pointer_ is tested again on each round because a handler may have caused it to be cleared.
    for (int i = 0; i < enters && pointer_; ++i) {
        const QPointF local = *pointer_;
        QEnterEvent enter(local, mapTo(window(), local), mapToGlobal(local));
        mouseEntered(&enter);
    }
}

bool Button::isEnabled() const
{
    return isControlEnabled();
}

void Button::setEnabled(bool enabled)
{
    setControlEnabled(enabled);
}

void Button::sendAction()
{
    // The button's own isEnabled() has the last word, so a click that still gets through while it
    // says no sends nothing.
    if (action_ && isEnabled())
        action_(this);
}

void Button::mouseDown(QMouseEvent* event)
{
    // Calls the base class directly: going through this class's mousePressEvent would come
    // straight back here and never end.
    QPushButton::mousePressEvent(event);
}

void Button::mouseUp(QMouseEvent* event)
{
    QPushButton::mouseReleaseEvent(event);
}

void Button::mouseEntered(QEnterEvent*) {}

void Button::mouseExited(QEvent*) {}

void Button::mousePressEvent(QMouseEvent* event)
{
    mouseDown(event);
}

void Button::mouseReleaseEvent(QMouseEvent* event)
{
    mouseUp(event);
    // The crossings held back during the press.
    pointer_ = event->position();
    // These are the buttons still down after the release, so with a second one held the crossings
    // keep waiting.
    if (event->buttons() == Qt::NoButton)
        sendCrossings();
}

void Button::mouseMoveEvent(QMouseEvent* event)
{
    QPushButton::mouseMoveEvent(event);
    pointer_ = event->position();
    // During a press only the position is followed. The inside flags stay as they were, so a drag
    // out of an area and back in sends nothing.
    if (event->buttons() == Qt::NoButton)
        sendCrossings();
}

void Button::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event); // the style's own hover look
    pointer_ = event->position();
    sendCrossings();
}

void Button::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    // Clearing the position first makes sendCrossings see every area as left.
    pointer_.reset();
    sendCrossings();
}

void Button::keyPressEvent(QKeyEvent* event)
{
    // A subclass that keeps its own disabled state must not be pressed from
    // the keyboard either.
    if (!isEnabled()) {
        // An ignored key event goes on to the parent widget, so shortcuts handled there still
        // work.
        event->ignore();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void Button::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    updateTrackingAreas();
}

void Button::showEvent(QShowEvent* event)
{
    QPushButton::showEvent(event);
    updateTrackingAreas();
}

void Button::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are emptied so the style cannot draw its own beneath the ones painted below.
    option.text.clear();
    option.icon = QIcon();
    QRect titleRect = rect();
    if (isBordered()) {
        painter.drawControl(QStyle::CE_PushButtonBevel, option);
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Copies only the common base part, such as state and palette; the rectangle is
            // replaced on the next line.
            focus.QStyleOption::operator=(option);
            focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
        titleRect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    }
    drawImage(painter, displayedImage());
    drawTitle(painter, displayedTitle(), titleRect);
    // Drawn last, so the ring lies over the image and the title.
    if (!isBordered() && hasFocus())
        drawFocusRing(painter);
}

QPainterPath Button::focusRingShape() const
{
    QPainterPath shape;
    // A pen paints half its width on each side of the path, so this inset keeps the whole stroke
    // inside the widget.
    const double inset = focusRingWidth / 2.0;
    shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 4.0, 4.0);
    return shape;
}

QColor Button::focusRingColor() const
{
    return palette().color(QPalette::Highlight);
}

void Button::drawFocusRing(QPainter& painter) const
{
    QColor color = focusRingColor();
    // A subclass colour that is invalid means no ring at all.
    if (!color.isValid())
        return;
    // Translucent, as the Mac's ring is, so the outline under it still reads.
    color.setAlphaF(color.alphaF() * focusRingOpacity);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, focusRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(focusRingShape());
    painter.restore();
}

void Button::drawImage(QPainter& painter, const QImage& image) const
{
    if (image.isNull())
        return;
    QSizeF size = image.deviceIndependentSize();
    const QSizeF room = QSizeF(this->size());
    // Images are only ever shrunk: 200 by 100 in a 50 by 50 button becomes 50 by 25, placed at (0,
    // 12.5), while a smaller one keeps its size.
    if (size.width() > room.width() || size.height() > room.height())
        size.scale(room, Qt::KeepAspectRatio);
    const QRectF target(
        QPointF((room.width() - size.width()) / 2.0, (room.height() - size.height()) / 2.0), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}

void Button::drawTitle(QPainter& painter, const AttributedString& title, const QRect& rect) const
{
    if (title.isEmpty())
        return;
    // Laid out for the widget's own resolution.
    QTextLayout layout(title.string(), title.font().value_or(font()), this);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(textOption);
    QList<QTextLayout::FormatRange> formats;
    for (const AttributedString::ColorRun& run : title.foregroundColorRuns()) {
        QTextLayout::FormatRange format;
        // Runs and layout formats both count UTF-16 units, so positions carry over unchanged.
        format.start = static_cast<int>(run.range.location);
        format.length = static_cast<int>(run.range.length);
        format.format.setForeground(run.color);
        formats.append(format);
    }
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Far wider than a title needs, so the line width never limits the text; the alignment is
    // worked out below from the natural width.
    line.setLineWidth(std::numeric_limits<int>::max() / 4.0);
    layout.endLayout();

    const qreal width = line.naturalTextWidth();
    qreal x = rect.left();
    // In a rectangle 100 wide, a title of 60 starts 40 from the left when right-aligned and 20
    // when centred. One of 140, centred, starts at -20 and spills over equally on both sides. Left
    // and justified titles keep the left edge.
    if (title.alignment() & Qt::AlignRight)
        x = rect.left() + rect.width() - width;
    else if (title.alignment() & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - width) / 2.0;
    const qreal y = rect.top() + (rect.height() - line.height()) / 2.0;
    // Units without a colour of their own take the pen: the palette's button
    // text, dimmed when the control itself is disabled.
    painter.setPen(palette().color(QPalette::ButtonText));
    layout.draw(&painter, QPointF(x, y));
}

} // namespace kit
