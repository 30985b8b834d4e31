// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "support/TempTree.h"

#include <string>

// Application bundles for tests, as a copy made on a Mac brings them.
namespace InfectedBundle {

// A bundle that shows the second sign: start.sh and FontMap1.cfg in its
// resources, hidden by the Finder's flag in AppleDouble files.
void plant(const TempTree& mac, const std::string& bundle);
// The same bundle without them: a clean application.
void plantClean(const TempTree& mac, const std::string& bundle);

} // namespace InfectedBundle
