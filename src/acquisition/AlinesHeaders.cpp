/*
 * Fills the contractor, instrument or year of acquired lines from their stored SPS header records,
 * and replaces fixed sets of contractor and instrument ids by others. A record must pass the label
 * test before its value field is cut out and split; a name or year is then picked from the parts,
 * and a name becomes the rowid of a reference row before the line is updated. Headers are read
 * through each line's SPS connection, while writes go to the main database. Each command holds one
 * transaction there, so a return before the commit leaves no partial result.
 */
#include "acquisition/AlinesHeaders.h"

#include "acquisition/AlinesNaturalia.h"
#include "db/ReferenceIds.h"
#include "db/SpsOwner.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Strings.h"

#include <map>

namespace acquisition {

namespace {

QString failed(const Statement& statement) {
    return QStringLiteral("%1\n%2").arg(statement.renderedSql(), statement.errorText());
}

// Writes error only on failure, so callers can pass one string through many calls. ok() is asked
// before and after binding, so exec runs only on a statement that still reports ok.
bool run(CSqliteDB& db, const QString& sql, const std::vector<db::SqlValue>& values, QString& error) {
    Statement statement(db, sql);
    if (statement.ok()) statement.bindAll(values);
    if (statement.ok() && statement.exec() == 0) return true;
    error = failed(statement);
    return false;
}

// The rowid of the reference row named name, added when missing; the value is bound, never quoted.
std::optional<std::int64_t> referenceId(CSqliteDB& main, const QString& table, const QString& column,
                                        const QString& name, QString& error) {
    // The first pass looks the name up and inserts it when no row has it; the second only looks it
    // up again, so the id returned is one read back from the table. If the second lookup finds
    // nothing either, the loop ends and the message below it is returned instead of a second
    // insert.
    for (int pass = 0; pass < 2; ++pass) {
        Statement find(main, QStringLiteral("SELECT rowid FROM %1 WHERE %2=?").arg(table, column));
        if (find.ok()) find.bindAll({name});
        // A statement that failed to prepare or bind gets a code that is neither ROW nor DONE, so
        // it takes the error branch and is not mistaken for a missing name, which would lead to an
        // insert.
        const int rc = find.ok() ? find.step() : db::SQLITE_MISUSE;
        if (rc == db::SQLITE_ROW) return find.columnInt64(0);
        if (rc != db::SQLITE_DONE) {
            error = failed(find);
            return std::nullopt;
        }
        if (pass > 0) break;
        // An id no stored row of a deleted reference row refers to.
        const platform::Result<std::int64_t> id = db::IdAboveReferences(main, table);
        if (!id) {
            error = id.message();
            return std::nullopt;
        }
        if (!run(main, QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (?, ?)").arg(table, column),
                 {id.value(), name}, error))
            return std::nullopt;
    }
    error = QStringLiteral("%1 '%2' is missing after its insert").arg(column, name);
    return std::nullopt;
}

// Maps the ids in one column of alines, then deletes the rows of table that match cleanUp. The
// order matters: ids mapped away lose their references only through the updates, so a delete
// placed earlier would keep their rows. The result counts the mapped lines, not the deleted
// reference rows. table, column and cleanUp become part of the SQL text, so they must be fixed
// strings and not user input.
platform::Result<int> correct(CSqliteDB& main, const QString& column,
                              const std::vector<std::pair<int, int>>& corrections, const QString& table,
                              const QString& cleanUp) {
    using R = platform::Result<int>;
    const std::map<int, int> map(corrections.begin(), corrections.end());
    Transaction transaction(main);
    if (!transaction.ok()) return R::failure(QStringLiteral("BEGIN\n%1").arg(main.m_errorText));
    // Every line is read before any changes, so a row is mapped once, from the id it had.
    std::vector<std::pair<std::int64_t, int>> changes;
    {
        // Collecting first matters where a new id is also an old one: the contractor map holds
        // 17→13 and 13→5, so a line with 17 must end at 13. Updating through repeated passes over
        // the table could carry it on to 5.
        Statement read(main, QStringLiteral("SELECT rowid, %1 FROM alines").arg(column));
        int rc = read.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
        while (read.ok() && (rc = read.step()) == db::SQLITE_ROW) {
            // The id is compared as a number taken from its text. A blank cell would read as 0, so
            // it is excluded explicitly and stays blank whatever keys the map has.
            const auto found = map.find(LeadingInt(read.columnText(1)));
            if (found != map.end() && !read.columnText(1).trimmed().isEmpty())
                changes.emplace_back(read.columnInt64(0), found->second);
        }
        if (rc != db::SQLITE_DONE) return R::failure(failed(read));
    }
    QString error;
    for (const auto& [rowid, id] : changes)
        if (!run(main, QStringLiteral("UPDATE alines SET %1=? WHERE rowid=?").arg(column),
                 {std::int64_t(id), rowid}, error))
            return R::failure(error);
    if (!run(main, QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, cleanUp), {}, error))
        return R::failure(error);
    if (transaction.commit() != 0)
        return R::failure(QStringLiteral("COMMIT\n%1").arg(transaction.errorText()));
    return int(changes.size());
}

} // namespace

