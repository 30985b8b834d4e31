// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/QuartzColor.h"

#include <QImage>
#include <QPointer>
#include <QRectF>

#include <memory>
#include <vector>

class QPainter;
class QWidget;

namespace kit {

// The Core Animation layer (CALayer), as much of it as the program draws
// with. A tree of layers is hosted by a LayerHostView, which draws it with
// QPainter whenever a layer in it changes.
//
// Geometry is Core Animation's: every layer has its own y-up coordinate
// space (x to the right, y upward, origin at the bottom left of its bounds),
// and a layer's frame is its rectangle in its superlayer's space. Rectangles
// are QRectF with x() and y() the minimum corner, that is the bottom left.
// The anchor point is always the centre: setting the bounds keeps the frame's
// centre where it was.
//
// A layer draws, back to front: its background colour over its bounds, its
// contents picture, what a subclass draws (drawInContext), then its
// sublayers in the order they were added. Nothing is clipped to the bounds.
// A hidden layer draws nothing, sublayers included.
//
// Only a shape layer's stroke start and end animate (see ShapeLayer and
// Transaction); every other change shows at the next redraw.
//
// Main thread only. A layer owns its sublayers.
class Layer {
public:
    // How the contents picture is placed in the bounds.
    enum class ContentsGravity {
        Resize, // stretched over the bounds (Core Animation's default)
        Center, // natural size (pixels divided by the contents scale), centred
    };

    Layer() = default;
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    QRectF frame() const;
    // Moves the layer and gives its bounds the frame's size; the bounds'
    // origin stays.
    void setFrame(const QRectF& frame);
    QRectF bounds() const { return bounds_; }
    void setBounds(const QRectF& bounds);

    // Adds a sublayer on top of the others and returns it, still owned by
    // this layer.
    template <class SomeLayer>
    SomeLayer* addSublayer(std::unique_ptr<SomeLayer> layer)
    {
        SomeLayer* added = layer.get();
        adopt(std::move(layer));
        return added;
    }
    const std::vector<std::unique_ptr<Layer>>& sublayers() const { return sublayers_; }
    Layer* superlayer() const { return superlayer_; }

    // None (the default) paints no background.
    QuartzColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QuartzColor& color);

    // The picture the layer shows; a null image shows nothing. Its pixel size
    // divided by the contents scale is its size in points, whatever
    // devicePixelRatio the image itself carries (as Core Animation treats a
    // picture given as contents).
    QImage contents() const { return contents_; }
    void setContents(const QImage& contents);
    ContentsGravity contentsGravity() const { return contentsGravity_; }
    void setContentsGravity(ContentsGravity gravity);
    // Pixels of the contents per point; 1 by default. Give it the main
    // screen's backing scale (Screen::mainBackingScaleFactor) for pictures
    // loaded at that scale (NamedImage).
    double contentsScale() const { return contentsScale_; }
    void setContentsScale(double scale);

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);

    // Draws the layer and its sublayers. The painter's coordinates must be
    // the superlayer's y-up space (for a root layer: the host's bounds with
    // y flipped, as LayerHostView sets it up).
    void render(QPainter& painter) const;

    // Asks the host of the tree to redraw.
    void setNeedsDisplay() const;

protected:
    // What a subclass draws between the contents and the sublayers, in the
    // layer's own coordinates.
    virtual void drawInContext(QPainter& painter) const;

private:
    friend class LayerHostView;

    void adopt(std::unique_ptr<Layer> layer);
    void drawContents(QPainter& painter) const;
    const Layer& root() const;

    QPointF position_; // the frame's centre, in the superlayer's space
    QRectF bounds_;
    std::vector<std::unique_ptr<Layer>> sublayers_;
    Layer* superlayer_ = nullptr;
    QuartzColor backgroundColor_;
    QImage contents_;
    ContentsGravity contentsGravity_ = ContentsGravity::Resize;
    double contentsScale_ = 1.0;
    bool hidden_ = false;
    QPointer<QWidget> host_; // set on the root layer only
};

} // namespace kit
