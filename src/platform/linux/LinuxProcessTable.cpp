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
    std::string buffer(firstLinkBuffer, '\0');
    for (;;) {
        const ssize_t length = ::readlinkat(directoryFd, name, buffer.data(), buffer.size());
        if (length < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            return buffer;
        }
        if (buffer.size() >= largestLinkBuffer) {
            return std::nullopt;
        }
        buffer.resize(buffer.size() * 2);
    }
}

class LinuxProcess final : public ProcessTable::Process {
public:
    LinuxProcess(ProcessTable::ProcessId id, UniqueFd directory)
        : id_(id)
        , directory_(std::move(directory))
    {
    }

    std::optional<std::string> applicationBundlePath() override
    {
        const auto& executable = executableLink();
        return executable ? LinuxProcessTable::bundleOfExecutable(*executable) : std::nullopt;
    }

    // The task information is what /proc shows of the process; it is readable
    // when the process's directory there could be opened, as it was.
    bool taskInformationReadable() override { return true; }

    std::optional<std::string> executablePath() override { return executableLink(); }

    void kill() override
    {
        if (kernelSignalsThroughPidfds.load(std::memory_order_relaxed)) {
            if (::syscall(SYS_pidfd_send_signal, directory_.get(), SIGKILL, nullptr, 0) == 0 ||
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
            link_ = readLink(directory_.get(), "exe");
            linkRead_ = true;
        }
        return link_;
    }

    ProcessTable::ProcessId id_;
    UniqueFd directory_;
    bool linkRead_ = false;
    std::optional<std::string> link_;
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
    char name[16];
    const auto [end, error] = std::to_chars(name, name + sizeof name - 1, id);
    *end = '\0';
    UniqueFd directory(::openat(proc_.get(), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory) {
        return nullptr;
    }
    return std::make_unique<LinuxProcess>(id, std::move(directory));
}

std::optional<std::string> LinuxProcessTable::bundleOfExecutable(std::string_view executablePath)
{
    const std::string directory = PathString::deletingLastPathComponent(executablePath);
    if (!PathString::hasSuffix(directory, bundleExecutableDirectory)) {
        return std::nullopt;
    }
    std::string bundle = directory.substr(0, directory.size() - bundleExecutableDirectory.size());
    const std::string name = PathString::lastPathComponent(bundle);
    if (bundle.empty() || name.size() <= bundleExtension.size() ||
        !PathString::hasSuffix(name, bundleExtension)) {
        return std::nullopt;
    }
    return bundle;
}

ProcessTable& ProcessTable::native()
{
    static LinuxProcessTable table;
    return table;
}

} // namespace platform
