// SPDX-License-Identifier: Apache-2.0
#include "Controller/PvGradientView.h"

#include "Common/Extesion/NSColor+Extension.h"
#include "kit/Gradient.h"

#include <QPaintEvent>
#include <QPainter>

// Paints a gradient, with an optional line along the top, from three properties guarded by one
// mutex. Setters replace a value under the lock and getters return a copy, so paintEvent holds no
// lock while it draws. The mutex is not recursive: code that already holds it must not call these
// accessors. A caller that wants a new value shown has to request the repaint itself.
PvGradientView::PvGradientView(QWidget* parent)
    : QWidget(parent)
{
}

PvGradientView::PvGradientView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
}

PvGradientView::~PvGradientView() = default;

void PvGradientView::awakeFromNib()
{
    // Two equal colours give a flat fill whatever the angle.
    setColorArray({HEX::colorWithHex(HEX::windowWhite), HEX::colorWithHex(HEX::windowWhite)});
    setAngle(90.0f);
}

QColor PvGradientView::lineColor() const
{
    const std::lock_guard lock(mutex_);
    return lineColor_;
}

void PvGradientView::setLineColor(const QColor& color)
{
    const std::lock_guard lock(mutex_);
    lineColor_ = color;
}

QList<QColor> PvGradientView::colorArray() const
{
    const std::lock_guard lock(mutex_);
    return colorArray_;
}

void PvGradientView::setColorArray(const QList<QColor>& colors)
{
    const std::lock_guard lock(mutex_);
    colorArray_ = colors;
}

float PvGradientView::angle() const
{
    const std::lock_guard lock(mutex_);
    return angle_;
}

void PvGradientView::setAngle(float angle)
{
    const std::lock_guard lock(mutex_);
    angle_ = angle;
}

void PvGradientView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The full height, across the redrawn width only.
    QRectF gradientRect(event->rect().x(), 0, event->rect().width(), height());
    // The colour is copied once, so the test and the pen use the same value even if another thread
    // sets a new one meanwhile.
    if (const QColor line = lineColor(); line.isValid()) {
        // Centred on the top edge, 2 points wide: the point inside the view
        // shows, and the gradient leaves it uncovered.
        painter.setPen(QPen(line, 2.0, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(0, 0), QPointF(width(), 0));
        // Moving the top keeps the bottom edge in place: in a view 100 points high the gradient
        // runs from 1 to 100, so it is 99 high.
        gradientRect.setTop(1.0);
    }
    kit::Gradient(colorArray()).drawInRect(painter, gradientRect, static_cast<double>(angle()));
}
