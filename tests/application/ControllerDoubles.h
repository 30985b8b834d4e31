#pragma once

// Stand-ins for what a removal reaches besides the file system, so that the
// controller's removals run the real engine without touching this machine:
// no command is run, no process is looked at, nothing goes to the system log.

#include "platform/FileSystem.h"
#include "platform/Launcher.h"
#include "platform/PrivilegedLauncher.h"
#include "platform/ProcessTable.h"
#include "platform/Service.h"
#include "platform/SystemLog.h"
#include "support/ForwardingFileSystem.h"
#include "support/TempTree.h"

#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <vector>

// Commands as the removal asks for them, each program followed by its arguments.
using CommandLines = std::vector<std::vector<std::string>>;

class RecordingLauncher final : public platform::Launcher {
public:
    std::optional<int> launchAndWait(const std::string& program,
                                     const std::vector<std::string>& arguments) override
    {
        record(commands_, mutex_, program, arguments);
        return std::nullopt; // could not be started, as without launchctl
    }
    CommandLines commands() const
    {
        std::lock_guard lock(mutex_);
        return commands_;
    }

    static void record(CommandLines& into, std::mutex& mutex, const std::string& program,
                       const std::vector<std::string>& arguments)
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> line{program};
        line.insert(line.end(), arguments.begin(), arguments.end());
        into.push_back(std::move(line));
    }

private:
    mutable std::mutex mutex_;
    CommandLines commands_;
};

// Answers every privileged launch with one status: 2 is a refused dialog.
class AnsweringPrivilegedLauncher final : public platform::PrivilegedLauncher {
public:
    explicit AnsweringPrivilegedLauncher(int status)
        : status_(status)
    {
    }
    int launchAndWait(const std::string& program,
                      const std::vector<std::string>& arguments) override
    {
        RecordingLauncher::record(commands_, mutex_, program, arguments);
        return status_;
    }
    CommandLines commands() const
    {
        std::lock_guard lock(mutex_);
        return commands_;
    }

private:
    int status_;
    mutable std::mutex mutex_;
    CommandLines commands_;
};

class NoProcesses final : public platform::ProcessTable {
public:
    std::vector<ProcessId> processIds() override { return {}; }
    std::unique_ptr<Process> open(ProcessId) override { return nullptr; }
};

class SilentLog final : public platform::SystemLog {
public:
    void log(std::string_view) override {}
};

// The test tree's file system taken as this machine's own, so that the
// removal pass runs (it leaves Mac volumes alone). Lookups go to the rooted
// file system; deletes happen inside the tree. Deletes can be refused, and
// held until the test lets them go on.
class TreeAsThisMachine final : public ForwardingFileSystem {
public:
    TreeAsThisMachine(const TempTree& tree, const platform::FileSystem& rooted)
        : ForwardingFileSystem(rooted)
        , tree_(tree)
    {
    }

    bool refuseDeletes = false;

    // The next delete waits until release() is called; started() tells when
    // it has begun.
    void holdDeletes() { held_ = true; }
    bool deleteStarted() const { return started_; }
    void release() { gate_.set_value(); }

    bool removeItem(const std::string& path) const override
    {
        started_ = true;
        if (held_)
            released_.wait();
        if (refuseDeletes)
            return false;
        std::error_code error;
        return std::filesystem::remove_all(tree_.path(path), error) > 0 && !error;
    }
    Deletion removeWithoutFollowing(const std::string& path) const override
    {
        return removeItem(path) ? Deletion::Removed : Deletion::NotPermitted;
    }
    bool isRooted() const override { return false; }

private:
    const TempTree& tree_;
    bool held_ = false;
    mutable std::atomic<bool> started_ = false;
    std::promise<void> gate_;
    std::shared_future<void> released_ = gate_.get_future().share();
};

// Everything a removal reaches besides the file system, installed while it lives.
struct RemovalStandIns {
    explicit RemovalStandIns(int privilegedStatus)
        : privileged(privilegedStatus)
    {
    }

    RecordingLauncher launcher;
    AnsweringPrivilegedLauncher privileged;
    NoProcesses processes;
    SilentLog log;
    platform::Service<platform::Launcher>::Scoped useLauncher{launcher};
    platform::Service<platform::PrivilegedLauncher>::Scoped usePrivileged{privileged};
    platform::Service<platform::ProcessTable>::Scoped useProcesses{processes};
    platform::Service<platform::SystemLog>::Scoped useLog{log};
};
