/*
 * Deletes, edits and converts rows of alines and aprojects3D together with the rows that depend on
 * them, in the main database and in the SPS file. Deletes are described in an sps::SpsDeletion and
 * handed to sps::DeleteWithSpsRows; a conversion runs inside one db::SpsUnit, and a change of
 * selected rows inside one Transaction. Database errors come back as the SQL text with its
 * message, while a vanished owner, a changed projection or a cancel is a successful result with
 * its own flag, which callers must look at.
 */
#include "acquisition/AlineWrite.h"

#include "db/SpsUnit.h"
#include "db/SqliteApi.h"
#include "geo/Convert.h"
#include "platform/Progress.h"
#include "sps/SpsDelete.h"

#include <cmath>
#include <limits>
#include <vector>

namespace acquisition {

namespace {

QString failed(const QString& sql, const QString& error) {
    return QStringLiteral("%1\n%2").arg(sql, error);
}

// Runs sql with values; the failure's "statement\nmessage", or empty.
QString run(CSqliteDB& db, const QString& sql, const std::vector<db::SqlValue>& values) {
    Statement statement(db, sql);
    if (!statement.ok()) return failed(sql, statement.errorText());
    statement.bindAll(values);
    if (statement.exec() != 0) return failed(statement.renderedSql(), statement.errorText());
    return QString();
}

// Metres times factor as stored: rounded to the nearest integer, within 64 bits.
std::int64_t stored(double metres, int factor) {
    // With factor 100, 1234.567 becomes 123456.7 and is stored as 123457; halves round away from
    // zero.
    const double value = std::round(metres * double(factor));
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    // As a double this literal is 2^63, one more than the largest int64, so the test has to be >=
    // and not >.
    constexpr double limit = 9223372036854775807.0;
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value <= -limit) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(value);
}

// One receiver or source row as read from the file: coordinates still multiplied by the factor,
// and the rowid that its update goes to.
struct StoredPoint {
    std::int64_t rowid;
    std::int64_t easting;
    std::int64_t northing;
};

} // namespace

platform::Result<QStringList> ReferringLineNames(CSqliteDB& mainDb, std::int64_t rowid) {
    const QString sql = QStringLiteral("SELECT line FROM lines WHERE aline_id=? ORDER BY rowid");
    Statement statement(mainDb, sql);
    if (!statement.ok()) return platform::Result<QStringList>::failure(failed(sql, statement.errorText()));
    statement.bindAll({rowid});
    QStringList names;
    int rc = 0;
    while ((rc = statement.step()) == db::SQLITE_ROW)
        names.append(statement.columnText(0));
    // Only SQLITE_DONE means every row was read. Any other code would leave a shortened list, so
    // it is returned as a failure.
    if (rc != db::SQLITE_DONE)
        return platform::Result<QStringList>::failure(failed(statement.renderedSql(), statement.errorText()));
    return names;
}

// Gives the rowids as well as the names, since DeleteAline compares lines by rowid; a line renamed
// in between still counts as the same.
platform::Result<std::vector<ReferringLine>> ReferringLines(CSqliteDB& mainDb, std::int64_t rowid) {
    using R = platform::Result<std::vector<ReferringLine>>;
    const QString sql = QStringLiteral("SELECT rowid, line FROM lines WHERE aline_id=? ORDER BY rowid");
    Statement statement(mainDb, sql);
    if (!statement.ok()) return R::failure(failed(sql, statement.errorText()));
    statement.bindAll({rowid});
    std::vector<ReferringLine> lines;
    int rc = 0;
    while ((rc = statement.step()) == db::SQLITE_ROW)
        lines.push_back({statement.columnInt64(0), statement.columnText(1)});
    if (rc != db::SQLITE_DONE) return R::failure(failed(statement.renderedSql(), statement.errorText()));
    return lines;
}

namespace {

// The one rowid serves both the condition on the file's rows and the two statements on the main
// database. Referring lines are kept and only have aline_id emptied, so that none points at a
// deleted row.
sps::SpsDeletion alineDeletion(const db::ListedRow& line) {
    return {QStringLiteral("id=?"),
            {line.rowid},
            {QStringLiteral("DELETE FROM alines WHERE rowid=?"),
             QStringLiteral("UPDATE lines SET aline_id='' WHERE aline_id=?")},
            {line.rowid},
            {},
            QStringLiteral("alines"),
            line};
}

} // namespace

platform::Status DeleteAline(CSqliteDB& mainDb, const QString& spsFile, const db::ListedRow& line,
                             const db::spsOwner::AskReplace& askReplace, QString* kept,
                             db::ListedRowState* left) {
    return sps::DeleteWithSpsRows(mainDb, spsFile, alineDeletion(line), askReplace, kept, left);
}

