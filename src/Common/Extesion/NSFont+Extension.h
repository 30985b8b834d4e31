// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QFont>
#include <QString>

#include <optional>

// Font look-ups that never fail.
namespace Extension {

// The font of that name at the size in points: a family name
// ("WenQuanYi Micro Hei") or a family followed by one of its styles
// ("DejaVu Sans Bold"), as the platform names faces. With no name, or a name
// no installed font has, the system font at the same size. A size of zero or
// less keeps the font's own default size.
QFont safeFontWithName(const std::optional<QString>& name, double size);

// "Helvetica Neue Thin" at that size, or the system font where that face is
// missing.
QFont intlFontWithSize(double size);

} // namespace Extension
