// SPDX-License-Identifier: Apache-2.0
#include "formats/XmlText.h"

#include "formats/LazyIcu.h"

#include <algorithm>
#include <array>
#include <optional>

namespace formats {
namespace {

constexpr std::size_t pieceSize = 64 * 1024;

struct Encoding {
    const char* name;       // ICU's; null for UTF-8
    std::size_t markLength; // the byte-order mark, which is not text
};

bool startsWith(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

// The value of the encoding pseudo-attribute of an XML declaration at the
// start of ASCII-compatible bytes: none when there is none.
std::optional<std::string> declaredEncoding(std::string_view head)
{
    constexpr std::string_view start = "<?xml";
    constexpr std::string_view attribute = "encoding";
    const std::size_t close = head.find("?>");
    if (!startsWith(head, start) || close == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view declaration = head.substr(start.size(), close - start.size());
    const std::size_t at = declaration.find(attribute);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    declaration.remove_prefix(at + attribute.size());
    const auto skipSpaces = [&] {
        while (!declaration.empty() && (declaration[0] == ' ' || declaration[0] == '\t' ||
                                        declaration[0] == '\r' || declaration[0] == '\n')) {
            declaration.remove_prefix(1);
        }
    };
    skipSpaces();
    if (!startsWith(declaration, "=")) {
        return std::nullopt;
    }
    declaration.remove_prefix(1);
    skipSpaces();
    if (declaration.empty() || (declaration[0] != '"' && declaration[0] != '\'')) {
        return std::nullopt;
    }
    const std::size_t end = declaration.find(declaration[0], 1);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(declaration.substr(1, end - 1));
}

// The encoding the first bytes show. The marks and zero patterns come first,
// longest first: a UTF-32LE mark begins with the UTF-16LE one.
Encoding encodingShownBy(std::string_view head)
{
    constexpr std::array<std::pair<std::string_view, Encoding>, 9> shown{{
        {std::string_view("\x00\x00\xFE\xFF", 4), {"UTF-32BE", 4}},
        {std::string_view("\xFF\xFE\x00\x00", 4), {"UTF-32LE", 4}},
        {std::string_view("\x00\x00\x00<", 4), {"UTF-32BE", 0}},
        {std::string_view("<\x00\x00\x00", 4), {"UTF-32LE", 0}},
        {"\xEF\xBB\xBF", {nullptr, 3}},
        {"\xFE\xFF", {"UTF-16BE", 2}},
        {"\xFF\xFE", {"UTF-16LE", 2}},
        {std::string_view("\x00<", 2), {"UTF-16BE", 0}},
        {std::string_view("<\x00", 2), {"UTF-16LE", 0}},
    }};
    for (const auto& [prefix, encoding] : shown) {
        if (startsWith(head, prefix)) {
            return encoding;
        }
    }
    return {nullptr, 0};
}

// As ICU compares encoding names: letters in any case, digits, and nothing
// else counts ("utf8", "UTF-8", "Utf_8").
bool namesUtf8(std::string_view name)
{
    std::string letters;
    for (const char c : name) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) {
            letters += c;
        } else if (c >= 'A' && c <= 'Z') {
            letters += static_cast<char>(c - 'A' + 'a');
        }
    }
    return letters == "utf8";
}

} // namespace

// An ICU converter from the document's encoding to UTF-8, kept from one
// piece to the next so that a character split between pieces is decoded
// whole. Anything the encoding does not allow stops it.
class XmlText::Converter {
public:
    static std::unique_ptr<Converter> open(const char* name)
    {
        const LazyIcu* icu = LazyIcu::get();
        if (!icu) {
            return nullptr;
        }
        UErrorCode status = U_ZERO_ERROR;
        UConverter* from = icu->open(name, &status);
        UConverter* to = U_SUCCESS(status) ? icu->open("UTF-8", &status) : nullptr;
        if (U_SUCCESS(status)) {
            icu->setToUCallBack(from, icu->toUStop, nullptr, nullptr, nullptr, &status);
            icu->setFromUCallBack(to, icu->fromUStop, nullptr, nullptr, nullptr, &status);
        }
        if (U_FAILURE(status)) {
            if (to) {
                icu->close(to);
            }
            if (from) {
                icu->close(from);
            }
            return nullptr;
        }
        return std::unique_ptr<Converter>(new Converter(*icu, from, to));
    }
    ~Converter()
    {
        icu_.close(to_);
        icu_.close(from_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Appends the piece, decoded, to the text; false when it is not text in
    // the encoding. The last piece flushes what is left of a character.
    bool convert(std::string_view piece, bool last, std::string& text)
    {
        const char* source = piece.data();
        const char* const sourceEnd = piece.data() + piece.size();
        UErrorCode status;
        do {
            const std::size_t filled = text.size();
            // UTF-8 takes at most three bytes for each byte of any encoding.
            text.resize(filled + 3 * static_cast<std::size_t>(sourceEnd - source) + 16);
            char* target = text.data() + filled;
            status = U_ZERO_ERROR;
            icu_.convertEx(to_, from_, &target, text.data() + text.size(), &source, sourceEnd,
                           pivot_.data(), &pivotSource_, &pivotTarget_,
                           pivot_.data() + pivot_.size(), reset_, last, &status);
            reset_ = false;
            text.resize(static_cast<std::size_t>(target - text.data()));
        } while (status == U_BUFFER_OVERFLOW_ERROR);
        return U_SUCCESS(status);
    }

private:
    Converter(const LazyIcu& icu, UConverter* from, UConverter* to)
        : icu_(icu)
        , from_(from)
        , to_(to)
        , pivotSource_(pivot_.data())
        , pivotTarget_(pivot_.data())
    {
    }

    const LazyIcu& icu_;
    UConverter* from_;
    UConverter* to_;
    std::array<UChar, 1024> pivot_{};
    UChar* pivotSource_;
    UChar* pivotTarget_;
    bool reset_ = true;
};

XmlText::XmlText(const ByteSource& source, std::uint64_t budget)
    : source_(source)
    , end_(std::min(source.size(), budget))
{
    budgetSpent_ = source.size() > budget;
    std::string head;
    if (!readPiece(head)) {
        return;
    }
    Encoding encoding = encodingShownBy(head);
    std::optional<std::string> declared;
    if (!encoding.name && encoding.markLength == 0) {
        declared = declaredEncoding(head);
    }
    if (declared && !namesUtf8(*declared)) {
        // A name holding NUL would name a shorter one to ICU.
        converter_ = declared->find('\0') == std::string::npos ? Converter::open(declared->c_str())
                                                               : nullptr;
        failed_ = !converter_;
    } else if (encoding.name) {
        converter_ = Converter::open(encoding.name);
        failed_ = !converter_;
    }
    if (failed_) {
        return;
    }
    const std::string_view text = std::string_view(head).substr(encoding.markLength);
    failed_ =
        converter_ ? !converter_->convert(text, isLastPiece(), text_) : (text_.assign(text), false);
}

XmlText::~XmlText() = default;

// The next piece of the file, read where the last ended; false at the end,
// with failed_ set when the read failed.
bool XmlText::readPiece(std::string& piece)
{
    if (failed_ || offset_ >= end_) {
        return false;
    }
    piece.resize(static_cast<std::size_t>(std::min<std::uint64_t>(pieceSize, end_ - offset_)));
    const std::optional<std::size_t> got = source_.read(offset_, piece.data(), piece.size());
    if (!got) {
        failed_ = true;
        return false;
    }
    piece.resize(*got);
    // A file that shrank ends where it ends now.
    offset_ = *got == 0 ? end_ : offset_ + *got;
    return *got > 0;
}

bool XmlText::more()
{
    text_.erase(0, at_);
    at_ = 0;
    const std::size_t before = text_.size();
    // A piece may decode to nothing yet (part of a character): then the next.
    while (text_.size() == before && readPiece(raw_)) {
        if (converter_) {
            failed_ = !converter_->convert(raw_, isLastPiece(), text_);
        } else {
            text_ += raw_;
        }
    }
    const bool grown = !failed_ && text_.size() > before;
    cutAtBudget_ = cutAtBudget_ || (!grown && !failed_ && budgetSpent_ && offset_ >= end_);
    return grown;
}

// The file's last piece, where a character left unfinished is an error; a
// budget spent ends the text between pieces without one.
bool XmlText::isLastPiece() const
{
    return offset_ >= end_ && !budgetSpent_;
}

} // namespace formats
