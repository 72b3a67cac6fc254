/*
 * Does the database work and the one calculation behind the line editors, without any user
 * interface. Failures come back as results holding the statement and its error, for the caller to
 * show. The functions share no state and can be called in any order.
 */
#include "lines/LineEditorData.h"

#include "db/SpsOwner.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "lines/LineRecord.h"

#include <cmath>
#include <limits>

namespace lines {

namespace {

QString sqlFailed(const QString& sql, const QString& error) {
    return QStringLiteral("%1\n%2").arg(sql, error);
}

} // namespace

// The commit is reached only when both statements have returned 0, so the points and the flag
// change together. Each statement takes the line's rowid as its single parameter.
platform::Status DeleteCdpCoordinates(CSqliteDB& db, std::int64_t lineRowid) {
    Transaction transaction(db);
    if (!transaction.ok())
        return platform::Status::failure(sqlFailed(QStringLiteral("BEGIN"), transaction.errorText()));
    for (const QString& sql : {QStringLiteral("DELETE FROM cdpcoords WHERE line_id=?"),
                               QStringLiteral("UPDATE lines SET cdpcoords=0 WHERE rowid=?")}) {
        if (ExecuteBound(db, sql, {lineRowid}) != 0)
            return platform::Status::failure(sqlFailed(sql, db.m_errorText));
    }
    if (transaction.commit() != 0)
        return platform::Status::failure(sqlFailed(QStringLiteral("COMMIT"), transaction.errorText()));
    return {};
}

platform::Result<QStringList> ReadHeaderLines(CSqliteDB& spsDb, std::int64_t alineRowid) {
    const QString sql = QStringLiteral("SELECT line FROM headers WHERE aproject_id=0 AND id=?%1")
                            .arg(db::spsOwner::OwnLinesOnly(spsDb));
    Statement query(spsDb, sql);
    if (query.ok()) query.bind(1, alineRowid);
    QStringList lines;
    // A statement that could not be prepared gets 1, which is neither the row nor the done code,
    // so it skips the loop and ends in the failure below.
    int rc = query.ok() ? query.step() : 1;
    while (rc == db::SQLITE_ROW) {
        lines.append(query.columnText(0));
        rc = query.step();
    }
    // Anything but a clean end of the rows is a failure, and the lines read so far are dropped
    // rather than returned as a partial header.
    if (rc != db::SQLITE_DONE)
        return platform::Result<QStringList>::failure(sqlFailed(sql, query.errorText()));
    return lines;
}

long long RoundedGfpGap(QStringView acquiredGap) {
    // For example 7.4 gives 9.9 / 5 = 1.98, cut to 1 and so 5, while 7.5 gives 10 / 5 = 2 and so
    // 10.
    const double steps = std::trunc((DecimalValue(acquiredGap) + 2.5) / 5.0);
    // Infinity and NaN have no integer value, so they must be caught before the cast at the end.
    if (!std::isfinite(steps)) return 0;
    // A gap beyond what the edit box's number holds stops at its limit.
    constexpr long long most = std::numeric_limits<int>::max() / 5;
    // The limit is 429496729 steps, that is 2147483645, which is still a multiple of 5 and fits an
    // int.
    if (steps > double(most)) return 5 * most;
    if (steps < double(-most)) return -5 * most;
    return 5 * static_cast<long long>(steps);
}

} // namespace lines
