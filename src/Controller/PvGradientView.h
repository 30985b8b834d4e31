// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/NibObject.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <mutex>

// A view that fills itself with a gradient through a list of colours at an
// angle (degrees, counter-clockwise from the horizontal: 90 runs bottom to
// top), with an optional 1-point line of a colour of its own along its top
// edge. The gradient spans the view's full height (less the line) but only
// the width being redrawn: at 90 degrees every column looks the same, at
// other angles the gradient starts afresh in each redrawn strip.
//
// Made in code it has no colours, no line and angle 0; from the interface
// file it wakes with two colours of 0xFCFDFD at 90 degrees. The properties
// may be read and written from any thread, and a read never sees half a
// write; setting one does not redraw the view.
class PvGradientView : public QWidget, public kit::NibObject {
    Q_OBJECT
public:
    // The interface file's constructor (awakeFromNib follows).
    explicit PvGradientView(QWidget* parent = nullptr);
    // initWithFrame:
    explicit PvGradientView(const QRect& frame, QWidget* parent = nullptr);
    ~PvGradientView() override;

    void awakeFromNib() override;

    // Invalid: no line.
    QColor lineColor() const;
    void setLineColor(const QColor& color);
    QList<QColor> colorArray() const;
    void setColorArray(const QList<QColor>& colors);
    float angle() const;
    void setAngle(float angle);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mutable std::mutex mutex_;
    QColor lineColor_;
    QList<QColor> colorArray_;
    float angle_ = 0.0f;
};
