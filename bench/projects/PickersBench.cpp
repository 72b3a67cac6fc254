// The two-list pickers at a project's size. The OK of "Lines to project" with 10,000 lines moved in,
// written against the lines as stored (PickerWrite), in pairs with its floor: the same rows written by
// the one bound UPDATE each in one transaction. And the move ("-->", then "<--") of every other line of
// a list of 20,000 (10,000 rows moved) against the same move of 2,500 rows out of 5,000: the time per
// row moved stays the same when the rows moved grow.
#include "controls/ListCtrlEx.h"
#include "controls/PickerWrite.h"
#include "db/ListedRow.h"
#include "db/Statement.h"
#include "projects/ProjectLines.h"
#include "projects/SelectLinesToProject.h"
#include "support/TableBench.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

const int kMoved = benchsupport::sized<int>(10'000, 200);
const int kFewerMoved = benchsupport::sized<int>(2'500, 50);

CzelmorApp* g_app = nullptr;

// Projection 1 holds the lines of the OK and the larger move, projection 2 those of the smaller move; no
// line belongs to a project. Project 1 is in projection 1, project 2 in projection 2.
void fillDatabase(CSqliteDB& db) {
    for (int p = 1; p <= 2; ++p) {
        ExecuteBound(db, QStringLiteral("INSERT INTO projections (xid,projection) VALUES (?,?)"),
                     {std::int64_t(p), QStringLiteral("Projection %1").arg(p)});
        ExecuteBound(db, QStringLiteral("INSERT INTO projects (xid,project,projection_id) VALUES (?,?,?)"),
                     {std::int64_t(p), QStringLiteral("Project %1").arg(p), std::int64_t(p)});
    }
    Statement line(db, QStringLiteral("INSERT INTO lines (line,year,projection_id) VALUES (?,?,?)"));
    for (const auto& [projection, count] : {std::pair{1, 2 * kMoved}, std::pair{2, 2 * kFewerMoved}})
        for (int i = 0; i < count; ++i) {
            line.bindAll({QStringLiteral("P%1-L%2").arg(projection).arg(i, 6, 10, QLatin1Char('0')),
                          std::int64_t(1990 + i % 30), std::int64_t(projection)});
            line.exec();
        }
}

// The first kMoved lines of projection 1 (rowids 1 ... kMoved), as the available list showed them.
std::vector<controls::PickedRow> listedLines() {
    std::vector<controls::PickedRow> rows;
    Statement query(
        *g_app->m_mainDb,
        QStringLiteral("SELECT rowid, line FROM lines WHERE projection_id=1 ORDER BY rowid LIMIT ?"));
    query.bindAll({std::int64_t(kMoved)});
    while (query.step() == db::SQLITE_ROW)
        rows.push_back(
            {query.columnText(0), {query.columnText(1), QStringLiteral("1")}, query.columnText(1)});
    return rows;
}

void takeLinesOut() {
    g_app->m_mainDb->Execute(QStringLiteral("UPDATE lines SET project_id=NULL"));
}

// The OK's write of kMoved lines into project 1, in pairs with one bound UPDATE per line in one
// transaction; the lines are taken out again untimed before each half.
void BM_PickerOk(benchmark::State& state) {
    const std::vector<controls::PickedRow> moved = listedLines();
    if (int(moved.size()) != kMoved) state.SkipWithError("not every line listed");
    const controls::PickerMembership membership = projects::projectLinesMembership();
    controls::PickerDifference difference;
    difference.added = moved;
    const auto floor = [&] {
        takeLinesOut();
        QElapsedTimer timer;
        timer.start();
        Transaction transaction(*g_app->m_mainDb, Transaction::Begin::Immediate);
        Statement update(*g_app->m_mainDb, membership.addSql);
        for (const controls::PickedRow& row : moved) {
            update.bindAll({QStringLiteral("1"), std::int64_t(row.rowid.toLongLong())});
            if (update.exec() != 0) state.SkipWithError("update failed");
        }
        if (transaction.commit() != 0) state.SkipWithError("commit failed");
        return benchsupport::millisecondsSince(timer);
    };
    const auto measured = [&] {
        takeLinesOut();
        // The lists as the picker reads them before its OK.
        const db::ListingMark listed = db::MarkListing(*g_app->m_mainDb);
        QElapsedTimer timer;
        timer.start();
        const controls::PickerWriteOutcome outcome =
            controls::writePickerDifference(*g_app->m_mainDb, QStringLiteral("1"), membership, difference, listed);
        const double ms = benchsupport::millisecondsSince(timer);
        if (!outcome.ok() || outcome.added != kMoved) state.SkipWithError("not every line written");
        return ms;
    };
    benchsupport::measureInPairs(state, floor, measured);
}

// "-->" of every other line of the available list (state.range(0) rows moved), then "<--" of the same
// rows, which stay selected; the dialog is filled untimed. The iteration's time is the "-->".
void BM_PickerMove(benchmark::State& state) {
    const int moved = int(state.range(0));
    const QString projection = moved == kMoved ? QStringLiteral("1") : QStringLiteral("2");
    double backMs = 0;
    for (auto _ : state) {
        takeLinesOut();
        CSelectLinesToProject dialog(*g_app);
        dialog.m_projectId = projection;
        dialog.m_projectionId = projection;
        dialog.OnInitDialog();
        CListCtrlEx& available = *dialog.availableList();
        if (available.GetItemCount() != 2 * moved) state.SkipWithError("not every line listed");
        available.clearSelection();
        std::vector<int> rows;
        for (int r = 0; r < available.GetItemCount(); r += 2)
            rows.push_back(r);
        available.SelectRows(rows);
        QElapsedTimer timer;
        timer.start();
        dialog.MoveToProject();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (dialog.projectList()->GetItemCount() != moved) state.SkipWithError("not every line moved");
        timer.start();
        dialog.MoveToAvailable();
        backMs += benchsupport::millisecondsSince(timer);
        if (available.GetItemCount() != 2 * moved) state.SkipWithError("not every line moved back");
    }
    state.counters["back_ms"] = benchmark::Counter(backMs, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_PickerOk)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_PickerMove)
    ->Arg(kFewerMoved)
    ->Arg(kMoved)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

void report(const benchsupport::Results& results) {
    const benchsupport::PairFigures ok =
        benchsupport::pairFigures(results, "BM_PickerOk/iterations:5/manual_time");
    if (ok.has)
        benchsupport::printFigure(
            "picker_ok_vs_raw", ok.measuredPerFloor, {"<=", 2.0},
            benchsupport::format(
                "OK of %d lines moved into a project %.1f ms vs one bound UPDATE each %.1f ms: "
                "ratio %.2f (median of %d pairs)",
                kMoved, ok.measuredMs, ok.floorMs, ok.measuredPerFloor, ok.pairs));
    const std::string many = "BM_PickerMove/" + std::to_string(kMoved) + "/iterations:3/manual_time";
    const std::string few = "BM_PickerMove/" + std::to_string(kFewerMoved) + "/iterations:3/manual_time";
    if (!results.hasTime(many) || !results.hasTime(few)) return;
    const double manyMs = results.time(many);
    const double fewMs = results.time(few);
    benchsupport::printFigure(
        "picker_move_10000_ms", manyMs, {"<=", 1000.0, "ms"},
        benchsupport::format("\"-->\" of %d of %d lines %.1f ms (\"<--\" of them %.1f ms)", kMoved,
                             2 * kMoved, manyMs, results.counter(many, "back_ms")));
    if (fewMs > 0)
        benchsupport::printFigure(
            "picker_move_growth", (manyMs / kMoved) / (fewMs / kFewerMoved), {"<=", 1.5},
            benchsupport::format("time per row moved at %d rows %.1f us vs at %d rows %.1f us: growth %.2f",
                                 kMoved, 1000.0 * manyMs / kMoved, kFewerMoved, 1000.0 * fewMs / kFewerMoved,
                                 (manyMs / kMoved) / (fewMs / kFewerMoved)));
}

} // namespace

int main(int argc, char** argv) {
    benchsupport::TableBenchRun run(argc, argv, QStringLiteral("pickers.db"), fillDatabase);
    g_app = &run.app();
    run.printHeading(QStringLiteral("%1 + %2 lines without a project").arg(2 * kMoved).arg(2 * kFewerMoved));

    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
