#include "acquisition/AlinesOctal.h"

#include "acquisition/AlinesNaturalia.h"
#include "db/AppliedFixes.h"
#include "db/SpsOwner.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "sps/SpsLayout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMultiHash>

#include <cmath>
#include <cstdlib>

namespace acquisition {

namespace {

QString statementFailed(const Statement& statement) {
    return QStringLiteral("%1\n%2").arg(statement.renderedSql(), statement.errorText());
}

// The line's FFIDs in stored order, as the record of a conversion keeps them.
platform::Result<QString> ffidsInOrder(CSqliteDB& sps, std::int64_t id) {
    Statement read(sps,
                   QStringLiteral("SELECT field_record_number FROM relations WHERE id=?%1 ORDER BY rowid")
                       .arg(db::spsOwner::OwnLinesOnly(sps)));
    if (read.ok()) read.bindAll({id});
    int rc = read.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
    QStringList ffids;
    while (read.ok() && (rc = read.step()) == db::SQLITE_ROW)
        ffids.append(read.columnText(0));
    if (rc != db::SQLITE_DONE) return platform::Result<QString>::failure(statementFailed(read));
    return ffids.join(QLatin1Char(','));
}

// Two cells that hold the same value: the same text, or the same whole number written otherwise.
bool sameValue(const QString& a, const QString& b) {
    if (a == b) return true;
    bool okA = false;
    bool okB = false;
    const qlonglong x = a.trimmed().toLongLong(&okA);
    const qlonglong y = b.trimmed().toLongLong(&okB);
    return okA && okB && x == y;
}

// An FFID as a key of the records: a whole number in its plain digits, any other text trimmed.
QString ffidKey(const QString& ffid) {
    bool ok = false;
    const qlonglong value = ffid.trimmed().toLongLong(&ok);
    return ok ? QString::number(value) : ffid.trimmed();
}

// Whether a source point number now stored is the one recorded: the same value, or that value as the
// repair that turns a file's SPS numbers into real numbers leaves it (a hundredth of it, two decimals).
bool samePoint(const QString& now, const QString& recorded) {
    if (sameValue(now, recorded)) return true;
    bool okNow = false;
    bool okRecorded = false;
    const double a = now.trimmed().toDouble(&okNow);
    const double b = recorded.trimmed().toDouble(&okRecorded);
    return okNow && okRecorded && std::fabs(a * 100.0 - b) < 0.5;
}

// The record of a conversion names the relation records it rewrote, each by its new FFID and its source
// point number (no rowid: uniting and separating SPS files give the rows new ones): a JSON array of
// [FFID, source point] pairs. A conversion that rewrote no record (its FFIDs read the same in both bases)
// records the line's FFIDs in stored order instead, as earlier releases recorded every conversion.
QString conversionRecord(const std::vector<std::pair<QString, QString>>& converted) {
    QJsonArray records;
    for (const auto& [ffid, point] : converted)
        records.append(QJsonArray{ffid, point});
    return QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact));
}

// Whether an earlier conversion of the line still speaks for it: one record it rewrote is still there, with
// the FFID it wrote (whatever else another program changed or added since: a converted line is never
// converted again); a record of a conversion that rewrote nothing, while the line holds the FFIDs it
// recorded. A line whose relations were imported again since holds none of the rewritten records: its
// record no longer speaks for it.
platform::Result<bool> convertedBefore(CSqliteDB& sps, std::int64_t id) {
    using R = platform::Result<bool>;
    const platform::Result<std::optional<QString>> recorded =
        db::appliedFixes::Recorded(sps, QString::fromLatin1(db::appliedFixes::kOctalFfids), id);
    if (!recorded) return R::failure(recorded.message());
    if (!recorded->has_value()) return false;
    const QString& data = **recorded;
    if (!data.startsWith(QLatin1Char('['))) {
        const platform::Result<QString> ffids = ffidsInOrder(sps, id);
        if (!ffids) return R::failure(ffids.message());
        return *ffids == data;
    }
    QMultiHash<QString, QString> pointsOf; // new FFID -> source points of the records that hold it
    for (const QJsonValue& record : QJsonDocument::fromJson(data.toUtf8()).array()) {
        const QJsonArray pair = record.toArray();
        if (pair.size() == 2) pointsOf.insert(ffidKey(pair[0].toString()), pair[1].toString());
    }
    if (pointsOf.isEmpty()) return false;
    Statement read(sps, QStringLiteral("SELECT field_record_number, source_point_number FROM relations "
                                       "WHERE id=?%1")
                            .arg(db::spsOwner::OwnLinesOnly(sps)));
    if (read.ok()) read.bindAll({id});
    int rc = read.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
    while (read.ok() && (rc = read.step()) == db::SQLITE_ROW) {
        const QString ffid = ffidKey(read.columnText(0));
        const QString point = read.columnText(1);
        for (auto it = pointsOf.constFind(ffid); it != pointsOf.cend() && it.key() == ffid; ++it)
            if (samePoint(point, *it)) return true;
    }
    if (rc != db::SQLITE_DONE) return R::failure(statementFailed(read));
    return false;
}

} // namespace

