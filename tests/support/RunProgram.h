// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

// Runs a program to the end with its output captured, for tests of whole
// executables. No shell is involved.
struct ProgramRun {
    int exitStatus = -1; // the exit code, or -1 when it did not exit normally
    std::string standardOutput;
    std::string standardError;
};

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& extraEnvironment = {});
