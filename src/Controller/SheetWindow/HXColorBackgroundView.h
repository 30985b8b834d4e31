// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/NibObject.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

// A view that fills itself with one colour, or, while it has a list of
// colours, with a vertical gradient through them: the first colour at the
// bottom edge, the last at the top, laid over the whole view so that a
// partial redraw matches the rest. The single colour fills only what is
// being redrawn. Made in code it has neither (and paints nothing); from the
// interface file it wakes with 0xFCFDFD.
//
// A list of one colour paints that colour flat; an empty list paints
// nothing.
class HXColorBackgroundView : public QWidget, public kit::NibObject {
    Q_OBJECT
public:
    // The interface file's constructor (awakeFromNib follows).
    explicit HXColorBackgroundView(QWidget* parent = nullptr);
    // initWithFrame:
    explicit HXColorBackgroundView(const QRect& frame, QWidget* parent = nullptr);
    ~HXColorBackgroundView() override;

    // Takes 0xFCFDFD as its colour, without a redraw.
    void awakeFromNib() override;

    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& color);
    std::optional<QList<QColor>> colorArray() const { return m_colorArray; }
    void setColorArray(const std::optional<QList<QColor>>& colors);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_backColor;
    std::optional<QList<QColor>> m_colorArray;
};
