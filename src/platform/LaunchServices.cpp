// SPDX-License-Identifier: Apache-2.0
#include "platform/LaunchServices.h"

#include "formats/Utf8.h"

#include <cstring>

namespace platform {
namespace {

// Builds percent-escaped file URLs from paths and takes paths back out of URLs, byte by byte. The
// way back has two steps whose order matters: copyPath cuts the path out with its escapes still
// in, then replacingPercentEscapes decodes it. Decoded first, an escaped "?" or "#" would end the
// path early.
bool isPathCharacter(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return true;
    }
    // strchr also finds the string's terminating NUL, so without the first test a zero byte would
    // go unescaped.
    return c != '\0' && std::strchr("-._~!$&'()*+,;=:@/", c) != nullptr;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace

std::string fileURLWithPath(std::string_view path, bool isDirectory)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string url = "file://";
    url.reserve(url.size() + path.size() + 1);
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (isPathCharacter(c)) {
            url += ch;
        } else {
            // "%" is itself no path character, so it becomes "%25" and decoding restores it. A
            // space, 0x20, gives "%20".
            url += '%';
            url += digits[c >> 4];
            url += digits[c & 0xF];
        }
    }
    if (isDirectory && (url.back() != '/')) {
        url += '/';
    }
    return url;
}

std::optional<std::string> copyPath(std::string_view url)
{
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view afterAuthority = url.substr(scheme + 3);
    const auto slash = afterAuthority.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view path = afterAuthority.substr(slash);
    path = path.substr(0, path.find_first_of("?#"));
    return std::string(path);
}

std::optional<std::string> replacingPercentEscapes(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A path holds no NUL, whether escaped or not.
        if (text[i] == '\0') {
            return std::nullopt;
        }
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // An escape needs three characters, so a final "%4" is refused before the reads beyond it.
        if (text.size() - i < 3) {
            return std::nullopt;
        }
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return std::nullopt;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Checked on the whole result, since one character may span several escapes, as in "%C3%A9".
    if (!formats::isValidUtf8(decoded)) {
        return std::nullopt;
    }
    return decoded;
}

} // namespace platform
