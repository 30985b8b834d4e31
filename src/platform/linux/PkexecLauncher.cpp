#include "platform/linux/PkexecLauncher.h"

#include "helper/CleanRun.h"
#include "helper/HelperProtocol.h"
#include "platform/PathString.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

extern char** environ;

namespace platform {
namespace {

constexpr const char* systemPkexec = "/usr/bin/pkexec";
// The helper's place relative to the directory of the programs, the same in the
// build tree as when installed.
#ifdef WIRELURKER_HELPER_FROM_BINDIR
constexpr const char* helperFromExecutableDirectory = WIRELURKER_HELPER_FROM_BINDIR;
#else
constexpr const char* helperFromExecutableDirectory =
    "../libexec/wirelurker-scanner/wirelurker-helper";
#endif

std::string resolved(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : path;
}

std::optional<std::string> runningExecutable()
{
    std::string buffer(PATH_MAX, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool isExecutable(const std::string& path)
{
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

bool sendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL: a helper that has gone must not take us down with SIGPIPE.
        const ssize_t done = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(done);
    }
    return true;
}

// Reads exactly size bytes unless the other side ends first.
std::string receive(int fd, std::size_t size)
{
    std::string bytes(size, '\0');
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(fd, bytes.data() + filled, size - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

void reap(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// pkexec HELPER, with one end of a socket pair as the helper's standard input
// and output; pkexec keeps those two and closes everything else anyway.
pid_t spawnPkexec(const std::string& pkexec, const std::string& helper, int helperEnd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const bool prepared =
        posix_spawn_file_actions_adddup2(&actions, helperEnd, STDIN_FILENO) == 0 &&
        posix_spawn_file_actions_adddup2(&actions, helperEnd, STDOUT_FILENO) == 0 &&
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0;
    char* argv[] = {const_cast<char*>(pkexec.c_str()), const_cast<char*>(helper.c_str()), nullptr};
    pid_t pid = -1;
    const bool started =
        prepared && posix_spawn(&pid, pkexec.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : -1;
}

} // namespace

std::string PkexecLauncher::helperBesideExecutable()
{
    const auto executable = runningExecutable();
    if (!executable) {
        return {};
    }
    return resolved(PathString::appendingPathComponent(
        PathString::deletingLastPathComponent(*executable), helperFromExecutableDirectory));
}

PkexecLauncher::Configuration PkexecLauncher::systemConfiguration()
{
    return Configuration{systemPkexec, helperBesideExecutable(), true};
}

PkexecLauncher::PkexecLauncher(Configuration configuration)
    : configuration_(std::move(configuration))
{
}

PkexecLauncher::~PkexecLauncher()
{
    dropHelper();
}

bool PkexecLauncher::runsDirectly() const
{
    return configuration_.asRootRunDirectly && ::geteuid() == 0;
}

int PkexecLauncher::launchAndWait(const std::string& program,
                                  const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{program};
    command.insert(command.end(), arguments.begin(), arguments.end());

    const std::lock_guard lock(mutex_);
    if (runsDirectly()) {
        return CleanRun::run(command);
    }
    if (helper_ && !helperAlive()) {
        dropHelper();
    }
    if (!helper_) {
        if (const int status = startHelper(); status != succeeded) {
            return status;
        }
    }
    if (const auto status = askHelper(command)) {
        return *status;
    }
    // The helper went away during the command; whether it ran is unknown.
    dropHelper();
    return notAuthorized;
}

bool PkexecLauncher::holdsAuthorization()
{
    const std::lock_guard lock(mutex_);
    if (helper_ && !helperAlive()) {
        dropHelper();
    }
    return helper_.has_value();
}

int PkexecLauncher::startHelper()
{
    if (!isExecutable(configuration_.pkexecPath) || !isExecutable(configuration_.helperPath)) {
        return noPrivilegedStart;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return notAuthorized;
    }
    UniqueFd ours(ends[0]);
    UniqueFd helperEnd(ends[1]);
    const pid_t pid =
        spawnPkexec(configuration_.pkexecPath, configuration_.helperPath, helperEnd.get());
    if (pid < 0) {
        return notAuthorized;
    }
    // Only the helper may hold its end, or we would never see it go.
    helperEnd.reset();
    // The dialog is open while we wait here; pkexec ends early when it is
    // dismissed or refused, and the helper speaks first once it runs.
    const std::string token = receive(ours.get(), HelperProtocol::readyToken.size());
    if (token != HelperProtocol::readyToken) {
        ours.reset();
        reap(pid);
        return notAuthorized;
    }
    helper_ = Helper{pid, std::move(ours)};
    return succeeded;
}

std::optional<int> PkexecLauncher::askHelper(const std::vector<std::string>& command)
{
    const int fd = helper_->channel.get();
    if (!sendAll(fd, HelperProtocol::encodeRequest(command))) {
        return std::nullopt;
    }
    return HelperProtocol::decodeReply(receive(fd, HelperProtocol::replySize));
}

bool PkexecLauncher::helperAlive()
{
    int status = 0;
    const pid_t ended = ::waitpid(helper_->pid, &status, WNOHANG);
    if (ended == helper_->pid) {
        helper_->pid = -1;
        return false;
    }
    return ended == 0;
}

void PkexecLauncher::dropHelper()
{
    if (!helper_) {
        return;
    }
    // Closing its input ends the helper.
    helper_->channel.reset();
    if (helper_->pid > 0) {
        reap(helper_->pid);
    }
    helper_.reset();
}

PrivilegedLauncher& PrivilegedLauncher::native()
{
    // Never destroyed: at exit the channel closes with the process and the
    // helper ends by itself, and no static destructor waits on it while
    // another thread may still be launching.
    static PkexecLauncher* const launcher =
        new PkexecLauncher(PkexecLauncher::systemConfiguration());
    return *launcher;
}

} // namespace platform
