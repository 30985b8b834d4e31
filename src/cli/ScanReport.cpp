#include "cli/ScanReport.h"

#include "cli/Json.h"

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

std::string removalText(const ScanResult& result, const IsLeft& isLeft)
{
    std::string out;
    for (const ScanResult::Category& category : result) {
        for (const std::string& path : category.paths) {
            out += category.key;
            out += '\t';
            out += escapedForLine(path);
            out += isLeft(path) ? "\tleft\n" : "\tremoved\n";
        }
    }
    return out;
}

std::string removalJson(const ScanResult& result, const IsLeft& isLeft)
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
            out += "{\"path\":";
            out += Json::quoted(path);
            out += isLeft(path) ? ",\"removed\":false}" : ",\"removed\":true}";
            pathSeparator = ",";
        }
        out += ']';
        categorySeparator = ",";
    }
    out += "}\n";
    return out;
}

} // namespace ScanReport
