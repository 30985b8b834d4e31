// SPDX-License-Identifier: Apache-2.0
#include "cli/ScanReport.h"

#include "WireLurkerScan/HXWireLurkerTraces.h"
#include "cli/Json.h"
#include "platform/BundleWalk.h"

#include <algorithm>

#include <cstdio>

namespace ScanReport {

// Turns scan and removal results into tab-separated lines or one line of JSON, and words the
// notices that go with them. In the line formats paths pass through escapedForLine, so that a tab
// or newline in a file name can't shift a field or start a false record; in JSON the strings pass
// through Json::quoted instead. withVolume works on lines already built and puts the volume before
// each. Nothing is written or remembered here: every function returns a string for the caller to
// print.
std::string escapedForLine(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (const char ch : path) {
        // Where char is signed, bytes from 0x80 up would compare below 0x20 and be escaped; as
        // unsigned they pass through, so UTF-8 names stay readable.
        const auto c = static_cast<unsigned char>(ch);
        // Backslashes are doubled so that the escapes can be undone: a real newline becomes \n,
        // while a name holding a backslash and an n becomes \\n.
        if (ch == '\\') {
            out += "\\\\";
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            // Room for the backslash, the x, two digits and the closing null. Two digits are
            // enough because c is at most 0x7F here: 0x1B gives \x1b.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out;
}

// A category without paths adds no line, so a scan that found nothing gives an empty string.
std::string text(const ScanResult& result)
{
    std::string out;
    for (const ScanResult::Category& category : result) {
        for (const std::string& path : category.paths) {
            out += category.key;
            out += '\t';
            out += escapedForLine(path);
            out += '\n';
        }
    }
    return out;
}

namespace {

// The start of a JSON object, and its first member: the volume, if any.
std::string objectStart(std::optional<std::string_view> volume)
{
    // The object is left open: the caller adds the comma before its next member, if there is a
    // volume, and the closing brace.
    return volume ? "{\"volume\":" + Json::quoted(*volume) : "{";
}

const char* statusName(FindingReport::Status status)
{
    switch (status) {
    case FindingReport::Status::Removed:
        return "removed";
    case FindingReport::Status::Left:
        return "left";
    case FindingReport::Status::Kept:
        return "kept";
    }
    return "left";
}

} // namespace

std::string json(const ScanResult& result, std::optional<std::string_view> volume)
{
    std::string out = objectStart(volume);
    // The first category needs a comma only when the volume stands before it. With neither volume
    // nor categories the result is {} and a newline.
    const char* categorySeparator = volume ? "," : "";
    for (const ScanResult::Category& category : result) {
        out += categorySeparator;
        out += Json::quoted(category.key);
        out += ":[";
        const char* pathSeparator = "";
        for (const std::string& path : category.paths) {
            out += pathSeparator;
            out += Json::quoted(path);
            pathSeparator = ",";
        }
        out += ']';
        categorySeparator = ",";
    }
    out += "}\n";
    return out;
}

std::string errorJson(std::string_view volume, std::string_view reason)
{
    return objectStart(volume) + ",\"error\":" + Json::quoted(reason) + "}\n";
}

std::string withVolume(std::string_view volume, std::string_view lines)
{
    const std::string prefix = escapedForLine(volume) + '\t';
    std::string out;
    while (!lines.empty()) {
        // Without a newline find gives npos, and the minimum turns that into the last index, so an
        // unfinished last line is taken whole. For "a\nb" the first pass takes "a\n" with end 1,
        // the second "b" with end 0. The loop's test for emptiness keeps size() - 1 from wrapping.
        const std::size_t end = std::min(lines.find('\n'), lines.size() - 1);
        out += prefix;
        out += lines.substr(0, end + 1);
        lines.remove_prefix(end + 1);
    }
    return out;
}

std::string removalText(const std::vector<FindingReport>& findings)
{
    std::string out;
    for (const FindingReport& finding : findings) {
        out += finding.category;
        out += '\t';
        out += escapedForLine(finding.path);
        out += '\t';
        out += statusName(finding.status);
        // Lines have three fields, and a fourth only for a finding that was left. The reason and
        // the category go in unescaped, so they must hold no tab or newline.
        if (finding.status == FindingReport::Status::Left) {
            out += '\t';
            out += finding.reason;
        }
        out += '\n';
    }
    return out;
}

std::string removalJson(const std::vector<FindingReport>& findings,
                        std::optional<std::string_view> volume)
{
    // The findings array is written even when it is empty, so a reader can count on the member
    // being there.
    std::string out = objectStart(volume) + (volume ? "," : "") + "\"findings\":[";
    const char* separator = "";
    for (const FindingReport& finding : findings) {
        out += separator;
        out += "{\"category\":" + Json::quoted(finding.category);
        out += ",\"path\":" + Json::quoted(finding.path);
        out += ",\"status\":" + Json::quoted(statusName(finding.status));
        if (finding.status == FindingReport::Status::Left) {
            out += ",\"reason\":" + Json::quoted(finding.reason);
        }
        out += '}';
        separator = ",";
    }
    out += "]}\n";
    return out;
}

std::string walkNotice(std::uint64_t unreadable, std::uint64_t tooDeep)
{
    // Both the noun and the verb follow the count: 1 gives "1 folder lies", 2 gives "2 folders
    // lie".
    const auto folders = [](std::uint64_t count, const char* one, const char* many) {
        return std::to_string(count) + (count == 1 ? " folder " : " folders ") +
               (count == 1 ? one : many);
    };
    std::string notice;
    if (unreadable > 0) {
        notice = folders(unreadable, "could not be read", "could not be read");
    }
    if (tooDeep > 0) {
        notice += (notice.empty() ? "" : " and ") + folders(tooDeep, "lies", "lie") +
                  " deeper than " + std::to_string(platform::BundleWalk::maximumDepth) +
                  " folders or " + std::to_string(platform::BundleWalk::maximumPathLength) +
                  " bytes of path";
    }
    // The consequence is added once, after whichever parts apply. Unlike the reports, the notice
    // ends without a newline, which is left to the caller.
    return notice.empty() ? notice : notice + "; applications there were not tested";
}

std::string iPhoneNotice(const ScanResult& result)
{
    const ScanResult::Paths* traces = result.find(ScanCategory::traces);
    // The null test must come first, since a result may have no traces category. An empty list
    // also gives no warning, and a single matching trace is enough for one.
    if (!traces ||
        std::none_of(traces->begin(), traces->end(), HXWireLurkerTraces::concernsAnIPhone)) {
        return {};
    }
    return "warning: this Mac has attacked an iPhone: WireLurker's payload for a connected iPhone, "
           "or messages and contacts copied from one, are on its disk\n";
}

} // namespace ScanReport
