// SPDX-License-Identifier: Apache-2.0
// whole_process_compare: two commands, run in turn (A, B, A, B ...) after a
// warm-up, measured from the outside as whole processes, and B's cost as a
// ratio of A's, pair by pair.
//
//   whole_process_compare [OPTIONS] A [ARGS...] --vs B [ARGS...]
//
//   --runs N          timed pairs (15)
//   --warmup N        untimed runs of each first (2)
//   --peak-runs N     runs of each stopped at their exit for the peak
//                     resident set (3); with --window, the timed runs' own
//   --name-a NAME     labels in the report (the programs' names)
//   --name-b NAME
//   --check-output    first run each once and require the same standard
//                     output and exit status of both
//   --expect FILE     with --check-output, the output must also be FILE's
//   --window          time from the spawn to the first top-level window
//                     mapped on a private Xvfb, then kill the program
//   --goal WHAT<=R    a goal on the median of B/A, WHAT being wall, cpu,
//   --goal WHAT>=R    peak or faults; repeatable
//   --env NAME=VALUE  in both programs' environment
//   --cpu LIST        run both on these processors only ("3", "2,3")
//   --before CMD      a shell command run, untimed, before every run of
//                     either (e.g. one that empties a cache); it must succeed
//   --timeout S       with --window, how long to wait for the window (300)
//
// Exit status: 0 measured (whether or not the goal was met), 2 bad usage,
// 3 the outputs differ, 4 a run failed or measured nothing (no peak, or none
// of what a goal is on).

#include "MapWatcher.h"
#include "PairedStats.h"
#include "ProcessRun.h"
#include "XServer.h"

#include <sched.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

enum Exit { measured = 0, badUsage = 2, outputsDiffer = 3, runFailed = 4 };

struct Options {
    int runs = 15;
    int warmup = 2;
    int peakRuns = 3;
    std::string nameA, nameB;
    bool checkOutput = false;
    std::string expect;
    bool window = false;
    struct Goal {
        std::string on;
        bool atMost;
        double ratio;
    };
    std::vector<Goal> goals;
    std::vector<std::string> environment;
    std::string cpus;
    std::string before;
    double timeout = 300;
    std::vector<std::string> a, b;
};

class Failure : public std::runtime_error {
public:
    Failure(int exitCode, const std::string& what)
        : std::runtime_error(what)
        , code(exitCode)
    {
    }
    int code;
};

std::string baseName(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

Options::Goal goal(const std::string& text)
{
    const auto at = text.find_first_of("<>");
    const std::string on = text.substr(0, at);
    if (at == std::string::npos || text.compare(at + 1, 1, "=") != 0 ||
        (on != "wall" && on != "cpu" && on != "peak" && on != "faults")) {
        throw Failure(badUsage, "--goal takes WHAT<=R or WHAT>=R, WHAT being wall, cpu, peak "
                                "or faults, not " +
                                    text);
    }
    return {on, text[at] == '<', std::atof(text.c_str() + at + 2)};
}

Options parse(int argc, char** argv)
{
    Options o;
    int i = 1;
    const auto value = [&](const char* option) -> std::string {
        if (i + 1 >= argc) {
            throw Failure(badUsage, std::string(option) + " needs a value");
        }
        return argv[++i];
    };
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
        const std::string option = argv[i];
        if (option == "--runs") {
            o.runs = std::atoi(value("--runs").c_str());
        } else if (option == "--warmup") {
            o.warmup = std::atoi(value("--warmup").c_str());
        } else if (option == "--peak-runs") {
            o.peakRuns = std::max(1, std::atoi(value("--peak-runs").c_str()));
        } else if (option == "--name-a") {
            o.nameA = value("--name-a");
        } else if (option == "--name-b") {
            o.nameB = value("--name-b");
        } else if (option == "--check-output") {
            o.checkOutput = true;
        } else if (option == "--expect") {
            o.expect = value("--expect");
        } else if (option == "--window") {
            o.window = true;
        } else if (option == "--goal") {
            o.goals.push_back(goal(value("--goal")));
        } else if (option == "--env") {
            o.environment.push_back(value("--env"));
        } else if (option == "--cpu") {
            o.cpus = value("--cpu");
        } else if (option == "--before") {
            o.before = value("--before");
        } else if (option == "--timeout") {
            o.timeout = std::atof(value("--timeout").c_str());
        } else {
            throw Failure(badUsage, "unknown option " + option);
        }
    }
    std::vector<std::string>* into = &o.a;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--vs") == 0 && into == &o.a) {
            into = &o.b;
        } else {
            into->push_back(argv[i]);
        }
    }
    if (o.a.empty() || o.b.empty() || o.runs < 1 || o.warmup < 0) {
        throw Failure(badUsage, "usage: whole_process_compare [OPTIONS] A [ARGS...] --vs B "
                                "[ARGS...]  (see the top of WholeProcessCompare.cpp)");
    }
    if (o.nameA.empty()) {
        o.nameA = baseName(o.a[0]);
    }
    if (o.nameB.empty()) {
        o.nameB = baseName(o.b[0]);
    }
    return o;
}

