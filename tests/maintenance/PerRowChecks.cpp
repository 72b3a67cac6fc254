/*
 * Checks references between database tables one row at a time, writing findings to a report and,
 * when repair is on, resetting or deleting what is missing. Each public check but the swathes one
 * picks a spec and passes it to one of four shared routines, for references, deletions, links and
 * unreferenced rows. Such a routine writes its heading, loads the table into m_rows, then queries
 * the target for the loaded values. m_rows and m_columnNames hold one result at a time, so
 * columnIndex answers for the latest QueryRows. Repairs change the database but not the loaded
 * rows, which keep the values read at the start.
 */
#include "PerRowChecks.h"

#include "controls/ReportFile.h"
#include "db/SqliteDB.h"
#include "maintenance/CheckText.h"

#include <optional>

using maintenance::CheckEnd;
using maintenance::formatText;
namespace text = maintenance::text;

namespace maintenancetest {

namespace {

// Spec strings are read as Latin-1, one byte to a character, so UTF-8 text beyond ASCII would come
// out garbled here.
QString name(const char* t) {
    return QString::fromLatin1(t);
}

// Closes a progress window whichever way the check ends.
struct Window {
    std::unique_ptr<platform::Progress> progress;
    ~Window() {
        // Checks whose spec has no progress caption leave the pointer null. The destructor body
        // runs before the member is destroyed, so finish() still has a live object.
        if (progress) progress->finish();
    }
};

} // namespace

// The database, report and host are held by reference and must outlive this object. Repair mode is
// fixed here for every check run on it.
PerRowChecks::PerRowChecks(CSqliteDB& db, controls::ReportFile& report, maintenance::CheckHost& host,
                           bool repair)
    : m_db(db), m_report(report), m_host(host), m_repair(repair) {}

CheckEnd PerRowChecks::ListUnreferencedProcessors() {
    return unreferenced(maintenance::unreferencedSpec(maintenance::UnreferencedKind::Processors));
}
CheckEnd PerRowChecks::ListUnreferencedCountries() {
    return unreferenced(maintenance::unreferencedSpec(maintenance::UnreferencedKind::Countries));
}
CheckEnd PerRowChecks::ListUnreferencedClients() {
    return unreferenced(maintenance::unreferencedSpec(maintenance::UnreferencedKind::Clients));
}
CheckEnd PerRowChecks::ListUnreferencedContractors() {
    return unreferenced(maintenance::unreferencedSpec(maintenance::UnreferencedKind::Contractors));
}
CheckEnd PerRowChecks::ListUnreferencedProjections() {
    return unreferenced(maintenance::unreferencedSpec(maintenance::UnreferencedKind::Projections));
}
CheckEnd PerRowChecks::ListUnreferencedProcessingTypes() {
    return unreferenced(maintenance::unreferencedSpec(maintenance::UnreferencedKind::ProcessingTypes));
}
CheckEnd PerRowChecks::CheckPpLink() {
    return link(maintenance::linkCheckSpec(maintenance::LinkCheckKind::PpLink));
}
CheckEnd PerRowChecks::CheckLink3Dpps() {
    return link(maintenance::linkCheckSpec(maintenance::LinkCheckKind::Link3Dpps));
}
CheckEnd PerRowChecks::CheckPpLinkVSP() {
    return link(maintenance::linkCheckSpec(maintenance::LinkCheckKind::PpLinkVSP));
}
CheckEnd PerRowChecks::CheckRlLink2D() {
    return link(maintenance::linkCheckSpec(maintenance::LinkCheckKind::RlLink2D));
}
CheckEnd PerRowChecks::CheckProjectsReferences() {
    return reference(maintenance::referenceCheckSpec(maintenance::ReferenceCheckKind::Projects));
}
CheckEnd PerRowChecks::CheckLinesReferences() {
    return reference(maintenance::referenceCheckSpec(maintenance::ReferenceCheckKind::Lines));
}
CheckEnd PerRowChecks::CheckALinesReferences() {
    return reference(maintenance::referenceCheckSpec(maintenance::ReferenceCheckKind::ALines));
}
CheckEnd PerRowChecks::CheckAProjects3DReferences() {
    return reference(maintenance::referenceCheckSpec(maintenance::ReferenceCheckKind::AProjects3D));
}
CheckEnd PerRowChecks::CheckAvspReferences() {
    return reference(maintenance::referenceCheckSpec(maintenance::ReferenceCheckKind::Avsp));
}
CheckEnd PerRowChecks::CheckWellsReferences() {
    return reference(maintenance::referenceCheckSpec(maintenance::ReferenceCheckKind::Wells));
}
CheckEnd PerRowChecks::CheckGrids3DReferences() {
    return reference(maintenance::referenceCheckSpec(maintenance::ReferenceCheckKind::Grids3D));
}
// Unlike the reference checks above, this one and the next two go through deletion(): a repair
// removes the rows holding the missing value instead of blanking the column.
CheckEnd PerRowChecks::CheckPoligons3DReferences() {
    return deletion(maintenance::deleteCheckSpec(maintenance::DeleteCheckKind::Poligons3D));
}
CheckEnd PerRowChecks::CheckContoures2DReferences() {
    return deletion(maintenance::deleteCheckSpec(maintenance::DeleteCheckKind::Contoures2D));
}
CheckEnd PerRowChecks::CheckCdpcoordsReferences() {
    return deletion(maintenance::deleteCheckSpec(maintenance::DeleteCheckKind::Cdpcoords));
}

// ----- the shared routines

bool PerRowChecks::QueryRows(const QString& sql) {
    m_rows.clear();
    m_columnNames.clear();
    Statement statement(m_db, sql);
    if (!statement.ok()) {
        m_host.showError(QStringLiteral("%1\n%2").arg(sql, statement.errorText()));
        return false;
    }
    // Names are taken from the prepared statement, so they are there even when the table has no
    // rows and columnIndex still works.
    for (int c = 0; c < statement.columnCount(); ++c)
        m_columnNames.append(QString::fromUtf16(
            static_cast<const char16_t*>(m_db.Api()->column_name16(statement.handle(), c))));
    int rc;
    while ((rc = statement.step()) == db::SQLITE_ROW) {
        std::vector<Cell> row;
        for (int c = 0; c < statement.columnCount(); ++c) {
            Cell cell{QString(), nullptr};
            // The type is read before any text: in SQLite, fetching a value as text may convert
            // it, and the type is undefined afterwards. NULL keeps the initial nullptr, which
            // deleteByValue later tests for; text and blobs both end up as text.
            switch (statement.columnType(c)) {
            case db::SQLITE_INTEGER:
                cell.value = statement.columnInt64(c);
                break;
            case db::SQLITE_FLOAT:
                cell.value = statement.columnDouble(c);
                break;
            case db::SQLITE_NULL:
                break;
            default:
                cell.value = statement.columnText(c);
                break;
            }
            cell.text = statement.columnText(c);
            row.push_back(std::move(cell));
        }
        m_rows.push_back(std::move(row));
    }
    // The loop ends on any code but a row. Only SQLITE_DONE means the end of the data; anything
    // else is an error partway through.
    if (rc != db::SQLITE_DONE) {
        m_host.showError(QStringLiteral("%1\n%2").arg(sql, statement.errorText()));
        return false;
    }
    return true;
}

// The match is exact, including case, and the first one wins. Callers use the result directly as
// an index into a row, so a spec may name only columns that its table has.
int PerRowChecks::columnIndex(const char* column) const {
    // Column 0 is the rowid; the table's own columns follow.
    for (int c = 1; c < m_columnNames.size(); ++c)
        if (m_columnNames[c] == QLatin1String(column)) return c;
    return -1;
}

bool PerRowChecks::Lookup(const QString& sql, const std::vector<db::SqlValue>& values,
                          QStringList& firstCells) {
    firstCells.clear();
    Statement statement(m_db, sql);
    if (statement.ok()) statement.bindAll(values);
    // Starting from an error code sends a statement that failed to prepare or bind past the loop
    // and into the error path below.
    int rc = db::SQLITE_MISUSE;
    if (statement.ok())
        while ((rc = statement.step()) == db::SQLITE_ROW)
            firstCells.append(statement.columnText(0));
    // Success with an empty list means no row matched; it is not an error, and callers read it as
    // a missing reference.
    if (rc == db::SQLITE_DONE) return true;
    m_host.showError(QStringLiteral("%1\n%2").arg(sql, statement.errorText()));
    return false;
}

bool PerRowChecks::Execute(const QString& sql, const std::vector<db::SqlValue>& values) {
    Statement statement(m_db, sql);
    if (statement.ok()) statement.bindAll(values);
    if (statement.ok() && statement.exec() == db::SQLITE_OK) return true;
    m_host.showError(QStringLiteral("%1\n%2").arg(sql, statement.errorText()));
    return false;
}

QString PerRowChecks::deleteByValue(const QString& table, const QString& column, const db::SqlValue& value,
                                    std::vector<db::SqlValue>& bound) {
    bound.clear();
    // In SQL, "= NULL" is never true, so a NULL needs its own form and binds nothing. A value of 7
    // gives "WHERE column = ?" with {7}; a NULL gives "WHERE column IS NULL" with an empty list.
    // Either way every row sharing the value goes, not just the one being checked.
    if (std::holds_alternative<std::nullptr_t>(value))
        return QStringLiteral("DELETE FROM %1 WHERE %2 IS NULL").arg(table, column);
    bound.push_back(value);
    return QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, column);
}

