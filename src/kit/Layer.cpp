// SPDX-License-Identifier: Apache-2.0
#include "kit/Layer.h"

#include <QPainter>
#include <QWidget>

namespace kit {

// Keeps a tree of layers and paints it with QPainter. Setters store their value and call
// setNeedsDisplay(), which climbs to the root and updates its host widget; without a host nothing
// is repainted. render() goes the other way, down through the sublayers, moving the painter into
// each layer's coordinates.
Layer::~Layer() = default;

QRectF Layer::frame() const
{
    const QSizeF size = bounds_.size();
    // Derived from the centre: position (50, 30) with bounds of 20 by 10 gives a frame starting at
    // (40, 25).
    return {position_ - QPointF(size.width() / 2.0, size.height() / 2.0), size};
}

void Layer::setFrame(const QRectF& frame)
{
    bounds_.setSize(frame.size());
    position_ = frame.center();
    setNeedsDisplay();
}

void Layer::setBounds(const QRectF& bounds)
{
    bounds_ = bounds;
    setNeedsDisplay();
}

void Layer::adopt(std::unique_ptr<Layer> layer)
{
    if (!layer)
        return;
    layer->superlayer_ = this;
    // Only a root may have a host, since redraw requests look for it there.
    layer->host_ = nullptr;
    sublayers_.push_back(std::move(layer));
    setNeedsDisplay();
}

void Layer::setBackgroundColor(const QuartzColor& color)
{
    backgroundColor_ = color;
    setNeedsDisplay();
}

void Layer::setContents(const QImage& contents)
{
    contents_ = contents;
    setNeedsDisplay();
}

void Layer::setContentsGravity(ContentsGravity gravity)
{
    contentsGravity_ = gravity;
    setNeedsDisplay();
}

void Layer::setContentsScale(double scale)
{
    // drawContents() divides by the scale, so zero and negative values become 1.
    contentsScale_ = scale > 0.0 ? scale : 1.0;
    setNeedsDisplay();
}

void Layer::setHidden(bool hidden)
{
    hidden_ = hidden;
    setNeedsDisplay();
}

const Layer& Layer::root() const
{
    const Layer* layer = this;
    while (layer->superlayer_)
        layer = layer->superlayer_;
    return *layer;
}

void Layer::setNeedsDisplay() const
{
    if (QWidget* host = root().host_)
        host->update();
}

void Layer::render(QPainter& painter) const
{
    if (hidden_)
        return;
    painter.save();
    // Puts the bounds' corner on the frame's corner: with the frame at (40, 25) and bounds
    // starting at (5, 0), the shift is (35, 25).
    painter.translate(frame().topLeft() - bounds_.topLeft());
    if (backgroundColor_.isValid())
        painter.fillRect(bounds_, backgroundColor_.toQColor());
    drawContents(painter);
    drawInContext(painter);
    for (const auto& sublayer : sublayers_)
        sublayer->render(painter);
    // Undoes the shift, so the next sibling starts again from the superlayer's space.
    painter.restore();
}

void Layer::drawInContext(QPainter&) const {}

void Layer::drawContents(QPainter& painter) const
{
    if (contents_.isNull())
        return;
    QRectF target = bounds_;
    if (contentsGravity_ == ContentsGravity::Center) {
        // At scale 2, a picture of 64 by 32 pixels measures 32 by 16 points.
        const QSizeF size = QSizeF(contents_.size()) / contentsScale_;
        target = QRectF(bounds_.center() - QPointF(size.width() / 2.0, size.height() / 2.0), size);
    }
    // The picture's first row belongs at the top, which is the largest y here.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moves the origin to the target's largest y before reversing the axis, so image rows run
    // downward from there.
    painter.translate(target.left(), target.top() + target.height());
    painter.scale(1.0, -1.0);
    painter.drawImage(QRectF(QPointF(0, 0), target.size()), contents_);
    painter.restore();
}

} // namespace kit
