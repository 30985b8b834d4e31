// SPDX-License-Identifier: Apache-2.0
#include "formats/MacName.h"

#include "formats/LazyIcu.h"
#include "formats/Utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace formats::MacName {
namespace {

bool isAscii(std::string_view name)
{
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The text through one of ICU's UTF-16 transformations; false on failure.
template <class Transform>
bool transformed(std::vector<UChar>& text, Transform&& transform)
{
    std::vector<UChar> out(text.size() * 4 + 4);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = transform(text.data(), static_cast<int32_t>(text.size()), out.data(),
                               static_cast<int32_t>(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(static_cast<std::size_t>(length));
        status = U_ZERO_ERROR;
        length = transform(text.data(), static_cast<int32_t>(text.size()), out.data(),
                           static_cast<int32_t>(out.size()), &status);
    }
    if (U_FAILURE(status)) {
        return false;
    }
    out.resize(static_cast<std::size_t>(length));
    text = std::move(out);
    return true;
}

enum class Case { Folded, Kept };

std::string icuKeyOf(std::string_view name, Case caseRule)
{
    const LazyIcu* icu = LazyIcu::get();
    if (!isValidUtf8(name) || !icu) {
        return std::string(name);
    }
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* decomposition = icu->nfdInstance(&status);
    std::vector<UChar> text(name.size() + 1);
    int32_t length = 0;
    icu->strFromUtf8(text.data(), static_cast<int32_t>(text.size()), &length, name.data(),
                     static_cast<int32_t>(name.size()), &status);
    if (U_FAILURE(status)) {
        return std::string(name);
    }
    text.resize(static_cast<std::size_t>(length));
    const auto decompose = [&](const UChar* in, int32_t inLength, UChar* out, int32_t capacity,
                               UErrorCode* error) {
        return icu->normalize(decomposition, in, inLength, out, capacity, error);
    };
    const auto fold = [&](const UChar* in, int32_t inLength, UChar* out, int32_t capacity,
                          UErrorCode* error) {
        return icu->strFoldCase(out, capacity, in, inLength, U_FOLD_CASE_DEFAULT, error);
    };
    const bool keyed = caseRule == Case::Folded
                           ? transformed(text, decompose) && transformed(text, fold) &&
                                 transformed(text, decompose)
                           : transformed(text, decompose);
    if (!keyed) {
        return std::string(name);
    }
    std::string folded(text.size() * 3, '\0');
    status = U_ZERO_ERROR;
    icu->strToUtf8(folded.data(), static_cast<int32_t>(folded.size()), &length, text.data(),
                   static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) {
        return std::string(name);
    }
    folded.resize(static_cast<std::size_t>(length));
    return folded;
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The Latin-1 letters, U+00C0 to U+00FF, a row for each capital and the small
// letter 0x20 after it: the base letter and combining mark each decomposes
// into, or none (0) for those that stay whole (Æ, Ð, ×, Ø, Þ, ß; ÿ's row
// holds what U+00FF decomposes into, since U+00DF folds apart, to "ss").
struct Decomposition {
    char base; // small; 0 when the letter does not decompose
    char32_t mark;
};
constexpr std::array<Decomposition, 32> latin1Letters = {{
    {'a', 0x300}, {'a', 0x301}, {'a', 0x302}, {'a', 0x303}, {'a', 0x308}, {'a', 0x30A},
    {0, 0},       {'c', 0x327}, {'e', 0x300}, {'e', 0x301}, {'e', 0x302}, {'e', 0x308},
    {'i', 0x300}, {'i', 0x301}, {'i', 0x302}, {'i', 0x308}, {0, 0},       {'n', 0x303},
    {'o', 0x300}, {'o', 0x301}, {'o', 0x302}, {'o', 0x303}, {'o', 0x308}, {0, 0},
    {0, 0},       {'u', 0x300}, {'u', 0x301}, {'u', 0x302}, {'u', 0x308}, {'y', 0x301},
    {0, 0},       {'y', 0x308},
}};
constexpr char32_t firstLatin1Letter = 0xC0;
constexpr char32_t sharpS = 0xDF;
constexpr char32_t multiplicationSign = 0xD7;
constexpr char32_t firstCjkIdeograph = 0x4E00;
constexpr char32_t lastCjkIdeograph = 0x9FFF;

// The key of a Latin-1 letter, appended.
void appendLatin1Key(std::string& key, char32_t letter, Case caseRule)
{
    const bool capital = letter < firstLatin1Letter + 0x20;
    if (caseRule == Case::Folded && letter == sharpS) {
        key += "ss";
        return;
    }
    if (caseRule == Case::Folded && capital && letter != multiplicationSign) {
        letter += 0x20;
    }
    const Decomposition& parts = latin1Letters[(letter - firstLatin1Letter) % 0x20];
    const bool decomposes = parts.base != 0 && letter != sharpS;
    if (!decomposes) {
        appendUtf8(key, letter);
        return;
    }
    const bool small = letter >= firstLatin1Letter + 0x20;
    key += small ? parts.base : static_cast<char>(parts.base - ('a' - 'A'));
    appendUtf8(key, parts.mark);
}

// The key without ICU of a name made of ASCII, the Latin-1 letters and the
// CJK unified ideographs, which most names that are not ASCII are: each of
// them keys on its own, an ideograph as itself, and none leaves a mark that
// a neighbour's would be reordered with. None for any other name.
std::optional<std::string> commonKey(std::string_view name, Case caseRule)
{
    std::string key;
    key.reserve(name.size() * 2);
    while (!name.empty()) {
        const std::size_t length = utf8SequenceLength(name);
        const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(name[at]); };
        char32_t character = 0;
        if (length == 1) {
            character = byte(0);
        } else if (length == 2) {
            character = (char32_t(byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
        } else if (length == 3) {
            character = (char32_t(byte(0) & 0x0F) << 12) | (char32_t(byte(1) & 0x3F) << 6) |
                        (byte(2) & 0x3F);
        } else {
            return std::nullopt;
        }
        if (character < 0x80) {
            key += caseRule == Case::Folded ? lowerAscii(name[0]) : name[0];
        } else if (character >= firstLatin1Letter && character <= 0xFF) {
            appendLatin1Key(key, character, caseRule);
        } else if (character >= firstCjkIdeograph && character <= lastCjkIdeograph) {
            key += name.substr(0, length);
        } else {
            return std::nullopt;
        }
        name.remove_prefix(length);
    }
    return key;
}

std::string keyOf(std::string_view name, Case caseRule)
{
    // Most names are ASCII, whose folding is lower case and which nothing decomposes.
    if (isAscii(name)) {
        std::string folded(name);
        if (caseRule == Case::Folded) {
            std::transform(folded.begin(), folded.end(), folded.begin(), lowerAscii);
        }
        return folded;
    }
    // Most of the rest need no ICU either, which is not even loaded then.
    if (std::optional<std::string> common = commonKey(name, caseRule)) {
        return std::move(*common);
    }
    return icuKeyOf(name, caseRule);
}

} // namespace

std::string key(std::string_view name)
{
    return keyOf(name, Case::Folded);
}

std::string caseSensitiveKey(std::string_view name)
{
    return keyOf(name, Case::Kept);
}

std::string icuKey(std::string_view name)
{
    return icuKeyOf(name, Case::Folded);
}

std::string icuCaseSensitiveKey(std::string_view name)
{
    return icuKeyOf(name, Case::Kept);
}

} // namespace formats::MacName
