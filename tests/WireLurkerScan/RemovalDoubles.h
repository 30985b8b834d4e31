// SPDX-License-Identifier: Apache-2.0
#pragma once

// Stand-ins the removal tests install in place of the launchers and the system
// log; the file system and the process table stay the real ones.

#include "platform/FileSystem.h"
#include "platform/Launcher.h"
#include "platform/PrivilegedLauncher.h"
#include "platform/Service.h"
#include "platform/SystemLog.h"
#include "support/ForwardingFileSystem.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

using CommandLineWords = std::vector<std::string>;

// Records each command and answers it as a machine without launch control
// would (the program is not there), unless a test installs it.
class RecordingLauncher final : public platform::Launcher {
public:
    std::optional<int> launchAndWait(const std::string& program,
                                     const std::vector<std::string>& arguments) override
    {
        CommandLineWords command{program};
        command.insert(command.end(), arguments.begin(), arguments.end());
        commands.push_back(std::move(command));
        return installed ? exitStatus : std::nullopt;
    }
    bool isInstalled(const std::string&) override { return installed; }

    std::vector<CommandLineWords> commands;
    bool installed = false;
    std::optional<int> exitStatus = 256;
};

// The helper as the tests script it: each request is recorded (its
// operation and paths, as one line of words), and answered with a failure
// when one is set; otherwise removes are done for real as the tests' user,
// unloads give unloadAnswer and process sweeps sweepAnswer.
class ScriptedPrivilegedLauncher final : public platform::PrivilegedLauncher {
public:
    Result<Unload> unload(const std::string& launchDaemon) override
    {
        return answer({"unload", launchDaemon}, [&] { return unloadAnswer; });
    }
    Result<platform::FileSystem::Removal> remove(const std::string& finding) override
    {
        return answer({"remove", finding}, [&] { return removal(finding); });
    }
    Result<platform::FileSystem::Removal> removeFromVolume(const std::string& volume,
                                                           const std::string& finding) override
    {
        return answer({"remove-from-volume", volume, finding}, [&] { return removal(finding); });
    }
    Result<Sweep> killProcessesUnder(const std::vector<std::string>& findings) override
    {
        CommandLineWords words{"kill"};
        words.insert(words.end(), findings.begin(), findings.end());
        return answer(words, [&] { return sweepAnswer; });
    }
    bool isServing() override { return serving; }
    void endRemoval() override
    {
        ++removalsEnded;
        serving = false;
    }

    std::vector<CommandLineWords> requests;
    std::optional<Failure> failure;
    Unload unloadAnswer{Unload::Outcome::Ran, 0};
    Sweep sweepAnswer;
    std::function<platform::FileSystem::Removal(const std::string&)> removal =
        [](const std::string& path) { return platform::FileSystem::machine().remove(path); };
    bool serving = false;
    int removalsEnded = 0;

private:
    template <class Answering>
    auto answer(CommandLineWords words, const Answering& answering) -> Result<decltype(answering())>
    {
        requests.push_back(std::move(words));
        if (failure) {
            return *failure;
        }
        serving = true;
        return answering();
    }
};

class RecordingLog final : public platform::SystemLog {
public:
    void log(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// The machine's file system, except that every plain removal is refused, as for
// a user without rights over the findings.
class RefusingRemovals final : public ForwardingFileSystem {
public:
    RefusingRemovals()
        : ForwardingFileSystem(FileSystem::machine())
    {
    }
    Removal remove(const std::string&) const override { return Removal::NotPermitted; }
};