std::string describeStatus(int status)
{
    if (WIFEXITED(status)) {
        return "exit " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return std::string("signal ") + strsignal(WTERMSIG(status));
    }
    return "status " + std::to_string(status);
}

std::size_t lineCount(const std::string& text)
{
    std::size_t lines = 0;
    for (const char c : text) {
        lines += c == '\n';
    }
    return lines;
}

std::string firstDifference(const std::string& a, const std::string& b)
{
    std::istringstream inA(a), inB(b);
    std::string lineA, lineB;
    for (int n = 1;; ++n) {
        const bool moreA = static_cast<bool>(std::getline(inA, lineA));
        const bool moreB = static_cast<bool>(std::getline(inB, lineB));
        if (!moreA && !moreB) {
            return "they differ only in their last line's end";
        }
        if (!moreA || !moreB || lineA != lineB) {
            return "line " + std::to_string(n) + ": A has \"" + (moreA ? lineA : "(nothing)") +
                   "\", B has \"" + (moreB ? lineB : "(nothing)") + "\"";
        }
    }
}

// One program under test, run to its end or to its first window.
class Subject {
public:
    Subject(const std::vector<std::string>& argv, const Options& options, MapWatcher* watcher)
        : run_(argv, options.environment)
        , watcher_(watcher)
        , timeout_(options.timeout)
    {
        if (!options.before.empty()) {
            before_ = std::make_unique<ProcessRun>(
                std::vector<std::string>{"/bin/sh", "-c", options.before}, options.environment);
        }
    }

    Measured once()
    {
        prepare();
        if (!watcher_) {
            const Measured m = run_.run();
            expectStatus(m.status);
            return m;
        }
        watcher_->drain();
        const double began = ProcessRun::now();
        const pid_t pid = run_.start();
        const auto mapped = watcher_->waitForMap(pid, timeout_);
        const long peak = mapped ? ProcessRun::peakKiBOf(pid) : 0;
        Measured m = ProcessRun::finish(pid, began, true);
        m.peakKiB = peak;
        if (!mapped) {
            throw Failure(runFailed, run_.commandLine() + ": no window was mapped (" +
                                         describeStatus(m.status) + ")");
        }
        expectPeak(peak);
        m.wallSeconds = mapped->at - began;
        window_ = std::to_string(mapped->width) + "x" + std::to_string(mapped->height);
        return m;
    }

    std::string output()
    {
        prepare();
        std::string text;
        const Measured m = run_.run(&text);
        status_ = m.status;
        return text;
    }

    // One more run stopped at its exit, for the peak alone.
    long exactPeakKiB() const
    {
        prepare();
        const long peak = run_.exactPeakKiB();
        expectPeak(peak);
        return peak;
    }

    const ProcessRun& process() const { return run_; }
    const std::string& window() const { return window_; }
    std::optional<int> status() const { return status_; }

private:
    void prepare() const
    {
        if (!before_) {
            return;
        }
        const Measured m = before_->run();
        if (!WIFEXITED(m.status) || WEXITSTATUS(m.status) != 0) {
            throw Failure(runFailed, "--before " + before_->commandLine() + " failed (" +
                                         describeStatus(m.status) + "): " + before_->errors());
        }
    }

    void expectStatus(int status)
    {
        if (!WIFEXITED(status) || WEXITSTATUS(status) >= 2) {
            throw Failure(runFailed, run_.commandLine() + " failed (" + describeStatus(status) +
                                         "): " + run_.errors());
        }
        if (status_ && *status_ != status) {
            throw Failure(runFailed, run_.commandLine() + " ended with " + describeStatus(status) +
                                         ", before with " + describeStatus(*status_));
        }
        status_ = status;
    }

