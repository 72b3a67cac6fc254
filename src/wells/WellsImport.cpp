/*
 * Reads wells or upholes from text files into the database in two ways. The three-column way has
 * separate steps: ReadThreeColumns parses, CompareRow looks a row up under the chosen projection
 * system, and WriteComparedRows inserts or moves the rows still checked. An empty distance left by
 * the comparison is what marks a row for insertion. The five-column way, ImportFiveColumns, parses
 * and inserts new wells in one call and sorts the lines it leaves out into lists for
 * FormatSkipped. Each way writes inside one transaction.
 */
#include "wells/WellsImport.h"

#include "db/ListedRow.h"
#include "db/ReferenceIds.h"
#include "db/SqliteApi.h"
#include "db/Statement.h"
#include "platform/FileRows.h"
#include "platform/Progress.h"
#include "platform/StrictNumbers.h"
#include "platform/TextCodec.h"
#include "wells/WellsListing.h"

#include <QHash>

#include <cmath>
#include <utility>

namespace wells {

QString ImportTable(ImportMode mode) {
    // Table and column names cannot be bound as SQL parameters, so the statements below take these
    // fixed texts through arg().
    return mode == ImportMode::Wells ? QStringLiteral("wells") : QStringLiteral("upholes");
}

QString ImportNameColumn(ImportMode mode) {
    return mode == ImportMode::Wells ? QStringLiteral("well") : QStringLiteral("uphole");
}

namespace {

QString failure(const Statement& s) {
    return QStringLiteral("%1\n%2").arg(s.renderedSql(),
                                        s.errorText().isEmpty() ? s.db().m_errorText : s.errorText());
}

} // namespace

ThreeColumnRead ReadThreeColumns(const QString& text, int factor, const QString& fileName) {
    ThreeColumnRead read;
    const QStringList lines = platform::splitLines(text);
    bool first = true;
    // Where each name's row stands, and the lines that gave it.
    QHash<QString, std::size_t> rowOf;
    // Runs parallel to read.rows: linesOf[r] holds the line numbers, counted from 1, that gave row
    // r.
    std::vector<QList<int>> linesOf;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty()) continue;
        const QStringList fields = platform::splitFields(line, u"\t; ");
        if (fields.size() != 3) {
            read.stopped = true;
            read.badLine = line;
            read.fieldCount = int(fields.size());
            break;
        }
        // Just the first line that is not empty can be a header; a later line of words goes on to
        // the number check and is refused there.
        if (first && platform::isHeaderLine(fields, {1, 2})) {
            first = false;
            read.header = line;
            continue;
        }
        first = false;
        ReadRow row;
        row.name = fields[0].trimmed();
        // The changed name is the one looked up and stored: K'7 becomes "K 7". It has to happen
        // before the search for repeated names, so that both spellings count as one well.
        row.name.replace(QLatin1Char('\''), QLatin1Char(' '));
        for (int f = 1; f <= 2; ++f) {
            const platform::Result<std::int32_t> value = platform::readScaledValue(fields[f], factor);
            if (!value) {
                read.refusal = platform::fileLineMessage(fileName, int(i + 1), line, value.message());
                // Rows already read are dropped too, so a caller cannot go on with half a file.
                read.rows.clear();
                read.stopped = false;
                return read;
            }
            (f == 1 ? row.storedEasting : row.storedNorthing) = *value;
        }
        // The list shows metres with one decimal; what is written is the stored value above.
        row.easting = MetresCell(QString::number(row.storedEasting), factor);
        row.northing = MetresCell(QString::number(row.storedNorthing), factor);
        // One well is one row: a later line of the same name corrects the earlier one.
        const auto known = rowOf.constFind(row.name);
        if (known != rowOf.constEnd()) {
            // The row keeps the place of its first line and takes the values of the latest one.
            read.rows[*known] = row;
            linesOf[*known].append(int(i + 1));
            continue;
        }
        // The size before push_back is the index the new row will get, so the insertion into rowOf
        // must come first.
        rowOf.insert(row.name, read.rows.size());
        linesOf.push_back({int(i + 1)});
        read.rows.push_back(row);
    }
    for (std::size_t r = 0; r < read.rows.size(); ++r) {
        // A name given once is not worth a note.
        if (linesOf[r].size() < 2) continue;
        QStringList numbers;
        for (const int n : linesOf[r])
            numbers.append(QString::number(n));
        read.repeated.append(
            QStringLiteral("%1: lines %2").arg(read.rows[r].name, numbers.join(QStringLiteral(", "))));
    }
    return read;
}