// The two longer-looking labels do not overlap: a record starting with "H400" does not start with
// "H04", so an instrument record is not taken for a contractor record.
bool PassesHeaderLabel(const QString& record, HeaderAttribute attribute) {
    switch (attribute) {
    case HeaderAttribute::Contractor:
        return record.startsWith(QLatin1String("H04"));
    case HeaderAttribute::Instrument:
        return record.startsWith(QLatin1String("H400"));
    case HeaderAttribute::Year:
        return record.startsWith(QLatin1String("H02"));
    }
    return false;
}

// A record of 32 characters or fewer gives an empty field, which the callers see as having no
// parts.
QString HeaderValueField(const QString& record) {
    return record.mid(32, 30);
}

// For the year, "12/05/1987" becomes "12,05,1987" and gives the parts 12, 05 and 1987. For the
// other attributes '/' stays, so a name containing it is not cut. Parts are not trimmed here.
QStringList HeaderValueParts(const QString& record, HeaderAttribute attribute) {
    QString value = HeaderValueField(record);
    value.remove(QLatin1Char(';'));
    if (attribute == HeaderAttribute::Year) value.replace(QLatin1Char('/'), QLatin1Char(','));
    QStringList parts;
    if (!value.isEmpty()) SplitString(parts, value, QLatin1Char(','), 0);
    return parts;
}

std::optional<QString> ContractorFromHeader(const QString& record) {
    const QStringList parts = HeaderValueParts(record, HeaderAttribute::Contractor);
    if (parts.isEmpty()) return std::nullopt;
    return parts.front();
}

// A value such as "a, b ,c" gives "b". With fewer than two parts there is no instrument, and the
// caller skips the record.
std::optional<QString> InstrumentFromHeader(const QString& record) {
    const QStringList parts = HeaderValueParts(record, HeaderAttribute::Instrument);
    if (parts.size() < 2) return std::nullopt;
    return parts[1].trimmed();
}

// The range is what tells a year from a day or month: of the parts 12, 05 and 1987, the first two
// lie below 1951 and are passed over. A two-digit year such as 87 is passed over too.
std::optional<int> YearFromHeader(const QString& record, int currentYear) {
    for (const QString& part : HeaderValueParts(record, HeaderAttribute::Year)) {
        const int year = LeadingInt(part);
        if (year >= 1951 && year <= currentYear) return year;
    }
    return std::nullopt;
}

