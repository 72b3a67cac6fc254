/*
 * Knows which columns hold ids of which table's rows, and uses that to pick ids for new rows and
 * to count users of a row. ReferencesTo holds the map, and the other functions build their SQL
 * from it, so a referring column left out of the map is neither indexed, counted nor kept clear
 * of. InsertAboveReferences runs IdAboveReferences and the INSERT under one write lock, and hands
 * out the id only after the commit.
 */
#include "db/ReferenceIds.h"

#include "db/Schema.h"
#include "db/Statement.h"

#include <algorithm>
#include <limits>
#include <map>

namespace db {

namespace {

// For referring tables that share one column name; a column named differently has to be added by
// hand, as for lines and avsp below.
std::vector<IdReference> columns(const char* column, std::initializer_list<const char*> tables) {
    std::vector<IdReference> out;
    for (const char* table : tables)
        out.push_back({QString::fromLatin1(table), QString::fromLatin1(column)});
    return out;
}

} // namespace

// The map is built on the first call and lives until the program ends, so the returned reference
// stays valid. The lookup is case-sensitive: "Lines" would find nothing and look like a table
// without references.
const std::vector<IdReference>& ReferencesTo(const QString& table) {
    static const std::map<QString, std::vector<IdReference>> references = [] {
        std::map<QString, std::vector<IdReference>> r;
        r[QStringLiteral("countries")] =
            columns("country_id", {"clients", "projects", "lines", "alines", "wells", "upholes",
                                   "projections", "aprojects3D", "avsp", "permits"});
        r[QStringLiteral("clients")] = columns("client_id", {"projects", "lines"});
        r[QStringLiteral("processors")] = columns("processor_id", {"ppLink", "projects", "lines"});
        r[QStringLiteral("projections")] =
            columns("projection_id", {"projects", "lines", "grids3d", "borders", "rivers", "alines", "wells",
                                      "upholes", "aprojects3D", "permits"});
        r[QStringLiteral("contractors")] = columns("contractor_id", {"alines", "aprojects3D", "avsp"});
        r[QStringLiteral("instruments")] = columns("instrument_id", {"alines", "aprojects3D"});
        r[QStringLiteral("processingtypes")] = columns("processingtype_id", {"lines"});
        r[QStringLiteral("projecttypes")] = columns("projecttype_id", {"projects", "projectcodes"});
        r[QStringLiteral("groups")] = columns("group_id", {"users"});
        r[QStringLiteral("projects")] =
            columns("project_id", {"ppLink", "lines", "grids3d", "poligons3d", "link3Dpps", "ppLinkVSP",
                                   "contoures2D", "contoures3D"});
        // rlLink2D refers to lines twice, through line_id and rline_id, so it gets two entries.
        std::vector<IdReference> lines = columns("line_id", {"cdpcoords", "rlLink2D"});
        lines.push_back({QStringLiteral("rlLink2D"), QStringLiteral("rline_id")});
        r[QStringLiteral("lines")] = lines;
        r[QStringLiteral("alines")] = columns("aline_id", {"lines"});
        r[QStringLiteral("wells")] = columns("well_id", {"avsp"});
        r[QStringLiteral("upholes")] = columns("uphole_id", {"uphole_layers"});
        r[QStringLiteral("avsp")] = {{QStringLiteral("vspcoords"), QStringLiteral("vsp_id")},
                                     {QStringLiteral("ppLinkVSP"), QStringLiteral("avsp_id")}};
        r[QStringLiteral("aprojects3D")] = columns("aproject_id", {"swathes"});
        r[QStringLiteral("swathes")] = columns("swath_id", {"link3Dpps"});
        r[QStringLiteral("permits")] = columns("permit_id", {"permits_coords"});
        return r;
    }();
    // Static because the function returns a reference; a local empty vector would be gone on
    // return.
    static const std::vector<IdReference> none;
    const auto it = references.find(table);
    return it == references.end() ? none : it->second;
}

QStringList ReferenceIndexStatements() {
    QStringList statements;
    // The table uphole_layers with its column uphole_id gives the index name
    // uphole_layers_uphole_id. IF NOT EXISTS lets the statements run again on a file that already
    // has the indexes.
    for (const SchemaTable& table : schema::MainSchema())
        for (const IdReference& r : ReferencesTo(table.tableName()))
            statements << QStringLiteral("CREATE INDEX IF NOT EXISTS %1_%2 ON %1 (%2)").arg(r.table, r.column);
    statements.removeDuplicates();
    return statements;
}

platform::Result<std::int64_t> IdAboveReferences(CSqliteDB& db, const QString& table) {
    // Only numbers count: a text in an id column refers to no row. Numbers sort before every text, so
    // "< ''" keeps them, and an index on the column (cdpcoords.line_id over millions of rows) answers from
    // its last entry. A fraction counts by its whole part: the next id is still above it.
    QStringList highest{QStringLiteral("SELECT max(rowid) AS id FROM %1").arg(quoteIdentifier(table))};
    // Each referring column adds one row to the union. With a highest rowid of 12 and a highest
    // stored reference of 20, the outer max gives 20 and the new id is 21. An empty table or
    // column adds NULL, which max() skips.
    for (const IdReference& r : ReferencesTo(table))
        highest << QStringLiteral("SELECT CAST((SELECT %1 FROM %2 WHERE %1 < '' ORDER BY %1 DESC LIMIT 1) AS "
                                  "INTEGER)")
                       .arg(quoteIdentifier(r.column), quoteIdentifier(r.table));
    const QString sql =
        QStringLiteral("SELECT max(id) FROM (%1)").arg(highest.join(QStringLiteral(" UNION ALL ")));
    Statement read(db, sql);
    if (!read.ok() || read.step() != SQLITE_ROW)
        return platform::Result<std::int64_t>::failure(QStringLiteral("%1\n%2").arg(sql, read.errorText()));
    // NULL means that neither the table nor a referring column holds a number, so the first id is
    // 1. Negative ids are raised to 0 below and lead to 1 as well.
    const std::int64_t top = read.columnType(0) == SQLITE_NULL ? 0 : read.columnInt64(0);
    // Adding one to the largest 64-bit integer would overflow. A stored real beyond that range is
    // cast to the same limit and ends here too.
    if (top >= std::numeric_limits<std::int64_t>::max())
        return platform::Result<std::int64_t>::failure(
            QStringLiteral("%1\nNo id is left above the ids stored rows refer to.").arg(sql));
    return std::max<std::int64_t>(top, 0) + 1;
}

platform::Result<std::int64_t> InsertAboveReferences(CSqliteDB& db, const QString& table,
                                                     const QStringList& columns,
                                                     const std::vector<SqlValue>& values) {
    using R = platform::Result<std::int64_t>;
    // IMMEDIATE takes the write lock before the ids are read, so no other connection can add a row
    // or a reference between the choice of the id and the INSERT.
    Transaction transaction(db, Transaction::Begin::Immediate);
    if (!transaction.ok())
        return R::failure(QStringLiteral("BEGIN IMMEDIATE\n%1").arg(transaction.errorText()));
    const R id = IdAboveReferences(db, table);
    if (!id) return id;
    // rowid comes first, so the id is parameter 1 and values[0] is parameter 2. Two columns a and
    // b give three marks. The marks follow columns and the binding follows values, so both lists
    // need the same length and order.
    QStringList names{QStringLiteral("rowid")};
    QStringList marks{QStringLiteral("?")};
    for (const QString& column : columns) {
        names << quoteIdentifier(column);
        marks << QStringLiteral("?");
    }
    Statement insert(
        db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoteIdentifier(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    insert.bind(1, id.value());
    for (int i = 0; i < int(values.size()); ++i)
        insert.bind(i + 2, values[std::size_t(i)]);
    if (!insert.ok() || insert.exec() != SQLITE_OK)
        return R::failure(QStringLiteral("%1\n%2").arg(insert.renderedSql(), insert.errorText()));
    if (transaction.commit() != SQLITE_OK)
        return R::failure(QStringLiteral("COMMIT\n%1").arg(transaction.errorText()));
    return id;
}

// Adds up one subquery per referring column in a single SELECT. It counts by column, so an
// rlLink2D row that names the same line in line_id and rline_id adds two.
platform::Result<std::int64_t> CountReferences(CSqliteDB& db, const QString& table, std::int64_t id) {
    QStringList counts;
    for (const IdReference& r : ReferencesTo(table))
        counts << QStringLiteral("(SELECT count() FROM %1 WHERE %2=?1)")
                      .arg(quoteIdentifier(r.table), quoteIdentifier(r.column));
    // Without a referring column the SELECT would have nothing to select, so the answer is given
    // without asking the database.
    if (counts.isEmpty()) return std::int64_t(0);
    Statement read(db, QStringLiteral("SELECT ") + counts.join(QLatin1Char('+')));
    // Every subquery uses the same numbered parameter ?1, so one bind serves them all.
    read.bind(1, id);
    if (!read.ok() || read.step() != SQLITE_ROW)
        return platform::Result<std::int64_t>::failure(
            QStringLiteral("%1\n%2").arg(read.renderedSql(), read.errorText()));
    return read.columnInt64(0);
}

} // namespace db
