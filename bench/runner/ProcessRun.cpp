// SPDX-License-Identifier: Apache-2.0
#include "ProcessRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Starts a program with a prepared argument list and environment and measures it through wait4,
// /proc or ptrace. run() spawns, collects output and reaps in one call, while start() hands out a
// pid that the caller must pass to finish(), or it stays a zombie. Only run() writes to the
// standard error file that errors() reads. exactPeakKiB() goes its own way, forking a traced child
// instead of using spawn().
extern char** environ;

namespace {

double seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// The result points into the given strings, so they must outlive it and stay unchanged. The
// closing null is the end mark that exec expects.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

} // namespace

ProcessRun::ProcessRun(std::vector<std::string> argv, std::vector<std::string> extraEnvironment)
    : argv_(std::move(argv))
{
    // An inherited entry is dropped when an extra one has the same name: with DISPLAY=:5 given, an
    // inherited DISPLAY=:0 is left out, so the program sees one value.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& extra : extraEnvironment) {
            replaced = replaced || extra.substr(0, extra.find('=')) == name;
        }
        if (!replaced) {
            environment_.push_back(entry);
        }
    }
    environment_.insert(environment_.end(), extraEnvironment.begin(), extraEnvironment.end());
    // A writable array, because mkstemp replaces the X's in place. If it fails, errorsPath_ stays
    // empty and run() sends standard error to /dev/null.
    char path[] = "/tmp/whole-process-stderr.XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd >= 0) {
        ::close(fd);
        errorsPath_ = path;
    }
}

ProcessRun::~ProcessRun()
{
    if (!errorsPath_.empty()) {
        ::unlink(errorsPath_.c_str());
    }
}

double ProcessRun::now()
{
    // Monotonic, so setting the system clock during a run cannot distort a difference between two
    // readings.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

pid_t ProcessRun::spawn(int outputFd, int errorFd) const
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The duplicates made by dup2 do not inherit close-on-exec, so the program keeps only these
    // and not the runner's originals.
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    std::vector<std::string> argv = argv_;
    std::vector<std::string> environment = environment_;
    const std::vector<char*> argp = pointers(argv);
    const std::vector<char*> envp = pointers(environment);
    pid_t pid = 0;
    // The error number is the return value; errno is not used.
    const int failed = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        throw std::runtime_error("cannot start " + argv_[0] + ": " + std::strerror(failed));
    }
    return pid;
}

Measured ProcessRun::finish(pid_t pid, double began, bool kill)
{
    // The pid cannot have been reused, even if the program has already ended, since it is not
    // reaped until wait4 below.
    if (kill) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    Measured m;
    m.wallSeconds = now() - began;
    m.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    m.peakKiB = usage.ru_maxrss;
    m.pageFaults = usage.ru_minflt + usage.ru_majflt;
    m.status = status;
    return m;
}

Measured ProcessRun::run(std::string* output) const
{
    // Truncated on each run, so errors() never mixes in text from an earlier one.
    const int errorFd = ::open(errorsPath_.empty() ? "/dev/null" : errorsPath_.c_str(),
                               O_WRONLY | O_TRUNC | O_CLOEXEC);
    int pipeFds[2] = {-1, -1};
    int outputFd;
    if (output) {
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            throw std::runtime_error("cannot make a pipe");
        }
        outputFd = pipeFds[1];
    } else {
        outputFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    // Taken after the descriptors are opened, so that work is not timed.
    const double began = now();
    pid_t pid;
    try {
        pid = spawn(outputFd, errorFd);
    } catch (...) {
        ::close(outputFd);
        ::close(errorFd);
        if (output) {
            ::close(pipeFds[0]);
        }
        throw;
    }
    ::close(outputFd);
    ::close(errorFd);
    if (output) {
        output->clear();
        char buffer[65536];
        // Reading comes before reaping, since a program blocked on a full pipe would never end.
        // The end of file arrives only because the runner has closed its own copy of the write
        // end.
        for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                break;
            }
            output->append(buffer, static_cast<std::size_t>(got));
        }
        ::close(pipeFds[0]);
    }
    return finish(pid, began, false);
}

pid_t ProcessRun::start() const
{
    const int nullFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = spawn(nullFd, nullFd);
    ::close(nullFd);
    return pid;
}

long ProcessRun::peakKiBOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // For "VmHWM:  5120 kB" atol skips the blanks and stops at the unit, giving 5120. A
        // process that is gone has no such line, and the result is 0.
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

long ProcessRun::exactPeakKiB() const
{
    // Built before the fork, so the child allocates nothing between fork and exec.
    std::vector<std::string> argv = argv_;
    std::vector<std::string> environment = environment_;
    const std::vector<char*> argp = pointers(argv);
    const std::vector<char*> envp = pointers(environment);
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("cannot fork");
    }
    if (pid == 0) {
        const int nullFd = ::open("/dev/null", O_RDWR);
        ::dup2(nullFd, STDIN_FILENO);
        ::dup2(nullFd, STDOUT_FILENO);
        ::dup2(nullFd, STDERR_FILENO);
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::execvpe(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    // Stays 0 if exec fails, as the child then exits with 127 without reaching a stop.
    long peak = 0;
    bool optionsSet = false;
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, __WALL) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (!WIFSTOPPED(status)) {
            break; // ended
        }
        int forward = 0;
        if (!optionsSet && WSTOPSIG(status) == SIGTRAP) {
            // The stop after the first exec: from here on, stop at the exit,
            // and tell a later exec (a wrapper script's) from a signal.
            ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                     PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
            optionsSet = true;
        } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            // At this stop the program's memory is not yet released, so /proc still shows its
            // peak. The event sits above the signal: SIGTRAP is 5 and the exit event 6, so status
            // >> 8 is 0x605.
            peak = peakKiBOf(pid);
        } else if (status >> 8 != (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) {
            // A real signal is passed on, so the program behaves as it would untraced; the tracing
            // stops themselves resume with 0.
            forward = WSTOPSIG(status);
        }
        ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(forward)));
    }
    return peak;
}

std::string ProcessRun::errors() const
{
    std::ifstream in(errorsPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ProcessRun::commandLine() const
{
    std::string line;
    for (const std::string& arg : argv_) {
        line += line.empty() ? "" : " ";
        // Quotes arguments for reading in messages: a b is shown as 'a b'.
        line += arg.find_first_of(" \t'\"") == std::string::npos ? arg : "'" + arg + "'";
    }
    return line;
}
