// The SPS table checks of one synthetic swath of 1,000,000 receivers (1,000 lines x 1,000 points), 100,000
// sources and 100,000 relations of 240 receivers each. Prints the whole Check run against a raw streaming
// read of the R, S and X queries it runs, and its receiver existence checks (X in R, R in X) against a
// plain hash set built in memory from the same R keys and probed with every X span point, all in one run.
// Then runs the checks on one large swath (in a file of its own) of 10,000,000 relations and as many
// sources (ZELMOR_BENCH_SPS_RELATIONS=N sets another size) and prints the longest stretch in which the
// checks gave the progress window no call (the window handles its events and sees Cancel only at those
// calls), and the time from a Cancel to the checks' end, cancelled halfway through the first check (every
// other check still to run) and through the two steps that sort X and walk X.
#include "db/Schema.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Progress.h"
#include "sps/SpsTableChecks.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unordered_set>
#include <vector>

namespace {

const int kLines = benchsupport::sized<int>(1000, 10);
const int kPoints = benchsupport::sized<int>(1000, 100);
const int kRelations = benchsupport::sized<int>(100'000, 1000);
// The relations (and sources) of the swath the stretches without a progress call and the Cancels are
// measured on.
int largeRelations() {
    const char* size = std::getenv("ZELMOR_BENCH_SPS_RELATIONS");
    const int full = size != nullptr && *size != '\0' ? std::atoi(size) : 10'000'000;
    return benchsupport::sized<int>(std::max(full, 1000), 20'000);
}
constexpr int kSpan = 240;

void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::exit(1);
}

void exec(CSqliteDB& db, const QString& sql, std::initializer_list<db::SqlValue> values = {}) {
    Statement statement(db, sql);
    statement.bindAll(values);
    if (!statement.ok() || statement.exec() != 0)
        fail("statement failed", sql + QLatin1Char(' ') + statement.errorText());
}

// Receivers line (l + 1) x 100, points (p + 1) x 100; relation k shoots source k into line k % 1000 from a
// point that moves with k, each span inside the line.
void buildSwath(CSqliteDB& db, int relations, int sources) {
    QString message;
    if (schema::CheckSchema(db, schema::SpsSchema(), message) != 1) fail("schema", message);
    for (const char* index : schema::Sps3DIndexStatements())
        exec(db, QString::fromLatin1(index));
    exec(db, QStringLiteral("BEGIN"));
    exec(
        db,
        QStringLiteral("INSERT INTO receivers WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c "
                       "WHERE x < ? - 1) SELECT 1, 1, (x / ? + 1) * 100, (x % ? + 1) * 100, 1, 'G1', 0, 0, "
                       "0, 0, 0, 60000000 + (x % ?) * 2500, 20000000 + (x / ?) * 2500, 100, 1, 1 FROM c"),
        {std::int64_t(kLines) * kPoints, std::int64_t(kPoints), std::int64_t(kPoints), std::int64_t(kPoints),
         std::int64_t(kPoints)});
    exec(db,
         QStringLiteral("INSERT INTO sources WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c "
                        "WHERE x < ? - 1) SELECT 1, 1, 100000 + (x / 1000) * 100, (x % 1000 + 1) * 100, 1, "
                        "'E1', 0, 0, 0, 0, 0, 60000000 + x, 20000000 + x, 100, 1, 1 FROM c"),
         {std::int64_t(sources)});
    exec(db,
         QStringLiteral("INSERT INTO relations WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM "
                        "c WHERE x < ? - 1) SELECT 1, 1, 'T1', x + 1, 1, 1, 100000 + (x / 1000) * 100, "
                        "(x % 1000 + 1) * 100, 1, 1, ?, 1, (x % ? + 1) * 100, ((x * 7) % (? - ? + 1) + 1) * "
                        "100, ((x * 7) % (? - ? + 1) + ?) * 100, 1, ? FROM c"),
         {std::int64_t(relations), std::int64_t(kSpan), std::int64_t(kLines), std::int64_t(kPoints),
          std::int64_t(kSpan), std::int64_t(kPoints), std::int64_t(kSpan), std::int64_t(kSpan),
          std::int64_t(kSpan)});
    exec(db, QStringLiteral("COMMIT"));
}

// Notes the time of every message: the checks name each step when it starts.
class TimingProgress : public platform::Progress {
public:
    void start(const QString&, int, int) override {}
    void setPos(int) override {}
    bool step() override { return true; }
    void setMessage(const QString& text) override { m_marks.push_back({text, m_timer.nsecsElapsed()}); }
    bool cancelled() const override { return false; }
    void finish() override {}

    void restart() {
        m_marks.clear();
        m_timer.start();
    }
    // Nanoseconds from the first message containing from to the first one after it containing to.
    qint64 between(const char* from, const char* to) const {
        qint64 start = -1;
        for (const auto& [text, at] : m_marks) {
            if (start < 0 && text.contains(QLatin1String(from)))
                start = at;
            else if (start >= 0 && text.contains(QLatin1String(to)))
                return at - start;
        }
        fail("no such steps", QString::fromLatin1(from));
        return 0;
    }

private:
    QElapsedTimer m_timer;
    std::vector<std::pair<QString, qint64>> m_marks;
};

// The longest time between two calls the checks make to the progress window (and from the run's start to
// the first, from the last to its end), the time each step started, and a Cancel at the first call once a
// given step has run for a given time.
class GapProgress : public platform::Progress {
public:
    using Clock = std::chrono::steady_clock;
    void start(const QString&, int, int) override { look(); }
    void setRange(int, int) override { look(); }
    void setPos(int) override { look(); }
    bool step() override {
        look();
        return !m_cancelled;
    }
    void setMessage(const QString& text) override {
        look();
        m_message = text;
        m_calls = 0;
        m_steps.push_back({text, m_last});
        m_stepLongest.push_back({});
    }
    bool cancelled() const override { return m_cancelled; }
    void finish() override {}

    // Cancels at the first call after the step whose message contains step has run for after.
    void cancelIn(const QString& step, Clock::duration after) {
        m_cancelStep = step;
        m_cancelAfter = after;
    }
    void restart() {
        m_last = Clock::now();
        m_longest = Clock::duration::zero();
        m_message.clear();
        m_longestIn.clear();
        m_steps.clear();
        m_stepLongest.clear();
        m_cancelled = false;
        m_clickAt.reset();
    }
    void look() {
        const Clock::time_point now = Clock::now();
        if (now - m_last > m_longest)
            m_longest = now - m_last, m_longestIn = m_message, m_longestAt = m_calls;
        if (!m_stepLongest.empty()) m_stepLongest.back() = std::max(m_stepLongest.back(), now - m_last);
        m_last = now;
        ++m_calls;
        // The click comes while the step runs; the checks see it at their next call, in whatever step.
        if (!m_cancelled && !m_cancelStep.isEmpty() && !m_steps.empty() && !m_clickAt &&
            m_steps.back().first.contains(m_cancelStep))
            m_clickAt = m_steps.back().second + m_cancelAfter;
        if (!m_cancelled && m_clickAt && now >= *m_clickAt) {
            // Timed from the moment the person clicks, not from the call that sees it.
            m_cancelled = true;
            m_cancelledAt = *m_clickAt;
        }
    }
    double longestMs() const { return std::chrono::duration<double, std::milli>(m_longest).count(); }
    const QString& longestIn() const { return m_longestIn; }
    // The calls the step had made before its longest stretch.
    long long longestAt() const { return m_longestAt; }
    bool wasCancelled() const { return m_cancelled; }
    Clock::time_point cancelledAt() const { return m_cancelledAt; }
    // The longest stretch without a call in step i.
    double stepLongestMs(std::size_t i) const {
        return std::chrono::duration<double, std::milli>(m_stepLongest.at(i)).count();
    }
    // Each step's message and its time from its start to the next step's (or to end).
    std::vector<std::pair<QString, Clock::duration>> steps(Clock::time_point end) const {
        std::vector<std::pair<QString, Clock::duration>> out;
        for (std::size_t i = 0; i < m_steps.size(); ++i)
            out.push_back({m_steps[i].first,
                           (i + 1 < m_steps.size() ? m_steps[i + 1].second : end) - m_steps[i].second});
        return out;
    }

private:
    Clock::time_point m_last;
    Clock::duration m_longest{};
    QString m_message;
    QString m_longestIn;
    long long m_calls = 0;
    long long m_longestAt = 0;
    std::vector<std::pair<QString, Clock::time_point>> m_steps;
    std::vector<Clock::duration> m_stepLongest;
    QString m_cancelStep;
    Clock::duration m_cancelAfter{};
    std::optional<Clock::time_point> m_clickAt;
    bool m_cancelled = false;
    Clock::time_point m_cancelledAt;
};

// Steps through every row of the queries the checks run, reading the columns they read.
double rawRead(CSqliteDB& db) {
    const char* queries[] = {
        "SELECT count() FROM receivers WHERE aproject_id = ? AND id = ?",
        "SELECT count() FROM sources WHERE aproject_id = ? AND id = ?",
        "SELECT count() FROM relations WHERE aproject_id = ? AND id = ?",
        "SELECT line_name, point_number, point_index FROM receivers WHERE aproject_id = ? AND id = ? ORDER "
        "BY rowid",
        "SELECT line_name, point_number, point_index FROM sources WHERE aproject_id = ? AND id = ? ORDER BY "
        "line_name, point_number, point_index",
        "SELECT line_name, point_number, point_index FROM sources WHERE aproject_id = ? AND id = ? ORDER BY "
        "rowid",
        "SELECT source_line_name, source_point_number, source_point_index FROM relations WHERE aproject_id = "
        "? AND id = ? ORDER BY rowid",
        "SELECT field_record_number, from_channel, to_channel, channel_increment, from_receiver, to_receiver "
        "FROM "
        "relations WHERE aproject_id = ? AND id = ? ORDER BY rowid",
        "SELECT receiver_line_name, from_receiver, to_receiver, receiver_index FROM relations WHERE "
        "aproject_id = ? "
        "AND id = ? ORDER BY receiver_line_name, from_receiver, receiver_index",
        "SELECT line_name, point_number, point_index, point_code FROM receivers WHERE aproject_id = ? AND id "
        "= ?",
        "SELECT field_record_number, source_line_name, source_point_number, source_point_index FROM "
        "relations "
        "WHERE aproject_id = ? AND id = ? ORDER BY source_line_name, source_point_number, source_point_index",
        "SELECT field_record_number, source_line_name, source_point_number, source_point_index FROM "
        "relations "
        "WHERE aproject_id = ? AND id = ? ORDER BY field_record_number",
        "SELECT easting, northing FROM receivers WHERE aproject_id = ? AND id = ?",
        "SELECT easting, northing FROM sources WHERE aproject_id = ? AND id = ?",
    };
    QElapsedTimer timer;
    timer.start();
    long long sink = 0;
    for (const char* sql : queries) {
        Statement s(db, QString::fromLatin1(sql));
        s.bindAll({std::int64_t(1), std::int64_t(1)});
        int rc = 0;
        while ((rc = s.step()) == db::SQLITE_ROW)
            for (int c = 0; c < s.columnCount(); ++c)
                sink += s.columnInt64(c);
        if (rc != db::SQLITE_DONE) fail("raw read", s.errorText());
    }
    if (sink == 42) std::printf(" ");
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Key {
    std::int64_t line, point, index;
    bool operator==(const Key&) const = default;
};
struct KeyHash {
    std::size_t operator()(const Key& k) const {
        return std::hash<std::int64_t>()(k.line * 1'000'003 + k.point) ^ std::hash<std::int64_t>()(k.index);
    }
};

// The baseline: the R keys and the X spans already in memory, a hash set of R probed with every span point.
double hashBaseline(CSqliteDB& db, long long& missing) {
    std::vector<Key> r;
    {
        Statement s(db, QStringLiteral("SELECT line_name, point_number, point_index FROM receivers"));
        while (s.step() == db::SQLITE_ROW)
            r.push_back({s.columnInt64(0), s.columnInt64(1), s.columnInt64(2)});
    }
    std::vector<Key> spans; // line, from, to (index 1)
    {
        Statement s(db,
                    QStringLiteral("SELECT receiver_line_name, from_receiver, to_receiver FROM relations"));
        while (s.step() == db::SQLITE_ROW)
            spans.push_back({s.columnInt64(0), s.columnInt64(1), s.columnInt64(2)});
    }
    QElapsedTimer timer;
    timer.start();
    std::unordered_set<Key, KeyHash> set(r.begin(), r.end());
    missing = 0;
    for (const Key& span : spans)
        for (std::int64_t p = span.point; p <= span.index; p += 100)
            missing += set.count({span.line, p, 1}) == 0;
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zelmor-bench-spschecks-XXXXXX"));
    CSqliteDB db;
    if (db.Open(QDir(dir.path()).filePath(QStringLiteral("3DSPS_00001_00010.db")), QString()) != 0)
        fail("cannot open", db.m_errorText);
    buildSwath(db, kRelations, kRelations);
    std::printf("SQLite library: %s; %d receivers, %d sources, %d relations of %d receivers\n",
                qPrintable(db::SqliteApi::defaultLibrary()), kLines * kPoints, kRelations, kRelations, kSpan);
    std::printf("%u hardware threads (nproc)\n", benchsupport::cores());
    double best = 1e30, bestExistence = 1e30, bestRaw = 1e30, bestHash = 1e30;
    long long missing = 0;
    for (int run = 0; run < 3; ++run) {
        TimingProgress progress;
        progress.restart();
        QElapsedTimer timer;
        timer.start();
        const sps::SpsCheckOutput out =
            sps::RunSpsTableChecks(db, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("S"),
                                   QStringLiteral("S: (1/1)"), 20, progress);
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
        if (!out.failure.isEmpty()) fail("checks", out.failure);
        bestExistence =
            std::min(bestExistence, double(progress.between("create list of receiver points of X",
                                                            "checking same source points have same FFID")) /
                                        1e6);
        if (run == 0) std::printf("Error counts:%s\n", qPrintable(out.counts));
        bestRaw = std::min(bestRaw, rawRead(db));
        bestHash = std::min(bestHash, hashBaseline(db, missing));
    }
    benchsupport::printFigure(
        "whole_check_vs_read", best / bestRaw, {"<=", 3},
        benchsupport::format("Whole Check run %.0f ms vs the raw streaming read of its queries "
                             "%.0f ms: %.2f times",
                             best, bestRaw, best / bestRaw));
    benchsupport::printFigure(
        "checks_5_6_vs_hash_set", bestExistence / bestHash, {"<=", 3},
        benchsupport::format("Checks 5 and 6 %.0f ms vs a hash set of R probed with every X "
                             "span point %.0f ms (%lld missing): %.2f times",
                             bestExistence, bestHash, missing, bestExistence / bestHash));

    // The large swath: the checks' sorts of X are its longest statements.
    const int relations = largeRelations();
    CSqliteDB large;
    if (large.Open(QDir(dir.path()).filePath(QStringLiteral("3DSPS_00001_00020.db")), QString()) != 0)
        fail("cannot open", large.m_errorText);
    buildSwath(large, relations, relations);
    const auto run = [&large](GapProgress& progress) {
        progress.restart();
        const sps::SpsCheckOutput out =
            sps::RunSpsTableChecks(large, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("L"),
                                   QStringLiteral("L: (1/1)"), 20, progress);
        progress.look();
        if (!out.failure.isEmpty()) fail("checks", out.failure);
        return out;
    };
    GapProgress gaps;
    QElapsedTimer timer;
    timer.start();
    const sps::SpsCheckOutput whole = run(gaps);
    const GapProgress::Clock::time_point end = GapProgress::Clock::now();
    const double wholeMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("Swath of %d receivers, %d sources, %d relations: error counts%s\n", kLines * kPoints,
                relations, relations, qPrintable(whole.counts));
    benchsupport::printFigure(
        "longest_stretch_without_progress_ms", gaps.longestMs(), {"<=", 1000, "ms"},
        benchsupport::format("Checks of a swath of %d relations in %.0f ms: the longest stretch without a "
                             "progress call %.0f ms, in \"%s\" after its call %lld",
                             relations, wholeMs, gaps.longestMs(), qPrintable(gaps.longestIn()),
                             gaps.longestAt()));

    // A Cancel halfway through the first check and through the two steps named.
    double longestToEnd = 0;
    QString longestToEndIn;
    const auto steps = gaps.steps(end);
    const auto ms = [](GapProgress::Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& [message, took] = steps[i];
        // The first check (all the others still to run after it) and the two steps named: at 10^7 relations
        // the run takes minutes, and each Cancel runs the steps before its own again.
        const bool named = message.contains(QLatin1String("order of receivere points of R")) ||
                           message.contains(QLatin1String("create list of receiver points of X")) ||
                           message.contains(QLatin1String("order of source points in S and X"));
        std::printf("  step \"%s\": %.0f ms, longest stretch without a call %.0f ms\n", qPrintable(message),
                    ms(took), gaps.stepLongestMs(i));
        if (!named) continue;
        GapProgress cancelled;
        cancelled.cancelIn(message, took / 2);
        run(cancelled);
        if (!cancelled.wasCancelled()) continue;
        const double toEnd = ms(GapProgress::Clock::now() - cancelled.cancelledAt());
        std::printf("  Cancel %.0f ms into \"%s\": the checks ended %.0f ms later\n", ms(took / 2),
                    qPrintable(message), toEnd);
        if (toEnd > longestToEnd) longestToEnd = toEnd, longestToEndIn = message;
    }
    benchsupport::printFigure(
        "cancel_to_end_ms", longestToEnd, {"<=", 1000, "ms"},
        benchsupport::format("Checks of a swath of %d relations: the longest time from a Cancel to their end "
                             "%.0f ms, cancelled in \"%s\"",
                             relations, longestToEnd, qPrintable(longestToEndIn)));
    return 0;
}
