#include "formats/XmlPropertyList.h"

#include "formats/Utf8.h"

#include <array>
#include <cstdint>
#include <optional>

namespace formats::XmlPropertyList {
namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view commentStart = "<!--";
constexpr std::string_view commentEnd = "-->";
constexpr std::string_view instructionStart = "<?";
constexpr std::string_view instructionEnd = "?>";
constexpr std::string_view dataStart = "<![CDATA[";
constexpr std::string_view dataEnd = "]]>";
constexpr std::string_view doctypeStart = "<!DOCTYPE";
// Longer than any character reference worth reading ("&#x10FFFF;").
constexpr std::size_t longestReference = 12;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

enum class TagKind { Start, End, Empty };

struct Tag {
    TagKind kind;
    std::string_view name;
};

// A key's text, kept only as long as it could still be one of the wanted
// keys, so that no key of any length costs memory.
class KeyText {
public:
    void append(std::string_view piece)
    {
        if (piece.size() > text_.size() - length_) {
            tooLong_ = true;
            return;
        }
        piece.copy(text_.data() + length_, piece.size());
        length_ += piece.size();
    }
    bool operator==(std::string_view key) const
    {
        return !tooLong_ && std::string_view(text_.data(), length_) == key;
    }

private:
    std::array<char, 64> text_{};
    std::size_t length_ = 0;
    bool tooLong_ = false;
};

class Scanner {
public:
    explicit Scanner(std::string_view text)
        : text_(text)
    {
        if (lookingAt(byteOrderMark)) {
            at_ += byteOrderMark.size();
        }
    }

    // Skips what may stand between elements: white space, comments and
    // processing instructions, and before the first element the document
    // type declaration. False when one of them never ends.
    bool skipMisc(bool prolog)
    {
        for (;;) {
            while (at_ < text_.size() && isSpace(text_[at_])) {
                ++at_;
            }
            if (lookingAt(commentStart)) {
                if (!skipPast(commentEnd)) {
                    return false;
                }
            } else if (lookingAt(instructionStart)) {
                if (!skipPast(instructionEnd)) {
                    return false;
                }
            } else if (prolog && lookingAt(doctypeStart)) {
                if (!skipDoctype()) {
                    return false;
                }
            } else {
                return true;
            }
        }
    }

    // The start, end or empty-element tag here; none when there is none.
    std::optional<Tag> readTag()
    {
        if (!lookingAt("<")) {
            return std::nullopt;
        }
        ++at_;
        const bool end = lookingAt("/");
        at_ += end ? 1 : 0;
        const std::size_t nameStart = at_;
        while (at_ < text_.size() && !isSpace(text_[at_]) && text_[at_] != '/' &&
               text_[at_] != '>' && text_[at_] != '<') {
            ++at_;
        }
        const std::string_view name = text_.substr(nameStart, at_ - nameStart);
        if (name.empty()) {
            return std::nullopt;
        }
        // Attributes are passed over; a quoted value may hold '>'.
        char quote = 0;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (quote != 0) {
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '<') {
                return std::nullopt;
            } else if (c == '>') {
                const bool empty = text_[at_ - 2] == '/';
                return Tag{end ? TagKind::End : empty ? TagKind::Empty : TagKind::Start, name};
            }
        }
        return std::nullopt;
    }

    // The character data of an element up to its end tag, each decoded piece
    // handed to the sink. False when the element holds another element or
    // never ends, or a reference is not one of XML's.
    template <class Sink>
    bool readText(std::string_view element, Sink&& sink)
    {
        for (;;) {
            const std::size_t next = text_.find_first_of("<&", at_);
            if (next == std::string_view::npos) {
                return false;
            }
            sink(text_.substr(at_, next - at_));
            at_ = next;
            if (text_[at_] == '&') {
                if (!readReference(sink)) {
                    return false;
                }
            } else if (lookingAt(dataStart)) {
                const std::size_t contents = at_ + dataStart.size();
                const std::size_t close = text_.find(dataEnd, contents);
                if (close == std::string_view::npos) {
                    return false;
                }
                sink(text_.substr(contents, close - contents));
                at_ = close + dataEnd.size();
            } else if (lookingAt(commentStart)) {
                if (!skipPast(commentEnd)) {
                    return false;
                }
            } else if (lookingAt(instructionStart)) {
                if (!skipPast(instructionEnd)) {
                    return false;
                }
            } else {
                const std::optional<Tag> tag = readTag();
                return tag && tag->kind == TagKind::End && tag->name == element;
            }
        }
    }