int PerRowChecks::CheckReference(const QString& target, const Cell& value, const QString& table,
                                 const QString& column) {
    if (value.text.isEmpty()) return 1;
    QStringList found;
    // The look-up binds the cell's text; SQLite applies the rowid's integer affinity, so "12"
    // finds row 12 and text that is no number finds nothing.
    if (!Lookup(QStringLiteral("SELECT rowid FROM %1 WHERE rowid=?").arg(target), {value.text}, found))
        return 0;
    if (!found.isEmpty()) return 1;
    write(formatText((text::kReferenceMissing), {table, column, value.text, target}));
    if (m_repair) {
        // The stored value is bound here rather than its text, so that it compares equal in a
        // column without type affinity too. The update covers all rows with that value: if rows 3
        // and 8 both hold 42, the first finding blanks both, yet row 8 is still reported from the
        // loaded copy and its own update changes nothing.
        if (!Execute(QStringLiteral("UPDATE %1 SET %2 = '' WHERE %2 = ?").arg(table, column), {value.value}))
            return 0;
        write(formatText((text::kReferenceReset), {table, column}));
    }
    write(QStringLiteral("\n"));
    return 0;
}

// Only reports; the repair is left to deletion(). The separate result 2 lets the caller stop on a
// failed look-up, where CheckReference folds that case into 0.
int PerRowChecks::ReportMissingReference(const QString& table, const QString& rowid, const QString& target,
                                         const QString& column, const Cell& value) {
    if (value.text.isEmpty()) return 1;
    QStringList found;
    if (!Lookup(QStringLiteral("SELECT rowid FROM %1 WHERE rowid=?").arg(target), {value.text}, found))
        return 2;
    if (!found.isEmpty()) return 1;
    write(formatText((text::kRowReferenceMissing), {table, rowid, column, value.text, target}));
    return 0;
}

