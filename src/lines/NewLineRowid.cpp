#include "lines/NewLineRowid.h"

#include "db/SqliteApi.h"
#include "db/Statement.h"

#include <QString>

#include <algorithm>

namespace lines {

platform::Result<std::int64_t> newLineRowid(CSqliteDB& db) {
    // Numbers sort before every text, so "< ''" keeps the numeric ids; on cdpcoords the line_id index
    // answers it from its last entries.
    static const char* const queries[] = {
        "SELECT max(rowid) FROM lines",
        "SELECT line_id FROM cdpcoords WHERE line_id < '' ORDER BY line_id DESC LIMIT 1",
        "SELECT max(line_id) FROM rlLink2D WHERE line_id < ''",
    };
    std::int64_t highest = 0;
    for (const char* sql : queries) {
        Statement query(db, QString::fromLatin1(sql));
        const int rc = query.ok() ? query.step() : 1;
        if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE)
            return platform::Result<std::int64_t>::failure(
                QStringLiteral("%1\n%2").arg(query.sql(), query.errorText()));
        // A fraction stored as an id is passed as well: its whole part is at most the id below it.
        if (rc == db::SQLITE_ROW) highest = std::max(highest, query.columnInt64(0));
    }
    return highest + 1;
}

} // namespace lines
