#include "acquisition/AlineWrite.h"

#include "db/SqliteApi.h"
#include "geo/Convert.h"
#include "platform/Progress.h"

#include <cmath>
#include <limits>
#include <string_view>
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
    const double value = std::round(metres * double(factor));
    if (std::isnan(value)) return 0;
    constexpr double limit = 9223372036854775807.0;
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value <= -limit) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(value);
}

struct StoredPoint {
    std::int64_t rowid;
    std::int64_t easting;
    std::int64_t northing;
};

} // namespace

platform::Status UpdateAline(CSqliteDB& mainDb, std::int64_t rowid, const AlineValues& v) {
    const QString error =
        run(mainDb,
            QStringLiteral("UPDATE alines SET line=?,projection_id=?,country_id=?,contractor_id=?,"
                           "instrument_id=?,year=?,comment=? WHERE rowid=?"),
            {v.line, v.projectionId, v.countryId, v.contractorId, v.instrumentId, v.year, v.comment, rowid});
    if (!error.isEmpty()) return platform::Status::failure(error);
    return {};
}

platform::Result<QStringList> ReferringLineNames(CSqliteDB& mainDb, std::int64_t rowid) {
    const QString sql = QStringLiteral("SELECT line FROM lines WHERE aline_id=? ORDER BY rowid");
    Statement statement(mainDb, sql);
    if (!statement.ok()) return platform::Result<QStringList>::failure(failed(sql, statement.errorText()));
    statement.bindAll({rowid});
    QStringList names;
    int rc = 0;
    while ((rc = statement.step()) == db::SQLITE_ROW)
        names.append(statement.columnText(0));
    if (rc != db::SQLITE_DONE)
        return platform::Result<QStringList>::failure(failed(statement.renderedSql(), statement.errorText()));
    return names;
}

DeleteOutcome DeleteAline(CSqliteDB& mainDb, CSqliteDB& spsDb, std::int64_t rowid) {
    DeleteOutcome outcome;
    {
        Transaction transaction(spsDb);
        if (!transaction.ok())
            return {DeleteStage::SpsFailed, failed(QStringLiteral("BEGIN"), spsDb.m_errorText)};
        for (const char* sql : {"DELETE FROM receivers WHERE id=?", "DELETE FROM sources WHERE id=?",
                                "DELETE FROM relations WHERE id=?", "DELETE FROM headers WHERE id=?"}) {
            const QString error = run(spsDb, QString::fromLatin1(sql), {rowid});
            if (!error.isEmpty()) return {DeleteStage::SpsFailed, error};
        }
        if (transaction.commit() != 0)
            return {DeleteStage::SpsFailed, failed(QStringLiteral("COMMIT"), spsDb.m_errorText)};
    }
    Transaction transaction(mainDb);
    if (!transaction.ok())
        return {DeleteStage::MainFailed, failed(QStringLiteral("BEGIN"), mainDb.m_errorText)};
    for (const char* sql :
         {"DELETE FROM alines WHERE rowid=?", "UPDATE lines SET aline_id='' WHERE aline_id=?"}) {
        const QString error = run(mainDb, QString::fromLatin1(sql), {rowid});
        if (!error.isEmpty()) return {DeleteStage::MainFailed, error};
    }
    if (transaction.commit() != 0)
        return {DeleteStage::MainFailed, failed(QStringLiteral("COMMIT"), mainDb.m_errorText)};
    return outcome;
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
    const QString sql = QStringLiteral("UPDATE alines SET %1 = ? WHERE rowid = ?").arg(QLatin1String(name));
    Transaction transaction(mainDb);
    if (!transaction.ok())
        return platform::Status::failure(failed(QStringLiteral("BEGIN"), mainDb.m_errorText));
    Statement statement(mainDb, sql);
    if (!statement.ok()) return platform::Status::failure(failed(sql, statement.errorText()));
    for (const QString& rowid : rowids) {
        statement.bindAll({value, std::int64_t(rowid.toLongLong())});
        if (statement.exec() != 0)
            return platform::Status::failure(failed(statement.renderedSql(), statement.errorText()));
    }
    if (transaction.commit() != 0)
        return platform::Status::failure(failed(QStringLiteral("COMMIT"), mainDb.m_errorText));
    return {};
}

