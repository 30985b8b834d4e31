// SPDX-License-Identifier: Apache-2.0
#include "formats/XmlPropertyList.h"

#include "formats/Utf8.h"
#include "formats/XmlText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace formats::XmlPropertyList {
namespace {

constexpr std::string_view commentStart = "<!--";
constexpr std::string_view commentEnd = "-->";
constexpr std::string_view instructionStart = "<?";
constexpr std::string_view instructionEnd = "?>";
constexpr std::string_view dataStart = "<![CDATA[";
constexpr std::string_view dataEnd = "]]>";
constexpr std::string_view doctypeStart = "<!DOCTYPE";
// Longer than any character reference worth reading ("&#x10FFFF;").
constexpr std::size_t longestReference = 12;
// Longer than any element name the reader compares with.
constexpr std::size_t longestName = 15;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool endsName(char c)
{
    return isSpace(c) || c == '/' || c == '>' || c == '<';
}

enum class TagKind { Start, End, Empty };

struct Tag {
    TagKind kind;
    std::string name; // no longer than longestName, or cut and marked long
    bool longName = false;

    bool is(std::string_view element) const { return !longName && name == element; }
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

// The grammar of the document, read forwards through the decoded text;
// nothing read is kept but a tag's name and the text asked for.
class Scanner {
public:
    explicit Scanner(XmlText& text)
        : text_(text)
    {
    }

