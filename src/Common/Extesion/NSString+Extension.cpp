// SPDX-License-Identifier: Apache-2.0
#include "Common/Extesion/NSString+Extension.h"

#include <QStringList>

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <string_view>

namespace {

// printf's "%.*f" without its locale: the C locale's "." whatever the process's LC_NUMERIC is,
// which QApplication sets from the environment.
QString fixed(double value, int decimals)
{
    std::array<char, 1024> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, decimals);
    if (error != std::errc()) {
        return QString();
    }
    return QString::fromLatin1(buffer.data(), end - buffer.data());
}

QString unicodeToQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Read-only view of the QString's code units; `text` must outlive it.
icu::UnicodeString aliasOf(const QString& text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

// At most three integer digits is what the display wants, but ICU enforces that cap by
// dropping the leading digits, so 1023 would read "20". A value here stays below 1024 and
// so never needs more than four: the cap leaves room for them instead.
constexpr int32_t kMaximumIntegerDigits = 4;

QString formatSignificant(double value)
{
    UErrorCode status = U_ZERO_ERROR;
    // The style is fixed when ICU makes the formatter; the other settings follow in order.
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createInstance(icu::Locale::getDefault(), UNUM_DECIMAL, status));
    auto* decimal = dynamic_cast<icu::DecimalFormat*>(format.get());
    if (U_FAILURE(status) || decimal == nullptr) {
        return fixed(value, 0);
    }
    decimal->setMaximumFractionDigits(2);
    decimal->setMaximumIntegerDigits(kMaximumIntegerDigits);
    decimal->setMaximumSignificantDigits(3);
    decimal->setSignificantDigitsUsed(true);
    icu::UnicodeString text;
    decimal->format(value, text);
    return unicodeToQString(text);
}

double reduced(double value, bool diskMode)
{
    return diskMode ? value / 1000.0 : value * 0.0009765625;
}

constexpr double kThreshold = 1000.0;

QStringList pathComponents(const QString& path)
{
    QStringList components;
    if (path.startsWith(u'/')) {
        components.append(QStringLiteral("/"));
    }
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        components.append(part);
    }
    return components;
}

QString withoutTrailingSlashes(QString path)
{
    while (path.endsWith(u'/')) {
        path.chop(1);
    }
    return path;
}

const icu::RegexPattern* compiled(std::u16string_view pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    const icu::UnicodeString source(false, pattern.data(), static_cast<int32_t>(pattern.size()));
    icu::RegexPattern* result = icu::RegexPattern::compile(source, 0, where, status);
    if (U_FAILURE(status)) {
        delete result;
        return nullptr;
    }
    return result;
}

// The code-unit range of the first match of `pattern` in `text`, if any.
std::optional<QString> firstMatch(const icu::RegexPattern* pattern, const QString& text)
{
    if (pattern == nullptr) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = aliasOf(text);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher->find(status) || U_FAILURE(status)) {
        return std::nullopt;
    }
    const int32_t start = matcher->start(status);
    const int32_t end = matcher->end(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return text.mid(start, end - start);
}

// Compiled once; ICU patterns are immutable and shared safely between threads.
const icu::RegexPattern* versionPattern()
{
    static const std::unique_ptr<const icu::RegexPattern> pattern(compiled(u"\\d+(\\.\\d+)*"));
    return pattern.get();
}

const icu::RegexPattern* parenthesesPattern()
{
    static const std::unique_ptr<const icu::RegexPattern> pattern(compiled(u"(?<=\\().*(?=\\))"));
    return pattern.get();
}

} // namespace

