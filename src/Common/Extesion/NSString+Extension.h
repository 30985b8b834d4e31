// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Text helpers of the widget library: sizes and speeds for display, a path ancestry test,
// shortening with dots and version numbers taken from version texts. Lengths and positions
// count UTF-16 code units, the unit of QString. A null delimiter counts as an empty one.

// Byte sizes for display. Sizes reduce by steps of 1000 in disk mode, of 1024 otherwise.
namespace FileSize {

// stringFromSize(size, delimiter, false)
QString stringFromFileSize(std::uint64_t size);
QString stringFromFileSize(std::uint64_t size, const QString& delimiter);
// stringFromSize(size, delimiter, true)
QString stringFromDiskSize(std::uint64_t size);
QString stringFromDiskSize(std::uint64_t size, const QString& delimiter);

// "1.5kB": at most three significant digits in the current ICU locale, then the delimiter,
// a prefix letter from "kMGTPEZY" (none below one step) and "B".
QString stringFromSize(std::uint64_t size, const QString& delimiter, bool diskMode);

// "1.50KB" for length 3: up to five steps ("B" to "PB"), with about `length` significant
// digits; the decimal mark is always ".".
QString stringFromSize(std::uint64_t size, const QString& delimiter, bool diskMode,
                       std::uint8_t length);

// "  5B", "1.5KB", "150MB": up to two steps ("B", "KB", "MB"); one decimal up to 100.
QString stringFromMBSize(std::uint64_t size, const QString& delimiter, bool diskMode);

} // namespace FileSize

namespace Speed {

// A speed in kilobytes per second: "99.9KB/s", "150KB/s", "1.5MB/s".
QString stringFromNetSpeed(double speed);

} // namespace Speed

namespace ParentPath {

// Whether `path` is a proper ancestor of `descendant`, by their components alone: trailing
// slashes do not count, and ".", ".." and links are not resolved.
bool isParentPath(const QString& path, const QString& descendant);

} // namespace ParentPath

namespace Truncates {

// Where truncatesString cuts; any other mode cuts in the middle.
inline constexpr std::int32_t kTruncatesStart = 0;
inline constexpr std::int32_t kTruncatesEnd = 1;
inline constexpr std::int32_t kTruncatesMiddle = 2;

// `text` shortened to exactly `length` code units by putting up to three dots in place of
// the cut; a text that already fits comes back unchanged, a length of 0 or less gives "".
QString truncatesString(const QString& text, std::int32_t mode, std::int64_t length);

} // namespace Truncates

namespace Version {

// The first run of digit groups joined by dots ("10.9.5" in "OS X 10.9.5 (13F34)").
std::optional<QString> versionString(const QString& text);
// versionString of what stands between the first "(" and the last ")" of one line.
std::optional<QString> buildVersionString(const QString& text);

} // namespace Version
