// SPDX-License-Identifier: Apache-2.0
#include "Common/Extesion/NSButton+Extension.h"

#include "kit/Button.h"

namespace Color {

namespace {

// Recolours titles by reading a button's attributed text, adding a foreground colour over a range
// and writing the result back. The title setters store the new text first, because the colour goes
// onto whatever the button then holds. Forms without a range measure the text and pass its full
// span to the ranged forms.
kit::AttributedString::Range wholeOf(const kit::AttributedString& text)
{
    return {0, text.length()};
}

kit::AttributedString alternateBase(const kit::Button& button)
{
    // With title "Start" and no alternate, the whole-text form measures "Start", giving a range of
    // 0 and length 5.
    const kit::AttributedString alternate = button.attributedAlternateTitle();
    return alternate.isEmpty() ? button.attributedTitle() : alternate;
}

} // namespace

void setTitle(kit::Button& button, const QString& title, const QColor& color)
{
    button.setTitle(title);
    setFontColor(button, color);
}

void setAttributedTitle(kit::Button& button, const kit::AttributedString& title,
                        const QColor& color)
{
    button.setAttributedTitle(title);
    setFontColor(button, color);
}

void setFontColor(kit::Button& button, const QColor& color)
{
    setFontColor(button, color, wholeOf(button.attributedTitle()));
}

void setFontColor(kit::Button& button, const QColor& color, kit::AttributedString::Range range)
{
    kit::AttributedString title = button.attributedTitle();
    if (title.isEmpty() || !color.isValid())
        return;
    title.addForegroundColor(color, range);
    button.setAttributedTitle(title);
}

void setAlternateFontColor(kit::Button& button, const QColor& color)
{
    setAlternateFontColor(button, color, wholeOf(alternateBase(button)));
}

void setAlternateFontColor(kit::Button& button, const QColor& color,
                           kit::AttributedString::Range range)
{
    if (!color.isValid())
        return;
    // When the title stands in, only this local text is coloured; the button's title is not
    // written back.
    kit::AttributedString alternate = alternateBase(button);
    alternate.addForegroundColor(color, range);
    button.setAttributedAlternateTitle(alternate);
}

} // namespace Color
