// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// The console's report, and after it what a benchmark program compares
// (reportRatios()): each run's time and counters are kept by its name, the
// benchmark and its argument ("BM_ScanApp/1000"). With repetitions, a run's
// figures are its median's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") {
                continue;
            }
            const std::string name = nameOf(run);
            times_[name] = run.GetAdjustedRealTime();
            for (const auto& [counter, value] : run.counters) {
                counters_[name + " " + counter] = value;
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        reportRatios();
    }

protected:
    virtual void reportRatios() const = 0;

    // None for a run that did not run (a filter left it out).
    std::optional<double> time(const std::string& run) const { return find(times_, run); }
    std::optional<double> counter(const std::string& run, const std::string& name) const
    {
        return find(counters_, run + " " + name);
    }
    // The one run's time over the other's; none without both or with no baseline time.
    std::optional<double> timeRatio(const std::string& run, const std::string& baseline) const
    {
        const auto measured = time(run);
        const auto base = time(baseline);
        if (!measured || !base || *base <= 0) {
            return std::nullopt;
        }
        return *measured / *base;
    }

private:
    // Without what the runner adds ("/iterations:30/manual_time", "/repeats:5").
    static std::string nameOf(const Run& run)
    {
        const benchmark::BenchmarkName& name = run.run_name;
        return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
    }

    static std::optional<double> find(const std::map<std::string, double>& values,
                                      const std::string& key)
    {
        const auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional(found->second);
    }

    std::map<std::string, double> times_;
    std::map<std::string, double> counters_;
};