bool PerRowChecks::Missing(const QString& target, const Cell& value, bool emptyIsSet, bool countLookup) {
    if (emptyIsSet && value.text.isEmpty()) return false;
    QStringList cells;
    const QString lookup = countLookup ? QStringLiteral("SELECT count() FROM %1 WHERE rowid=?").arg(target)
                                       : QStringLiteral("SELECT rowid FROM %1 WHERE rowid=?").arg(target);
    // A failed look-up counts as not missing, so the cancelled check's total includes only
    // findings that were confirmed.
    if (!Lookup(lookup, {value.text}, cells)) return false;
    // The reference checks ask whether a row is there; the link checks take rowid 0 as none.
    if (emptyIsSet) return cells.isEmpty();
    // A count() query returns a row even when nothing matches, so the number must be read, not the
    // presence of a row. For a target row with rowid 0, the rowid query yields 0 and counts as
    // missing, while count() yields 1 and counts as there.
    return (cells.isEmpty() ? 0 : cells.first().toLongLong()) == 0;
}

// The second number is the total, not the remainder: with 3 findings listed and 2 left over,
// callers pass 2 and 5, giving "2 of 5 findings".
void PerRowChecks::WriteNotReached(int notReached, int findings) {
    write(formatText(m_repair
                         ? "%1 of %2 findings were neither listed nor repaired: the check was cancelled.\n"
                         : "%1 of %2 findings were not listed: the check was cancelled.\n",
                     {QString::number(notReached), QString::number(findings)}));
}

