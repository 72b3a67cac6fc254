// What every benchmark program shares: the reporter that keeps each run's figures and prints the
// program's own ratio lines after Google Benchmark's table, the set-up of Qt, locale and settings, the
// small run (ZELMOR_BENCH_SMALL) and the guard that ends a benchmark at any question to the person.
#pragma once

#include "platform/QtUi.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QSettings>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace benchsupport {

// A small run (ZELMOR_BENCH_SMALL set and not "0"): every benchmark builds its data at a small size and
// runs each case once, so that a check can run every set-up and every case in seconds. The figures of a
// small run say nothing about speed.
inline bool smallRun() {
    const char* value = std::getenv("ZELMOR_BENCH_SMALL");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

// The size a benchmark measures at, full, or small in a small run. Every count a benchmark's data and
// cases are built from comes from here.
template <typename T> T sized(T full, T small) {
    return smallRun() ? small : full;
}

// A benchmark's minimum time in seconds: full, or a few milliseconds in a small run.
inline double minTime(double full) {
    return smallRun() ? 0.001 : full;
}

// The Ui of a benchmark: no person answers, so a message box, a modal dialog or a picker ends the
// program at once, printing what it asked (a benchmark that waits for a click never ends headless).
class BenchUi : public platform::QtUi {
public:
    int messageBox(const QString& text, const QString& caption, unsigned) override {
        stop("a message box", caption, text);
    }
    int runModal(QDialog& dialog) override { stop("a modal dialog", dialog.windowTitle(), QString()); }
    QString openFileName(QWidget*, const QString& caption, const QString& directory,
                         const QString&) override {
        stop("a file picker", caption, directory);
    }
    QStringList openFileNames(QWidget*, const QString& caption, const QString& directory,
                              const QString&) override {
        stop("a file picker", caption, directory);
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& path, const QString&) override {
        stop("a file picker", caption, path);
    }
    QString existingDirectory(QWidget*, const QString& caption, const QString& directory) override {
        stop("a folder picker", caption, directory);
    }
    QString chooseFileName(QWidget*, const QString& caption, const QString& path, const QString&) override {
        stop("a file picker", caption, path);
    }
    bool chooseColor(QWidget*, platform::ColorRef&) override {
        stop("a colour picker", QString(), QString());
    }
    bool openDocument(const QString& path) override { stop("a document opening", QString(), path); }
    bool openFileWith(const QString& program, const QString& path, std::function<void()>) override {
        stop("a program opening a file", program, path);
    }
    bool startProgram(const QString& program, const QStringList& arguments) override {
        stop("a program start", program, arguments.join(QLatin1Char(' ')));
    }

private:
    [[noreturn]] static void stop(const char* what, const QString& caption, const QString& text) {
        std::fflush(stdout);
        std::fprintf(stderr, "benchmark stopped: %s would wait for the person: %s%s%s\n", what,
                     qPrintable(caption), caption.isEmpty() || text.isEmpty() ? "" : ": ", qPrintable(text));
        std::fflush(stderr);
        std::_Exit(3);
    }
};

// Installed before main in every benchmark program, so that no set-up or case can wait for a click.
inline BenchUi g_benchUi;
inline const bool g_benchUiInstalled = (platform::setUi(&g_benchUi), true);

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
        for (const Run& run : runs) {
            if (run.error_occurred) ++m_failed;
            m_results.add(run);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (m_finish) m_finish(m_results);
    }
    const Results& results() const { return m_results; }
    // The runs that stopped with an error (SkipWithError).
    int failed() const { return m_failed; }

private:
    std::function<void(const Results&)> m_finish;
    Results m_results;
    int m_failed = 0;
};

// Runs the benchmarks chosen on the command line (initialize done by the caller) and prints
// finish's lines after the table; the figures stay available to the caller afterwards. A case that
// stopped with an error ends the program with a failure once every case ran.
inline Results runBenchmarks(const std::function<void(const Results&)>& finish = {}) {
    ResultsReporter reporter(finish);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.failed() > 0) {
        std::fflush(stdout);
        std::fprintf(stderr, "%d benchmark case(s) stopped with an error\n", reporter.failed());
        std::fflush(stderr);
        std::_Exit(1);
    }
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

// Reads the benchmark library's flags (--benchmark_min_time=0.001 and the like) in the C numeric locale: Qt's
// application object has taken the person's locale by now, and one with a decimal comma would refuse the
// number. Every benchmark's main calls this instead of benchmark::Initialize.
inline void initialize(int& argc, char** argv) {
    useCLocale();
    benchmark::Initialize(&argc, argv);
}

// What the program saves (filters, block numbers, column widths) goes into a folder of this run, never
// the person's settings.
inline void keepSettingsIn(const QString& folder) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