    // No figure is no peak: a zero would turn any peak goal's ratio into a pass.
    void expectPeak(long peak) const
    {
        if (peak <= 0) {
            throw Failure(runFailed, run_.commandLine() +
                                         ": no peak resident set (not stopped at its exit or "
                                         "its window, is the runner itself traced?)");
        }
    }

    ProcessRun run_;
    std::unique_ptr<ProcessRun> before_;
    MapWatcher* watcher_;
    double timeout_;
    std::string window_;
    std::optional<int> status_;
};

void checkOutputs(Subject& a, Subject& b, const Options& options)
{
    const std::string outA = a.output();
    const std::string outB = b.output();
    if (outA != outB) {
        throw Failure(outputsDiffer, "the outputs differ: " + firstDifference(outA, outB));
    }
    if (a.status() != b.status()) {
        throw Failure(outputsDiffer, "the exit statuses differ: A " +
                                         describeStatus(a.status().value_or(0)) + ", B " +
                                         describeStatus(b.status().value_or(0)));
    }
    if (!options.expect.empty()) {
        std::ifstream in(options.expect, std::ios::binary);
        std::stringstream expected;
        expected << in.rdbuf();
        if (!in || expected.str() != outA) {
            throw Failure(outputsDiffer, "the output is not " + options.expect +
                                             "'s: " + firstDifference(expected.str(), outA));
        }
    }
    std::printf("output:  the same, %zu lines (%s)%s\n", lineCount(outA),
                describeStatus(a.status().value_or(0)).c_str(),
                options.expect.empty() ? "" : (", as " + options.expect + " says").c_str());
}

struct Series {
    std::vector<double> wall, cpu, peak, faults;
    void add(const Measured& m)
    {
        wall.push_back(m.wallSeconds * 1000);
        cpu.push_back(m.cpuSeconds * 1000);
        peak.push_back(static_cast<double>(m.peakKiB));
        faults.push_back(static_cast<double>(m.pageFaults));
    }
};

std::vector<double> ratios(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> out;
    for (std::size_t i = 0; i < a.size(); ++i) {
        out.push_back(a[i] > 0 ? b[i] / a[i] : 0);
    }
    return out;
}

void printRow(const char* label, const std::string& name, const std::vector<double>& values)
{
    const Spread s = Spread::of(values);
    std::printf("  %-26s %10.3f %10.3f %10.3f %10.3f %10.3f\n", (name + " " + label).c_str(),
                s.median, s.q1, s.q3, s.min, s.max);
}

// This runner and so every program it starts, on the processors listed.
void pinTo(const std::string& list)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::istringstream in(list);
    for (std::string cpu; std::getline(in, cpu, ',');) {
        CPU_SET(std::atoi(cpu.c_str()), &set);
    }
    if (sched_setaffinity(0, sizeof set, &set) != 0) {
        throw Failure(badUsage, "cannot run on processors " + list);
    }
}