// Goes on only if no line beyond those in referring.asked points at the row by now. Otherwise
// proceed answers false, and referring carries the present lines and the writers back to the
// caller.
platform::Status DeleteAline(CSqliteDB& mainDb, const QString& spsFile, const db::ListedRow& line,
                             ReferringCheck& referring, const db::spsOwner::AskReplace& askReplace,
                             QString* kept, db::ListedRowState* left) {
    referring.changed = false;
    referring.now.clear();
    sps::SpsDeletion deletion = alineDeletion(line);
    // Inside the unit, so that no other program links a line between this count and the unlinking.
    deletion.proceed = [&](CSqliteDB& db) -> platform::Result<bool> {
        // Who wrote the file is looked at here, inside the unit, before the program's own work of the delete
        // and its rollback: only the time between the question's reading and this one counts.
        const db::ListingMark readAt = db::MarkListing(db);
        const platform::Result<std::vector<ReferringLine>> now = ReferringLines(db, line.rowid);
        if (!now) return platform::Result<bool>::failure(now.message());
        for (const ReferringLine& stored : *now) {
            bool named = false;
            for (const ReferringLine& asked : referring.asked)
                named = named || asked.rowid == stored.rowid;
            if (!named) referring.changed = true;
        }
        if (referring.changed) {
            referring.now = *now;
            referring.nowAt = readAt;
            referring.writers = db::WrittenSince(db, referring.askedAt);
        }
        return !referring.changed;
    };
    return sps::DeleteWithSpsRows(mainDb, spsFile, deletion, askReplace, kept, left);
}

platform::Status SetSelectedAlines(CSqliteDB& mainDb, AlineColumn column, const db::SqlValue& value,
                                   const QStringList& rowids) {
    const char* name = "projection_id";
    switch (column) {
    case AlineColumn::Projection:
        name = "projection_id";
        break;
    case AlineColumn::Contractor:
        name = "contractor_id";
        break;
    case AlineColumn::Country:
        name = "country_id";
        break;
    case AlineColumn::Year:
        name = "year";
        break;
    case AlineColumn::Instrument:
        name = "instrument_id";
        break;
    }
    // A column name cannot be bound as a parameter, so it is put into the text; it comes from the
    // fixed names above, never from the caller's text.
    const QString sql = QStringLiteral("UPDATE alines SET %1 = ? WHERE rowid = ?").arg(QLatin1String(name));
    Transaction transaction(mainDb);
    if (!transaction.ok())
        return platform::Status::failure(failed(QStringLiteral("BEGIN"), mainDb.m_errorText));
    Statement statement(mainDb, sql);
    if (!statement.ok()) return platform::Status::failure(failed(sql, statement.errorText()));
    // The first failure returns before the commit, so the rows changed before it are not
    // committed. A rowid that is no longer in alines matches nothing and is no error.
    for (const QString& rowid : rowids) {
        statement.bindAll({value, std::int64_t(rowid.toLongLong())});
        if (statement.exec() != 0)
            return platform::Status::failure(failed(statement.renderedSql(), statement.errorText()));
    }
    if (transaction.commit() != 0)
        return platform::Status::failure(failed(QStringLiteral("COMMIT"), mainDb.m_errorText));
    return {};
}