bool IsDecimalFfid(const QString& ffid) {
    return ffid.contains(QLatin1Char('8')) || ffid.contains(QLatin1Char('9'));
}

platform::Result<bool> LineConvertedBefore(CSqliteDB& sps, std::int64_t id) {
    return convertedBefore(sps, id);
}

platform::Result<bool> LineMayBeOctal(CSqliteDB& sps, std::int64_t id) {
    Statement read(sps, QStringLiteral("SELECT field_record_number FROM relations WHERE id=?%1 GROUP BY "
                                       "field_record_number")
                            .arg(db::spsOwner::OwnLinesOnly(sps)));
    if (read.ok()) read.bindAll({id});
    int rc = read.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
    while (read.ok() && (rc = read.step()) == db::SQLITE_ROW)
        if (IsDecimalFfid(read.columnText(0))) return false;
    if (rc != db::SQLITE_DONE) return platform::Result<bool>::failure(statementFailed(read));
    const platform::Result<bool> before = LineConvertedBefore(sps, id);
    if (!before) return before;
    return !*before;
}

bool OctalFfidValue(const QString& text, std::int64_t& value) {
    const QString trimmed = text.trimmed();
    // Ten octal digits stay below 2^30, so the value always fits.
    if (trimmed.isEmpty() || trimmed.size() > 10) return false;
    for (const QChar c : trimmed)
        if (c < QLatin1Char('0') || c > QLatin1Char('7')) return false;
    const QByteArray digits = trimmed.toLatin1();
    value = sps::OctalTextToDecimal(std::string_view(digits.constData(), size_t(digits.size()))).toLongLong();
    return true;
}

platform::Result<OctalConversion> ConvertLineFfids(CSqliteDB& sps, CSqliteDB& mainDb, std::int64_t id,
                                                   OctalRule rule) {
    using R = platform::Result<OctalConversion>;
    OctalConversion out;
    {
        // The reads and the writes are one transaction: what was read is what is converted and recorded.
        Transaction line(sps, Transaction::Begin::Immediate);
        if (!line.ok()) return R::failure(QStringLiteral("sps2D: BEGIN\n%1").arg(sps.m_errorText));
        Statement read(
            sps, QStringLiteral(
                     "SELECT rowid, field_record_number, source_point_number FROM relations WHERE id=?%1 "
                     "ORDER BY rowid")
                     .arg(db::spsOwner::OwnLinesOnly(sps)));
        if (read.ok()) read.bindAll({id});
        int rc = read.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
        std::vector<std::int64_t> rowids;
        QStringList after;
        std::vector<std::pair<QString, QString>> rewritten; // (new FFID, source point) of records changed
        bool decimal = false;
        bool refused = false;
        while (read.ok() && (rc = read.step()) == db::SQLITE_ROW) {
            const QString ffid = read.columnText(1);
            if (IsDecimalFfid(ffid)) decimal = true;
            if (decimal || refused) continue;
            QString converted;
            if (rule == OctalRule::EveryFfid) {
                converted = sps::OctalTextToDecimal(ffid.toStdString());
            } else if (ffid.trimmed().isEmpty()) {
                // An empty FFID stays as it is; the record keeps it in its place.
                after.append(ffid);
                continue;
            } else {
                std::int64_t value = 0;
                if (!OctalFfidValue(ffid, value)) {
                    refused = true;
                    continue;
                }
                converted = QString::number(value);
            }
            out.pairs.emplace_back(ffid, converted);
            after.append(converted);
            if (!sameValue(ffid, converted)) rewritten.emplace_back(converted, read.columnText(2));
            rowids.push_back(read.columnInt64(0));
        }
        if (rc != db::SQLITE_DONE) return R::failure(statementFailed(read));
        read.reset();
        const platform::Result<bool> earlier = convertedBefore(sps, id);
        if (!earlier) return R::failure(QStringLiteral("sps2D: ") + earlier.message());
        if (*earlier || decimal || refused) {
            out.pairs.clear();
            out.convertedBefore = *earlier;
            out.notConvertible = !*earlier && !decimal && refused;
            return out;
        }
        const platform::Result<db::spsOwner::LinesMarked> owned = db::spsOwner::MarkLinesOf(
            sps, mainDb, QStringLiteral("relations"), QStringLiteral("id = ?"), {{id}}, {});
        if (!owned) return R::failure(QStringLiteral("sps2D: ") + owned.message());
        if (!owned->left.empty()) {
            // Nothing was written: the guard ends the transaction.
            out.pairs.clear();
            out.left = owned->left.front().text;
            return out;
        }
        out.converted = true;
        Statement update(sps, QStringLiteral("UPDATE relations SET field_record_number=? WHERE rowid=?"));
        if (!update.ok()) return R::failure(QStringLiteral("sps2D: ") + statementFailed(update));
        for (std::size_t i = 0; i < rowids.size(); ++i) {
            update.bindAll({out.pairs[i].second, rowids[i]});
            // The guard rolls the line back.
            if (update.exec() != 0) return R::failure(QStringLiteral("sps2D: ") + statementFailed(update));
        }
        const QString recorded = db::appliedFixes::Record(
            sps, QString::fromLatin1(db::appliedFixes::kOctalFfids), id,
            rewritten.empty() ? after.join(QLatin1Char(',')) : conversionRecord(rewritten));
        if (!recorded.isEmpty()) return R::failure(QStringLiteral("sps2D: ") + recorded);
        if (line.commit() != 0) return R::failure(QStringLiteral("sps2D: COMMIT\n%1").arg(line.errorText()));
    }
    return out;
}