QString RepeatedNamesMessage(const QString& fileName, const QStringList& repeated) {
    return QStringLiteral("%1: a name given on more than one line is read from its last line:\n%2")
        .arg(fileName, repeated.join(QLatin1Char('\n')));
}

// Looks up the stored rows with this name and projection system and fills out with the first one's
// place and its distance in metres. When none is found, distance and comment stay empty, and
// WriteComparedRows takes that as a new row. False means the query failed, with the reason in
// error.
bool CompareRow(CSqliteDB& db, ImportMode mode, const QString& projectionId, const ReadRow& row, int factor,
                ComparedRow& out, QString& error) {
    out = ComparedRow{};
    out.row = row;
    // Taken before the SELECT, so that a change made while the rows are being read still counts as
    // later than the comparison.
    out.comparedAt = db::MarkListing(db);
    Statement s(db, QStringLiteral("SELECT rowid, easting, northing FROM %1 WHERE %2=? AND projection_id=? "
                                   "ORDER BY rowid")
                        .arg(ImportTable(mode), ImportNameColumn(mode)));
    s.bindAll({row.name, projectionId});
    if (!s.ok()) {
        error = failure(s);
        return false;
    }
    int count = 0;
    int rc = 0;
    // Stored units per metre; 0 is taken as 1 to keep the division defined.
    const double f = factor == 0 ? 1.0 : double(factor);
    while ((rc = s.step()) == db::SQLITE_ROW) {
        // The distance belongs to the row with the lowest rowid; further rows just raise the count
        // shown in the comment.
        if (count == 0) {
            out.rowid = s.columnText(0);
            // Kept as the raw column values, null included, because the update later tests them
            // with IS against what the row then holds.
            out.storedEasting = s.columnValue(1);
            out.storedNorthing = s.columnValue(2);
            // Compared in stored units, so a file that agrees with the stored place is at distance 0.
            const double de = (double(row.storedEasting) - s.columnDouble(1)) / f;
            const double dn = (double(row.storedNorthing) - s.columnDouble(2)) / f;
            // Tested on the differences and not on the printed text: with factor 100 a difference
            // of one unit is 0.01 m and prints as "0.0", yet the row stays checked, while an exact
            // match prints "0" and is unchecked.
            if (de == 0.0 && dn == 0.0) {
                out.distance = QStringLiteral("0");
                out.checked = false;
            } else {
                // With factor 10, 1035 against a stored 1005 and 240 against 200 are 3 m and 4 m
                // apart, giving "5.0".
                out.distance = QString::asprintf("%.1f", std::sqrt(de * de + dn * dn));
            }
        }
        ++count;
    }
    // The loop also ends on an error, so a count gathered before it is not used.
    if (rc != db::SQLITE_DONE) {
        error = failure(s);
        return false;
    }
    if (count > 0) {
        const bool wells = mode == ImportMode::Wells;
        if (count == 1)
            out.comment = (wells ? QStringLiteral("%1 well exists with the same name in the database.")
                                 : QStringLiteral("%1 uphole exists with the same name in the database."))
                              .arg(count);
        else
            out.comment = (wells ? QStringLiteral("%1 wells exist with the same name in the database.")
                                 : QStringLiteral("%1 uphole exist with the same name in the database."))
                              .arg(count);
    }
    return true;
}