// Runs in a fixed order: compare the projection, mark the rows, rewrite receivers and sources, set
// the owner's projection, commit. A return before the commit leaves the unit to roll the work
// back.
platform::Result<ConversionOutcome>
ConvertStoredPoints(CSqliteDB& mainDb, const QString& spsFile, PointOwner owner, std::int64_t key,
                    const CConvert& convert, int factor, const QString& projectionId,
                    platform::Progress& progress, const QString& listedProjection,
                    const db::spsOwner::AskReplace& askReplace) {
    using R = platform::Result<ConversionOutcome>;
    const QLatin1String keyColumn(owner == PointOwner::Line ? "id" : "aproject_id");
    const double scale = double(factor == 0 ? 1 : factor);
    ConversionOutcome outcome;
    // The points and the owner's projection change together, so that the stored points always match the
    // projection they are read in.
    db::SpsUnit unit(mainDb, spsFile);
    if (!unit.ok()) return R::failure(unit.errorText());
    // A null listedProjection skips the comparison. An empty one does not: it matches an owner
    // without a projection, because ifnull turns the missing name into ''.
    if (!listedProjection.isNull()) {
        // The projection the points are in now, looked at inside the unit: points another program
        // converted meanwhile are never converted a second time.
        const QString sql =
            owner == PointOwner::Line
                ? QStringLiteral("SELECT ifnull(p.projection,'') FROM alines o LEFT JOIN projections p ON "
                                 "p.rowid = o.projection_id WHERE o.rowid = ?")
                : QStringLiteral("SELECT ifnull(p.projection,'') FROM aprojects3D o LEFT JOIN projections p "
                                 "ON p.rowid = o.projection_id WHERE o.rowid = ?");
        // The LEFT JOIN gives a row even for an owner without a projection, so no row at all means
        // that the owner is gone.
        Statement stored(mainDb, sql);
        // SQLITE_ERROR stands for a statement that could not be prepared, so that it ends in the
        // same failure branch as a failed step.
        const int rc = stored.ok() ? stored.bindAll({key}).step() : db::SQLITE_ERROR;
        if (rc == db::SQLITE_DONE) {
            outcome.gone = true;
            return outcome;
        }
        if (rc != db::SQLITE_ROW) return R::failure(failed(stored.renderedSql(), stored.errorText()));
        if (stored.columnText(0) != listedProjection) {
            outcome.projectionChanged = true;
            outcome.storedProjection = stored.columnText(0);
            return outcome;
        }
    }
    const QString markedWhere = QStringLiteral("%1=?").arg(keyColumn);
    // Without askReplace there is nobody to ask: the shorter call is used and outcome.kept stays
    // empty, so the conversion goes on.
    if (const platform::Status owned = askReplace
                                           ? unit.markWhere(markedWhere, {key}, askReplace, outcome.kept)
                                           : unit.markWhere(markedWhere, {key});
        !owned)
        return R::failure(owned.message());
    // The person kept the line as it is: the unit rolls back, and nothing is converted.
    if (!outcome.kept.isEmpty()) return outcome;
    // Same connection as the main tables; the file's tables are told apart by the schema prefix.
    // That lets one unit hold both changes.
    CSqliteDB& spsDb = mainDb;
    const struct {
        const char* table;
        const char* title;
    } passes[] = {{"receivers", "Converting projection system of receiver coordinates..."},
                  {"sources", "Converting projection system of source coordinates..."}};
    for (const auto& pass : passes) {
        const QString table = db::SpsUnit::schema() + QLatin1Char('.') + QString::fromLatin1(pass.table);
        // The points are read first, so that the rewrite does not run under an open scan of its table.
        std::vector<StoredPoint> points;
        {
            const QString sql =
                QStringLiteral("SELECT rowid,easting,northing FROM %1 WHERE %2=?").arg(table, keyColumn);
            Statement select(spsDb, sql);
            if (!select.ok()) return R::failure(failed(sql, select.errorText()));
            select.bindAll({key});
            int rc = 0;
            while ((rc = select.step()) == db::SQLITE_ROW)
                points.push_back({select.columnInt64(0), select.columnInt64(1), select.columnInt64(2)});
            if (rc != db::SQLITE_DONE) return R::failure(failed(select.renderedSql(), select.errorText()));
        }
        const QString sql = QStringLiteral("UPDATE %1 SET easting=?, northing=? WHERE rowid=?").arg(table);
        Statement update(spsDb, sql);
        if (!update.ok()) return R::failure(failed(sql, update.errorText()));
        progress.start(QString::fromLatin1(pass.title), 0, int(points.size()));
        for (const StoredPoint& p : points) {
            // With factor 100 a stored 123456 is read as 1234.56 metres. ConvertPoint changes x
            // and y in place, and stored multiplies the result by 100 again.
            double x = double(p.easting) / scale;
            double y = double(p.northing) / scale;
            convert.ConvertPoint(x, y);
            update.bindAll({stored(x, factor), stored(y, factor), p.rowid});
            if (update.exec() != 0) {
                progress.finish();
                return R::failure(failed(update.renderedSql(), update.errorText()));
            }
            ++outcome.converted;
            // Asked after each row. Cancelling is no failure: the result comes back with cancelled
            // set and a count of 0, since none of the updates stays.
            if (!progress.step()) {
                progress.finish();
                outcome.cancelled = true;
                outcome.converted = 0;
                // The guard rolls back every point converted so far.
                return outcome;
            }
        }
        progress.finish();
    }
    const QString setProjection =
        owner == PointOwner::Line
            ? QStringLiteral("UPDATE alines SET projection_id = ? WHERE rowid = ?")
            : QStringLiteral("UPDATE aprojects3D SET projection_id = ? WHERE rowid = ?");
    if (const QString error = run(mainDb, setProjection, {std::int64_t(projectionId.toLongLong()), key});
        !error.isEmpty())
        return R::failure(error);
    if (const platform::Status committed = unit.commit(); !committed) return R::failure(committed.message());
    return outcome;
}

platform::Status DeleteProject3D(CSqliteDB& mainDb, const QString& spsFile, std::int64_t rowid,
                                 bool keepProjectRow, const db::spsOwner::AskReplace& askReplace,
                                 QString* kept) {
    sps::SpsDeletion deletion{QStringLiteral("aproject_id=?"), {rowid}, {}, {rowid}};
    // keepProjectRow spares only the aprojects3D row; the rows in the other three tables go in
    // either case.
    if (!keepProjectRow)
        deletion.mainStatements.append(QStringLiteral("DELETE FROM aprojects3D WHERE rowid=?"));
    // link3Dpps has to come before swathes: its subselect finds the links through the swathes, and
    // once those are gone it would match none.
    deletion.mainStatements.append(
        {QStringLiteral(
             "DELETE FROM link3Dpps WHERE swath_id IN (SELECT rowid FROM swathes WHERE aproject_id=?)"),
         QStringLiteral("DELETE FROM contoures3D WHERE project_id=?"),
         QStringLiteral("DELETE FROM swathes WHERE aproject_id=?")});
    return sps::DeleteWithSpsRows(mainDb, spsFile, deletion, askReplace, kept);
}

} // namespace acquisition
