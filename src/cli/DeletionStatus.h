#pragma once

#include "platform/FileSystem.h"

#include <string>

// What became of a finding, as the reports and remove-from-volume's exit code
// say it.
namespace DeletionStatus {

using Deletion = platform::FileSystem::Deletion;

int exitCodeOf(Deletion deletion);
// The reason a report gives for a finding that was left.
std::string reasonLeft(Deletion deletion);

} // namespace DeletionStatus
