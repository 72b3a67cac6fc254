/*
 * Collects the header lines of one swath in memory and writes them to the report only after the
 * query has run to its end, so a failed query leaves no partial listing on show. Each failure is
 * told in a message box or by the opening call, and ends the run with false.
 */
#include "sps/SpsHeaderListing.h"

#include "app/MissingSpsFiles.h"
#include "app/zelmorApp.h"
#include "controls/Listing.h"
#include "db/SpsOwner.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Ui.h"
#include "sps/SpsRecordEdits.h"

#include <QStringList>

namespace sps {

bool ListSwathHeaders(CzelmorApp& app, const QString& aprojectId, const QString& swathId,
                      const QString& owner, const QString& fileName, const QString& title) {
    // A missing SPS file is named before any report is begun: an empty listing would say the swath has
    // no header records.
    const platform::Result<CSqliteDB*> sps = app::OwnerSps(app, db::SpsKind::ThreeD, aprojectId, owner);
    if (!sps) {
        platform::ui().messageBox(sps.message());
        return false;
    }
    std::unique_ptr<controls::ReportFile> report = controls::OpenListing(app, fileName, title);
    if (!report) return false;
    CSqliteDB* spsDb = *sps;
    // The appended text must continue the WHERE clause or be empty, and can hold no placeholder:
    // key binds just two values.
    const QString sql = QStringLiteral("SELECT line FROM headers WHERE aproject_id = ? AND id = ?%1")
                            .arg(db::spsOwner::OwnLinesOnly(*spsDb));
    const std::vector<db::SqlValue> key = {spsKeyValue(aprojectId), spsKeyValue(swathId)};
    Statement query(*spsDb, sql);
    query.bindAll(key);
    QStringList lines;
    // -1 is neither ROW nor DONE, so a statement that did not prepare skips the loop and reaches
    // the error branch.
    int rc = query.ok() ? query.step() : -1;
    while (rc == db::SQLITE_ROW) {
        lines << query.columnText(0);
        rc = query.step();
    }
    if (rc != db::SQLITE_DONE) {
        report->close();
        platform::ui().messageBox(QStringLiteral("%1\n%2").arg(spsRenderedSql(sql, key), query.errorText()));
        return false;
    }
    for (const QString& line : lines)
        *report << line << "\n";
    controls::CloseAndShowListing(app, *report, fileName);
    return true;
}

} // namespace sps
