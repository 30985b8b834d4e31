// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/FileSystem.h"

#include <string>

// What became of a finding, as the reports and remove-from-volume's exit code
// say it.
namespace RemovalStatus {

using Removal = platform::FileSystem::Removal;

int exitCodeOf(Removal removal);
// The reason a report gives for a finding that was left.
std::string reasonLeft(Removal removal);

} // namespace RemovalStatus
