#include "cli/ScanReport.h"

#include "WireLurkerScan/HXWireLurkerTraces.h"
#include "cli/Json.h"

#include <algorithm>

#include <cstdio>

namespace ScanReport {

std::string escapedForLine(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\\') {
            out += "\\\\";
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out;
}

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

std::string json(const ScanResult& result)
{
    std::string out = "{";
    const char* categorySeparator = "";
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

namespace {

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

std::string removalText(const std::vector<FindingReport>& findings)
{
    std::string out;
    for (const FindingReport& finding : findings) {
        out += finding.category;
        out += '\t';
        out += escapedForLine(finding.path);
        out += '\t';
        out += statusName(finding.status);
        if (finding.status == FindingReport::Status::Left) {
            out += '\t';
            out += finding.reason;
        }
        out += '\n';
    }
    return out;
}

std::string removalJson(const std::vector<FindingReport>& findings)
{
    std::string out = "{\"findings\":[";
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

std::string iPhoneNotice(const ScanResult& result)
{
    const ScanResult::Paths* traces = result.find(HXWireLurkerTraces::category);
    if (!traces ||
        std::none_of(traces->begin(), traces->end(), HXWireLurkerTraces::concernsAnIPhone)) {
        return {};
    }
    return "warning: this Mac has attacked an iPhone: WireLurker's payload for a connected iPhone, "
           "or messages and contacts copied from one, are on its disk\n";
}

} // namespace ScanReport