int compare(const Options& options)
{
    std::unique_ptr<XServer> server;
    std::unique_ptr<MapWatcher> watcher;
    Options withDisplay = options;
    if (options.window) {
        server = std::make_unique<XServer>();
        watcher = std::make_unique<MapWatcher>(server->display());
        // A throwaway display is a session of its own: no session bus.
        withDisplay.environment.insert(withDisplay.environment.begin(),
                                       {"DISPLAY=" + server->display(), "QT_QPA_PLATFORM=xcb",
                                        "DBUS_SESSION_BUS_ADDRESS=disabled:"});
    }
    // After the X server has started, so that it keeps every processor.
    if (!options.cpus.empty()) {
        pinTo(options.cpus);
    }
    Subject a(options.a, withDisplay, watcher.get());
    Subject b(options.b, withDisplay, watcher.get());
    std::printf("A %-8s %s\nB %-8s %s\n", ("(" + options.nameA + ")").c_str(),
                a.process().commandLine().c_str(), ("(" + options.nameB + ")").c_str(),
                b.process().commandLine().c_str());
    if (options.checkOutput) {
        checkOutputs(a, b, options);
    }
    for (int i = 0; i < options.warmup; ++i) {
        a.once();
        b.once();
    }
    Series seriesA, seriesB;
    for (int i = 0; i < options.runs; ++i) {
        seriesA.add(a.once());
        seriesB.add(b.once());
    }
    if (!options.window) {
        // Peaks come from runs of their own, stopped at the exit; see exactPeakKiB.
        seriesA.peak.clear();
        seriesB.peak.clear();
        for (int i = 0; i < options.peakRuns; ++i) {
            seriesA.peak.push_back(static_cast<double>(a.exactPeakKiB()));
            seriesB.peak.push_back(static_cast<double>(b.exactPeakKiB()));
        }
    }
    const std::string how = options.window
                                ? "; windows " + a.window() + " and " + b.window() +
                                      ", wall time from the spawn to MapNotify, peak RSS then"
                                : "; peak RSS from " + std::to_string(options.peakRuns) +
                                      " more runs of each, stopped at their exit";
    std::printf("%d pairs after %d warm-up runs of each, A then B in turn%s\n", options.runs,
                options.warmup, how.c_str());
    std::printf("  %-26s %10s %10s %10s %10s %10s\n", "", "median", "q1", "q3", "min", "max");
    printRow("wall ms", "A", seriesA.wall);
    printRow("wall ms", "B", seriesB.wall);
    printRow("cpu ms", "A", seriesA.cpu);
    printRow("cpu ms", "B", seriesB.cpu);
    printRow("peak RSS KiB", "A", seriesA.peak);
    printRow("peak RSS KiB", "B", seriesB.peak);
    printRow("page faults", "A", seriesA.faults);
    printRow("page faults", "B", seriesB.faults);

    struct Ratio {
        const char* name;
        const std::vector<double>* a;
        const std::vector<double>* b;
    };
    const Ratio all[] = {{"wall", &seriesA.wall, &seriesB.wall},
                         {"cpu", &seriesA.cpu, &seriesB.cpu},
                         {"peak", &seriesA.peak, &seriesB.peak},
                         {"faults", &seriesA.faults, &seriesB.faults}};
    std::string summary = "summary a_ms=" + std::to_string(Spread::of(seriesA.wall).median) +
                          " b_ms=" + std::to_string(Spread::of(seriesB.wall).median);
    std::map<std::string, double> medianRatio;
    for (const Ratio& r : all) {
        const Spread s = Spread::of(ratios(*r.a, *r.b));
        const Spread ofA = Spread::of(*r.a), ofB = Spread::of(*r.b);
        const double ofMedians = ofA.median > 0 ? ofB.median / ofA.median : 0;
        // The least disturbed run of each, for a machine busy with other work.
        const double ofMinimums = ofA.min > 0 ? ofB.min / ofA.min : 0;
        std::printf("B/A %-7s %.3f per pair (quartiles %.3f-%.3f, min-max %.3f-%.3f); "
                    "ratio of medians %.3f, of minimums %.3f\n",
                    r.name, s.median, s.q1, s.q3, s.min, s.max, ofMedians, ofMinimums);
        summary += std::string(" ") + r.name + "=" + std::to_string(s.median) + " " + r.name +
                   "_q1=" + std::to_string(s.q1) + " " + r.name + "_q3=" + std::to_string(s.q3) +
                   " " + r.name + "_min=" + std::to_string(s.min) + " " + r.name +
                   "_max=" + std::to_string(s.max) + " " + r.name +
                   "_of_minimums=" + std::to_string(ofMinimums);
        medianRatio[r.name] = s.median;
    }
    for (const Options::Goal& g : options.goals) {
        const Ratio& r = *std::find_if(std::begin(all), std::end(all),
                                       [&](const Ratio& each) { return g.on == each.name; });
        // A pair without A's figure counts as a ratio of 0, which meets any at-most goal.
        if (std::find(r.a->begin(), r.a->end(), 0.0) != r.a->end()) {
            throw Failure(runFailed, "a run of A measured no " + g.on + ": no goal on B/A " + g.on +
                                         " can be held");
        }
        const double ratio = medianRatio[g.on];
        const bool met = g.atMost ? ratio <= g.ratio : ratio >= g.ratio;
        std::printf("goal: B/A %s %s %.2f: %s (%.3f)\n", g.on.c_str(),
                    g.atMost ? "at most" : "at least", g.ratio, met ? "met" : "NOT met", ratio);
    }
    std::printf("%s\n", summary.c_str());
    return measured;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return compare(parse(argc, argv));
    } catch (const Failure& failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "whole_process_compare: %s\n", failure.what());
        return failure.code;
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "whole_process_compare: %s\n", error.what());
        return runFailed;
    }
}
