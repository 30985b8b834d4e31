// SPDX-License-Identifier: Apache-2.0
#include "platform/linux/LinuxProcessTable.h"

#include "platform/PathString.h"
#include "platform/linux/LinkTarget.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>

namespace platform {
namespace {

constexpr std::string_view bundleExecutableDirectory = "/Contents/MacOS";
constexpr std::string_view bundleExtension = ".app";
// The first argument is read as far as the longest path goes.
constexpr std::size_t firstArgumentRoom = PATH_MAX;

// What the kernel appends to the executable link of a process whose file has
// been deleted.
constexpr std::string_view deletedMark = " (deleted)";

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

long pidfdOpen(ProcessTable::ProcessId id)
{
    return ::syscall(SYS_pidfd_open, id, 0);
}

bool pidfdSignal(int pidfd, int signal)
{
    return ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
}

// A listed process, read through /proc/ID. Nothing is opened for a process
// that is only looked at. One that is to be killed, or whose executable root
// must judge, is pinned first: a pidfd holds it, its executable link is read
// again, and only while the pidfd's process is still alive afterwards is that
// link known to be its own. The signal then goes through the pidfd, so a
// process id reused in between never receives it.
class LinuxProcess final : public ProcessTable::Process {
public:
    LinuxProcess(int procFd, ProcessTable::ProcessId id)
        : procFd_(procFd)
        , id_(id)
    {
        const auto [end, error] = std::to_chars(name_, name_ + sizeof name_ - 1, id);
        *end = '\0';
    }

    std::optional<std::string> applicationBundlePath() override
    {
        const auto& executable = executableLink();
        return executable ? LinuxProcessTable::bundleOfExecutable(*executable) : std::nullopt;
    }

    // The task information is what /proc shows of the process: readable when
    // its entry there (the executable link) could be read.
    bool taskInformationReadable() override { return executableLink().has_value(); }

    std::optional<std::string> executablePath() override { return executableLink(); }

    std::optional<std::string> firstArgument() override
    {
        // A kernel thread, or a process that has ended, has no executable
        // and no arguments either; only one the caller may not look at does.
        if (!executableLink() && linkError_ == ENOENT) {
            return std::nullopt;
        }
        const std::string cmdline = std::string(name_) + "/cmdline";
        const UniqueFd fd(::openat(procFd_, cmdline.c_str(), O_RDONLY | O_CLOEXEC));
        char buffer[firstArgumentRoom];
        const ssize_t got = fd ? ::read(fd.get(), buffer, sizeof buffer) : -1;
        if (got <= 0) {
            return std::nullopt;
        }
        const std::string_view text(buffer, static_cast<std::size_t>(got));
        return std::string(text.substr(0, text.find('\0')));
    }

    std::optional<std::string> pinnedExecutablePath() override
    {
        const Pin* pinned = pin();
        return pinned ? std::optional(pinned->executable) : std::nullopt;
    }

    Signal kill() override
    {
        const Pin* pinned = pin();
        if (!pinned) {
            return notPermitted_ ? Signal::NotPermitted : fallbackKill();
        }
        if (pinned->link != executableLink()) {
            return Signal::Gone; // not the process that was examined
        }
        if (!pidfdSignal(pinned->pidfd.get(), SIGKILL)) {
            return errno == EPERM ? Signal::NotPermitted : Signal::Gone;
        }
        pollfd ended{pinned->pidfd.get(), POLLIN, 0};
        return ::poll(&ended, 1, LinuxProcessTable::endWaitMilliseconds) == 1
                   ? Signal::Ended
                   : Signal::StillRunning;
    }

private:
    struct Pin {
        UniqueFd pidfd;
        std::string link;       // as the kernel reads it
        std::string executable; // without the mark of a deleted file
    };

    // Read once: the bundle and the executable path come from the same link.
    const std::optional<std::string>& executableLink()
    {
        if (!linkRead_) {
            const std::string exe = std::string(name_) + "/exe";
            link_ = LinkTarget::read(procFd_, exe.c_str());
            linkError_ = link_ ? 0 : errno;
            linkRead_ = true;
        }
        return link_;
    }

