// SPDX-License-Identifier: Apache-2.0
#include "formats/MacName.h"

#include "formats/LazyIcu.h"
#include "formats/Utf8.h"

#include <algorithm>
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

std::string keyOf(std::string_view name, Case caseRule)
{
    // Most names are ASCII, whose folding is lower case and which nothing decomposes.
    if (isAscii(name)) {
        std::string folded(name);
        if (caseRule == Case::Folded) {
            std::transform(folded.begin(), folded.end(), folded.begin(), [](char c) {
                return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
            });
        }
        return folded;
    }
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

} // namespace

std::string key(std::string_view name)
{
    return keyOf(name, Case::Folded);
}

std::string caseSensitiveKey(std::string_view name)
{
    return keyOf(name, Case::Kept);
}

} // namespace formats::MacName
