// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QPointF>
#include <QPointer>
#include <QString>

#include <vector>

namespace kit {

class WindowButton;

// The buttons that share one group identifier, which roll over together:
// the group is rolled over while the pointer is inside the area of any of
// its visible buttons, each area being the button's bounds enlarged by 4
// points on every side (within the button's window). One application-wide
// event filter follows the pointer for all groups. Used by WindowButton; not
// part of the kit's surface.
class WindowButtonGroup {
public:
    static constexpr int areaMargin = 4;

    // The group of that identifier, made on first use; it lives as long as
    // the program.
    static WindowButtonGroup& named(const QString& identifier);
    // Recomputes every group for a pointer at that global position.
    static void pointerMovedTo(QPointF globalPosition);

    void add(WindowButton* button);
    void remove(WindowButton* button);
    bool isRolledOver() const { return rolledOver_; }

private:
    void update(QPointF globalPosition);
    bool contains(QPointF globalPosition) const;

    std::vector<QPointer<WindowButton>> buttons_;
    bool rolledOver_ = false;
};

} // namespace kit