// printf into a string, for the text of a figure's line.
[[gnu::format(printf, 1, 2)]] inline std::string format(const char* pattern, ...) {
    va_list arguments;
    va_start(arguments, pattern);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, pattern, arguments);
    va_end(arguments);
    std::string text(length > 0 ? std::size_t(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

// What a figure must reach: op is "<=", ">=", "<" or ">", unit follows the number in the readable line.
struct Target {
    const char* op;
    double value;
    const char* unit = "";
};

// A target as the readable line gives it: a ratio with two decimals, a count of milliseconds whole.
inline std::string targetText(const Target& target) {
    const bool whole = target.value >= 10 && target.value == std::floor(target.value);
    return format(whole ? "%s %.0f%s%s" : "%s %.2f%s%s", target.op, target.value, *target.unit ? " " : "",
                  target.unit);
}

// One figure of the program against its target: the readable line "<text> (target <op> <value>)<tail>",
// then the line ./build.sh bench gathers into its table of every benchmark's figures:
//   ZELMOR-FIGURE <program> <name> <value> <op> <target>[ small]
// name is one word, unique in the program. Nothing is checked here: figures on a shared machine are noisy,
// and those of a small run (marked "small") say nothing about speed.
inline void printFigure(const char* name, double value, const Target& target, const std::string& text,
                        const std::string& tail = {}) {
    std::printf("%s (target %s)%s\n", text.c_str(), targetText(target).c_str(), tail.c_str());
    std::printf("ZELMOR-FIGURE %s %s %.6g %s %.6g%s\n", program_invocation_short_name, name, value, target.op,
                target.value, smallRun() ? " small" : "");
    std::fflush(stdout);
}

// "<what> X ms vs <against> Y ms: ratio Z (target <= 2.00)", times in milliseconds; nothing without a
// baseline.
inline void printRatio(const char* name, const char* what, double measured, const char* against,
                       double baseline, const Target& target = {"<=", 2.0}) {
    if (baseline <= 0) return;
    printFigure(name, measured / baseline, target,
                format("%s %.1f ms vs %s %.1f ms: ratio %.2f", what, measured, against, baseline,
                       measured / baseline));
}
// The median of values: the middle one, the upper of the two middle ones for an even count; 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The milliseconds since timer started.
inline double millisecondsSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// The medians of a path timed in pairs with its floor; has is false when no pair was timed.
struct PairFigures {
    bool has = false;
    int pairs = 0;
    double measuredMs = 0;
    double floorMs = 0;
    double measuredPerFloor = 0;
    double floorPerMeasured = 0;
};

// A path timed in pairs with its floor. run() times one pair: floor() and measured() each run their own
// untimed set-up and return the milliseconds of their timed part, back to back, in turn first, so that
// both halves of a pair see the same machine: on a shared host the speed drifts from one second to the
// next, and a busy disk or a neighbour's build slows a stretch of a run, not a kind of work. Each pair
// gives its own ratio, and the figures are medians over the pairs, so a stretch that slowed one half of a
// pair moves one ratio, never the figure. An odd number of pairs keeps the two ratios' medians from the
// same pair.
class PairTimes {
public:
    // Times one pair; returns measured()'s milliseconds.
    template <typename Floor, typename Measured> double run(Floor&& floor, Measured&& measured) {
        double floorTime = 0;
        double measuredTime = 0;
        if (floorFirst_) {
            floorTime = floor();
            measuredTime = measured();
        } else {
            measuredTime = measured();
            floorTime = floor();
        }
        floorFirst_ = !floorFirst_;
        measuredMs_.push_back(measuredTime);
        floorMs_.push_back(floorTime);
        if (floorTime > 0 && measuredTime > 0) {
            measuredPerFloor_.push_back(measuredTime / floorTime);
            floorPerMeasured_.push_back(floorTime / measuredTime);
        }
        return measuredTime;
    }
    PairFigures figures() const {
        PairFigures figures;
        figures.pairs = int(measuredMs_.size());
        figures.measuredMs = median(measuredMs_);
        figures.floorMs = median(floorMs_);
        figures.measuredPerFloor = median(measuredPerFloor_);
        figures.floorPerMeasured = median(floorPerMeasured_);
        figures.has = figures.pairs > 0 && figures.measuredPerFloor > 0 && figures.floorPerMeasured > 0;
        return figures;
    }

private:
    std::vector<double> measuredMs_, floorMs_, measuredPerFloor_, floorPerMeasured_;
    bool floorFirst_ = true;
};

// Times a path in pairs with its floor (PairTimes), one pair per iteration of state, after one pair run
// untimed (files, caches and code warmed as the program finds them). The iteration's time is measured()'s
// (register the benchmark with UseManualTime()); the counters measured_ms, floor_ms, measured_per_floor and
// floor_per_measured are the medians (read them with pairFigures()).
template <typename Floor, typename Measured>
void measureInPairs(benchmark::State& state, Floor&& floor, Measured&& measured) {
    floor();
    measured();
    PairTimes pairs;
    for (auto _ : state)
        state.SetIterationTime(pairs.run(floor, measured) / 1000.0);
    const PairFigures figures = pairs.figures();
    state.counters["measured_ms"] = figures.measuredMs;
    state.counters["floor_ms"] = figures.floorMs;
    state.counters["measured_per_floor"] = figures.measuredPerFloor;
    state.counters["floor_per_measured"] = figures.floorPerMeasured;
    state.counters["pairs"] = double(figures.pairs);
}

// The medians of a run measured by measureInPairs; has is false when the run is missing or gave no pair.
inline PairFigures pairFigures(const Results& results, const std::string& run) {
    PairFigures figures;
    if (!results.hasTime(run)) return figures;
    figures.pairs = int(results.counter(run, "pairs"));
    figures.measuredMs = results.counter(run, "measured_ms");
    figures.floorMs = results.counter(run, "floor_ms");
    figures.measuredPerFloor = results.counter(run, "measured_per_floor");
    figures.floorPerMeasured = results.counter(run, "floor_per_measured");
    figures.has = figures.pairs > 0 && figures.measuredPerFloor > 0 && figures.floorPerMeasured > 0;
    return figures;
}

inline unsigned cores() {
    return std::thread::hardware_concurrency();
}

} // namespace benchsupport
