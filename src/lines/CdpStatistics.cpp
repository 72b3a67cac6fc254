/*
 * Derives a line's CDP figures from its coordinate rows and stores them in its `lines` row.
 * UpdateCdpStatistics reads the rows in rowid order, passes them to CdpStatistics::compute and
 * hands the result to writeCdpStatistics; the order matters because the gap is averaged over
 * neighbouring rows. A failed statement comes back as a Status carrying its SQL and error text.
 */
#include "lines/CdpStatistics.h"

#include "db/Statement.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lines {

CdpStatistics CdpStatistics::compute(const UkooaCdpRecord* rows, std::size_t count) {
    CdpStatistics s;
    s.cdpcoords = int(count);
    if (count == 0) return s;
    s.firstcdp = rows[0].cdp;
    s.lastcdp = rows[0].cdp;
    double sum = 0.0;
    std::size_t steps = 0;
    for (std::size_t i = 0; i < count; ++i) {
        s.firstcdp = std::min(s.firstcdp, rows[i].cdp);
        s.lastcdp = std::max(s.lastcdp, rows[i].cdp);
        if (i == 0) continue;
        // Missing CDP numbers share the distance: 100 m between CDP 10 and CDP 14 adds 25 m to the
        // sum, as one step.
        const std::int64_t divisor = rows[i].cdp - rows[i - 1].cdp;
        if (divisor == 0) continue;
        const double de = double(rows[i].easting - rows[i - 1].easting) / kCoordinateFactor;
        const double dn = double(rows[i].northing - rows[i - 1].northing) / kCoordinateFactor;
        sum += std::sqrt(de * de + dn * dn) / double(divisor);
        ++steps;
    }
    if (steps > 0) s.cdpgap = fixed2(double(float(sum / double(steps))));
    return s;
}

platform::Status writeCdpStatistics(CSqliteDB& db, std::int64_t lineRowid, const CdpStatistics& statistics) {
    const QString sql =
        QStringLiteral("UPDATE lines SET cdpgap=?,firstcdp=?,lastcdp=?,cdpcoords=? WHERE rowid=?");
    Statement update(db, sql);
    if (update.ok()) {
        // Without rows the first and last CDP become NULL, so an empty line is not mistaken for
        // one at CDP 0.
        if (statistics.cdpcoords > 0)
            update.bindAll({statistics.cdpgap, statistics.firstcdp, statistics.lastcdp,
                            std::int64_t(statistics.cdpcoords), lineRowid});
        else
            update.bindAll({statistics.cdpgap, nullptr, nullptr, std::int64_t(0), lineRowid});
    }
    if (!update.ok() || update.exec() != 0)
        return platform::Status::failure(QStringLiteral("%1\n%2").arg(sql, update.errorText()));
    return {};
}

platform::Status UpdateCdpStatistics(CSqliteDB& db, std::int64_t lineRowid) {
    const QString sql =
        QStringLiteral("SELECT cdpnumber,easting,northing FROM cdpcoords WHERE line_id=? ORDER BY rowid");
    Statement query(db, sql);
    if (query.ok()) query.bind(1, lineRowid);
    std::vector<UkooaCdpRecord> rows;
    // A statement that failed to prepare gets a code other than ROW and DONE, so the loop is
    // skipped and the check below reports it.
    int rc = query.ok() ? query.step() : 1;
    while (rc == db::SQLITE_ROW) {
        rows.push_back(UkooaCdpRecord{0, query.columnInt64(0), query.columnInt64(1), query.columnInt64(2)});
        rc = query.step();
    }
    if (rc != db::SQLITE_DONE)
        return platform::Status::failure(QStringLiteral("%1\n%2").arg(sql, query.errorText()));
    return writeCdpStatistics(db, lineRowid, CdpStatistics::compute(rows.data(), rows.size()));
}

} // namespace lines
