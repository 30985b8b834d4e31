// SPDX-License-Identifier: Apache-2.0
#include "kit/AccessibleTextField.h"

#include "kit/TextField.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QStyle>

#include <cmath>

namespace kit {

namespace {

// Answers for a TextField, and for its subclasses as Qt climbs to their base class's name. Null
// passes the object on to other factories.
QAccessibleInterface* accessibleTextField(const QString& className, QObject* object)
{
    if (className == QLatin1String(TextField::staticMetaObject.className()))
        return new AccessibleTextField(static_cast<TextField*>(object));
    return nullptr;
}

} // namespace

AccessibleTextField::AccessibleTextField(TextField* field)
    : QAccessibleWidget(field, QAccessible::StaticText)
{
}

void AccessibleTextField::install()
{
    // Initialized once, so the factory is registered on the first call alone.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleTextField);
        return true;
    }();
    (void)installed;
}

QLabel* AccessibleTextField::label() const
{
    return static_cast<QLabel*>(widget());
}

void* AccessibleTextField::interface_cast(QAccessible::InterfaceType type)
{
    // The cast to the text interface must come before the conversion to void*: with two base
    // classes that part lies at another address than the object's start, and Qt casts the pointer
    // straight back to QAccessibleTextInterface.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString AccessibleTextField::text(QAccessible::Text t) const
{
    // The shown text is the name only while no accessible name has been set.
    if (t == QAccessible::Name && label()->accessibleName().isEmpty())
        return label()->text();
    return QAccessibleWidget::text(t);
}

QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
AccessibleTextField::relations(QAccessible::Relation match) const
{
    auto relations = QAccessibleWidget::relations(match);
    // The match is a set of flags, so the buddy is added only when this relation is among those
    // asked for. A buddy without an accessible interface is left out.
    if ((match & QAccessible::Labelled) && label()->buddy()) {
        if (QAccessibleInterface* buddy = QAccessible::queryAccessibleInterface(label()->buddy()))
            relations.append({buddy, QAccessible::Labelled});
    }
    return relations;
}

void AccessibleTextField::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString AccessibleTextField::text(int startOffset, int endOffset) const
{
    // The end offset is exclusive, while mid() takes a length: offsets 1 and 3 of "Hello" give
    // mid(1, 2), "el". An end beyond the text is cut to it.
    return label()->text().mid(startOffset, endOffset - startOffset);
}

int AccessibleTextField::characterCount() const
{
    return static_cast<int>(label()->text().size());
}

// The text sits on one line, aligned as the field says; in screen
// coordinates, as the interface wants them.
QRect AccessibleTextField::characterRect(int offset) const
{
    const QString text = label()->text();
    // The offset just after the last character has no rectangle either, so empty text gives an
    // empty one throughout.
    if (offset < 0 || offset >= text.size())
        return {};
    const QFontMetricsF metrics(label()->font());
    const QRect contents = label()->contentsRect();
    // The box of the whole text is placed first, rounded up so that it is not narrower than the
    // text. The layout direction matters because it mirrors left and right alignment.
    const QRect line =
        QStyle::alignedRect(label()->layoutDirection(), label()->alignment(),
                            QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text))),
                                  static_cast<int>(std::ceil(metrics.height()))),
                            contents);
    // A character starts where the text before it ends: offset 2 of "Hello" lies the width of "He"
    // from the line's left edge.
    const double left = metrics.horizontalAdvance(text.left(offset));
    const QRectF character(line.left() + left, line.top(),
                           metrics.horizontalAdvance(text.mid(offset, 1)), metrics.height());
    // Up to here the coordinates are the label's own; only the corner needs mapping to the screen,
    // as the size stays the same.
    return QRect(label()->mapToGlobal(character.topLeft().toPoint()), character.size().toSize());
}

int AccessibleTextField::offsetAtPoint(const QPoint& point) const
{
    // Tries the characters in order, in screen coordinates like the point. Where rounding makes
    // two neighbours overlap, the lower offset wins. A point outside the text, or an empty text,
    // gives -1.
    for (int offset = 0; offset < characterCount(); ++offset) {
        if (characterRect(offset).contains(point))
            return offset;
    }
    return -1;
}

// The offset is not looked at: whichever is asked for, the run is 0 to the character count, which
// for empty text is 0 to 0.
QString AccessibleTextField::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One run over the whole text, without attributes of its own.
    (void)offset;
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

} // namespace kit
