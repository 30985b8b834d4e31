// SPDX-License-Identifier: Apache-2.0
#include "kit/LayerHostView.h"

#include <QPainter>

namespace kit {

LayerHostView::LayerHostView(QWidget* parent)
    : QWidget(parent)
{
}

LayerHostView::~LayerHostView() = default;

void LayerHostView::setLayer(std::unique_ptr<Layer> layer)
{
    layer_ = std::move(layer);
    if (layer_) {
        layer_->host_ = this;
        fitRootLayer();
    }
    update();
}

void LayerHostView::fitRootLayer()
{
    const QRectF bounds(0, 0, width(), height());
    if (layer_ && layer_->frame() != bounds)
        layer_->setFrame(bounds);
}

void LayerHostView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitRootLayer();
}

void LayerHostView::paintEvent(QPaintEvent*)
{
    if (!layer_)
        return;
    // A hidden view gets no resize events; catch up before drawing.
    fitRootLayer();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The layers' space is y-up with its origin at the view's bottom left.
    painter.translate(0, height());
    painter.scale(1.0, -1.0);
    layer_->render(painter);
}

} // namespace kit