// Writes the checked rows in one transaction: inserts those without a distance and moves the
// others. Rows that changed since the comparison are listed in skipped without stopping the rest,
// but a failing statement ends the whole write with counts of 0. The statements are prepared
// before the transaction begins, so a missing table or column is reported without opening one.
ImportWrite WriteComparedRows(CSqliteDB& db, ImportMode mode, const QString& countryId,
                              const QString& projectionId, const std::vector<ComparedRow>& rows) {
    ImportWrite result;
    // A row already at the new place is not written, so the count is of the stored rows that moved (a name
    // given twice in the file moves its row once when both give the same place).
    const QString table = ImportTable(mode);
    const QString name = ImportNameColumn(mode);
    // The compared row moves only while it is still the one compared: its name, system and place.
    Statement update(db, QStringLiteral("UPDATE %1 SET easting=?, northing=? WHERE rowid=? AND %2=? AND "
                                        "projection_id=? AND easting IS ? AND northing IS ? AND "
                                        "(easting IS NOT ? OR northing IS NOT ?)")
                             .arg(table, name));
    // Run when the update changed nothing, to tell the causes apart: no row means the well is gone
    // or renamed, 1 means it is already at the new place, 0 that it stands elsewhere.
    Statement compared(db, QStringLiteral("SELECT easting IS ? AND northing IS ? FROM %1 WHERE rowid=? AND "
                                          "%2=? AND projection_id=?")
                               .arg(table, name));
    Statement stored(db, QStringLiteral("SELECT count() FROM %1 WHERE %2=? AND projection_id=?").arg(table, name));
    for (Statement* s : {&compared, &stored}) {
        if (!s->ok()) {
            result.error = failure(*s);
            return result;
        }
    }
    // A new row takes an id no stored row refers to (the layers of a deleted uphole, the VSPs of a
    // deleted well).
    Statement insert(db, QStringLiteral("INSERT INTO %1 (rowid, %2, country_id, projection_id, easting, "
                                        "northing ) \t\t\t\tVALUES (?,?,?,?,?,? )")
                             .arg(ImportTable(mode), ImportNameColumn(mode)));
    if (!update.ok()) {
        result.error = failure(update);
        return result;
    }
    if (!insert.ok()) {
        result.error = failure(insert);
        return result;
    }
    Transaction t(db);
    if (!t.ok()) {
        result.error = QStringLiteral("BEGIN\n%1").arg(db.m_errorText);
        return result;
    }
    const auto failed = [&](const Statement& s) {
        result.error = failure(s);
        // Without a commit none of the earlier rows of this run is kept, so their counts must not
        // be reported.
        result.inserted = result.updated = 0;
        result.skipped.clear();
        return result;
    };
    for (const ComparedRow& row : rows) {
        if (!row.checked) continue;
        const std::int64_t e = row.row.storedEasting;
        const std::int64_t n = row.row.storedNorthing;
        // The rest of the loop tells the two cases apart by this same test on distance.
        Statement& s = row.distance.isEmpty() ? insert : update;
        if (row.distance.isEmpty()) {
            // Counted again under this write's lock: a row of that name stored since is not doubled.
            stored.bindAll({row.row.name, projectionId});
            if (stored.step() != db::SQLITE_ROW) return failed(stored);
            // The count also sees rows inserted earlier in this transaction, so a name that comes
            // twice in rows is inserted once.
            const int already = stored.columnInt(0);
            // SQLite does not take new bindings on a statement that has been stepped and not
            // reset, and this one is used again for the next new row.
            stored.reset();
            if (already > 0) {
                result.skipped.append(
                    db::SaidSince(db, row.comparedAt,
                                  QStringLiteral("%1: stored by another program since the comparison, not "
                                                 "inserted again"),
                                  QStringLiteral("%1: stored since the comparison, not inserted again"))
                        .arg(row.row.name));
                continue;
            }
            // Asked anew for each row, since the row inserted before it has taken the previous id.
            const platform::Result<std::int64_t> id = db::IdAboveReferences(db, ImportTable(mode));
            if (!id) {
                result.error = id.message();
                result.inserted = result.updated = 0;
                return result;
            }
            insert.bindAll({id.value(), row.row.name, countryId, projectionId, e, n});
        } else
            update.bindAll({e, n, row.rowid.toLongLong(), row.row.name, projectionId, row.storedEasting,
                            row.storedNorthing, e, n});
        if (s.exec() != 0) return failed(s);
        if (row.distance.isEmpty()) {
            ++result.inserted;
        } else if (db.Changes() > 0) {
            ++result.updated;
        } else {
            // Not moved: already at the new place, or no longer the row compared.
            compared.bindAll({e, n, row.rowid.toLongLong(), row.row.name, projectionId});
            const int rc = compared.step();
            if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) return failed(compared);
            const bool gone = rc == db::SQLITE_DONE;
            // Say 1000, 2000 was compared and the file gives 1030, 2040. A row now at 1030, 2040
            // is neither counted nor listed; one now at 1010, 2000 is listed as moved.
            const bool atNewPlace = !gone && compared.columnInt(0) != 0;
            compared.reset();
            if (gone)
                result.skipped.append(
                    db::SaidSince(
                        db, row.comparedAt,
                        QStringLiteral("%1: deleted or renamed by another program since the comparison, "
                                       "not written"),
                        QStringLiteral("%1: deleted or renamed since the comparison, not written"))
                        .arg(row.row.name));
            else if (!atNewPlace)
                result.skipped.append(
                    db::SaidSince(
                        db, row.comparedAt,
                        QStringLiteral("%1: moved by another program since the comparison, not moved"),
                        QStringLiteral("%1: moved since the comparison, not moved"))
                        .arg(row.row.name));
        }
    }
    // A failed commit undoes the skipped list as well as the counts, as the caller then has just
    // the error to show.
    if (t.commit() != 0) {
        result.error = QStringLiteral("COMMIT\n%1").arg(db.m_errorText);
        result.inserted = result.updated = 0;
        result.skipped.clear();
        return result;
    }
    result.ok = true;
    return result;
}

