// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "formats/ByteSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The text of an XML document as UTF-8, decoded from the file a piece at a
// time in the encoding the Mac reads it in: UTF-8, UTF-16 or UTF-32 by a
// byte-order mark or by the zero bytes around the first "<", else the
// encoding its XML declaration names (through ICU's converters), else UTF-8.
// Only what has not been read yet is kept, so a document of any size costs a
// piece of memory.
namespace formats {

class XmlText {
public:
    // Decodes at most budget bytes of the file; what lies past them reads as
    // the end of the text, and cutAtBudget() says so.
    XmlText(const ByteSource& source, std::uint64_t budget);
    ~XmlText();
    XmlText(const XmlText&) = delete;
    XmlText& operator=(const XmlText&) = delete;

    // The decoded text from the cursor on, as far as it is decoded. A view
    // holds until more() or ahead() is called.
    std::string_view buffered() const { return std::string_view(text_).substr(at_); }
    // At least n bytes from the cursor, when the text has that many.
    std::string_view ahead(std::size_t n)
    {
        while (text_.size() - at_ < n && more()) {
        }
        return buffered();
    }
    void advance(std::size_t n) { at_ += n; }
    // Decodes the next piece of the file after what is buffered; false at
    // the end of the text.
    bool more();

    // Whether the file could not be read, or not decoded in its encoding,
    // which includes naming one that does not exist.
    bool failed() const { return failed_; }
    // Whether more text was asked for where the budget ended it: the text
    // ended there for the budget, not for the file.
    bool cutAtBudget() const { return cutAtBudget_; }

private:
    class Converter;

    bool readPiece(std::string& piece);
    bool isLastPiece() const;

    const ByteSource& source_;
    std::uint64_t end_;
    std::uint64_t offset_ = 0;
    std::unique_ptr<Converter> converter_; // none for UTF-8, which needs none
    std::string text_;
    std::size_t at_ = 0;
    std::string raw_;
    bool failed_ = false;
    bool budgetSpent_ = false;
    bool cutAtBudget_ = false;
};

} // namespace formats