void PerRowChecks::write(const QString& t) {
    m_report.write(t);
}

// ----- the families, row by row

CheckEnd PerRowChecks::reference(const maintenance::ReferenceCheckSpec& spec) {
    write(name(spec.heading));
    Window window;
    if (spec.progressCaption) {
        window.progress = m_host.createProgress();
        // The window opens with an empty range because the row count is unknown until the table is
        // loaded; it is started again with the real count afterwards. It exists before the load,
        // so the early return on failure closes it too.
        window.progress->start(name(spec.progressCaption), 0, 0);
    }
    const QString table = name(spec.table);
    if (!QueryRows(QStringLiteral("SELECT rowid, * FROM %1").arg(table))) return CheckEnd::Failed;
    if (window.progress) window.progress->start(name(spec.progressCaption), 0, int(m_rows.size()));
    int found = 0;
    int notReached = 0;
    CheckEnd end = CheckEnd::Completed;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        for (int k = 0; k < spec.testCount; ++k) {
            // Any result but 1 counts as found, including a failed look-up or reset. The run goes
            // on after such a failure, but the success line is withheld.
            const maintenance::ReferenceTest& test = spec.tests[k];
            if (CheckReference(name(test.target), m_rows[r][size_t(columnIndex(test.column))], table,
                               name(test.column)) != 1)
                ++found;
        }
        if (window.progress && !window.progress->step()) {
            end = CheckEnd::Cancelled;
            // Row r has already been tested in full, so counting resumes at the next one. This
            // pass only reads: the remaining findings are counted, neither listed nor repaired.
            for (size_t rest = r + 1; rest < m_rows.size(); ++rest)
                for (int k = 0; k < spec.testCount; ++k)
                    notReached += Missing(name(spec.tests[k].target),
                                          m_rows[rest][size_t(columnIndex(spec.tests[k].column))], true);
            break;
        }
    }
    // Cancelling with no findings left over still leads to the success line when none were found,
    // though the result stays Cancelled.
    if (notReached > 0)
        WriteNotReached(notReached, found + notReached);
    else if (found == 0)
        write(name(spec.success));
    if (spec.closingLines) write(QStringLiteral("\n\n"));
    return end;
}