QString ImportSummary(int inserted, int updated) {
    if (inserted && updated)
        return QStringLiteral("%1 well are inserted, %2 wells are updated").arg(inserted).arg(updated);
    if (inserted) return QStringLiteral("%1 wells are inserted").arg(inserted);
    if (updated) return QStringLiteral("%1 wells are updated").arg(updated);
    return QStringLiteral("No well are inserted or updated");
}

QString ImportSummary(const ImportWrite& written) {
    // The skipped rows follow the counts, so a run that wrote nothing still says why.
    QString text = ImportSummary(written.inserted, written.updated);
    if (!written.skipped.isEmpty())
        text += QStringLiteral("\n\n%1 rows are not written:\n%2")
                    .arg(written.skipped.size())
                    .arg(written.skipped.join(QLatin1Char('\n')));
    return text;
}

namespace {

// A whole integer of stored units, nothing else in the text.
bool storedUnits(const QString& text, std::int64_t& value) {
    // "1250" passes; "1250.5" and an empty text fail.
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok;
}

} // namespace

// Inserts the wells of a file of tab-separated name, country, projection, easting and northing. A
// first pass splits the lines and finds the last line of each name; a second pass, inside the
// transaction, writes from those lines. Existing names, superseded lines and refused rows are
// collected and passed over. Cancelling or a line with a wrong number of fields ends the second
// pass but still commits the wells inserted so far, while a failing statement reports 0 inserted.
FiveColumnImport ImportFiveColumns(CSqliteDB& db, const QString& text, const NameLookup& countryId,
                                   const NameLookup& projectionId, platform::Progress& progress) {
    FiveColumnImport result;
    const QStringList lines = platform::splitLines(text);
    result.lines = int(lines.size());
    // The lines read, their header and the last line of every well are known before anything is written,
    // so that a well named twice is written once, from its later line.
    std::vector<QStringList> fieldsOf(std::size_t(lines.size()));
    // The first line with a wrong number of fields; it stays at the line count when there is none.
    qsizetype end = lines.size();
    qsizetype headerAt = -1;
    QHash<QString, qsizetype> lastLineOf;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) continue;
        QStringList& fields = fieldsOf[std::size_t(i)];
        fields = platform::splitFields(lines[i], u"\t");
        if (fields.size() != 5) {
            // Its fields stay in fieldsOf, so that the second pass can report how many there were.
            end = i;
            break;
        }
        for (QString& field : fields)
            field = field.trimmed();
        // An empty lastLineOf means no well has been read yet, so just the first line that is not
        // empty can be the header.
        if (headerAt < 0 && lastLineOf.isEmpty() && platform::isHeaderLine(fields, {3, 4})) {
            headerAt = i;
            continue;
        }
        lastLineOf.insert(fields[0], i);
    }
    // Distinct names, counted up to the line that stops the reading.
    result.wells = int(lastLineOf.size());
    progress.start(QStringLiteral("Reading wells of %1 lines...").arg(result.lines), 0, result.lines);
    auto fail = [&result](const Statement& s) {
        result.ok = false;
        result.error = failure(s);
        // Leaving by this path skips the commit, so wells inserted earlier in the loop do not
        // count.
        result.inserted = 0;
        return result;
    };
    Statement exists(db, QStringLiteral("SELECT count() FROM wells WHERE well=?"));
    Statement insert(db,
                     QStringLiteral("INSERT INTO wells (rowid, well, country_id, projection_id, easting, "
                                    "northing) \t\t\tVALUES (?,?,?,?,?,?)"));
    if (!exists.ok()) return fail(exists);
    if (!insert.ok()) return fail(insert);
    Transaction t(db);
    if (!t.ok()) {
        result.ok = false;
        result.error = QStringLiteral("BEGIN\n%1").arg(db.m_errorText);
        return result;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (!progress.step()) {
            result.cancelled = true;
            // A well is written from its last line: one whose last line was not read was not reached.
            for (const qsizetype last : std::as_const(lastLineOf))
                result.wellsNotReached += last >= i ? 1 : 0;
            break;
        }
        // Counted after the progress check, so the line at which the user cancelled is one not
        // read. Empty lines count.
        ++result.linesRead;
        if (line.isEmpty()) continue;
        const QStringList& fields = fieldsOf[std::size_t(i)];
        if (i == end) {
            result.wrongFieldCount = int(fields.size());
            break;
        }
        if (i == headerAt) {
            result.header = line;
            continue;
        }
        // An earlier line of a repeated name is listed and not written, even when its last line is
        // refused later.
        if (lastLineOf.value(fields[0]) != i) {
            result.superseded.append(line);
            continue;
        }
        exists.reset();
        exists.bindAll({fields[0]});
        // Looks for the name alone, whatever the projection system, unlike CompareRow, which also
        // asks for the system.
        if (exists.step() != db::SQLITE_ROW) return fail(exists);
        const int count = exists.columnInt(0);
        exists.reset();
        if (count != 0) {
            result.existing.append(fields[0]);
            continue;
        }
        // An empty id is how a lookup says that the name is unknown.
        const QString country = countryId(fields[1]);
        const QString projection = projectionId(fields[2]);
        std::int64_t e = 0, n = 0;
        // The checks do not stop at the first fault, so one message names each field to be
        // corrected in the line.
        QStringList reasons;
        if (country.isEmpty()) reasons.append(QStringLiteral("unknown country name \"%1\"").arg(fields[1]));
        if (projection.isEmpty())
            reasons.append(QStringLiteral("unknown projection name \"%1\"").arg(fields[2]));
        if (!storedUnits(fields[3], e))
            reasons.append(
                QStringLiteral("easting \"%1\" is not a whole number of stored units").arg(fields[3]));
        // The coordinates are written as they stand in the file, with no factor applied, so metres
        // with decimals are refused here.
        if (!storedUnits(fields[4], n))
            reasons.append(
                QStringLiteral("northing \"%1\" is not a whole number of stored units").arg(fields[4]));
        if (!reasons.isEmpty()) {
            result.refused.push_back({line, reasons.join(QStringLiteral("; "))});
            continue;
        }
        const platform::Result<std::int64_t> id = db::IdAboveReferences(db, QStringLiteral("wells"));
        if (!id) {
            result.ok = false;
            result.error = id.message();
            result.inserted = 0;
            return result;
        }
        insert.bindAll({id.value(), fields[0], country, projection, e, n});
        if (insert.exec() != 0) return fail(insert);
        ++result.inserted;
    }
    // Reached after a cancel or a wrong line too: what was inserted before it stays.
    if (t.commit() != 0) {
        result.ok = false;
        result.error = QStringLiteral("COMMIT\n%1").arg(db.m_errorText);
        result.inserted = 0;
    }
    return result;
}

