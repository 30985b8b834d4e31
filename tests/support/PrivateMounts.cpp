#include "support/PrivateMounts.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {
constexpr int cannotUnshare = 3;
}

std::optional<bool> inPrivateMountNamespace(const std::function<bool()>& check)
{
    if (geteuid() != 0) {
        return std::nullopt;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            _exit(cannotUnshare);
        }
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == cannotUnshare) {
        return std::nullopt;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool mountTmpfs(const std::string& on)
{
    return mount("tmpfs", on.c_str(), "tmpfs", 0, nullptr) == 0;
}

bool bindMount(const std::string& from, const std::string& on)
{
    return mount(from.c_str(), on.c_str(), nullptr, MS_BIND, nullptr) == 0;
}
