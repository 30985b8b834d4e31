// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// One run of a program, measured from the outside: wall time from the spawn
// to its end, and what the kernel accounts for it (wait4).
struct Measured {
    double wallSeconds = 0;
    double cpuSeconds = 0; // user and system
    long peakKiB = 0;      // peak resident set
    long pageFaults = 0;   // minor and major
    int status = 0;        // as waitpid reports it
};

class ProcessRun {
public:
    // argv[0] is looked up in PATH; extraEnvironment entries are NAME=VALUE.
    ProcessRun(std::vector<std::string> argv, std::vector<std::string> extraEnvironment);
    ~ProcessRun();
    ProcessRun(const ProcessRun&) = delete;
    ProcessRun& operator=(const ProcessRun&) = delete;

    // Runs to the end with standard output to /dev/null, or into `output`
    // when given; standard input is /dev/null, standard error is kept (see
    // errors()). Throws std::runtime_error when the program cannot start.
    Measured run(std::string* output = nullptr) const;

    // Starts it with standard output and error to /dev/null; the caller
    // ends it with finish().
    pid_t start() const;
    // Kills what start() started, reaps it and measures it from `began`.
    static Measured finish(pid_t pid, double began, bool kill);

    // The peak resident set of the program's own memory, in KiB, from one
    // more run stopped at its exit (ptrace). wait4's figure cannot be used
    // for a small program: the kernel counts in the resident set of the
    // process that spawned it, here this runner's. Not timed.
    long exactPeakKiB() const;
    // The peak so far of a running program.
    static long peakKiBOf(pid_t pid);

    // What the last run wrote to standard error.
    std::string errors() const;
    std::string commandLine() const;

    static double now();

private:
    pid_t spawn(int outputFd, int errorFd) const;

    std::vector<std::string> argv_;
    std::vector<std::string> environment_;
    std::string errorsPath_;
};
