#include "wells/VspWrite.h"

#include "db/Statement.h"

#include <vector>

namespace wells {

namespace {

// A whole number as an integer, an empty text as it was.
db::SqlValue whole(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return QString();
    return std::int64_t(trimmed.toLongLong());
}

std::vector<db::SqlValue> rowValues(const VspValues& v) {
    return {v.name,        v.wellId,      v.countryId,     v.contractorId,      v.typeId,
            v.sourceId,    whole(v.year), whole(v.offset), whole(v.upperDepth), whole(v.lowerDepth),
            whole(v.step), v.comment};
}

} // namespace

bool IsWholeOrEmpty(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return true;
    bool ok = false;
    trimmed.toLongLong(&ok);
    return ok;
}

WellWriteResult InsertVsp(CSqliteDB& db, const VspValues& values) {
    WellWriteResult result;
    Statement s(
        db, QStringLiteral("INSERT INTO avsp (\tvsp_name,\twell_id,\tcountry_id,\tcontractor_id,\ttype_id,"
                           "\tsource_id,\tyear,\toffset,\tupperdepth,\tlowerdepth,\tdepthinterval,\tcomment )"
                           "\tVALUES(?,?,?,?,?,?,?,?,?,?,?,?)"));
    s.bindAll(rowValues(values));
    if (!RunWrite(s, result)) return result;
    result.rowid = db.LastInsertRowid();
    result.ok = true;
    return result;
}

WellWriteResult UpdateVsp(CSqliteDB& db, const QString& rowid, const VspValues& values) {
    WellWriteResult result;
    Statement s(
        db, QStringLiteral("UPDATE avsp SET\t\tvsp_name\t\t=?,\t\twell_id\t\t\t=?,\t\tcountry_id\t\t=?,"
                           "\t\tcontractor_id\t=?,\t\ttype_id\t\t\t=?,\t\tsource_id\t\t=?,\t\tyear\t\t\t=?,"
                           "\t\toffset\t\t\t=?,\t\tupperdepth\t\t=?,\t\tlowerdepth\t\t=?,"
                           "\t\tdepthinterval\t=?,\t\tcomment\t\t\t=?\t\tWHERE rowid\t\t= ?"));
    std::vector<db::SqlValue> bound = rowValues(values);
    bound.push_back(rowid.toLongLong());
    s.bindAll(bound);
    if (!RunWrite(s, result)) return result;
    result.rowid = rowid.toLongLong();
    result.ok = true;
    return result;
}

WellWriteResult DeleteVsp(CSqliteDB& db, const QString& rowid) {
    WellWriteResult result;
    Transaction t(db);
    if (!BeginWrite(t, db, result)) return result;
    // Rowids are used again: links and points left behind would belong to the next new VSP.
    for (const char* sql : {"DELETE FROM avsp WHERE rowid=?", "DELETE FROM ppLinkVSP WHERE avsp_id=?",
                            "DELETE FROM vspcoords WHERE vsp_id=?"}) {
        Statement s(db, QString::fromLatin1(sql));
        s.bindAll({rowid.toLongLong()});
        if (!RunWrite(s, result)) return result;
    }
    if (!CommitWrite(t, db, result)) return result;
    result.rowid = rowid.toLongLong();
    result.ok = true;
    return result;
}

} // namespace wells
