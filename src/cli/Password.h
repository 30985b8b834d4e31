// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>

// The password of an image's encrypted volumes, read once from the file
// --password-file names or, for "-", from standard input (with the terminal's
// echo off when it is one): the first line, without its end. It is kept only
// as long as this object, never copied, and its bytes are wiped after.
class Password {
public:
    // The longest password read: far past any the Mac takes, short enough
    // that a wrong file (a disk image, a log) is told as one at once.
    static constexpr std::size_t maximumSize = 1024;

    struct Read;
    // What `file` holds, or why it holds no password. Only a regular file,
    // a pipe or a terminal is read.
    static Read read(const std::string& file, const std::string& image);

    Password(Password&& other) noexcept;
    Password& operator=(Password&&) = delete;
    Password(const Password&) = delete;
    Password& operator=(const Password&) = delete;
    ~Password();

    const std::string& text() const { return text_; }

private:
    explicit Password(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

struct Password::Read {
    std::optional<Password> password;
    std::string error;
};
