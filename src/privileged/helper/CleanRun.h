// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

// Runs one command the way the helper runs the one program it runs,
// launch control: the program named by an absolute path, the arguments handed
// over as separate strings, no shell, a clean environment, "/" as working
// directory, standard input and output on /dev/null, standard error shared, no
// other descriptor inherited and every signal at its default. Waits for the
// program to end.
namespace CleanRun {

// The environment every command gets.
inline constexpr const char* environmentPath = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";

// Exit code 127 as a wait status: what a program that cannot start gives.
inline constexpr int cannotStart = 127 << 8;

// The program's wait status in waitpid's encoding (exit code c gives c * 256),
// or cannotStart when the command is empty, the path is not absolute or the
// program could not be started.
int run(const std::vector<std::string>& command);

} // namespace CleanRun