platform::Result<ConversionOutcome> ConvertAlinePoints(CSqliteDB& spsDb, std::int64_t rowid,
                                                       const CConvert& convert, int factor,
                                                       platform::Progress& progress) {
    return ConvertStoredPoints(spsDb, PointOwner::Line, rowid, convert, factor, progress);
}

platform::Result<ConversionOutcome> ConvertStoredPoints(CSqliteDB& spsDb, PointOwner owner, std::int64_t key,
                                                        const CConvert& convert, int factor,
                                                        platform::Progress& progress) {
    using R = platform::Result<ConversionOutcome>;
    const QLatin1String keyColumn(owner == PointOwner::Line ? "id" : "aproject_id");
    const double scale = double(factor == 0 ? 1 : factor);
    ConversionOutcome outcome;
    Transaction transaction(spsDb);
    if (!transaction.ok()) return R::failure(failed(QStringLiteral("BEGIN"), spsDb.m_errorText));
    const struct {
        const char* table;
        const char* title;
    } passes[] = {{"receivers", "Converting projection system of receiver coordinates..."},
                  {"sources", "Converting projection system of source coordinates..."}};
    for (const auto& pass : passes) {
        const QString table = QString::fromLatin1(pass.table);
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
            double x = double(p.easting) / scale;
            double y = double(p.northing) / scale;
            convert.ConvertPoint(x, y);
            update.bindAll({stored(x, factor), stored(y, factor), p.rowid});
            if (update.exec() != 0) {
                progress.finish();
                return R::failure(failed(update.renderedSql(), update.errorText()));
            }
            ++outcome.converted;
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
    if (transaction.commit() != 0) return R::failure(failed(QStringLiteral("COMMIT"), spsDb.m_errorText));
    return outcome;
}

DeleteOutcome DeleteProject3D(CSqliteDB& mainDb, CSqliteDB& spsDb, std::int64_t rowid, bool keepProjectRow) {
    {
        Transaction transaction(spsDb);
        if (!transaction.ok())
            return {DeleteStage::SpsFailed, failed(QStringLiteral("BEGIN"), spsDb.m_errorText)};
        for (const char* sql :
             {"DELETE FROM receivers WHERE aproject_id=?", "DELETE FROM sources WHERE aproject_id=?",
              "DELETE FROM relations WHERE aproject_id=?", "DELETE FROM headers WHERE aproject_id=?"}) {
            const QString error = run(spsDb, QString::fromLatin1(sql), {rowid});
            if (!error.isEmpty()) return {DeleteStage::SpsFailed, error};
        }
        if (transaction.commit() != 0)
            return {DeleteStage::SpsFailed, failed(QStringLiteral("COMMIT"), spsDb.m_errorText)};
    }
    Transaction transaction(mainDb);
    if (!transaction.ok())
        return {DeleteStage::MainFailed, failed(QStringLiteral("BEGIN"), mainDb.m_errorText)};
    for (const char* sql :
         {"DELETE FROM aprojects3D WHERE rowid=?",
          "DELETE FROM link3Dpps WHERE swath_id IN (SELECT rowid FROM swathes WHERE aproject_id=?)",
          "DELETE FROM contoures3D WHERE project_id=?", "DELETE FROM swathes WHERE aproject_id=?"}) {
        if (keepProjectRow && std::string_view(sql).find("aprojects3D") != std::string_view::npos) continue;
        const QString error = run(mainDb, QString::fromLatin1(sql), {rowid});
        if (!error.isEmpty()) return {DeleteStage::MainFailed, error};
    }
    if (transaction.commit() != 0)
        return {DeleteStage::MainFailed, failed(QStringLiteral("COMMIT"), mainDb.m_errorText)};
    return {};
}

} // namespace acquisition
