// SPDX-License-Identifier: Apache-2.0
#include "privileged/helper/AsTheCaller.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace AsTheCaller {
namespace {

// Turns the calling process into the user for good, so it is meant for a child about to exit. A
// false return may leave the groups already changed, so the process must do no work afterwards.
bool become(uid_t caller)
{
    // The strings in the entry point into this buffer, so it must outlive the initgroups call. An
    // entry that does not fit counts as a failure.
    std::string buffer(16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(caller, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
        return false;
    }
    // The user goes last: once root is given up, the process may no longer change its groups.
    const gid_t group = found->pw_gid;
    if (::initgroups(found->pw_name, group) != 0 || ::setresgid(group, group, group) != 0 ||
        ::setresuid(caller, caller, caller) != 0) {
        return false;
    }
    // Root could become root again: then the drop did not happen.
    return ::setuid(0) != 0 && ::geteuid() == caller;
}

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t got = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

// Only the returned string comes back from the child; whatever else work changes in memory is lost
// there, though kept when it runs in place.
std::optional<std::string> run(uid_t caller, const std::function<std::string()>& work)
{
    if (caller == ::geteuid()) {
        return work();
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(ends[0]);
        const bool done = become(caller) && writeAll(ends[1], work());
        ::_exit(done ? 0 : 1);
    }
    ::close(ends[1]);
    // Read to the end before waiting: an answer larger than the pipe holds would block the child's
    // write, and neither side would finish.
    std::string answer;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(ends[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        answer.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
    // A child that failed midway may have sent part of an answer, so its exit code decides. An
    // empty string from a good exit is still an answer.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return answer;
}

} // namespace AsTheCaller