CheckEnd PerRowChecks::deletion(const maintenance::DeleteCheckSpec& spec) {
    write(name(spec.heading));
    const QString table = name(spec.table);
    const QString column = name(spec.column);
    // Grouping loads one row per distinct value, so a missing target shared by many rows is
    // reported once, with the rowid of a single row of the group.
    const QString rows = spec.groupedByColumn
                             ? QStringLiteral("SELECT rowid, * FROM %1 GROUP BY %2").arg(table, column)
                             : QStringLiteral("SELECT rowid, * FROM %1").arg(table);
    if (!QueryRows(rows)) return CheckEnd::Failed;
    Window window;
    if (spec.progressCaption) {
        window.progress = m_host.createProgress();
        window.progress->start(name(spec.progressCaption), 0, int(m_rows.size()));
    }
    int found = 0;
    int notReached = 0;
    CheckEnd end = CheckEnd::Completed;
    const int index = columnIndex(spec.column);
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const std::vector<Cell>& row = m_rows[r];
        const Cell& value = row[size_t(index)];
        const int result = ReportMissingReference(table, row[0].text, name(spec.target), column, value);
        if (result == 2) return CheckEnd::Failed;
        if (result == 0) {
            ++found;
            if (m_repair) {
                std::vector<db::SqlValue> bound;
                // No transaction is opened here, so deletes made before a failure are not taken
                // back by this routine. Empty and NULL values never get this far, because
                // ReportMissingReference treats them as unset.
                if (!Execute(deleteByValue(table, column, value.value, bound), bound))
                    return CheckEnd::Failed;
                write(formatText((spec.confirmation), {value.text}));
            }
        }
        if (window.progress && !window.progress->step()) {
            end = CheckEnd::Cancelled;
            for (size_t rest = r + 1; rest < m_rows.size(); ++rest)
                notReached += Missing(name(spec.target), m_rows[rest][size_t(index)], true);
            break;
        }
    }
    if (notReached > 0)
        WriteNotReached(notReached, found + notReached);
    else if (found == 0)
        write(name(spec.success));
    return end;
}

CheckEnd PerRowChecks::CheckSwathesReferences() {
    write(QLatin1String(text::kSwathesHeading));
    if (!QueryRows(QStringLiteral("SELECT rowid, * FROM swathes"))) return CheckEnd::Failed;
    bool found = false;
    const int index = columnIndex("aproject_id");
    for (const std::vector<Cell>& row : m_rows) {
        const Cell& value = row[size_t(index)];
        QStringList projects;
        // There is no test for an empty value here, unlike in the reference checks. A swath with
        // NULL in aproject_id matches no project, counts as a finding, and is deleted through the
        // IS NULL form.
        if (!Lookup(QStringLiteral("SELECT project FROM aprojects3D WHERE rowid=?"), {value.text}, projects))
            return CheckEnd::Failed;
        if (!projects.isEmpty()) continue;
        found = true;
        // The report gets one line for each finding: the deletion when repairing, otherwise the
        // missing project with the swath's rowid.
        if (m_repair) {
            std::vector<db::SqlValue> bound;
            if (!Execute(deleteByValue(QStringLiteral("swathes"), QStringLiteral("aproject_id"), value.value,
                                       bound),
                         bound))
                return CheckEnd::Failed;
            write(formatText((text::kSwathDeleted), {value.text}));
        } else {
            write(formatText((text::kSwathMissing), {value.text, row[0].text}));
        }
    }
    if (!found) write(QLatin1String(text::kSwathesSuccess));
    return CheckEnd::Completed;
}

