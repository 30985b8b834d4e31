#include "platform/linux/LinuxProcessTable.h"

#include "platform/PathString.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>

namespace platform {
namespace {

constexpr std::string_view bundleExecutableDirectory = "/Contents/MacOS";
constexpr std::string_view bundleExtension = ".app";
// Room for the longest path the kernel reports at first; a longer one is read
// again with more room rather than cut.
constexpr std::size_t firstLinkBuffer = PATH_MAX;
constexpr std::size_t largestLinkBuffer = 1024 * 1024;

std::atomic<bool> kernelSignalsThroughPidfds{true};

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

std::optional<std::string> readLink(int directoryFd, const char* name)
{
    // Most links fit the stack buffer, read once; a longer one is read again
    // with room to spare, never cut.
    char first[firstLinkBuffer];
    const ssize_t length = ::readlinkat(directoryFd, name, first, sizeof first);
    if (length < 0) {
        return std::nullopt;
    }
    if (static_cast<std::size_t>(length) < sizeof first) {
        return std::string(first, static_cast<std::size_t>(length));
    }
    std::string buffer(2 * sizeof first, '\0');
    while (buffer.size() <= largestLinkBuffer) {
        const ssize_t longer = ::readlinkat(directoryFd, name, buffer.data(), buffer.size());
        if (longer < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(longer) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(longer));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::nullopt;
}

// A listed process, read through /proc/ID. Nothing is opened for a process
// that is only looked at; the one that is to be killed is pinned first: its
// /proc directory is opened, its executable link read again through that
// descriptor, and only when it still reads as examined does SIGKILL go
// through the same descriptor. A process id reused in between therefore
// never receives the signal.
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

    void kill() override
    {
        if (!pinned_) {
            pinned_ = pin();
        }
        if (!*pinned_) {
            return;
        }
        if (kernelSignalsThroughPidfds.load(std::memory_order_relaxed)) {
            if (::syscall(SYS_pidfd_send_signal, pinned_->get(), SIGKILL, nullptr, 0) == 0 ||
                errno != ENOSYS) {
                return;
            }
            kernelSignalsThroughPidfds.store(false, std::memory_order_relaxed);
        }
        ::kill(id_, SIGKILL);
    }

private:
    // Read once: the bundle and the executable path come from the same link.
    const std::optional<std::string>& executableLink()
    {
        if (!linkRead_) {
            const std::string exe = std::string(name_) + "/exe";
            link_ = readLink(procFd_, exe.c_str());
            linkRead_ = true;
        }
        return link_;
    }

    // The process's /proc directory, when it still is the process examined;
    // an invalid descriptor otherwise.
    UniqueFd pin()
    {
        const std::optional<std::string> examined = executableLink();
        UniqueFd directory(::openat(procFd_, name_, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!examined || !directory || readLink(directory.get(), "exe") != examined) {
            return UniqueFd();
        }
        return directory;
    }

    int procFd_;
    ProcessTable::ProcessId id_;
    char name_[16];
    bool linkRead_ = false;
    std::optional<std::string> link_;
    std::optional<UniqueFd> pinned_;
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

ProcessTable& ProcessTable::native()
{
    static LinuxProcessTable table;
    return table;
}

} // namespace platform
