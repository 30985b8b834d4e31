// SPDX-License-Identifier: Apache-2.0
#include "Common/Extesion/NSFont+Extension.h"

#include <QFontDatabase>
#include <QStringList>

namespace Extension {

namespace {

QFont sized(QFont font, double size)
{
    if (size > 0.0)
        font.setPointSizeF(size);
    return font;
}

// The platform's fontWithName:size:, which gives no font when nothing
// installed answers to the name. Qt would substitute some other family, so
// the name is matched against the font database here.
std::optional<QFont> fontWithName(const QString& name, double size)
{
    if (name.isEmpty())
        return std::nullopt;
    // The family names as installed: hasFamily would also take a face's full
    // name for its family when the family carries its foundry ("C059 [urw]").
    const QStringList families = QFontDatabase::families();
    if (families.contains(name, Qt::CaseInsensitive))
        return sized(QFont(name), size);
    // A face's full name: its family, a space, and one of the family's styles.
    for (const QString& family : families) {
        if (!name.startsWith(family + QLatin1Char(' '), Qt::CaseInsensitive))
            continue;
        const QString style = name.mid(family.size() + 1);
        for (const QString& known : QFontDatabase::styles(family)) {
            if (known.compare(style, Qt::CaseInsensitive) == 0) {
                return sized(QFontDatabase::font(family, known, QFont().pointSize()), size);
            }
        }
    }
    return std::nullopt;
}

QFont systemFontOfSize(double size)
{
    return sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), size);
}

} // namespace

QFont safeFontWithName(const std::optional<QString>& name, double size)
{
    if (name) {
        if (std::optional<QFont> font = fontWithName(*name, size))
            return *font;
    }
    return systemFontOfSize(size);
}

QFont intlFontWithSize(double size)
{
    return safeFontWithName(QStringLiteral("Helvetica Neue Thin"), size);
}

} // namespace Extension
