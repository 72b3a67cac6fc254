/*
 * Loads and stores one processed line for the line editor, and reads the acquired line and CDP
 * coordinates shown with it. Loading fills a db::EditedRow with the cells as shown, and later
 * edits are written through that same object, so it must be kept from load to write. Columns and
 * values are paired by position alone: lineRecordColumns with the pointers in LineRecord::load,
 * and lineWriteColumns with lineWriteValues. A column added or moved in one list must be added or
 * moved in its partner. New lines bypass the edited row and are inserted in a transaction of their
 * own.
 */
#include "lines/LineRecord.h"

#include "app/Numbers.h"
#include "db/Statement.h"
#include "lines/NewLineRowid.h"

#include <QByteArray>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace lines {

namespace {

// Also used with BEGIN or COMMIT in place of the statement text, so every database failure here
// reads the same way.
QString failed(const QString& sql, const QString& error) {
    return QStringLiteral("%1\n%2").arg(sql, error);
}

} // namespace

// The order differs from lineWriteColumns, so the two lists cannot stand in for each other.
// aline_id is only in this one, because the link is written separately by setAcquiredLineLink.
QStringList lineRecordColumns() {
    return {QStringLiteral("line"),
            QStringLiteral("aline_id"),
            QStringLiteral("year"),
            QStringLiteral("project_id"),
            QStringLiteral("processor_id"),
            QStringLiteral("country_id"),
            QStringLiteral("client_id"),
            QStringLiteral("projection_id"),
            QStringLiteral("numberofrecords"),
            QStringLiteral("cdpgap"),
            QStringLiteral("firstcdp"),
            QStringLiteral("comment"),
            QStringLiteral("processingtype_id"),
            QStringLiteral("mingfp"),
            QStringLiteral("maxgfp"),
            QStringLiteral("lastcdp"),
            QStringLiteral("gfpgap"),
            QStringLiteral("stacked_segy"),
            QStringLiteral("migrated_segy")};
}

platform::Result<LineRecord> LineRecord::load(CSqliteDB& db, const QString& rowid, db::EditedRow& row) {
    const QStringList columns = lineRecordColumns();
    LineRecord r;
    // A rowid text that is not a number converts to 0, so row 0 is then looked for.
    switch (row.read(db, QStringLiteral("lines"), rowid.toLongLong(), columns)) {
    case db::EditedRow::Read::Failed:
        return platform::Result<LineRecord>::failure(row.errorText());
    case db::EditedRow::Read::Gone:
        // A missing row is a success with empty texts, so the caller cannot tell it from the
        // result alone.
        return r;
    case db::EditedRow::Read::Found:
        break;
    }
    // Each pointer stands at the position of its column in lineRecordColumns; two swapped entries
    // would compile and silently exchange the fields.
    QString* fields[] = {&r.line,
                         &r.alineId,
                         &r.year,
                         &r.projectId,
                         &r.processorId,
                         &r.countryId,
                         &r.clientId,
                         &r.projectionId,
                         &r.numberOfRecords,
                         &r.cdpGap,
                         &r.firstCdp,
                         &r.comment,
                         &r.processingTypeId,
                         &r.minGfp,
                         &r.maxGfp,
                         &r.lastCdp,
                         &r.gfpGap,
                         &r.stackedSegy,
                         &r.migratedSegy};
    for (int c = 0; c < int(std::size(fields)); ++c)
        *fields[c] = row.text(columns[c]);
    return r;
}

// These seven also open lineWriteColumns, so a change of order here must be repeated in
// lineWriteValues.
QStringList lineReferenceColumns() {
    return {QStringLiteral("line"),
            QStringLiteral("country_id"),
            QStringLiteral("client_id"),
            QStringLiteral("project_id"),
            QStringLiteral("processor_id"),
            QStringLiteral("projection_id"),
            QStringLiteral("processingtype_id")};
}

QStringList lineWriteColumns() {
    return lineReferenceColumns() +
           QStringList{
               QStringLiteral("numberofrecords"), QStringLiteral("gfpgap"), QStringLiteral("cdpgap"),
               QStringLiteral("mingfp"),          QStringLiteral("maxgfp"), QStringLiteral("firstcdp"),
               QStringLiteral("lastcdp"),         QStringLiteral("year"),   QStringLiteral("stacked_segy"),
               QStringLiteral("migrated_segy"),   QStringLiteral("comment")};
}