namespace FileSize {

QString stringFromFileSize(std::uint64_t size)
{
    return stringFromFileSize(size, QString());
}

QString stringFromFileSize(std::uint64_t size, const QString& delimiter)
{
    return stringFromSize(size, delimiter, false);
}

QString stringFromDiskSize(std::uint64_t size)
{
    return stringFromDiskSize(size, QString());
}

QString stringFromDiskSize(std::uint64_t size, const QString& delimiter)
{
    return stringFromSize(size, delimiter, true);
}

QString stringFromSize(std::uint64_t size, const QString& delimiter, bool diskMode)
{
    static constexpr std::string_view prefixes = "kMGTPEZY";
    const double divisor = diskMode ? 1000.0 : 1024.0;
    double value = static_cast<double>(size);
    std::size_t steps = 0;
    while (value >= divisor && steps < prefixes.size()) {
        value /= divisor;
        ++steps;
    }
    QString text = formatSignificant(value) + delimiter;
    if (steps > 0) {
        text += QLatin1Char(prefixes[steps - 1]);
    }
    return text + u'B';
}

QString stringFromSize(std::uint64_t size, const QString& delimiter, bool diskMode,
                       std::uint8_t length)
{
    static constexpr std::array<const char16_t*, 6> units = {u"B",  u"KB", u"MB",
                                                             u"GB", u"TB", u"PB"};
    double value = static_cast<double>(size);
    if (!(value > kThreshold)) {
        return fixed(value, 0) + delimiter + u'B';
    }
    value = reduced(value, diskMode);
    std::size_t steps = 1;
    while (value > kThreshold && steps < units.size() - 1) {
        value = reduced(value, diskMode);
        ++steps;
    }
    // The value is above 0.97 here, so the truncated logarithm is never negative.
    const int integerDigitsBeyondOne = static_cast<int>(std::trunc(std::log10(value)));
    const int decimals = std::max(0, int(length) - 1 - integerDigitsBeyondOne);
    return fixed(value, decimals) + delimiter + QString::fromUtf16(units[steps]);
}

QString stringFromMBSize(std::uint64_t size, const QString& delimiter, bool diskMode)
{
    double value = static_cast<double>(size);
    if (!(value > kThreshold)) {
        return fixed(value, 0).rightJustified(3, u' ') + delimiter + u'B';
    }
    value = reduced(value, diskMode);
    QString unit = QStringLiteral("KB");
    if (value > kThreshold) {
        value = reduced(value, diskMode);
        unit = QStringLiteral("MB");
    }
    return fixed(value, value > 100.0 ? 0 : 1) + delimiter + unit;
}

} // namespace FileSize

namespace Speed {

QString stringFromNetSpeed(double speed)
{
    const bool megabytes = speed > 1000.0;
    // The text is made from a single-precision value: 99.95 reads "99.9", not "100.0".
    const float value = static_cast<float>(megabytes ? speed * 0.0009765625 : speed);
    const QString unit = megabytes ? QStringLiteral("MB/s") : QStringLiteral("KB/s");
    if (value > 100.0) {
        // Whole units, cut rather than rounded; formatted as a float so no speed can
        // overflow an int on the way.
        return fixed(std::trunc(value), 0) + unit;
    }
    return fixed(value, 1) + unit;
}

} // namespace Speed

namespace ParentPath {

bool isParentPath(const QString& path, const QString& descendant)
{
    const QStringList ancestor = pathComponents(withoutTrailingSlashes(path));
    const QStringList other = pathComponents(withoutTrailingSlashes(descendant));
    if (ancestor.size() >= other.size()) {
        return false;
    }
    return std::equal(ancestor.begin(), ancestor.end(), other.begin());
}

} // namespace ParentPath

namespace Truncates {

QString truncatesString(const QString& text, std::int32_t mode, std::int64_t length)
{
    if (length <= 0) {
        return QStringLiteral("");
    }
    if (text.size() <= length) {
        return text;
    }
    const QString filler = length == 1   ? QStringLiteral("")
                           : length == 2 ? QStringLiteral(".")
                           : length == 3 ? QStringLiteral("..")
                                         : QStringLiteral("...");
    const qsizetype kept = length - filler.size();
    const qsizetype start = mode == kTruncatesStart ? 0 : mode == kTruncatesEnd ? kept : kept / 2;
    QString result = text;
    return result.replace(start, text.size() - length + filler.size(), filler);
}

} // namespace Truncates

namespace Version {

std::optional<QString> versionString(const QString& text)
{
    return firstMatch(versionPattern(), text);
}

std::optional<QString> buildVersionString(const QString& text)
{
    const std::optional<QString> inside = firstMatch(parenthesesPattern(), text);
    if (!inside) {
        return std::nullopt;
    }
    return versionString(*inside);
}

} // namespace Version
