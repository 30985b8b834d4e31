// SPDX-License-Identifier: Apache-2.0
// The command line's arguments: each NUL-separated piece of the input is one.
// Parsing ends with a command line or a reason, and a command line it accepts
// holds no empty directory or finding, and no option that needs a volume
// without one.

#include "cli/CommandLine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(std::move(current));
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (size > 0) {
        arguments.push_back(std::move(current));
    }
    const CommandLine::Parsed parsed = CommandLine::parse(arguments);
    if (parsed.commandLine.has_value() == !parsed.error.empty()) {
        std::abort();
    }
    if (const auto& commandLine = parsed.commandLine) {
        const auto& roots = commandLine->roots;
        if (std::any_of(roots.begin(), roots.end(),
                        [](const auto& root) { return root.empty(); }) ||
            (commandLine->action == CommandLine::Action::RemoveFromVolume &&
             (commandLine->finding.empty() || roots.size() != 1)) ||
            ((commandLine->allApps || commandLine->withVolume) && roots.empty())) {
            std::abort();
        }
    }
    return 0;
}