    // Skips what may stand between elements: white space, comments and
    // processing instructions, and before the first element the document
    // type declaration. False when one of them never ends.
    bool skipMisc(bool prolog)
    {
        for (;;) {
            skipSpaces();
            if (lookingAt(commentStart)) {
                if (!skipPastOpener(commentStart, commentEnd)) {
                    return false;
                }
            } else if (lookingAt(instructionStart)) {
                if (!skipPastOpener(instructionStart, instructionEnd)) {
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
        text_.advance(1);
        const bool end = lookingAt("/");
        text_.advance(end ? 1 : 0);
        Tag tag{end ? TagKind::End : TagKind::Start, {}};
        for (;;) {
            const std::string_view view = text_.ahead(1);
            std::size_t length = 0;
            while (length < view.size() && !endsName(view[length])) {
                ++length;
            }
            appendName(tag, view.substr(0, length));
            text_.advance(length);
            if (length < view.size() || view.empty()) {
                break;
            }
        }
        if (tag.name.empty()) {
            return std::nullopt;
        }
        // Attributes are passed over; a quoted value may hold '>'.
        char quote = 0;
        char last = 0;
        for (;;) {
            const std::string_view view = text_.ahead(1);
            if (view.empty()) {
                return std::nullopt;
            }
            for (std::size_t i = 0; i < view.size(); ++i) {
                const char c = view[i];
                if (quote != 0) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '<') {
                    text_.advance(i + 1);
                    return std::nullopt;
                } else if (c == '>') {
                    text_.advance(i + 1);
                    if (!end && last == '/') {
                        tag.kind = TagKind::Empty;
                    }
                    return tag;
                }
                last = c;
            }
            text_.advance(view.size());
        }
    }

    // The character data of an element up to its end tag, each decoded piece
    // handed to the sink. False when the element holds another element or
    // never ends, or a reference is not one of XML's.
    template <class Sink>
    bool readText(std::string_view element, Sink&& sink)
    {
        for (;;) {
            if (!passUntil("<&", sink)) {
                return false;
            }
            if (lookingAt("&")) {
                if (!readReference(sink)) {
                    return false;
                }
            } else if (lookingAt(dataStart)) {
                text_.advance(dataStart.size());
                if (!passPast(dataEnd, sink)) {
                    return false;
                }
            } else if (lookingAt(commentStart)) {
                if (!skipPastOpener(commentStart, commentEnd)) {
                    return false;
                }
            } else if (lookingAt(instructionStart)) {
                if (!skipPastOpener(instructionStart, instructionEnd)) {
                    return false;
                }
            } else {
                const std::optional<Tag> tag = readTag();
                return tag && tag->kind == TagKind::End && tag->is(element);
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
            if (!passUntil("<", [](std::string_view) {})) {
                return false;
            }
            if (lookingAt(commentStart) || lookingAt(dataStart) || lookingAt(instructionStart)) {
                const bool comment = lookingAt(commentStart);
                const bool data = !comment && lookingAt(dataStart);
                const bool passed = comment ? skipPastOpener(commentStart, commentEnd)
                                    : data  ? skipPastOpener(dataStart, dataEnd)
                                            : skipPastOpener(instructionStart, instructionEnd);
                if (!passed) {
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
    bool lookingAt(std::string_view prefix)
    {
        return text_.ahead(prefix.size()).substr(0, prefix.size()) == prefix;
    }

    static void appendName(Tag& tag, std::string_view piece)
    {
        const std::size_t room = longestName - tag.name.size();
        tag.longName = tag.longName || piece.size() > room;
        tag.name += piece.substr(0, room);
    }

    void skipSpaces()
    {
        for (;;) {
            const std::string_view view = text_.buffered();
            std::size_t spaces = 0;
            while (spaces < view.size() && isSpace(view[spaces])) {
                ++spaces;
            }
            text_.advance(spaces);
            if (spaces < view.size() || !text_.more()) {
                return;
            }
        }
    }

    // Hands the text up to the first of the stop characters to the sink;
    // false when the text ends first.
    template <class Sink>
    bool passUntil(std::string_view stops, Sink&& sink)
    {
        for (;;) {
            const std::string_view view = text_.buffered();
            const std::size_t found = firstOf(view, stops);
            sink(view.substr(0, found));
            if (found != std::string_view::npos) {
                text_.advance(found);
                return true;
            }
            text_.advance(view.size());
            if (!text_.more()) {
                return false;
            }
        }
    }

    // Hands the text up to the terminator to the sink and passes it; false
    // when the text ends first. What might begin the terminator is held back
    // until the next piece is there.
    template <class Sink>
    bool passPast(std::string_view terminator, Sink&& sink)
    {
        for (;;) {
            const std::string_view view = text_.buffered();
            const std::size_t found = view.find(terminator);
            if (found != std::string_view::npos) {
                sink(view.substr(0, found));
                text_.advance(found + terminator.size());
                return true;
            }
            const std::size_t passed = view.size() - std::min(view.size(), terminator.size() - 1);
            sink(view.substr(0, passed));
            text_.advance(passed);
            if (!text_.more()) {
                return false;
            }
        }
    }

    // The first of one or two stop characters: string_view's find_first_of
    // looks for each in turn at every place.
    static std::size_t firstOf(std::string_view view, std::string_view stops)
    {
        std::size_t found = view.find(stops[0]);
        if (stops.size() > 1) {
            found = std::min(found, view.substr(0, found).find(stops[1]));
        }
        return found;
    }

    bool skipPastOpener(std::string_view opener, std::string_view terminator)
    {
        text_.advance(opener.size());
        return passPast(terminator, [](std::string_view) {});
    }

    // <!DOCTYPE ...>, with an internal subset in brackets and quoted
    // identifiers, either of which may hold '>'.
    bool skipDoctype()
    {
        text_.advance(doctypeStart.size());
        for (;;) {
            const std::string_view next = text_.ahead(1);
            if (next.empty()) {
                return false;
            }
            const char c = next[0];
            text_.advance(1);
            const auto skipped = [&](std::string_view terminator) {
                return passPast(terminator, [](std::string_view) {});
            };
            if (c == '"' || c == '\'') {
                if (!skipped(std::string_view(&c, 1))) {
                    return false;
                }
            } else if (c == '[') {
                if (!skipped("]")) {
                    return false;
                }
            } else if (c == '>') {
                return true;
            }
        }
    }

    // One of the five named entities or a character reference, at '&'.
    template <class Sink>
    bool readReference(Sink&& sink)
    {
        const std::string_view view = text_.ahead(longestReference + 1);
        const std::size_t semicolon = view.find(';');
        if (semicolon == std::string_view::npos || semicolon > longestReference) {
            return false;
        }
        const std::string_view name = view.substr(1, semicolon - 1);
        constexpr std::pair<std::string_view, std::string_view> named[] = {
            {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}};
        for (const auto& [entity, character] : named) {
            if (name == entity) {
                text_.advance(semicolon + 1);
                sink(character);
                return true;
            }
        }
        const std::optional<char32_t> codePoint = characterReference(name);
        if (!codePoint) {
            return false;
        }
        text_.advance(semicolon + 1);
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

    XmlText& text_;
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
            return keyTag->is("dict");
        }
        if (!keyTag->is("key")) {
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
        if (!entry || !valueTag->is("string")) {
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

bool readDocument(Scanner& scanner, std::span<WantedString> wanted)
{
    if (!scanner.skipMisc(true)) {
        return false;
    }
    std::optional<Tag> top = scanner.readTag();
    if (top && top->kind == TagKind::Start && top->is("plist")) {
        if (!scanner.skipMisc(false)) {
            return false;
        }
        top = scanner.readTag();
    }
    if (!top || !top->is("dict") || top->kind == TagKind::End) {
        return false;
    }
    return top->kind == TagKind::Empty || readDictionary(scanner, wanted);
}

} // namespace

ListReading readTopLevelStrings(const ByteSource& source, std::span<WantedString> wanted,
                                std::uint64_t budget)
{
    XmlText text(source, budget);
    Scanner scanner(text);
    const bool read = readDocument(scanner, wanted);
    if (text.failed()) {
        return ListReading::Malformed;
    }
    // A document that fails where the budget ended it may have failed only
    // for that; one that fails before is malformed whatever follows.
    return read                ? ListReading::Complete
           : text.cutAtBudget() ? ListReading::Cut
                                : ListReading::Malformed;
}

} // namespace formats::XmlPropertyList
