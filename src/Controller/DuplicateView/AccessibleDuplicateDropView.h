// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QAccessibleWidget>

class HXDuplicateDropView;

// What a screen reader is told of the progress view: a progress indicator,
// busy while a scan runs, whose value is the ring's, in percent (0 when the
// ring is hidden).
class AccessibleDuplicateDropView : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleDuplicateDropView(HXDuplicateDropView* view);

    // Makes every HXDuplicateDropView read through this interface; once is enough.
    static void install();
    // The value a screen reader is given for the view.
    static double percentOf(const HXDuplicateDropView& view);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    HXDuplicateDropView* view() const;
};