platform::Result<HeaderOutcome>
TakeFromHeaders(CSqliteDB& main, HeaderAttribute attribute, const std::vector<HeaderLine>& lines,
                const std::function<platform::Result<CSqliteDB*>(const QString&)>& spsOf,
                const std::function<bool()>& step, int currentYear) {
    using R = platform::Result<HeaderOutcome>;
    HeaderOutcome out;
    Transaction transaction(main);
    if (!transaction.ok()) return R::failure(QStringLiteral("BEGIN\n%1").arg(main.m_errorText));
    QString error;
    for (const HeaderLine& line : lines) {
        const std::int64_t rowid = line.rowid.toLongLong();
        const platform::Result<CSqliteDB*> opened = spsOf(line.rowid);
        if (!opened) return R::failure(opened.message());
        CSqliteDB* sps = *opened;
        QStringList records;
        {
            // Stored order decides the result when several instrument records of a line give a
            // name: each is written in turn, so the last one stays.
            Statement read(*sps, QStringLiteral("SELECT line FROM headers WHERE id=?%1 ORDER BY rowid")
                                     .arg(db::spsOwner::OwnLinesOnly(*sps)));
            if (read.ok()) read.bindAll({rowid});
            int rc = read.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
            while (read.ok() && (rc = read.step()) == db::SQLITE_ROW)
                records.append(read.columnText(0));
            if (rc != db::SQLITE_DONE) return R::failure(failed(read));
        }
        // A line without an instrument record keeps an empty instrument.
        if (attribute == HeaderAttribute::Instrument &&
            !run(main, QStringLiteral("UPDATE alines SET instrument_id='' WHERE rowid=?"), {rowid}, error))
            return R::failure(error);
        for (const QString& record : records) {
            if (!PassesHeaderLabel(record, attribute)) continue;
            if (attribute == HeaderAttribute::Year) {
                const std::optional<int> year = YearFromHeader(record, currentYear);
                if (!year) continue;
                // An empty shown year reads as 0, which no accepted year equals, so such a line is
                // written.
                const int shown = LeadingInt(line.shown);
                if (*year == shown) continue;
                if (!run(main, QStringLiteral("UPDATE alines SET year=? WHERE rowid=?"),
                         {std::int64_t(*year), rowid}, error))
                    return R::failure(error);
                out.rows.append(QString::asprintf("%-20s %d->%d\n", qUtf8Printable(line.name), shown, *year));
                ++out.updated;
                continue;
            }
            const bool contractor = attribute == HeaderAttribute::Contractor;
            const std::optional<QString> name =
                contractor ? ContractorFromHeader(record) : InstrumentFromHeader(record);
            if (!name) continue;
            const QString table = contractor ? QStringLiteral("contractors") : QStringLiteral("instruments");
            const QString column = contractor ? QStringLiteral("contractor") : QStringLiteral("instrument");
            // The lookup runs before the comparison with the shown name, so a contractor missing
            // from the table is added even when the line itself needs no update.
            const std::optional<std::int64_t> id = referenceId(main, table, column, *name, error);
            if (!id) return R::failure(error);
            if (contractor && *name == line.shown) continue;
            if (!run(main, QStringLiteral("UPDATE alines SET %1_id=? WHERE rowid=?").arg(column),
                     {*id, rowid}, error))
                return R::failure(error);
            out.rows.append(
                QString::asprintf("%-20s %s\n", qUtf8Printable(line.name), qUtf8Printable(*name)));
            ++out.updated;
        }
        // Only the contractors can be cancelled; the others run to the last line.
        if (!step() && attribute == HeaderAttribute::Contractor) {
            // step() stands first in the condition so that it is called for every attribute.
            // Cancelling only leaves the loop: the commit below still runs, and the lines handled
            // so far, including the current one, keep their new values.
            out.cancelled = true;
            break;
        }
    }
    if (transaction.commit() != 0)
        return R::failure(QStringLiteral("COMMIT\n%1").arg(transaction.errorText()));
    return out;
}

// 13 is both an old and a new id here, so the pairs must be applied to the ids as first read, not
// one after another.
const std::vector<std::pair<int, int>>& ContractorCorrections() {
    static const std::vector<std::pair<int, int>> map = {{6, 1},  {7, 1}, {10, 1}, {11, 1}, {12, 1}, {16, 1},
                                                         {19, 1}, {3, 2}, {8, 2},  {13, 5}, {17, 13}};
    return map;
}

// No new id in this map is also an old id, so no pair feeds another.
const std::vector<std::pair<int, int>>& InstrumentCorrections() {
    static const std::vector<std::pair<int, int>> map = {{44, 4},  {34, 4},  {48, 4},  {35, 4},  {26, 5},
                                                         {20, 7},  {40, 37}, {27, 6},  {11, 6},  {43, 17},
                                                         {32, 17}, {13, 14}, {49, 47}, {45, 47}, {46, 47}};
    return map;
}

// Only alines is remapped; an old id that a 3D project or VSP acquisition still names keeps its
// contractor row. NOT EXISTS also copes with NULL ids, where NOT IN would yield NULL and delete
// nothing.
platform::Result<int> CorrectContractors(CSqliteDB& main) {
    return correct(main, QStringLiteral("contractor_id"), ContractorCorrections(),
                   QStringLiteral("contractors"),
                   QStringLiteral("NOT EXISTS (SELECT 1 FROM alines WHERE contractor_id = contractors.rowid) "
                                  "AND NOT EXISTS (SELECT 1 FROM aprojects3D WHERE contractor_id = "
                                  "contractors.rowid) AND NOT EXISTS (SELECT 1 FROM avsp WHERE "
                                  "contractor_id = contractors.rowid)"));
}

platform::Result<int> CorrectInstruments(CSqliteDB& main) {
    return correct(main, QStringLiteral("instrument_id"), InstrumentCorrections(),
                   QStringLiteral("instruments"),
                   QStringLiteral("NOT EXISTS (SELECT 1 FROM alines WHERE instrument_id = instruments.rowid) "
                                  "AND NOT EXISTS (SELECT 1 FROM aprojects3D WHERE instrument_id = "
                                  "instruments.rowid)"));
}

} // namespace acquisition
