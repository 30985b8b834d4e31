// SPDX-License-Identifier: Apache-2.0
#include "privileged/PkexecLauncher.h"

#include "platform/PathString.h"
#include "platform/linux/LinkTarget.h"
#include "platform/linux/RegularFile.h"
#include "privileged/HelperProtocol.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>

extern char** environ;

namespace platform {
namespace {

using Operation = HelperProtocol::Request::Operation;

constexpr const char* systemPkexec = "/usr/bin/pkexec";
// The helper's place relative to the directory of the programs, the same in the
// build tree as when installed.
#ifdef WIRELURKER_HELPER_FROM_BINDIR
constexpr const char* helperFromExecutableDirectory = WIRELURKER_HELPER_FROM_BINDIR;
#else
constexpr const char* helperFromExecutableDirectory =
    "../libexec/wirelurker-scanner/wirelurker-helper";
#endif
// pkexec's standard error is read while the dialog is open; more than this
// is not kept.
constexpr std::size_t pkexecErrorsKept = 64 * 1024;
// pkexec's exit code when the dialog was dismissed.
constexpr int pkexecDismissed = 126;

// What pkexec (polkit 0.105 to 125) writes when no dialog can be shown: no
// polkit on the system bus, no bus, no agent, and the built-in text agent's
// failures.
constexpr std::array<std::string_view, 5> noDialogSigns = {
    "No authentication agent found", "Error creating textual authentication agent",
    "Error getting authority",       "Error checking for authorization",
    "No session for cookie",
};
constexpr std::array<std::string_view, 2> refusalSigns = {"Not authorized", "Request dismissed"};

std::string resolved(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : path;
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

// Reads what is there; false at the end of the stream.
bool readAvailable(int fd, std::string& into, std::size_t keep)
{
    char chunk[4096];
    ssize_t got;
    do {
        got = ::read(fd, chunk, sizeof chunk);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        return false;
    }
    into.append(chunk, std::min(static_cast<std::size_t>(got), keep - std::min(keep, into.size())));
    return true;
}

int reap(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return status;
}

bool containsAny(std::string_view text, const auto& signs)
{
    return std::any_of(signs.begin(), signs.end(),
                       [&](std::string_view sign) { return text.find(sign) != text.npos; });
}

// The variables the helper may see when we start it ourselves, as root: a
// fixed PATH, and our HOME, which is what "~" means to us.
std::vector<std::string> helperEnvironment()
{
    std::vector<std::string> environment{"PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
    if (const char* home = std::getenv("HOME")) {
        environment.push_back(std::string("HOME=") + home);
    }
    return environment;
}

} // namespace

std::string PkexecLauncher::helperBesideExecutable()
{
    const auto executable = LinkTarget::read(AT_FDCWD, "/proc/self/exe");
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

PrivilegedLauncher::Failure PkexecLauncher::failureOf(std::string_view pkexecErrors,
                                                      int pkexecExitCode)
{
    if (containsAny(pkexecErrors, noDialogSigns)) {
        return Failure::NoDialog;
    }
    if (pkexecExitCode == pkexecDismissed || containsAny(pkexecErrors, refusalSigns)) {
        return Failure::NotAuthorized;
    }
    return Failure::HelperFailed;
}

PkexecLauncher::PkexecLauncher(Configuration configuration)
    : configuration_(std::move(configuration))
{
}

PkexecLauncher::~PkexecLauncher()
{
    dropHelper();
}

PrivilegedLauncher::Result<PrivilegedLauncher::Unload>
PkexecLauncher::unload(const std::string& launchDaemon)
{
    const auto reply = ask({Operation::Unload, {}, {launchDaemon}});
    if (const auto* failure = std::get_if<Failure>(&reply)) {
        return *failure;
    }
    const std::int32_t answer = std::get<std::int32_t>(reply);
    if (answer == HelperProtocol::refused) {
        return Unload{Unload::Outcome::Refused, 0};
    }
    if (answer == HelperProtocol::noLaunchControl) {
        return Unload{Unload::Outcome::NoLaunchControl, 0};
    }
    return Unload{Unload::Outcome::Ran, answer};
}

PrivilegedLauncher::Result<FileSystem::Removal> PkexecLauncher::remove(const std::string& finding)
{
    return removeFromVolume({}, finding);
}

PrivilegedLauncher::Result<FileSystem::Removal>
PkexecLauncher::removeFromVolume(const std::string& volume, const std::string& finding)
{
    const auto reply = ask(
        volume.empty() ? HelperProtocol::Request{Operation::Remove, {}, {finding}}
                       : HelperProtocol::Request{Operation::RemoveFromVolume, volume, {finding}});
    if (const auto* failure = std::get_if<Failure>(&reply)) {
        return *failure;
    }
    return HelperProtocol::removalOfCode(std::get<std::int32_t>(reply))
        .value_or(FileSystem::Removal::Refused);
}

PrivilegedLauncher::Result<PrivilegedLauncher::Sweep>
PkexecLauncher::killProcessesUnder(const std::vector<std::string>& findings)
{
    // More findings than one request takes go in parts: the counts add up,
    // and one part refused makes the whole refused.
    Sweep whole;
    for (const std::vector<std::string>& part : HelperProtocol::killParts(findings)) {
        const auto reply = ask({Operation::Kill, {}, part});
        if (const auto* failure = std::get_if<Failure>(&reply)) {
            return *failure;
        }
        const std::int32_t answer = std::get<std::int32_t>(reply);
        if (answer < 0) {
            whole.refused = true;
        } else {
            whole.processesLeft += static_cast<std::size_t>(answer);
        }
    }
    return whole;
}

bool PkexecLauncher::isServing()
{
    const std::lock_guard lock(mutex_);
    if (helper_ && !helperAlive()) {
        dropHelper();
    }
    return helper_.has_value();
}

void PkexecLauncher::endRemoval()
{
    const std::lock_guard lock(mutex_);
    dropHelper();
}

std::variant<std::int32_t, PrivilegedLauncher::Failure>
PkexecLauncher::ask(const HelperProtocol::Request& request)
{
    const std::lock_guard lock(mutex_);
    if (helper_ && !helperAlive()) {
        dropHelper();
    }
    if (!helper_) {
        if (const auto failure = startHelper()) {
            return *failure;
        }
    }
    const int fd = helper_->channel.get();
    if (sendAll(fd, HelperProtocol::encodeRequest(HelperProtocol::wordsOf(request)))) {
        // Fewer bytes than a reply, when the helper ends first, decode to none.
        const auto bytes = RegularFile::readAll(fd, HelperProtocol::replySize);
        if (const auto reply = bytes ? HelperProtocol::decodeReply(*bytes) : std::nullopt) {
            return *reply;
        }
    }
    // The helper went away during the step; whether it was taken is unknown.
    dropHelper();
    return Failure::HelperFailed;
}

std::optional<PrivilegedLauncher::Failure> PkexecLauncher::startHelper()
{
    const bool direct = configuration_.asRootRunDirectly && ::geteuid() == 0;
    if (!direct && !isExecutable(configuration_.pkexecPath)) {
        return Failure::NoDialog;
    }
    if (!isExecutable(configuration_.helperPath)) {
        return Failure::HelperFailed;
    }
    int ends[2];
    int errors[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return Failure::HelperFailed;
    }
    UniqueFd ours(ends[0]);
    UniqueFd helperEnd(ends[1]);
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        return Failure::HelperFailed;
    }
    UniqueFd errorsRead(errors[0]);
    UniqueFd errorsWrite(errors[1]);
    const pid_t pid = spawnHelper(helperEnd.get(), errorsWrite.get(), direct);
    if (pid < 0) {
        return Failure::HelperFailed;
    }
    // Only the helper may hold its ends, or we would never see it go.
    helperEnd.reset();
    errorsWrite.reset();

    // The dialog is open while we wait here. The helper speaks first once it
    // runs; pkexec ends early when the dialog is dismissed or refused, or
    // when there is none to show, and says why on its standard error.
    std::string errorText;
    bool errorsOpen = true;
    for (;;) {
        pollfd watched[] = {{ours.get(), POLLIN, 0}, {errorsRead.get(), POLLIN, 0}};
        const int ready = ::poll(watched, errorsOpen ? 2 : 1, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            break;
        }
        if (errorsOpen && watched[1].revents != 0) {
            errorsOpen = readAvailable(errorsRead.get(), errorText, pkexecErrorsKept);
        }
        if (watched[0].revents != 0) {
            break;
        }
    }
    const auto token = RegularFile::readAll(ours.get(), HelperProtocol::readyToken.size());
    if (token == HelperProtocol::readyToken) {
        helper_ = Helper{pid, std::move(ours)};
        return std::nullopt;
    }
    ours.reset();
    while (errorsOpen) {
        errorsOpen = readAvailable(errorsRead.get(), errorText, pkexecErrorsKept);
    }
    const int status = reap(pid);
    if (direct) {
        return Failure::HelperFailed;
    }
    return failureOf(errorText, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// pkexec HELPER, or the helper itself when direct (we run as root), with one
// end of a socket pair as its standard input and output and a pipe as its
// standard error.
pid_t PkexecLauncher::spawnHelper(int channelEnd, int errorEnd, bool direct) const
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const bool prepared =
        posix_spawn_file_actions_adddup2(&actions, channelEnd, STDIN_FILENO) == 0 &&
        posix_spawn_file_actions_adddup2(&actions, channelEnd, STDOUT_FILENO) == 0 &&
        posix_spawn_file_actions_adddup2(&actions, errorEnd, STDERR_FILENO) == 0 &&
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0;
    const std::string& program = direct ? configuration_.helperPath : configuration_.pkexecPath;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    if (!direct) {
        argv.push_back(const_cast<char*>(configuration_.helperPath.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> variables = helperEnvironment();
    std::vector<char*> directEnvironment;
    for (std::string& variable : variables) {
        directEnvironment.push_back(variable.data());
    }
    directEnvironment.push_back(nullptr);
    pid_t pid = -1;
    const bool started =
        prepared && posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(),
                                direct ? directEnvironment.data() : environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : -1;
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

PrivilegedLauncher& PrivilegedLauncher::machine()
{
    // Never destroyed: at exit the channel closes with the process and the
    // helper ends by itself, and no static destructor waits on it while
    // another thread may still be launching.
    static PkexecLauncher* const launcher =
        new PkexecLauncher(PkexecLauncher::systemConfiguration());
    return *launcher;
}

} // namespace platform
