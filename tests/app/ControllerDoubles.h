// SPDX-License-Identifier: Apache-2.0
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
    bool isInstalled(const std::string&) override { return false; }
    CommandLines commands() const
    {
        std::lock_guard lock(mutex_);
        return commands_;
    }

    static void record(CommandLines& into, std::mutex& mutex, const std::string& first,
                       const std::vector<std::string>& rest)
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> line{first};
        line.insert(line.end(), rest.begin(), rest.end());
        into.push_back(std::move(line));
    }

private:
    mutable std::mutex mutex_;
    CommandLines commands_;
};

// Answers every privileged step the same way: with a failure when one is
// given (NotAuthorized is a refused dialog), otherwise as a helper that
// could do no more than the user.
class AnsweringPrivilegedLauncher final : public platform::PrivilegedLauncher {
public:
    explicit AnsweringPrivilegedLauncher(std::optional<Failure> failure)
        : failure_(failure)
    {
    }
    Result<Unload> unload(const std::string& launchDaemon) override
    {
        return answer("unload", {launchDaemon}, Unload{});
    }
    Result<platform::FileSystem::Removal> remove(const std::string& finding) override
    {
        return answer("remove", {finding}, platform::FileSystem::Removal::NotPermitted);
    }
    Result<platform::FileSystem::Removal> removeFromVolume(const std::string& volume,
                                                           const std::string& finding) override
    {
        return answer("remove-from-volume", {volume, finding},
                      platform::FileSystem::Removal::NotPermitted);
    }
    Result<Sweep> killProcessesUnder(const std::vector<std::string>& findings) override
    {
        return answer("kill", findings, Sweep{});
    }
    bool isServing() override { return false; }
    void endRemoval() override {}

    CommandLines commands() const
    {
        std::lock_guard lock(mutex_);
        return commands_;
    }

private:
    template <class Answer>
    Result<Answer> answer(const std::string& operation, const std::vector<std::string>& paths,
                          Answer answered)
    {
        RecordingLauncher::record(commands_, mutex_, operation, paths);
        if (failure_) {
            return *failure_;
        }
        return answered;
    }

    std::optional<Failure> failure_;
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
// removal pass runs (it leaves Mac volumes alone). Lookups go to the
// volume; removals happen inside the tree. Removals can be refused, and
// held until the test lets them go on.
class TreeAsThisMachine final : public ForwardingFileSystem {
public:
    TreeAsThisMachine(const TempTree& tree, const platform::FileSystem& rooted)
        : ForwardingFileSystem(rooted)
        , tree_(tree)
    {
    }

    bool refuseRemovals = false;

    // The next remove waits until release() is called; started() tells when
    // it has begun.
    void holdRemovals() { held_ = true; }
    bool removalStarted() const { return started_; }
    void release() { gate_.set_value(); }

    Removal remove(const std::string& path) const override
    {
        started_ = true;
        if (held_)
            released_.wait();
        if (refuseRemovals)
            return Removal::NotPermitted;
        std::error_code error;
        return std::filesystem::remove_all(tree_.path(path), error) > 0 && !error
                   ? Removal::Removed
                   : Removal::Vanished;
    }
    bool isVolume() const override { return false; }

private:
    const TempTree& tree_;
    bool held_ = false;
    mutable std::atomic<bool> started_ = false;
    std::promise<void> gate_;
    std::shared_future<void> released_ = gate_.get_future().share();
};

// Everything a removal reaches besides the file system, installed while it lives.
struct RemovalStandIns {
    explicit RemovalStandIns(std::optional<platform::PrivilegedLauncher::Failure> privilegedFailure)
        : privileged(privilegedFailure)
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
