// SPDX-License-Identifier: Apache-2.0
#include "Controller/DuplicateView/AccessibleDuplicateDropView.h"

#include "Controller/DuplicateView/HXDuplicateDropView.h"

#include <QAccessible>

namespace {

// Lets assistive technology read the duplicate view as a progress bar. Once install() has
// registered this factory, Qt calls it with a class name and an object; a match gets a new
// interface, and null lets Qt look elsewhere. State and value are read from the live view at each
// query, so nothing here can go stale.
QAccessibleInterface* accessibleView(const QString& className, QObject* object)
{
    if (className == QLatin1String(HXDuplicateDropView::staticMetaObject.className()))
        return new AccessibleDuplicateDropView(static_cast<HXDuplicateDropView*>(object));
    return nullptr;
}

} // namespace

AccessibleDuplicateDropView::AccessibleDuplicateDropView(HXDuplicateDropView* view)
    : QAccessibleWidget(view, QAccessible::ProgressBar)
{
}

void AccessibleDuplicateDropView::install()
{
    // The static's initialiser runs once even if callers race, so constructing further views does
    // not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleView);
        return true;
    }();
    (void)installed;
}

double AccessibleDuplicateDropView::percentOf(const HXDuplicateDropView& view)
{
    // The view keeps its last fraction after a scan ends, so the scanning flag decides: 0.25 reads
    // as 25 during a scan and as 0 outside one.
    return view.isScanning() ? view.progressValue() * 100.0 : 0.0;
}

HXDuplicateDropView* AccessibleDuplicateDropView::view() const
{
    return static_cast<HXDuplicateDropView*>(widget());
}

void* AccessibleDuplicateDropView::interface_cast(QAccessible::InterfaceType type)
{
    // The value interface is a second base at its own address, so the cast must be made before the
    // pointer becomes a void*.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State AccessibleDuplicateDropView::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.busy = view()->isScanning();
    return state;
}

QVariant AccessibleDuplicateDropView::currentValue() const
{
    return percentOf(*view());
}