    const Pin* pin()
    {
        if (pinTried_) {
            return pinned_ ? &*pinned_ : nullptr;
        }
        pinTried_ = true;
        UniqueFd pidfd(static_cast<int>(pidfdOpen(id_)));
        if (!pidfd) {
            pidfdsMissing_ = errno == ENOSYS;
            return nullptr;
        }
        const std::string exe = std::string(name_) + "/exe";
        const UniqueFd file(::openat(procFd_, exe.c_str(), O_PATH | O_CLOEXEC));
        const std::optional<std::string> link = LinkTarget::read(procFd_, exe.c_str());
        // Signal 0 only asks whether the process lives; EPERM says it does,
        // and that it is not ours to signal.
        const bool signalled = pidfdSignal(pidfd.get(), 0);
        notPermitted_ = !signalled && errno == EPERM;
        if (!link || !(signalled || notPermitted_)) {
            return nullptr;
        }
        std::string executable = *link;
        struct stat status {};
        if (PathString::hasSuffix(executable, deletedMark) && file &&
            ::fstat(file.get(), &status) == 0 && status.st_nlink == 0) {
            executable.resize(executable.size() - deletedMark.size());
        }
        pinned_ = Pin{std::move(pidfd), *link, std::move(executable)};
        return &*pinned_;
    }

    // Kernels before pidfd_open (Linux 5.3) get kill(), after the link has
    // been read once more; nothing can be waited for.
    Signal fallbackKill()
    {
        if (!pidfdsMissing_) {
            return Signal::Gone;
        }
        const std::string exe = std::string(name_) + "/exe";
        if (!executableLink() || LinkTarget::read(procFd_, exe.c_str()) != executableLink()) {
            return Signal::Gone;
        }
        if (::kill(id_, SIGKILL) != 0) {
            return errno == EPERM ? Signal::NotPermitted : Signal::Gone;
        }
        return Signal::Ended;
    }

    int procFd_;
    ProcessTable::ProcessId id_;
    char name_[16];
    bool linkRead_ = false;
    int linkError_ = 0;
    std::optional<std::string> link_;
    bool pinTried_ = false;
    bool pidfdsMissing_ = false;
    bool notPermitted_ = false;
    std::optional<Pin> pinned_;
};

std::optional<ProcessTable::ProcessId> processIdNamed(std::string_view name)
{
    ProcessTable::ProcessId id = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (error != std::errc() || end != name.data() + name.size() || name.front() == '+') {
        return std::nullopt;
    }
    return id;
}

} // namespace

LinuxProcessTable::LinuxProcessTable(const char* procDirectory)
    : proc_(::open(procDirectory, O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

std::vector<ProcessTable::ProcessId> LinuxProcessTable::processIds()
{
    std::vector<ProcessId> ids;
    if (!proc_) {
        return ids;
    }
    // A directory stream of its own: the table may be read from several threads.
    const int fd = ::openat(proc_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return ids;
    }
    const std::unique_ptr<DIR, DirectoryCloser> directory(::fdopendir(fd));
    if (!directory) {
        ::close(fd);
        return ids;
    }
    while (const dirent* entry = ::readdir(directory.get())) {
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) {
            continue;
        }
        if (const auto id = processIdNamed(entry->d_name)) {
            ids.push_back(*id);
        }
    }
    return ids;
}

std::unique_ptr<ProcessTable::Process> LinuxProcessTable::open(ProcessId id)
{
    if (!proc_ || id < 1) {
        return nullptr;
    }
    return std::make_unique<LinuxProcess>(proc_.get(), id);
}

std::optional<std::string> LinuxProcessTable::bundleOfExecutable(std::string_view executablePath)
{
    // Runs for every process of a sweep, so it works on the text in place.
    const auto nameStart = executablePath.rfind('/');
    if (nameStart == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view directory = executablePath.substr(0, nameStart);
    if (!PathString::hasSuffix(directory, bundleExecutableDirectory)) {
        return std::nullopt;
    }
    const std::string_view bundle =
        directory.substr(0, directory.size() - bundleExecutableDirectory.size());
    const auto bundleNameStart = bundle.rfind('/');
    const std::string_view bundleName =
        bundleNameStart == std::string_view::npos ? bundle : bundle.substr(bundleNameStart + 1);
    if (bundleName.size() <= bundleExtension.size() ||
        !PathString::hasSuffix(bundleName, bundleExtension)) {
        return std::nullopt;
    }
    return std::string(bundle);
}

ProcessTable& ProcessTable::machine()
{
    static LinuxProcessTable table;
    return table;
}

} // namespace platform
