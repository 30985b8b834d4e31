// SPDX-License-Identifier: Apache-2.0
#include "kit/AttributedString.h"

#include <algorithm>

namespace kit {

// Stores a text with one colour entry per unit and turns those entries into runs on request. The
// colour list is either empty or as long as the text, and addForegroundColor keeps it so.
AttributedString::AttributedString(const QString& string)
    : string_(string)
{
}

AttributedString::AttributedString(const QString& string, const QFont& font,
                                   Qt::Alignment alignment)
    : string_(string)
    , font_(font)
{
    // Goes through the setter, so vertical alignment flags are dropped here as well.
    setAlignment(alignment);
}

void AttributedString::addForegroundColor(const QColor& color, Range range)
{
    // Both ends are cut to the text: with 5 units, {3, 10} colours 3 to 4 and {-2, 4} colours 0 to
    // 1.
    const qsizetype begin = std::clamp<qsizetype>(range.location, 0, length());
    const qsizetype end = std::clamp<qsizetype>(
        range.location + std::max<qsizetype>(range.length, 0), begin, length());
    if (begin == end)
        return;
    if (colors_.empty())
        colors_.resize(static_cast<std::size_t>(length()));
    std::fill(colors_.begin() + begin, colors_.begin() + end, color);
    // Going back to the empty list lets a text whose colours were all removed compare equal to one
    // never coloured.
    if (std::none_of(colors_.begin(), colors_.end(), [](const QColor& c) { return c.isValid(); }))
        colors_.clear();
}

QColor AttributedString::foregroundColorAt(qsizetype index) const
{
    if (index < 0 || index >= static_cast<qsizetype>(colors_.size()))
        return {};
    return colors_[static_cast<std::size_t>(index)];
}

std::vector<AttributedString::ColorRun> AttributedString::foregroundColorRuns() const
{
    std::vector<ColorRun> runs;
    const auto count = static_cast<qsizetype>(colors_.size());
    for (qsizetype start = 0; start < count;) {
        const QColor& color = colors_[static_cast<std::size_t>(start)];
        qsizetype end = start + 1;
        // Red, red, none, blue gives {0, 2} red and {3, 1} blue; the uncoloured stretch is stepped
        // over.
        while (end < count && colors_[static_cast<std::size_t>(end)] == color)
            ++end;
        if (color.isValid())
            runs.push_back({{start, end - start}, color});
        start = end;
    }
    return runs;
}

} // namespace kit
