/*
 * Inserts, edits and deletes wells, and supplies the pieces other located tables can share. Values
 * travel as lists in the order of WellColumns(), so the stored row, the shown texts, the typed
 * values and the edits match by position. An update first turns the editor's texts into edits with
 * WellEdits, then UpdateWell writes them and, on request, the project's projection system in one
 * transaction. Failures come back in the result as text.
 */
#include "wells/WellWrite.h"

#include "db/ReferenceIds.h"
#include "db/SqliteApi.h"
#include "db/Statement.h"
#include "reference/StoredRow.h"
#include "wells/WellsListing.h"

#include <vector>

namespace wells {

QString WriteFailure(const Statement& s) {
    // The statement's own error text comes first; when it is empty the connection's last error
    // stands in.
    return QStringLiteral("%1\n%2").arg(s.renderedSql(),
                                        s.errorText().isEmpty() ? s.db().m_errorText : s.errorText());
}

// Runs a statement to its end; false with the failure in result.
bool RunWrite(Statement& s, WellWriteResult& result) {
    // A statement that failed to prepare is not executed, and its preparation error is what gets
    // reported.
    if (s.ok() && s.exec() == 0) return true;
    result.error = WriteFailure(s);
    return false;
}

bool BeginWrite(Transaction& t, CSqliteDB& db, WellWriteResult& result) {
    // The transaction is begun by its constructor; this turns the outcome into a result.
    if (t.ok()) return true;
    result.error = QStringLiteral("BEGIN\n%1").arg(db.m_errorText);
    return false;
}

bool CommitWrite(Transaction& t, CSqliteDB& db, WellWriteResult& result) {
    if (t.commit() == 0) return true;
    result.error = QStringLiteral("COMMIT\n%1").arg(db.m_errorText);
    return false;
}

WellWriteResult InsertLocatedRow(CSqliteDB& db, const QString& table, const QStringList& columns,
                                 const std::vector<db::SqlValue>& row, const QString& refusal) {
    WellWriteResult result;
    // Tested before the database is touched, so a refused row uses up no id.
    if (!refusal.isEmpty()) {
        result.error = refusal;
        return result;
    }
    const platform::Result<std::int64_t> id = db::InsertAboveReferences(db, table, columns, row);
    if (!id) {
        result.error = id.message();
        return result;
    }
    result.rowid = id.value();
    result.ok = true;
    return result;
}

namespace {

// The values to store; a coordinate that is not wholly a number is NULL and refusal says which (the
// editor refuses such a text before it closes, so this is the last guard).
std::vector<db::SqlValue> rowValues(const WellValues& v, int factor, QString* refusal = nullptr) {
    // One refusal pointer serves the four coordinates. WellEdits passes none, because there a bad
    // coordinate falls back to the stored value instead of stopping the write.
    auto stored = [factor, refusal](const char* caption, const QString& text) {
        return StoredTypedMetres(QString::fromLatin1(caption), text, factor, true, refusal);
    };
    // The order must be that of WellColumns(), since columns and values are matched by position.
    return {v.name,
            v.countryId,
            v.projectionId,
            stored("easting top", v.eastingTop),
            stored("northing top", v.northingTop),
            stored("easting bottom", v.eastingBottom),
            stored("northing bottom", v.northingBottom),
            v.comment};
}

// The first project linked to the well's lowest-rowid VSP acquisition gets the projection system.
bool passProjectionOn(CSqliteDB& db, const QString& rowid, const QString& projectionId,
                      WellWriteResult& result) {
    Statement vsp(db, QStringLiteral("SELECT rowid FROM avsp WHERE well_id=? ORDER BY rowid LIMIT 1"));
    vsp.bindAll({rowid.toLongLong()});
    // -1 is neither SQLITE_ROW nor SQLITE_DONE, so a statement that did not prepare ends in the
    // failure branch below.
    int rc = vsp.ok() ? vsp.step() : -1;
    // A well without an acquisition has nothing to pass on, which is a success. The same holds for
    // an acquisition without a project: with acquisitions 7 and 9, where 9 alone is linked, 7 is
    // looked up, no link is found and 9 is not tried.
    if (rc == db::SQLITE_DONE) return true;
    if (rc != db::SQLITE_ROW) {
        result.error = WriteFailure(vsp);
        return false;
    }
    const std::int64_t avspId = vsp.columnInt64(0);
    Statement link(db,
                   QStringLiteral("SELECT project_id FROM ppLinkVSP WHERE avsp_id=? ORDER BY rowid LIMIT 1"));
    link.bindAll({avspId});
    rc = link.ok() ? link.step() : -1;
    if (rc == db::SQLITE_DONE) return true;
    if (rc != db::SQLITE_ROW) {
        result.error = WriteFailure(link);
        return false;
    }
    const QString projectId = link.columnText(0);
    Statement update(db, QStringLiteral("UPDATE projects SET projection_id = ? WHERE rowid=?"));
    update.bindAll({projectionId, projectId});
    // Runs inside the caller's transaction; a false return keeps UpdateWell from committing the
    // well's edit as well.
    return RunWrite(update, result);
}

} // namespace

WellWriteResult InsertWell(CSqliteDB& db, const WellValues& values, int factor) {
    QString refusal;
    // The row is built before the insert call because building it is what fills refusal.
    const std::vector<db::SqlValue> row = rowValues(values, factor, &refusal);
    // VSPs of a deleted well keep their well id from the new one.
    return InsertLocatedRow(db, QStringLiteral("wells"), WellColumns(), row, refusal);
}

QStringList WellColumns() {
    return {QStringLiteral("well"),     QStringLiteral("country_id"), QStringLiteral("projection_id"),
            QStringLiteral("easting"),  QStringLiteral("northing"),   QStringLiteral("e_bottom"),
            QStringLiteral("n_bottom"), QStringLiteral("comment")};
}

WellValues ShownWell(const reference::StoredRow& stored, int factor) {
    // The indexes are positions in WellColumns(); 3 and 4 are the top, 5 and 6 the bottom, which
    // goes through BottomCell so that a stored 0 shows as empty.
    return {stored.text(0),
            stored.text(1),
            stored.text(2),
            MetresCell(stored.text(3), factor),
            MetresCell(stored.text(4), factor),
            BottomCell(stored.text(5), factor),
            BottomCell(stored.text(6), factor),
            stored.text(7)};
}

std::vector<db::ColumnEdit> LocatedRowEdits(const reference::StoredRow& stored, const QStringList& columns,
                                            const QStringList& shown, const QStringList& given,
                                            const std::vector<db::SqlValue>& typed, int lastCoordinate) {
    std::vector<db::ColumnEdit> edits;
    // The lists run in parallel: stored.values, shown, given and typed need an entry for each of
    // columns. Unchanged columns get an edit too, with the stored value as the one to write.
    for (int c = 0; c < int(columns.size()); ++c) {
        const db::SqlValue& before = stored.values[std::size_t(c)];
        db::SqlValue value = typed[std::size_t(c)];
        // An id is stored as the integer it names.
        if (c == 1 || c == 2) value = reference::IdValue(given[c]);
        // A coordinate that is not a number keeps the stored value.
        if (std::holds_alternative<std::nullptr_t>(value) && c >= 3 && c <= lastCoordinate) value = before;
        edits.push_back({columns[c], before, reference::EditedValue(shown[c], given[c], before, value)});
    }
    return edits;
}

std::vector<db::ColumnEdit> WellEdits(const reference::StoredRow& stored, const WellValues& shown,
                                      const WellValues& given, int factor) {
    const auto texts = [](const WellValues& v) {
        return QStringList{v.name,        v.countryId,     v.projectionId,   v.eastingTop,
                           v.northingTop, v.eastingBottom, v.northingBottom, v.comment};
    };
    // 6 is the position of n_bottom, the last coordinate in WellColumns().
    return LocatedRowEdits(stored, WellColumns(), texts(shown), texts(given), rowValues(given, factor), 6);
}

WellWriteResult UpdateWell(CSqliteDB& db, const QString& rowid, const std::vector<db::ColumnEdit>& edits,
                           const QString& projectionId, bool passProjection, const db::ListingMark& readAt) {
    WellWriteResult result;
    // Set first, so that the early returns below report a failure unless they put another outcome
    // in its place.
    result.edit.kind = db::RowEditOutcome::Kind::Failed;
    // IMMEDIATE: what the checks read is what the write changes.
    Transaction t(db, Transaction::Begin::Immediate);
    if (!t.ok()) {
        result.error = QStringLiteral("BEGIN IMMEDIATE\n%1").arg(t.errorText());
        result.edit.message = result.error;
        return result;
    }
    const db::RowEditOutcome outcome =
        db::WriteRowEdit(db, QStringLiteral("wells"), rowid.toLongLong(), edits, readAt, false);
    // The outcome is handed on whole, since its kind tells the caller whether the row was deleted,
    // changed or refused. The transaction is left without a commit.
    if (!outcome.ok()) {
        result.edit = outcome;
        result.error = outcome.message;
        return result;
    }
    const bool passed = !passProjection || passProjectionOn(db, rowid, projectionId, result);
    // After a failed projection update the commit is not attempted, so the well and the project
    // change together or not at all.
    if (!passed || !CommitWrite(t, db, result)) {
        result.edit.message = result.error;
        return result;
    }
    // Copied after the commit: a successful row edit whose commit failed must still read as
    // Failed.
    result.edit = outcome;
    result.rowid = rowid.toLongLong();
    result.ok = true;
    return result;
}

db::ListedRowsOutcome DeleteWell(CSqliteDB& db, const db::ListedRow& well) {
    // Both statements name the well by ?1, so the row deleted and the acquisitions unlinked belong
    // to the same id.
    return db::DeleteListedRows(db, QStringLiteral("wells"), {well},
                                {QStringLiteral("DELETE FROM wells WHERE rowid=?1"),
                                 QStringLiteral("UPDATE avsp  SET well_id = '' WHERE well_id=?1")});
}

} // namespace wells
