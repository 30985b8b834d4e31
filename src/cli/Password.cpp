// SPDX-License-Identifier: Apache-2.0
#include "cli/Password.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

void wipe(std::string& text)
{
    explicit_bzero(text.data(), text.size());
    text.clear();
}

// The terminal's echo, off while a password is typed and on again after,
// whatever happens in between.
class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd)
    {
        if (::tcgetattr(fd_, &before_) == 0) {
            termios quiet = before_;
            quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
            quiet.c_lflag |= ECHONL;
            active_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~EchoOff()
    {
        if (active_) {
            ::tcsetattr(fd_, TCSAFLUSH, &before_);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int fd_;
    termios before_{};
    bool active_ = false;
};

// Up to the first line's end, or maximumSize and one byte more, one read at a
// time so that nothing past the line is taken from a pipe or a terminal.
bool readLine(int fd, std::string& line, std::string& error)
{
    char byte = 0;
    while (line.size() <= Password::maximumSize) {
        const ssize_t got = ::read(fd, &byte, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = std::string("cannot be read: ") + std::strerror(errno);
            return false;
        }
        if (got == 0 || byte == '\n') {
            break;
        }
        line += byte;
    }
    byte = 0;
    if (line.size() > Password::maximumSize) {
        error = "holds no password: its first line is longer than " +
                std::to_string(Password::maximumSize) + " bytes";
        return false;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.empty()) {
        error = "holds no password: its first line is empty";
        return false;
    }
    return true;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

Password::Read Password::read(const std::string& file, const std::string& image)
{
    const bool standardInput = file == "-";
    const FileDescriptor opened(
        standardInput ? -1 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    const int fd = standardInput ? STDIN_FILENO : opened.get();
    if (fd < 0) {
        return {std::nullopt, std::string("cannot be opened: ") + std::strerror(errno)};
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 ||
        !(S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode) || ::isatty(fd))) {
        return {std::nullopt, "is neither a file, a pipe nor a terminal"};
    }
    // Opened without blocking, so that a FIFO with no writer could not hang
    // the open; read as any file is.
    if (!standardInput) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    std::optional<EchoOff> quiet;
    if (::isatty(fd)) {
        const std::string prompt = "Password of the encrypted volumes of " + image + ": ";
        (void)!::write(STDERR_FILENO, prompt.data(), prompt.size());
        quiet.emplace(fd);
    }
    std::string line;
    std::string error;
    const bool read = readLine(fd, line, error);
    quiet.reset();
    if (!read) {
        wipe(line);
        return {std::nullopt, error};
    }
    Read result{Password(std::move(line)), {}};
    wipe(line);
    return result;
}

Password::Password(Password&& other) noexcept : text_(std::move(other.text_))
{
    wipe(other.text_);
}

Password::~Password()
{
    wipe(text_);
}