CheckEnd PerRowChecks::link(const maintenance::LinkCheckSpec& spec) {
    write(name(spec.heading));
    const QString table = name(spec.table);
    if (!QueryRows(QStringLiteral("SELECT rowid, * FROM %1").arg(table))) return CheckEnd::Failed;
    Window window;
    window.progress = m_host.createProgress();
    window.progress->start(formatText((spec.progressCaption), {QString::number(m_rows.size())}), 0,
                           int(m_rows.size()));
    std::optional<Transaction> transaction;
    // A transaction is opened only when there will be repairs and the spec asks for one; otherwise
    // each delete stands by itself and undo() does nothing.
    if (m_repair && spec.transaction) {
        transaction.emplace(m_db);
        if (!transaction->ok()) {
            m_host.showError(QStringLiteral("BEGIN\n%1").arg(transaction->errorText()));
            return CheckEnd::Failed;
        }
    }
    // A failure inside the unit takes its repairs back.
    auto undo = [&] {
        if (!transaction) return;
        transaction->rollback();
        write(QStringLiteral("\n"));
        write(QLatin1String(text::kRepairsUndone));
    };
    int found = 0;
    int notReached = 0;
    CheckEnd end = CheckEnd::Completed;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const std::vector<Cell>& row = m_rows[r];
        for (const maintenance::LinkTest& test : spec.tests) {
            const Cell& value = row[size_t(columnIndex(test.column))];
            QStringList cells;
            const QString target = name(test.target);
            // Both forms end in one number where 0 means missing. An empty result, possible only
            // with the rowid form, is read as 0 as well.
            const QString lookup = test.zeroRowidIsMissing
                                       ? QStringLiteral("SELECT rowid FROM %1 WHERE rowid=?").arg(target)
                                       : QStringLiteral("SELECT count() FROM %1 WHERE rowid=?").arg(target);
            if (!Lookup(lookup, {value.text}, cells)) {
                undo();
                return CheckEnd::Failed;
            }
            const long long number = cells.isEmpty() ? 0 : cells.first().toLongLong();
            if (number != 0) continue;
            ++found;
            const QString shown = test.alignValue ? maintenance::rightAligned5(value.text) : value.text;
            write(formatText((test.finding), {shown, row[0].text}));
            if (m_repair) {
                std::vector<db::SqlValue> bound;
                QString sql;
                // ByRowid removes just this row; the other form removes every row with the same
                // value. The remaining tests of the row still run on the loaded copy, so a row
                // already deleted can give further findings.
                if (test.repair == maintenance::LinkRepair::ByRowid) {
                    sql = QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table);
                    bound.push_back(row[0].value);
                } else {
                    sql = deleteByValue(table, name(test.column), value.value, bound);
                }
                if (!Execute(sql, bound)) {
                    undo();
                    return CheckEnd::Failed;
                }
                write(formatText((test.confirmation), {value.text}));
            }
            write(QStringLiteral("\n"));
        }
        if (!window.progress->step()) {
            // Cancelling does not undo anything: the loop is left normally and the commit below
            // keeps the repairs made so far.
            end = CheckEnd::Cancelled;
            for (size_t rest = r + 1; rest < m_rows.size(); ++rest)
                for (const maintenance::LinkTest& test : spec.tests)
                    notReached += Missing(name(test.target), m_rows[rest][size_t(columnIndex(test.column))],
                                          false, !test.zeroRowidIsMissing);
            break;
        }
    }
    // The commit comes before the closing lines, so a failed one never leaves a success message in
    // the report.
    if (transaction && transaction->commit() != 0) {
        m_host.showError(QStringLiteral("COMMIT\n%1").arg(transaction->errorText()));
        write(QLatin1String(text::kRepairsUndone));
        return CheckEnd::Failed;
    }
    if (notReached > 0)
        WriteNotReached(notReached, found + notReached);
    else if (found == 0)
        write(name(spec.success));
    write(QStringLiteral("\n\n"));
    return end;
}

CheckEnd PerRowChecks::unreferenced(const maintenance::UnreferencedSpec& spec) {
    write(name(spec.heading));
    if (!QueryRows(QStringLiteral("SELECT rowid, * FROM %1").arg(name(spec.table)))) return CheckEnd::Failed;
    const int nameIndex = columnIndex(spec.nameColumn);
    bool listed = false;
    for (const std::vector<Cell>& row : m_rows) {
        bool used = false;
        // The search stops at the first user table that refers to the row, since one use is enough
        // to keep it off the list.
        for (int k = 0; k < spec.userCount && !used; ++k) {
            QStringList counts;
            if (!Lookup(QStringLiteral("SELECT count() FROM %1 WHERE %2=?")
                            .arg(name(spec.users[k].table), name(spec.users[k].column)),
                        {row[0].text}, counts))
                return CheckEnd::Failed;
            used = !counts.isEmpty() && counts.first().toLongLong() != 0;
        }
        if (used) continue;
        // The header waits for the first unused row, so a table whose rows are all in use, or an
        // empty one, gets only the success line.
        if (!listed) write(name(spec.listHeader));
        listed = true;
        write(formatText((text::kUnreferencedRow), {row[size_t(nameIndex)].text, row[0].text}));
    }
    if (!listed) write(name(spec.success));
    write(QStringLiteral("\n\n"));
    return CheckEnd::Completed;
}

} // namespace maintenancetest
