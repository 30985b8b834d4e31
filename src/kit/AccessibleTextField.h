// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QAccessibleWidget>

class QLabel;

namespace kit {

class TextField;

// What a screen reader is told of a TextField: static text, named by its
// text, with the Text interface over it (read only: no caret, no
// selection), and the label of its buddy.
class AccessibleTextField : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleTextField(TextField* field);

    // Makes every TextField read through this interface; once is enough.
    static void install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QLabel* label() const;
};

} // namespace kit