// Builds the text on what was left out, one section for each cause that occurred, parted by an
// empty line. The text is empty when nothing was left out; a stop at a wrong number of fields is
// not mentioned.
QString FormatSkipped(const FiveColumnImport& import) {
    QString out;
    if (!import.existing.isEmpty()) {
        out +=
            QStringLiteral("The following wells were not inserted into database as they already exist.\n\n");
        for (const QString& name : import.existing)
            out += name + QLatin1Char('\n');
    }
    if (!import.superseded.isEmpty()) {
        if (!out.isEmpty()) out += QLatin1Char('\n');
        out += QStringLiteral("The following lines were not read: a later line of the file gives the same "
                              "well.\n\n");
        for (const QString& line : import.superseded)
            out += line + QLatin1Char('\n');
    }
    if (!import.refused.empty()) {
        if (!out.isEmpty()) out += QLatin1Char('\n');
        out += QStringLiteral("The following rows were not inserted: unknown country, projection system or "
                              "coordinates.\n");
        out += QStringLiteral("Fields of a row, TAB separated: well name, country name, projection name, "
                              "easting, northing (whole stored units).\n\n");
        // The line is repeated as it stood in the file, so it can be corrected and read again,
        // with its reasons indented beneath.
        for (const RefusedRow& row : import.refused)
            out += row.line + QStringLiteral("\n    ") + row.reason + QLatin1Char('\n');
    }
    if (import.cancelled) {
        if (!out.isEmpty()) out += QLatin1Char('\n');
        // Of 10 lines with a cancel at the eighth, linesRead is 7 and 3 are reported.
        out += QStringLiteral("The reading was cancelled: the last %1 lines of the file were not read.\n")
                   .arg(import.lines - import.linesRead);
    }
    return out;
}

} // namespace wells
