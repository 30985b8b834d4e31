// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/Layer.h"

#include <QWidget>

#include <memory>

namespace kit {

// A layer-hosting view (an NSView given its own layer with setLayer: before
// layer backing is switched on): the view draws nothing itself and shows the
// tree under its root layer. The root layer's frame always covers the view's
// bounds, in the layers' y-up space: the view's bottom left is (0, 0).
// Drawing is antialiased, so a thin ring looks as it does on the Mac. Every
// change in the tree schedules a repaint of the view.
class LayerHostView : public QWidget {
    Q_OBJECT
public:
    explicit LayerHostView(QWidget* parent = nullptr);
    ~LayerHostView() override;

    // The root layer; null until one is set. The view owns it.
    Layer* layer() const { return layer_.get(); }
    void setLayer(std::unique_ptr<Layer> layer);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitRootLayer();

    std::unique_ptr<Layer> layer_;
};

} // namespace kit
