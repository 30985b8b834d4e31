// SPDX-License-Identifier: Apache-2.0
// wirelurker-helper: the part of the application that runs as root. The
// application starts it through pkexec at the first step of a removal that
// needs an administrator's rights, so that the system's own dialog asks for
// them, and it ends when that removal ends. It takes only the requests of HelperProtocol,
// and HelperRequests checks each again before it is carried out.

#include "platform/SystemLog.h"
#include "privileged/HelperProtocol.h"
#include "privileged/helper/HelperRequests.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

enum ExitStatus { inputClosed = 0, cannotAnswer = 1, badRequest = 2, noCaller = 3 };

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Reads more of the input; false at its end or on an error.
bool readMore(HelperProtocol::RequestReader& reader)
{
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        reader.add(std::string_view(chunk, static_cast<std::size_t>(got)));
        return true;
    }
}

// The user who asked, as pkexec names him; started by root directly, the
// caller is root. None when the name is no user's number.
std::optional<uid_t> callerOf(const char* named)
{
    if (!named) {
        return ::getuid();
    }
    const std::string_view text(named);
    uid_t uid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), uid);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return uid;
}

// "~" stands for the home of the user who asked, not for root's: HOME is what
// the file system's tilde expansion takes. Started by root directly, the
// caller is root and his environment stands.
bool takeTheHomeOf(uid_t caller)
{
    if (!std::getenv("PKEXEC_UID")) {
        return true;
    }
    std::string buffer(16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(caller, &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] != '/') {
        return false;
    }
    return ::setenv("HOME", found->pw_dir, 1) == 0;
}

} // namespace

int main()
{
    // Whatever pkexec or a caller left open stays out of what we run. Standard
    // error is pkexec's, which the application reads until we are up; we
    // write to the system log instead.
    ::close_range(STDERR_FILENO + 1, ~0U, 0);
    if (const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC); devNull >= 0) {
        ::dup2(devNull, STDERR_FILENO);
        ::close(devNull);
    }
    // A caller that goes away must end the loop, not kill us mid-reply.
    ::signal(SIGPIPE, SIG_IGN);

    platform::SystemLog& log = platform::SystemLog::machine();
    const std::optional<uid_t> caller = callerOf(std::getenv("PKEXEC_UID"));
    if (!caller || !takeTheHomeOf(*caller)) {
        log.log("refused to start: the calling user has no home");
        return noCaller;
    }
    if (!writeAll(STDOUT_FILENO, HelperProtocol::readyToken)) {
        return cannotAnswer;
    }
    HelperRequests requests(log, *caller);
    HelperProtocol::RequestReader reader;
    for (;;) {
        const HelperProtocol::Decoded decoded = reader.next();
        if (decoded.state == HelperProtocol::Decoded::State::Invalid) {
            return badRequest;
        }
        if (decoded.state == HelperProtocol::Decoded::State::NeedMore) {
            if (!readMore(reader)) {
                return reader.empty() ? inputClosed : badRequest;
            }
            continue;
        }
        const auto request = HelperProtocol::requestOf(decoded.words);
        std::int32_t reply = HelperProtocol::refused;
        if (request) {
            reply = requests.answer(*request);
        } else {
            log.log("refused: a request of no known operation");
        }
        if (!writeAll(STDOUT_FILENO, HelperProtocol::encodeReply(reply))) {
            return cannotAnswer;
        }
    }
}
