// What every benchmark program shares: the reporter that keeps each run's figures and prints the
// program's own ratio lines after Google Benchmark's table, and the set-up of Qt, locale and settings.
#pragma once

#include <QSettings>
#include <QString>

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace benchsupport {

// The figures of the runs by benchmark name, both in full ("BM_Load/iterations:3/real_time") and plain
// ("BM_Load", the last run of that name). A name without figures gives 0.
class Results {
public:
    // The adjusted real time in the run's unit.
    bool hasTime(const std::string& name) const { return m_time.count(name) != 0; }
    double time(const std::string& name) const { return valueOf(m_time, name); }
    // The adjusted CPU time in the run's unit.
    bool hasCpu(const std::string& name) const { return m_cpu.count(name) != 0; }
    double cpu(const std::string& name) const { return valueOf(m_cpu, name); }
    // The items_per_second counter, for runs that set items processed.
    bool hasRate(const std::string& name) const { return m_rate.count(name) != 0; }
    double rate(const std::string& name) const { return valueOf(m_rate, name); }

    // A user counter of the run (its value as Google Benchmark reports it); 0 when there is none.
    double counter(const std::string& name, const std::string& key) const {
        const auto run = m_counters.find(name);
        if (run == m_counters.end()) return 0.0;
        return valueOf(run->second, key);
    }
    // The full names of the runs, sorted.
    std::vector<std::string> names() const { return {m_full.begin(), m_full.end()}; }

    void add(const benchmark::BenchmarkReporter::Run& run) {
        const std::string full = run.benchmark_name();
        m_full.insert(full);
        const std::string plain = full.substr(0, full.find('/'));
        for (const std::string& name : {full, plain}) {
            m_time[name] = run.GetAdjustedRealTime();
            m_cpu[name] = run.GetAdjustedCPUTime();
            const auto rate = run.counters.find("items_per_second");
            if (rate != run.counters.end()) m_rate[name] = rate->second.value;
            for (const auto& [key, counter] : run.counters)
                m_counters[name][key] = counter.value;
        }
    }

private:
    static double valueOf(const std::map<std::string, double>& values, const std::string& name) {
        const auto found = values.find(name);
        return found == values.end() ? 0.0 : found->second;
    }
    std::set<std::string> m_full;
    std::map<std::string, double> m_time;
    std::map<std::string, double> m_cpu;
    std::map<std::string, double> m_rate;
    std::map<std::string, std::map<std::string, double>> m_counters;
};

// The console table, then the program's own lines from the figures of every run.
class ResultsReporter : public benchmark::ConsoleReporter {
public:
    explicit ResultsReporter(std::function<void(const Results&)> finish) : m_finish(std::move(finish)) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_results.add(run);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (m_finish) m_finish(m_results);
    }
    const Results& results() const { return m_results; }

private:
    std::function<void(const Results&)> m_finish;
    Results m_results;
};

// Runs the benchmarks chosen on the command line (benchmark::Initialize done by the caller) and prints
// finish's lines after the table; the figures stay available to the caller afterwards.
inline Results runBenchmarks(const std::function<void(const Results&)>& finish = {}) {
    ResultsReporter reporter(finish);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.results();
}

// Widgets drawn without a display, unless the caller's environment names a platform.
inline void useOffscreenPlatform() {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// Numbers printed and parsed with a decimal point whatever the person's locale.
inline void useCLocale() {
    std::setlocale(LC_NUMERIC, "C");
}

// What the program saves (filters, block numbers, column widths) goes into a folder of this run, never
// the person's settings.
inline void keepSettingsIn(const QString& folder) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

// "<what> X ms vs <against> Y ms: ratio Z (target <= 2.00)", times in milliseconds; nothing without a
// baseline.
inline void printRatio(const char* what, double measured, const char* against, double baseline) {
    if (baseline <= 0) return;
    std::printf("%s %.1f ms vs %s %.1f ms: ratio %.2f (target <= 2.00)\n", what, measured, against, baseline,
                measured / baseline);
}
inline unsigned cores() {
    return std::thread::hardware_concurrency();
}

} // namespace benchsupport