namespace {

// The values of a LineWrite in the order of lineWriteColumns(). Texts are bound as texts, as the quoted
// values were: the columns' affinity stores numbers as numbers and an empty field as an empty text.
std::vector<db::SqlValue> lineWriteValues(const LineWrite& v) {
    // Only the two gfp bounds are numbers; the other values are texts.
    return {v.line,         v.countryId,        v.clientId,        v.projectId, v.processorId,
            v.projectionId, v.processingTypeId, v.numberOfRecords, v.gfpGap,    v.cdpGap,
            v.minGfp,       v.maxGfp,           v.firstCdp,        v.lastCdp,   v.year,
            v.stackedSegy,  v.migratedSegy,     v.comment};
}

} // namespace

platform::Status insertLine(CSqliteDB& db, const LineWrite& v, std::int64_t* insertedRowid) {
    // The 19 marks are the 18 columns of lineWriteColumns and the rowid, so a further column needs
    // one more mark.
    const QString sql =
        QStringLiteral("INSERT INTO lines (%1,rowid) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
            .arg(lineWriteColumns().join(QLatin1Char(',')));
    std::vector<db::SqlValue> values = lineWriteValues(v);
    // A new line's id is chosen and taken in one transaction.
    Transaction transaction(db, Transaction::Begin::Immediate);
    if (!transaction.ok())
        return platform::Status::failure(failed(QStringLiteral("BEGIN"), transaction.errorText()));
    const platform::Result<std::int64_t> chosen = newLineRowid(db);
    if (!chosen) return platform::Status::failure(chosen.message());
    // The rowid goes last, matching its place after the column list in the statement.
    values.emplace_back(*chosen);
    Statement statement(db, sql);
    if (!statement.ok()) return platform::Status::failure(failed(sql, statement.errorText()));
    statement.bindAll(values);
    if (statement.exec() != 0) return platform::Status::failure(failed(sql, statement.errorText()));
    if (transaction.commit() != 0)
        return platform::Status::failure(failed(QStringLiteral("COMMIT"), transaction.errorText()));
    // Set only after the commit, so a failed insert leaves the caller's variable as it was.
    if (insertedRowid) *insertedRowid = *chosen;
    return {};
}

// Compares what the editor showed with what it holds now, not with the file. If only the year went
// from "1987" to "1988", year is the single typed column, and any clash with the file is left to
// stored.write.
db::RowEditOutcome writeChangedLine(CSqliteDB& db, db::EditedRow& stored, const LineWrite& opened,
                                    const LineWrite& values, const db::EditedRow::TypedValues& defaults) {
    const QStringList columns = lineWriteColumns();
    const std::vector<db::SqlValue> before = lineWriteValues(opened);
    const std::vector<db::SqlValue> after = lineWriteValues(values);
    db::EditedRow::TypedValues typed;
    for (int i = 0; i < columns.size(); ++i)
        // A field the person left as the editor showed it is not written, whatever the file holds now.
        if (before[std::size_t(i)] != after[std::size_t(i)])
            typed.emplace_back(columns[i], db::StoredText(after[std::size_t(i)]));
    // Called even when nothing was typed, since the defaults may still have to be stored.
    return stored.write(db, typed, defaults);
}

// Writes the link alone; writeChangedLine does not touch aline_id. With any outcome but Written,
// stored is not told of new values, so it keeps what it showed.
db::RowEditOutcome setAcquiredLineLink(CSqliteDB& db, db::EditedRow& stored, const QString& alineId,
                                       const db::EditedRow::TypedValues& defaults) {
    // A chosen rowid is stored as a number (the column's affinity), the unlink as an empty text.
    const QString value = alineId.isEmpty() ? QString() : QString::number(app::IntegerValue(alineId));
    const db::RowEditOutcome outcome = stored.write(db, {{QStringLiteral("aline_id"), value}}, defaults);
    // Written at once, the link is part of the edit: a refusal of OK says that it is stored.
    if (outcome.kind == db::RowEditOutcome::Kind::Written)
        for (const db::ColumnEdit& e : outcome.changed)
            stored.wrote(e.column, e.after);
    return outcome;
}

// The division is between whole numbers: 12345 gives "123" and -150 gives "-1".
QString gfpPointText(QStringView stored) {
    return QString::number(app::IntegerValue(stored) / 100);
}

// strtod stops at the first character that does not fit, so "12.5 m" gives 12.5. The bytes are
// held in a named variable so that the pointer stays valid during the call.
double DecimalValue(QStringView text) {
    const QByteArray bytes = text.toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

// Expects point numbers, not stored gfp values, which would make the length a hundred times too
// long. A gap of 12.5 from 101 to 200 gives 1237.5, shown as "1237"; a maximum below the minimum
// gives a negative length.
QString gfpLengthText(QStringView gap, QStringView minPoint, QStringView maxPoint) {
    const double length =
        DecimalValue(gap) * double(app::IntegerValue(maxPoint) - app::IntegerValue(minPoint));
    // strtod also accepts "inf" and "nan" and overflows to infinity, and converting such a value
    // to a whole number is undefined in C++.
    if (!std::isfinite(length)) return QStringLiteral("0");
    return QString::number(static_cast<long long>(std::trunc(length)));
}

platform::Result<std::vector<CdpListRow>> loadCdpList(CSqliteDB& db, const QString& lineRowid, int factor) {
    const QString sql =
        QStringLiteral("SELECT rowid,cdpnumber,easting,northing FROM cdpcoords WHERE line_id=?");
    Statement query(db, sql);
    if (query.ok()) query.bind(1, lineRowid);
    std::vector<CdpListRow> rows;
    // A factor of 0 leaves the coordinates undivided. With a factor of 100, a stored 45012345 is
    // shown as "450123.45".
    const double divisor = factor != 0 ? double(factor) : 1.0;
    // 1 is neither SQLITE_ROW nor SQLITE_DONE, so a statement that could not be prepared or bound
    // skips the loop and ends in the failure below.
    int rc = query.ok() ? query.step() : 1;
    while (rc == db::SQLITE_ROW) {
        rows.push_back({query.columnText(0), query.columnText(1),
                        QString::asprintf("%.2f", query.columnDouble(2) / divisor),
                        QString::asprintf("%.2f", query.columnDouble(3) / divisor)});
        rc = query.step();
    }
    // The loop ends on an error as well as at the last row, so rows read before an error are
    // dropped instead of passing as the full list. A line without coordinates gives an empty list
    // and no failure.
    if (rc != db::SQLITE_DONE)
        return platform::Result<std::vector<CdpListRow>>::failure(failed(sql, query.errorText()));
    return rows;
}

platform::Result<AcquiredLinePanel> AcquiredLinePanel::load(CSqliteDB& db, const QString& rowid) {
    const QString sql =
        QStringLiteral("SELECT line,numberofrecords,tracesperrecord,projection_id,comment,gfpgap,"
                       "mingfp,maxgfp FROM alines WHERE rowid=?");
    Statement query(db, sql);
    if (query.ok()) query.bind(1, rowid);
    const int rc = query.ok() ? query.step() : 1;
    // SQLITE_DONE means that no acquired line has this rowid, which is not a failure: the panel is
    // then shown empty.
    if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE)
        return platform::Result<AcquiredLinePanel>::failure(failed(sql, query.errorText()));
    AcquiredLinePanel p;
    // Both stay empty when there is no row, and the conversions below turn them into "0" and 0.
    QString minStored, maxStored;
    if (rc == db::SQLITE_ROW) {
        p.name = query.columnText(0);
        p.numberOfRecords = query.columnText(1);
        p.tracesPerRecord = query.columnText(2);
        p.projectionId = query.columnText(3);
        p.comment = query.columnText(4);
        p.gfpGap = query.columnText(5);
        minStored = query.columnText(6);
        maxStored = query.columnText(7);
    }
    p.minGfp = gfpPointText(minStored);
    p.maxGfp = gfpPointText(maxStored);
    // The uncut values are kept beside the texts because the division loses the last two digits:
    // 10150 is shown as "101".
    p.minGfpStored = app::IntegerValue(minStored);
    p.maxGfpStored = app::IntegerValue(maxStored);
    // Comes after the point texts are set, because the length is worked out from them. Stored
    // bounds of 10150 and 20199 become 101 and 201, so a gap of 25 gives "2500".
    p.gfpLength = gfpLengthText(p.gfpGap, p.minGfp, p.maxGfp);
    return p;
}

} // namespace lines
