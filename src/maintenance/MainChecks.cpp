#include "maintenance/MainChecks.h"

#include "controls/ReportFile.h"
#include "db/SqliteDB.h"
#include "maintenance/CheckText.h"

#include <optional>

namespace maintenance {

namespace {

QString name(const char* text) {
    return QString::fromLatin1(text);
}

// Closes a check's progress window whichever way the check ends.
class ProgressWindow {
public:
    ProgressWindow() = default;
    explicit ProgressWindow(std::unique_ptr<platform::Progress> progress) : m_progress(std::move(progress)) {}
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    ~ProgressWindow() {
        if (m_progress) m_progress->finish();
    }
    platform::Progress* get() const { return m_progress.get(); }

private:
    std::unique_ptr<platform::Progress> m_progress;
};

// Visits the rows of a check in order: the findings of each row, then one progress step, after which a
// Cancel ends the visit. Without a progress window only the rows with findings need a visit.
// After a Cancel, notReached is the number of findings left unvisited.
template <typename OnFinding>
CheckEnd visitRows(int rows, const std::vector<MainChecks::Finding>& findings, platform::Progress* progress,
                   OnFinding onFinding, int* notReached = nullptr) {
    if (!progress) {
        for (const MainChecks::Finding& finding : findings)
            if (!onFinding(finding)) return CheckEnd::Failed;
        return CheckEnd::Completed;
    }
    size_t next = 0;
    for (int row = 0; row < rows; ++row) {
        for (; next < findings.size() && findings[next].row == row; ++next)
            if (!onFinding(findings[next])) return CheckEnd::Failed;
        if (!progress->step()) {
            if (notReached) *notReached = int(findings.size() - next);
            return CheckEnd::Cancelled;
        }
    }
    return CheckEnd::Completed;
}

// The line a cancelled check ends its part of the report with when findings were left unvisited: the
// report is not the whole list, and those findings were not repaired.
QString notReachedLine(int notReached, int findings, bool repair) {
    return formatText(repair
                          ? "%1 of %2 findings were neither listed nor repaired: the check was cancelled.\n"
                          : "%1 of %2 findings were not listed: the check was cancelled.\n",
                      {QString::number(notReached), QString::number(findings)});
}

} // namespace

MainChecks::MainChecks(CSqliteDB& db, controls::ReportFile& report, CheckHost& host, bool repair)
    : m_db(db), m_report(report), m_host(host), m_repair(repair) {}

// ----- the routines

CheckEnd MainChecks::ListUnreferencedProcessors() {
    return runUnreferenced(unreferencedSpec(UnreferencedKind::Processors));
}
CheckEnd MainChecks::ListUnreferencedCountries() {
    return runUnreferenced(unreferencedSpec(UnreferencedKind::Countries));
}
CheckEnd MainChecks::ListUnreferencedClients() {
    return runUnreferenced(unreferencedSpec(UnreferencedKind::Clients));
}
CheckEnd MainChecks::ListUnreferencedContractors() {
    return runUnreferenced(unreferencedSpec(UnreferencedKind::Contractors));
}
CheckEnd MainChecks::ListUnreferencedProjections() {
    return runUnreferenced(unreferencedSpec(UnreferencedKind::Projections));
}
CheckEnd MainChecks::ListUnreferencedProcessingTypes() {
    return runUnreferenced(unreferencedSpec(UnreferencedKind::ProcessingTypes));
}

CheckEnd MainChecks::CheckPpLink() {
    return runLinkCheck(linkCheckSpec(LinkCheckKind::PpLink));
}
CheckEnd MainChecks::CheckLink3Dpps() {
    return runLinkCheck(linkCheckSpec(LinkCheckKind::Link3Dpps));
}
CheckEnd MainChecks::CheckPpLinkVSP() {
    return runLinkCheck(linkCheckSpec(LinkCheckKind::PpLinkVSP));
}
CheckEnd MainChecks::CheckRlLink2D() {
    return runLinkCheck(linkCheckSpec(LinkCheckKind::RlLink2D));
}

CheckEnd MainChecks::CheckProjectsReferences() {
    return runReferenceCheck(referenceCheckSpec(ReferenceCheckKind::Projects));
}
CheckEnd MainChecks::CheckLinesReferences() {
    return runReferenceCheck(referenceCheckSpec(ReferenceCheckKind::Lines));
}
CheckEnd MainChecks::CheckALinesReferences() {
    return runReferenceCheck(referenceCheckSpec(ReferenceCheckKind::ALines));
}
CheckEnd MainChecks::CheckAProjects3DReferences() {
    return runReferenceCheck(referenceCheckSpec(ReferenceCheckKind::AProjects3D));
}
CheckEnd MainChecks::CheckAvspReferences() {
    return runReferenceCheck(referenceCheckSpec(ReferenceCheckKind::Avsp));
}
CheckEnd MainChecks::CheckWellsReferences() {
    return runReferenceCheck(referenceCheckSpec(ReferenceCheckKind::Wells));
}
CheckEnd MainChecks::CheckGrids3DReferences() {
    return runReferenceCheck(referenceCheckSpec(ReferenceCheckKind::Grids3D));
}

CheckEnd MainChecks::CheckPoligons3DReferences() {
    return runDeleteCheck(deleteCheckSpec(DeleteCheckKind::Poligons3D));
}
CheckEnd MainChecks::CheckContoures2DReferences() {
    return runDeleteCheck(deleteCheckSpec(DeleteCheckKind::Contoures2D));
}
CheckEnd MainChecks::CheckCdpcoordsReferences() {
    return runDeleteCheck(deleteCheckSpec(DeleteCheckKind::Cdpcoords));
}

// ----- the statements that read the rows

// A reference points nowhere when no row of its target has its value as rowid. The test compares the
// stored value with the rowid under the column's affinity, as the quoted value of a look-up does. An empty
// reference (NULL or '') is not set, and is not tested. Each test is a rowid search of its target (the
// engine's IN operator), which answers the same as a join on the rowid for every kind of stored value and
// costs a good deal less than joining every target at each row.
QString MainChecks::referenceQuery(const ReferenceCheckSpec& spec) {
    QString columns = QStringLiteral("t.rowid");
    for (int k = 0; k < spec.testCount; ++k) {
        const QString column = name(spec.tests[k].column);
        columns += QStringLiteral(", t.%1, t.%1 NOT IN (SELECT rowid FROM %2) AND length(t.%1) > 0")
                       .arg(column, name(spec.tests[k].target));
    }
    return QStringLiteral("SELECT %1 FROM %2 AS t ORDER BY t.rowid").arg(columns, name(spec.table));
}

// The grouped form reads one row per value, grouped as the table's grouped listing is (through the
// column's index when there is one), which picks the same row of each group; it reads only the rowid and
// the column, not every point's coordinates.
QString MainChecks::deleteQuery(const DeleteCheckSpec& spec) {
    const QString column = name(spec.column);
    const QString table = name(spec.table);
    const QString target = name(spec.target);
    if (spec.groupedByColumn)
        return QStringLiteral(
                   "SELECT g.rowid, g.%1, r.rowid IS NULL AND length(g.%1) > 0 FROM "
                   "(SELECT rowid, %1 FROM %2 GROUP BY %1) AS g LEFT JOIN %3 AS r ON r.rowid = g.%1")
            .arg(column, table, target);
    return QStringLiteral("SELECT t.rowid, t.%1, r.rowid IS NULL AND length(t.%1) > 0 FROM %2 AS t "
                          "LEFT JOIN %3 AS r ON r.rowid = t.%1 ORDER BY t.rowid")
        .arg(column, table, target);
}

// Every swath whose project is not found, an empty project included.
QString MainChecks::swathesQuery() {
    return QStringLiteral("SELECT t.rowid, t.aproject_id, r.rowid IS NULL FROM swathes AS t "
                          "LEFT JOIN aprojects3D AS r ON r.rowid = t.aproject_id ORDER BY t.rowid");
}

// Both ends of every link row; an empty end is missing as well.
QString MainChecks::linkQuery(const LinkCheckSpec& spec) {
    QString columns = QStringLiteral("t.rowid");
    QString joins;
    for (int k = 0; k < 2; ++k) {
        const LinkTest& test = spec.tests[k];
        const QString column = name(test.column);
        const QString alias = QStringLiteral("r%1").arg(k);
        columns += test.zeroRowidIsMissing
                       ? QStringLiteral(", t.%1, %2.rowid IS NULL OR %2.rowid = 0").arg(column, alias)
                       : QStringLiteral(", t.%1, %2.rowid IS NULL").arg(column, alias);
        joins +=
            QStringLiteral(" LEFT JOIN %1 AS %2 ON %2.rowid = t.%3").arg(name(test.target), alias, column);
    }
    return QStringLiteral("SELECT %1 FROM %2 AS t%3 ORDER BY t.rowid").arg(columns, name(spec.table), joins);
}

// A row is unused when no user column holds its rowid. Each user column is read once into a set of its
// values (NULLs left out, as they match nothing), not counted again for every row.
QString MainChecks::unreferencedQuery(const UnreferencedSpec& spec) {
    QString where;
    for (int k = 0; k < spec.userCount; ++k) {
        const QString column = name(spec.users[k].column);
        where += QStringLiteral("%1t.rowid NOT IN (SELECT %2 FROM %3 WHERE %2 IS NOT NULL)")
                     .arg(k == 0 ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "), column,
                          name(spec.users[k].table));
    }
    return QStringLiteral("SELECT t.rowid, t.%1 FROM %2 AS t%3 ORDER BY t.rowid")
        .arg(name(spec.nameColumn), name(spec.table), where);
}

// ----- the four families

CheckEnd MainChecks::runReferenceCheck(const ReferenceCheckSpec& spec) {
    write(name(spec.heading));
    const QString caption = spec.progressCaption ? name(spec.progressCaption) : QString();
    // The window of a long check is up while its rows load.
    ProgressWindow progress(spec.progressCaption ? m_host.createProgress() : nullptr);
    if (progress.get()) progress.get()->start(caption, 0, 0);

    int rows = 0;
    std::vector<Finding> findings;
    if (!collect(referenceQuery(spec), spec.testCount, rows, findings)) return CheckEnd::Failed;
    if (progress.get()) progress.get()->start(caption, 0, rows);

    const QString table = name(spec.table);
    int notReached = 0;
    const CheckEnd end = visitRows(
        rows, findings, progress.get(),
        [&](const Finding& finding) {
            const QString column = name(spec.tests[finding.test].column);
            write(formatText((text::kReferenceMissing),
                             {table, column, finding.text, name(spec.tests[finding.test].target)}));
            if (m_repair) {
                // Every row holding the missing value, and no other, gets the empty reference. A failed reset
                // leaves its line open and the visit goes on.
                const QString reset = QStringLiteral("UPDATE %1 SET %2 = '' WHERE %2 = ?").arg(table, column);
                if (!repair(reset, boundValue(finding.value))) return true;
                write(formatText((text::kReferenceReset), {table, column}));
            }
            write(QStringLiteral("\n"));
            return true;
        },
        &notReached);
    if (end == CheckEnd::Cancelled && notReached > 0)
        write(notReachedLine(notReached, int(findings.size()), m_repair));
    else if (findings.empty())
        write(name(spec.success));
    if (spec.closingLines) write(QStringLiteral("\n\n"));
    return end;
}

CheckEnd MainChecks::runDeleteCheck(const DeleteCheckSpec& spec) {
    write(name(spec.heading));
    int rows = 0;
    std::vector<Finding> findings;
    if (!collect(deleteQuery(spec), 1, rows, findings)) return CheckEnd::Failed;
    ProgressWindow progress(spec.progressCaption ? m_host.createProgress() : nullptr);
    if (progress.get()) progress.get()->start(name(spec.progressCaption), 0, rows);

    const QString table = name(spec.table);
    const QString column = name(spec.column);
    int notReached = 0;
    const CheckEnd end = visitRows(
        rows, findings, progress.get(),
        [&](const Finding& finding) {
            write(formatText((text::kRowReferenceMissing), {table, QString::number(finding.rowid), column,
                                                            finding.text, name(spec.target)}));
            if (!m_repair) return true;
            // Every row of the missing value goes with the first finding; a failed delete changes nothing and
            // ends the check.
            if (!repair(deleteByValueSql(spec.table, spec.column, finding.value), boundValue(finding.value)))
                return false;
            write(formatText((spec.confirmation), {finding.text}));
            return true;
        },
        &notReached);
    if (end == CheckEnd::Cancelled && notReached > 0)
        write(notReachedLine(notReached, int(findings.size()), m_repair));
    else if (end != CheckEnd::Failed && findings.empty())
        write(name(spec.success));
    return end;
}

CheckEnd MainChecks::CheckSwathesReferences() {
    write(QLatin1String(text::kSwathesHeading));
    int rows = 0;
    std::vector<Finding> findings;
    if (!collect(swathesQuery(), 1, rows, findings)) return CheckEnd::Failed;

    const CheckEnd end = visitRows(rows, findings, nullptr, [&](const Finding& finding) {
        if (!m_repair) {
            write(formatText((text::kSwathMissing), {finding.text, QString::number(finding.rowid)}));
            return true;
        }
        // The swaths of the missing project go together; an empty project is matched as stored.
        if (!repair(deleteByValueSql("swathes", "aproject_id", finding.value), boundValue(finding.value)))
            return false;
        write(formatText((text::kSwathDeleted), {finding.text}));
        return true;
    });
    if (end != CheckEnd::Failed && findings.empty()) write(QLatin1String(text::kSwathesSuccess));
    return end;
}

CheckEnd MainChecks::runLinkCheck(const LinkCheckSpec& spec) {
    write(name(spec.heading));
    int rows = 0;
    std::vector<Finding> findings;
    if (!collect(linkQuery(spec), 2, rows, findings)) return CheckEnd::Failed;
    ProgressWindow progress(m_host.createProgress());
    progress.get()->start(formatText((spec.progressCaption), {QString::number(rows)}), 0, rows);

    // The repairs of a visit are one unit: a failure takes them all back, and so does a failed commit.
    std::optional<Transaction> transaction;
    if (m_repair && spec.transaction) {
        transaction.emplace(m_db);
        if (!transaction->ok()) {
            showStatementError(QStringLiteral("BEGIN"), transaction->errorText());
            return CheckEnd::Failed;
        }
    }

    const QString table = name(spec.table);
    int notReached = 0;
    const CheckEnd end = visitRows(
        rows, findings, progress.get(),
        [&](const Finding& finding) {
            const LinkTest& test = spec.tests[finding.test];
            const QString shown = test.alignValue ? rightAligned5(finding.text) : finding.text;
            write(formatText((test.finding), {shown, QString::number(finding.rowid)}));
            if (m_repair) {
                const bool done =
                    test.repair == LinkRepair::ByRowid
                        ? repair(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table), {finding.rowid})
                        : repair(deleteByValueSql(spec.table, test.column, finding.value),
                                 boundValue(finding.value));
                if (!done) {
                    if (transaction) {
                        transaction->rollback();
                        write(QStringLiteral("\n"));
                        write(QLatin1String(text::kRepairsUndone));
                    }
                    return false;
                }
                write(formatText((test.confirmation), {finding.text}));
            }
            write(QStringLiteral("\n"));
            return true;
        },
        &notReached);
    if (end == CheckEnd::Failed) return end;
    if (transaction && transaction->commit() != 0) {
        showStatementError(QStringLiteral("COMMIT"), transaction->errorText());
        write(QLatin1String(text::kRepairsUndone));
        return CheckEnd::Failed;
    }
    if (end == CheckEnd::Cancelled && notReached > 0)
        write(notReachedLine(notReached, int(findings.size()), m_repair));
    else if (findings.empty())
        write(name(spec.success));
    write(QStringLiteral("\n\n"));
    return end;
}

