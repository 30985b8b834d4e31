// SPDX-License-Identifier: Apache-2.0
#include "Controller/SheetWindow/HXColorBackgroundView.h"

#include "Common/Extesion/NSColor+Extension.h"
#include "kit/Gradient.h"

#include <QPaintEvent>
#include <QPainter>

// Paints a background from one of two sources, with the colour list taking precedence over the
// single colour. Both setters store their value and schedule a repaint, and paintEvent then picks
// the source. Setting the list back to nullopt brings the single colour back, as it is kept
// meanwhile.
HXColorBackgroundView::HXColorBackgroundView(QWidget* parent)
    : QWidget(parent)
{
}

HXColorBackgroundView::HXColorBackgroundView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
}

HXColorBackgroundView::~HXColorBackgroundView() = default;

void HXColorBackgroundView::awakeFromNib()
{
    m_backColor = HEX::colorWithHex(HEX::windowWhite);
}

void HXColorBackgroundView::setBackColor(const QColor& color)
{
    m_backColor = color;
    update();
}

void HXColorBackgroundView::setColorArray(const std::optional<QList<QColor>>& colors)
{
    m_colorArray = colors;
    update();
}

void HXColorBackgroundView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The test is for a list being present, not for its having colours, so an empty list still
    // hides the single colour.
    if (m_colorArray) {
        kit::Gradient(*m_colorArray).drawInRect(painter, QRectF(rect()), 90.0);
        return;
    }
    if (m_backColor.isValid())
        painter.fillRect(event->rect(), m_backColor);
}
