#pragma once

// Stand-ins the removal tests install in place of the launchers and the system
// log; the file system and the process table stay the real ones.

#include "helper/CleanRun.h"
#include "platform/FileSystem.h"
#include "platform/Launcher.h"
#include "platform/PrivilegedLauncher.h"
#include "platform/Service.h"
#include "platform/SystemLog.h"
#include "support/ForwardingFileSystem.h"

#include <functional>
#include <string>
#include <vector>

using CommandLineWords = std::vector<std::string>;

// Records each command; reports that it could not be started, as on a machine
// without launchctl.
class RecordingLauncher final : public platform::Launcher {
public:
    std::optional<int> launchAndWait(const std::string& program,
                                     const std::vector<std::string>& arguments) override
    {
        CommandLineWords command{program};
        command.insert(command.end(), arguments.begin(), arguments.end());
        commands.push_back(std::move(command));
        return std::nullopt;
    }
    std::vector<CommandLineWords> commands;
};

// Records each command and answers with the status that answer gives; by
// default it really runs the command, as the tests' user.
class ScriptedPrivilegedLauncher final : public platform::PrivilegedLauncher {
public:
    int launchAndWait(const std::string& program,
                      const std::vector<std::string>& arguments) override
    {
        CommandLineWords command{program};
        command.insert(command.end(), arguments.begin(), arguments.end());
        commands.push_back(command);
        return answer(command);
    }
    std::vector<CommandLineWords> commands;
    std::function<int(const CommandLineWords&)> answer = CleanRun::run;
};

class RecordingLog final : public platform::SystemLog {
public:
    void log(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// The machine's file system, except that every plain delete is refused, as for
// a user without rights over the findings.
class RefusingDeletes final : public ForwardingFileSystem {
public:
    RefusingDeletes()
        : ForwardingFileSystem(FileSystem::native())
    {
    }
    bool removeItem(const std::string&) const override { return false; }
    Deletion removeWithoutFollowing(const std::string&) const override
    {
        return Deletion::NotPermitted;
    }
};
