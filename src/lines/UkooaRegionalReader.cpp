/*
 * Turns the text of a coordinate file into rows in memory and stores such rows in cdpcoords under
 * one line. Reading and storing are separate calls joined by the row vector, so a file that fails
 * to parse ends before the database is touched. The insert functions open no transaction of their
 * own, while replaceRegionalCoordinates puts the delete, the insert and the flag update into one.
 * Database errors travel up as the SQL text followed by the error text.
 */
#include "lines/UkooaRegionalReader.h"

#include "db/Statement.h"
#include "lines/UkooaFormat.h"

#include <QFile>

namespace lines {

// The callback returns false to end the scan at the first bad field. The rows gathered up to then
// are dropped, so a caller gets the whole file or a message.
platform::Result<std::vector<RegionalCdpRow>> readRegionalRows(QByteArrayView bytes,
                                                               const QString& fileName) {
    const FileTextDecoder decoder(bytes);
    std::vector<RegionalCdpRow> rows;
    int rowNumber = 0;
    QString failure;
    forEachRow(bytes, [&](std::string_view row) {
        if (row.empty()) return true;
        // Counted before the fields are split, so a skipped row still takes a number: after a
        // three-field heading and an empty row, a bad four-field row is reported as row 2.
        ++rowNumber;
        std::string_view fields[4];
        // A skipped row leaves no message, so a file without a four-field row succeeds with an
        // empty vector.
        if (splitFields(row, fields, 4) != 4) return true;
        for (int f = 1; f < 4; ++f) {
            // Field 0 is neither checked nor kept; the rows go to whichever line the caller names
            // later.
            if (f == 1 ? isCdpNumber(fields[f]) : isDecimalNumber(fields[f])) continue;
            failure = notANumberMessage(fileName, rowNumber, decoder.decode(row), decoder.decode(fields[f]));
            return false;
        }
        // Stored units are metres times 100, so 32 bits reach to about 21.4 million metres; a
        // larger number passes the digit check above and is caught here.
        const std::optional<std::int32_t> easting = coordinateValue(fields[2]);
        const std::optional<std::int32_t> northing = coordinateValue(fields[3]);
        if (!easting || !northing) {
            failure = coordinateRangeMessage(rowNumber, decoder.decode(row));
            return false;
        }
        RegionalCdpRow out;
        // Trimming comes first so that blanks in the field do not count towards the width: "12"
        // becomes three blanks and 12.
        out.cdpText = padded(decoder.decode(fields[1]).trimmed(), 5);
        out.easting = *easting;
        out.northing = *northing;
        rows.push_back(std::move(out));
        return true;
    });
    if (!failure.isEmpty()) return platform::Result<std::vector<RegionalCdpRow>>::failure(failure);
    return rows;
}

platform::Result<std::vector<RegionalCdpRow>> readRegionalFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return platform::Result<std::vector<RegionalCdpRow>>::failure(
            QStringLiteral("%1 file open error!\n%2").arg(path, file.errorString()));
    // readAll has no failure result of its own, so the error state is asked afterwards; without
    // that a partly read file would pass as a complete one.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return platform::Result<std::vector<RegionalCdpRow>>::failure(
            QStringLiteral("%1 file read error!\n%2").arg(path, file.errorString()));
    return readRegionalRows(bytes, path);
}

platform::Status insertRegionalRows(CSqliteDB& db, const QString& lineId,
                                    const std::vector<RegionalCdpRow>& rows) {
    platform::NullProgress progress;
    const WriteResult result = insertRegionalRows(db, lineId, rows, progress);
    if (!result.ok()) return platform::Status::failure(result.message);
    return {};
}

// One prepared statement is bound anew for each row. A failure or a cancel leaves the rows
// inserted so far to the caller's transaction; without one, SQLite commits each row by itself and
// they stay.
WriteResult insertRegionalRows(CSqliteDB& db, const QString& lineId, const std::vector<RegionalCdpRow>& rows,
                               platform::Progress& progress) {
    WriteResult result;
    const QString sql =
        QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES (?,?,?,?)");
    Statement insert(db, sql);
    if (!insert.ok()) {
        result.outcome = WriteResult::Outcome::Failed;
        result.message = QStringLiteral("%1\n%2").arg(sql, insert.errorText());
        return result;
    }
    for (const RegionalCdpRow& row : rows) {
        insert.bindAll({lineId, row.cdpText, std::int64_t(row.easting), std::int64_t(row.northing)});
        if (insert.exec() != 0) {
            result.outcome = WriteResult::Outcome::Failed;
            result.message = QStringLiteral("%1\n%2").arg(sql, insert.errorText());
            return result;
        }
        // The step follows the insert, so the row just written is already in the table when a
        // cancel is noticed.
        if (!progress.step()) {
            result.outcome = WriteResult::Outcome::Cancelled;
            return result;
        }
    }
    result.lines = 1;
    return result;
}

WriteResult replaceRegionalCoordinates(CSqliteDB& db, const QString& lineId,
                                       const std::vector<RegionalCdpRow>& rows,
                                       platform::Progress& progress) {
    WriteResult result;
    // Resets lines as well, because a successful insert has already set it to 1 when the flag
    // update or the commit fails.
    const auto fail = [&result](const QString& sql, const QString& error) {
        result.outcome = WriteResult::Outcome::Failed;
        result.message = QStringLiteral("%1\n%2").arg(sql, error);
        result.lines = 0;
        return result;
    };
    bool isRowid = false;
    const std::int64_t rowid = lineId.toLongLong(&isRowid);
    // An id that is empty or not wholly a number, such as "12a", is refused before anything is
    // deleted.
    if (!isRowid) return fail(QStringLiteral("line rowid"), lineId);

    Transaction transaction(db);
    if (!transaction.ok()) return fail(QStringLiteral("BEGIN"), transaction.errorText());
    // The old set goes inside the transaction, so that nothing half-replaced can remain.
    const QString deleteSql = QStringLiteral("DELETE FROM cdpcoords WHERE line_id = ?");
    if (ExecuteBound(db, deleteSql, {rowid}) != 0) return fail(deleteSql, db.m_errorText);
    // Overwrites the whole result, so a cancel goes to the caller as Cancelled and not as a
    // failure. Returning here skips the commit, which brings the deleted rows back.
    result = insertRegionalRows(db, QString::number(rowid), rows, progress);
    if (!result.ok()) return result;
    const QString flagSql = QStringLiteral("UPDATE lines SET cdpcoords=1 WHERE rowid=?");
    if (ExecuteBound(db, flagSql, {rowid}) != 0) return fail(flagSql, db.m_errorText);
    if (transaction.commit() != 0) return fail(QStringLiteral("COMMIT"), transaction.errorText());
    result.lines = 1;
    return result;
}

} // namespace lines
