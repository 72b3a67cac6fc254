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

QString failed(const QString& sql, const QString& error) {
    return QStringLiteral("%1\n%2").arg(sql, error);
}

} // namespace

platform::Result<LineRecord> LineRecord::load(CSqliteDB& db, const QString& rowid) {
    const QString sql = QStringLiteral(
        "SELECT line,aline_id,year,project_id,processor_id,country_id,client_id,projection_id,"
        "numberofrecords,cdpgap,firstcdp,comment,processingtype_id,mingfp,maxgfp,lastcdp,gfpgap,"
        "stacked_segy,migrated_segy FROM lines WHERE rowid=?");
    Statement query(db, sql);
    if (query.ok()) query.bind(1, rowid);
    const int rc = query.ok() ? query.step() : 1;
    LineRecord r;
    if (rc == db::SQLITE_ROW) {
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
            *fields[c] = query.columnText(c);
        return r;
    }
    if (rc == db::SQLITE_DONE) return r;
    return platform::Result<LineRecord>::failure(failed(sql, query.errorText()));
}

platform::Status writeLine(CSqliteDB& db, const QString& rowid, const LineWrite& v,
                           std::int64_t* insertedRowid) {
    const bool insert = rowid.isEmpty();
    const QString sql =
        insert
            ? QStringLiteral("INSERT INTO lines (line,country_id,client_id,project_id,processor_id,"
                             "projection_id,processingtype_id,numberofrecords,gfpgap,cdpgap,mingfp,maxgfp,"
                             "firstcdp,lastcdp,year,stacked_segy,migrated_segy,comment,rowid) "
                             "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
            : QStringLiteral("UPDATE lines SET line=?,country_id=?,client_id=?,project_id=?,processor_id=?,"
                             "projection_id=?,processingtype_id=?,numberofrecords=?,gfpgap=?,cdpgap=?,"
                             "mingfp=?,maxgfp=?,firstcdp=?,lastcdp=?,year=?,stacked_segy=?,"
                             "migrated_segy=?,comment=? WHERE rowid=?");
    // Texts are bound as texts, as the quoted values were: the columns' affinity stores numbers as numbers
    // and an empty field as an empty text.
    std::vector<db::SqlValue> values = {
        v.line,         v.countryId,        v.clientId,        v.projectId, v.processorId,
        v.projectionId, v.processingTypeId, v.numberOfRecords, v.gfpGap,    v.cdpGap,
        v.minGfp,       v.maxGfp,           v.firstCdp,        v.lastCdp,   v.year,
        v.stackedSegy,  v.migratedSegy,     v.comment};
    if (!insert) values.emplace_back(rowid);
    // A new line's id is chosen and taken in one transaction.
    Transaction transaction(db, Transaction::Begin::Immediate);
    if (!transaction.ok())
        return platform::Status::failure(failed(QStringLiteral("BEGIN"), transaction.errorText()));
    std::int64_t newRowid = 0;
    if (insert) {
        const platform::Result<std::int64_t> chosen = newLineRowid(db);
        if (!chosen) return platform::Status::failure(chosen.message());
        newRowid = *chosen;
        values.emplace_back(newRowid);
    }
    Statement statement(db, sql);
    if (!statement.ok()) return platform::Status::failure(failed(sql, statement.errorText()));
    statement.bindAll(values);
    if (statement.exec() != 0) return platform::Status::failure(failed(sql, statement.errorText()));
    if (transaction.commit() != 0)
        return platform::Status::failure(failed(QStringLiteral("COMMIT"), transaction.errorText()));
    if (insert && insertedRowid) *insertedRowid = newRowid;
    return {};
}

platform::Status setAcquiredLineLink(CSqliteDB& db, const QString& lineRowid, const QString& alineId) {
    if (lineRowid.isEmpty())
        return platform::Status::failure(
            QStringLiteral("The processed line is not stored yet: press OK first, then link or unlink "
                           "its acquired line."));
    const QString sql = QStringLiteral("UPDATE lines SET aline_id=? WHERE rowid=?");
    Statement statement(db, sql);
    if (!statement.ok()) return platform::Status::failure(failed(sql, statement.errorText()));
    // A chosen rowid is stored as a number, the unlink as an empty text.
    if (alineId.isEmpty())
        statement.bindAll({QString(), lineRowid});
    else
        statement.bindAll({std::int64_t(app::IntegerValue(alineId)), lineRowid});
    if (statement.exec() != 0) return platform::Status::failure(failed(sql, statement.errorText()));
    return {};
}

QString gfpPointText(QStringView stored) {
    return QString::number(app::IntegerValue(stored) / 100);
}

double DecimalValue(QStringView text) {
    const QByteArray bytes = text.toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

QString gfpLengthText(QStringView gap, QStringView minPoint, QStringView maxPoint) {
    const double length =
        DecimalValue(gap) * double(app::IntegerValue(maxPoint) - app::IntegerValue(minPoint));
    if (!std::isfinite(length)) return QStringLiteral("0");
    return QString::number(static_cast<long long>(std::trunc(length)));
}

platform::Result<std::vector<CdpListRow>> loadCdpList(CSqliteDB& db, const QString& lineRowid, int factor) {
    const QString sql =
        QStringLiteral("SELECT rowid,cdpnumber,easting,northing FROM cdpcoords WHERE line_id=?");
    Statement query(db, sql);
    if (query.ok()) query.bind(1, lineRowid);
    std::vector<CdpListRow> rows;
    const double divisor = factor != 0 ? double(factor) : 1.0;
    int rc = query.ok() ? query.step() : 1;
    while (rc == db::SQLITE_ROW) {
        rows.push_back({query.columnText(0), query.columnText(1),
                        QString::asprintf("%.2f", query.columnDouble(2) / divisor),
                        QString::asprintf("%.2f", query.columnDouble(3) / divisor)});
        rc = query.step();
    }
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
    if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE)
        return platform::Result<AcquiredLinePanel>::failure(failed(sql, query.errorText()));
    AcquiredLinePanel p;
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
    p.minGfpStored = app::IntegerValue(minStored);
    p.maxGfpStored = app::IntegerValue(maxStored);
    p.gfpLength = gfpLengthText(p.gfpGap, p.minGfp, p.maxGfp);
    return p;
}

} // namespace lines
