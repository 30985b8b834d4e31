// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/AttributedString.h"

#include <QColor>
#include <QString>

namespace kit {
class Button;
}

// Recolouring a button's title and alternate title (the title shown while
// the button is pressed) through the foreground colour of their attributed
// text. The colour replaces any earlier one in the range; the font and the
// alignment stay. A range is cut to the text. An invalid colour changes
// nothing (the platform would raise on a missing attribute value).
namespace Color {

// setTitle (the button's own, so a subclass's runs), then setFontColor.
void setTitle(kit::Button& button, const QString& title, const QColor& color);
// setAttributedTitle, then setFontColor.
void setAttributedTitle(kit::Button& button, const kit::AttributedString& title,
                        const QColor& color);

// Colours the attributed title, all of it or one range. An empty title is
// left alone.
void setFontColor(kit::Button& button, const QColor& color);
void setFontColor(kit::Button& button, const QColor& color, kit::AttributedString::Range range);

// Sets the attributed alternate title to the alternate title, or to the
// title when the alternate one is empty, coloured all over or in one range.
// When both are empty, that is an empty alternate title.
void setAlternateFontColor(kit::Button& button, const QColor& color);
void setAlternateFontColor(kit::Button& button, const QColor& color,
                           kit::AttributedString::Range range);

} // namespace Color
