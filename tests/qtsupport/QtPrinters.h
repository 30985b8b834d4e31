// SPDX-License-Identifier: Apache-2.0
#pragma once

// Readable Qt values in test failure messages.

#include <QSize>
#include <QSizeF>
#include <QString>

#include <ostream>

// GoogleTest finds these overloads by argument-dependent lookup when it prints a value, so a QSize
// of 3 by 4 reads 3x4.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << "x" << size.height();
}

inline void PrintTo(const QSizeF& size, std::ostream* out)
{
    *out << size.width() << "x" << size.height();
}
