// wirelurker-helper: the application's privileged side. The application starts
// it once through pkexec, so the system's own dialog asks an administrator;
// from then on it runs each command the application sends (see HelperProtocol)
// and answers with its wait status, until its input closes.

#include "helper/CleanRun.h"
#include "helper/HelperProtocol.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace {

enum ExitStatus { inputClosed = 0, cannotAnswer = 1, badRequest = 2 };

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
bool readMore(std::string& buffer)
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
        buffer.append(chunk, static_cast<std::size_t>(got));
        return true;
    }
}

} // namespace

int main()
{
    // Whatever pkexec or a caller left open stays out of the commands we run.
    ::close_range(STDERR_FILENO + 1, ~0U, 0);
    // A caller that goes away must end the loop, not kill us mid-reply.
    ::signal(SIGPIPE, SIG_IGN);

    if (!writeAll(STDOUT_FILENO, HelperProtocol::readyToken)) {
        return cannotAnswer;
    }
    std::string buffer;
    for (;;) {
        const HelperProtocol::Decoded request = HelperProtocol::decodeRequest(buffer);
        if (request.state == HelperProtocol::Decoded::State::Invalid) {
            return badRequest;
        }
        if (request.state == HelperProtocol::Decoded::State::NeedMore) {
            if (!readMore(buffer)) {
                return buffer.empty() ? inputClosed : badRequest;
            }
            continue;
        }
        buffer.erase(0, request.consumed);
        const int status = CleanRun::run(request.command);
        if (!writeAll(STDOUT_FILENO, HelperProtocol::encodeReply(status))) {
            return cannotAnswer;
        }
    }
}