    // Passes over the rest of an element whose start tag was read, counting
    // the elements open inside it rather than descending into them.
    bool skipElement(const Tag& start)
    {
        if (start.kind == TagKind::Empty) {
            return true;
        }
        std::size_t open = 1;
        while (open > 0) {
            at_ = text_.find('<', at_);
            if (at_ == std::string_view::npos) {
                return false;
            }
            if (lookingAt(commentStart) || lookingAt(dataStart) || lookingAt(instructionStart)) {
                const std::string_view close = lookingAt(commentStart) ? commentEnd
                                               : lookingAt(dataStart)  ? dataEnd
                                                                       : instructionEnd;
                if (!skipPast(close)) {
                    return false;
                }
                continue;
            }
            const std::optional<Tag> tag = readTag();
            if (!tag) {
                return false;
            }
            if (tag->kind == TagKind::Start) {
                ++open;
            } else if (tag->kind == TagKind::End) {
                --open;
            }
        }
        return true;
    }

private:
    bool lookingAt(std::string_view prefix) const
    {
        return at_ <= text_.size() && text_.substr(at_, prefix.size()) == prefix;
    }

    bool skipPast(std::string_view terminator)
    {
        const std::size_t found = text_.find(terminator, at_);
        if (found == std::string_view::npos) {
            at_ = text_.size();
            return false;
        }
        at_ = found + terminator.size();
        return true;
    }

    // <!DOCTYPE ...>, with an internal subset in brackets and quoted
    // identifiers, either of which may hold '>'.
    bool skipDoctype()
    {
        at_ += doctypeStart.size();
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"' || c == '\'') {
                if (!skipPast(std::string_view(&c, 1))) {
                    return false;
                }
            } else if (c == '[') {
                if (!skipPast("]")) {
                    return false;
                }
            } else if (c == '>') {
                return true;
            }
        }
        return false;
    }

    // One of the five named entities or a character reference, at '&'.
    template <class Sink>
    bool readReference(Sink&& sink)
    {
        const std::size_t semicolon = text_.find(';', at_);
        if (semicolon == std::string_view::npos || semicolon - at_ > longestReference) {
            return false;
        }
        const std::string_view name = text_.substr(at_ + 1, semicolon - at_ - 1);
        at_ = semicolon + 1;
        constexpr std::pair<std::string_view, std::string_view> named[] = {
            {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}};
        for (const auto& [entity, character] : named) {
            if (name == entity) {
                sink(character);
                return true;
            }
        }
        const std::optional<char32_t> codePoint = characterReference(name);
        if (!codePoint) {
            return false;
        }
        std::string encoded;
        appendUtf8(encoded, *codePoint);
        sink(encoded);
        return true;
    }

    // "#65" or "#x41": a Unicode scalar value other than NUL.
    static std::optional<char32_t> characterReference(std::string_view name)
    {
        if (name.size() < 2 || name[0] != '#') {
            return std::nullopt;
        }
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (const char c : digits) {
            int digit;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (hex && c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (hex && c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else {
                return std::nullopt;
            }
            value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
            if (value > 0x10FFFF) {
                return std::nullopt;
            }
        }
        if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) {
            return std::nullopt;
        }
        return static_cast<char32_t>(value);
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// The entries of a dictionary whose start tag was read, up to its end tag.
bool readDictionary(Scanner& scanner, std::span<WantedString> wanted)
{
    for (;;) {
        if (!scanner.skipMisc(false)) {
            return false;
        }
        const std::optional<Tag> keyTag = scanner.readTag();
        if (!keyTag) {
            return false;
        }
        if (keyTag->kind == TagKind::End) {
            return keyTag->name == "dict";
        }
        if (keyTag->name != "key") {
            return false;
        }
        KeyText key;
        if (keyTag->kind == TagKind::Start &&
            !scanner.readText("key", [&](std::string_view piece) { key.append(piece); })) {
            return false;
        }
        if (!scanner.skipMisc(false)) {
            return false;
        }
        const std::optional<Tag> valueTag = scanner.readTag();
        if (!valueTag || valueTag->kind == TagKind::End) {
            return false;
        }
        WantedString* entry = nullptr;
        for (WantedString& candidate : wanted) {
            if (key == candidate.key) {
                entry = &candidate;
            }
        }
        if (!entry || valueTag->name != "string") {
            if (entry) {
                entry->value = std::nullopt;
            }
            if (!scanner.skipElement(*valueTag)) {
                return false;
            }
            continue;
        }
        std::string value;
        if (valueTag->kind == TagKind::Start &&
            !scanner.readText("string", [&](std::string_view piece) { value += piece; })) {
            return false;
        }
        if (!isValidUtf8(value)) {
            return false;
        }
        entry->value = std::move(value);
    }
}

} // namespace

bool readTopLevelStrings(std::string_view text, std::span<WantedString> wanted)
{
    Scanner scanner(text);
    if (!scanner.skipMisc(true)) {
        return false;
    }
    std::optional<Tag> top = scanner.readTag();
    if (top && top->kind == TagKind::Start && top->name == "plist") {
        if (!scanner.skipMisc(false)) {
            return false;
        }
        top = scanner.readTag();
    }
    if (!top || top->name != "dict" || top->kind == TagKind::End) {
        return false;
    }
    return top->kind == TagKind::Empty || readDictionary(scanner, wanted);
}

} // namespace formats::XmlPropertyList
