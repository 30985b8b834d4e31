// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>
#include <vector>

namespace kit {

// A string with the attributes that button titles use (NSAttributedString):
// a font and an alignment for the whole text, and a foreground colour per
// range of UTF-16 units (NSForegroundColorAttributeName). A text without a
// font is drawn in the button's font; a range without a colour in the
// button's own text colour. A value: copies are independent (the mutable
// copy of AppKit is simply a copy here).
class AttributedString {
public:
    struct Range {
        qsizetype location = 0;
        qsizetype length = 0;
    };
    struct ColorRun {
        Range range;
        QColor color;
    };

    AttributedString() = default;
    explicit AttributedString(const QString& string);
    AttributedString(const QString& string, const QFont& font,
                     Qt::Alignment alignment = Qt::AlignHCenter);

    const QString& string() const { return string_; }
    qsizetype length() const { return string_.size(); }
    bool isEmpty() const { return string_.isEmpty(); }

    std::optional<QFont> font() const { return font_; }
    void setFont(const std::optional<QFont>& font) { font_ = font; }
    // Horizontal only: left, right, centre (the default) or justified.
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment)
    {
        alignment_ = alignment & Qt::AlignHorizontal_Mask;
    }

    // Colours the range, replacing whatever colour it had; the font and the
    // alignment stay. A range reaching outside the text is cut to the text
    // (AppKit would raise); an invalid colour takes the colour away.
    void addForegroundColor(const QColor& color, Range range);
    void addForegroundColor(const QColor& color) { addForegroundColor(color, {0, length()}); }

    // The colour at one unit; invalid where none is set or outside the text.
    QColor foregroundColorAt(qsizetype index) const;
    // The coloured stretches in order, each as long as the colour stays the
    // same; stretches without a colour are left out.
    std::vector<ColorRun> foregroundColorRuns() const;

    friend bool operator==(const AttributedString& a, const AttributedString& b)
    {
        return a.string_ == b.string_ && a.font_ == b.font_ && a.alignment_ == b.alignment_ &&
               a.colors_ == b.colors_;
    }

private:
    QString string_;
    std::optional<QFont> font_;
    Qt::Alignment alignment_ = Qt::AlignHCenter;
    // One entry per UTF-16 unit (invalid: no colour), or empty when no unit
    // has a colour. Titles are short; this keeps "replace in a range" plain.
    std::vector<QColor> colors_;
};

} // namespace kit
