#pragma once

#include "platform/FileSystem.h"

#include <optional>
#include <string>

// How the tool's privileged step tells the unprivileged one what became of a
// finding: through its exit code, the only thing the launcher hands back.
namespace DeletionStatus {

using Deletion = platform::FileSystem::Deletion;

int exitCodeOf(Deletion deletion);
// The deletion an exit code stands for; none for a code the step never gives.
std::optional<Deletion> fromExitCode(int exitCode);
// The reason a report gives for a finding that was left.
std::string reasonLeft(Deletion deletion);

} // namespace DeletionStatus
