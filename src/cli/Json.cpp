// SPDX-License-Identifier: Apache-2.0
#include "cli/Json.h"

#include "formats/Utf8.h"

#include <cstdio>

namespace Json {

namespace {

void appendEscape(std::string& out, unsigned codeUnit)
{
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", codeUnit);
    out += escaped;
}

} // namespace

std::string quoted(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (static_cast<unsigned char>(ch) >= 0x80) {
            // Text that is UTF-8 stays as it is; each byte that is not becomes
            // the lone surrogate U+DC00 plus the byte, which no UTF-8 text
            // holds, so the bytes can be had back (Python's "surrogateescape").
            if (const std::size_t length = formats::utf8SequenceLength(text.substr(i))) {
                out += text.substr(i, length);
                i += length - 1;
            } else {
                appendEscape(out, 0xDC00u + static_cast<unsigned char>(ch));
            }
            continue;
        }
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) {
                appendEscape(out, static_cast<unsigned char>(ch));
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

} // namespace Json
