#include "sps/SpsHeaderListing.h"

#include "app/zelmorApp.h"
#include "controls/Listing.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Ui.h"
#include "sps/SpsRecordEdits.h"

#include <QStringList>

namespace sps {

bool ListSwathHeaders(CzelmorApp& app, const QString& aprojectId, const QString& swathId,
                      const QString& fileName, const QString& title) {
    std::unique_ptr<controls::ReportFile> report = controls::OpenListing(app, fileName, title);
    if (!report) return false;
    app.SwitchSps3DDatabase(aprojectId);
    CSqliteDB* spsDb = app.m_sps3DDb.get();
    if (!spsDb) return false;
    const QString sql = QStringLiteral("SELECT line FROM headers WHERE aproject_id = ? AND id = ?");
    const std::vector<db::SqlValue> key = {spsKeyValue(aprojectId), spsKeyValue(swathId)};
    Statement query(*spsDb, sql);
    query.bindAll(key);
    QStringList lines;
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
