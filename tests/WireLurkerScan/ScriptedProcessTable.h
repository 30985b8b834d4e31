// SPDX-License-Identifier: Apache-2.0
#pragma once

// Stand-ins for the process table: the sweep's logic, and processes the tests
// cannot start for real, such as another user's.

#include "platform/ProcessTable.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Holds the answers one process gives. Left at its defaults it has no bundle, executable or
// argument, its task information is readable, and a kill ends it.
struct ScriptedProcess {
    std::optional<std::string> bundle;
    bool readable = true;
    std::optional<std::string> executable;
    platform::ProcessTable::Process::Signal killed = platform::ProcessTable::Process::Signal::Ended;
    std::optional<std::string> firstArgument = {};
};

// A process table from a script, which counts what the sweep asks and sends.
class ScriptedTable final : public platform::ProcessTable {
public:
    // Kept apart from the processes map: an id listed here without an entry there opens as null,
    // like a process that ended after the listing.
    std::vector<ProcessId> ids;
    std::map<ProcessId, ScriptedProcess> processes;
    // Keyed by process id; an id without an entry was not sent a kill.
    std::map<ProcessId, int> kills;
    std::vector<ProcessId> opened;
    std::vector<ProcessId> executableAsked;

    std::vector<ProcessId> processIds() override { return ids; }
    std::unique_ptr<Process> open(ProcessId id) override
    {
        // Noted before the lookup, so failed opens are counted too.
        opened.push_back(id);
        const auto found = processes.find(id);
        if (found == processes.end()) {
            return nullptr;
        }
        // The script entry is copied, so later changes to the map do not reach a process already
        // open. The table itself is held by reference and must outlive it.
        return std::make_unique<Opened>(*this, id, found->second);
    }

private:
    class Opened final : public Process {
    public:
        Opened(ScriptedTable& table, ProcessId id, ScriptedProcess process)
            : table_(table)
            , id_(id)
            , process_(std::move(process))
        {
        }
        std::optional<std::string> applicationBundlePath() override { return process_.bundle; }
        bool taskInformationReadable() override { return process_.readable; }
        std::optional<std::string> executablePath() override
        {
            table_.executableAsked.push_back(id_);
            return process_.executable;
        }
        std::optional<std::string> firstArgument() override { return process_.firstArgument; }
        // Gives the same path as executablePath() but leaves executableAsked alone, so that list
        // shows only the unpinned question.
        std::optional<std::string> pinnedExecutablePath() override { return process_.executable; }
        Signal kill() override
        {
            // Counted whatever the scripted answer is, so a kill that fails still shows as sent.
            ++table_.kills[id_];
            return process_.killed;
        }

    private:
        ScriptedTable& table_;
        ProcessId id_;
        ScriptedProcess process_;
    };
};