CheckEnd MainChecks::runUnreferenced(const UnreferencedSpec& spec) {
    write(name(spec.heading));
    const QString sql = unreferencedQuery(spec);
    Statement statement(m_db, sql);
    if (!statement.ok()) {
        showStatementError(sql, statement.errorText());
        return CheckEnd::Failed;
    }
    bool listed = false;
    int rc;
    while ((rc = statement.step()) == db::SQLITE_ROW) {
        if (!listed) write(name(spec.listHeader));
        listed = true;
        write(formatText((text::kUnreferencedRow),
                         {statement.columnText(1), QString::number(statement.columnInt64(0))}));
    }
    if (rc != db::SQLITE_DONE) {
        showStatementError(sql, statement.errorText());
        return CheckEnd::Failed;
    }
    if (!listed) write(name(spec.success));
    write(QStringLiteral("\n\n"));
    return CheckEnd::Completed;
}

// ----- shared steps

bool MainChecks::collect(const QString& sql, int tests, int& rows, std::vector<Finding>& findings) {
    rows = 0;
    findings.clear();
    Statement statement(m_db, sql);
    if (!statement.ok()) {
        showStatementError(sql, statement.errorText());
        return false;
    }
    int rc;
    while ((rc = statement.step()) == db::SQLITE_ROW) {
        for (int k = 0; k < tests; ++k) {
            if (statement.columnInt(2 + 2 * k) == 0) continue;
            const int column = 1 + 2 * k;
            Finding finding{rows, k, statement.columnInt64(0), QString(), nullptr};
            // The type first: reading a value as text may convert it.
            switch (statement.columnType(column)) {
            case db::SQLITE_INTEGER:
                finding.value = statement.columnInt64(column);
                break;
            case db::SQLITE_FLOAT:
                finding.value = statement.columnDouble(column);
                break;
            case db::SQLITE_NULL:
                break;
            default:
                finding.value = statement.columnText(column);
                break;
            }
            finding.text = statement.columnText(column);
            findings.push_back(std::move(finding));
        }
        ++rows;
    }
    if (rc != db::SQLITE_DONE) {
        showStatementError(sql, statement.errorText());
        return false;
    }
    return true;
}

bool MainChecks::repair(const QString& sql, const std::vector<db::SqlValue>& values) {
    Statement statement(m_db, sql);
    if (statement.ok()) statement.bindAll(values);
    if (statement.ok() && statement.exec() == db::SQLITE_OK) return true;
    showStatementError(sql, statement.errorText());
    return false;
}

QString MainChecks::deleteByValueSql(const char* table, const char* column, const db::SqlValue& value) {
    const bool isNull = std::holds_alternative<std::nullptr_t>(value);
    return QStringLiteral("DELETE FROM %1 WHERE %2 %3")
        .arg(name(table), name(column), isNull ? QStringLiteral("IS NULL") : QStringLiteral("= ?"));
}

std::vector<db::SqlValue> MainChecks::boundValue(const db::SqlValue& value) {
    if (std::holds_alternative<std::nullptr_t>(value)) return {};
    return {value};
}

void MainChecks::showStatementError(const QString& sql, const QString& message) {
    m_host.showError(QStringLiteral("%1\n%2").arg(sql, message));
}

void MainChecks::write(const QString& text) {
    m_report.write(text);
}

} // namespace maintenance