platform::Result<bool> LineHasFractionalReceivers(CSqliteDB& sps, std::int64_t id) {
    Statement read(sps, QStringLiteral("SELECT point_number FROM receivers WHERE id=?%1")
                            .arg(db::spsOwner::OwnLinesOnly(sps)));
    if (read.ok()) read.bindAll({id});
    int rc = read.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
    while (read.ok() && (rc = read.step()) == db::SQLITE_ROW) {
        const double point = read.columnText(0).toDouble() / 100.0;
        if (point != std::trunc(point)) return true;
    }
    if (rc != db::SQLITE_DONE) return platform::Result<bool>::failure(statementFailed(read));
    return false;
}

QString StrangeNaturaliaHeading() {
    return QStringLiteral("\n\nThe acquired lines bellow have some strange naturalia gained from their SPS "
                          "tables. Line is listed, if \n"
                          "the difference between number of records and number of living source points "
                          "greater then 10\n"
                          "or the difference of geophone length and source length is greater then 10 times "
                          "the spread length.\n\n") +
           QString::asprintf("%6s  %-20s%-15s%10s%10s%10s%10s%10s%10s\n", "rowid", "line name", "country",
                             "#ffid", "#sourcep", "diff", "gfplength", "srplength", "dif");
}

platform::Result<QStringList> StrangeNaturaliaRows(CSqliteDB& main,
                                                   const std::function<QString(const QString&)>& countryName,
                                                   const std::function<bool()>& step) {
    Statement read(main, QStringLiteral("SELECT rowid, line, country_id, numberofrecords, numberofsources, "
                                        "tracesperrecord, gfpgap, gfplength, srplength FROM alines ORDER BY "
                                        "line"));
    QStringList rows;
    int rc = read.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
    while (read.ok() && (rc = read.step()) == db::SQLITE_ROW) {
        if (!step()) return rows;
        const long long records = LeadingInt(read.columnText(3));
        const long long sources = LeadingInt(read.columnText(4));
        const long long traces = LeadingInt(read.columnText(5));
        const long long gap = LeadingInt(read.columnText(6));
        const long long gfpLength = LeadingInt(read.columnText(7));
        const long long srpLength = LeadingInt(read.columnText(8));
        const long long diff = std::llabs(records - sources);
        const long long dif = std::llabs(gfpLength - srpLength);
        if (diff <= 10 && dif <= 10 * traces * gap) continue;
        rows.append(QString::asprintf("%6s  %-20s%-15s%10lld%10lld%10lld%10lld%10lld%10lld\n",
                                      qUtf8Printable(read.columnText(0)), qUtf8Printable(read.columnText(1)),
                                      qUtf8Printable(countryName(read.columnText(2))), records, sources, diff,
                                      gfpLength, srpLength, dif));
    }
    if (rc != db::SQLITE_DONE) return platform::Result<QStringList>::failure(statementFailed(read));
    return rows;
}

} // namespace acquisition
