/*
 * Describes the tables the program expects as constant data and brings an open database file into
 * line with them. CheckSchema queries the stored CREATE texts once and has CompareTable hold each
 * descriptor against them. Only when no existing table differs does it open a transaction, in
 * which CheckTable creates the absent ones. The comparison is textual and goes by column count,
 * order and name, so declared types matter only when a table is created. Index statements are kept
 * apart from the layouts and run afterwards, and a failure among those of CreateMainIndexes is not
 * reported. hasTable and hasColumn ask the file itself and do not use the descriptors.
 */
#include "db/Schema.h"

#include "db/Factory.h"
#include "db/ReferenceIds.h"
#include "db/Statement.h"
#include "platform/Strings.h"

#include <array>

namespace {

// SQLite makes a column the alias of the rowid only when its type is spelled INTEGER together with
// PRIMARY KEY. With INT PRIMARY KEY the column would be an ordinary one with an index of its own,
// and new rows would not get their xid by themselves.
constexpr const char* PK = "INTEGER PRIMARY KEY ASC";
// These strings go into the CREATE text as they are. SQLite derives the affinity from them: a type
// containing INT gives INTEGER affinity, TEXT and REAL give their own.
constexpr const char* INT = "INT";
constexpr const char* TEXT = "TEXT";
constexpr const char* REAL = "REAL";

// The order of the entries is part of each layout, because CompareTable matches columns by
// position. Inserting, moving or renaming an entry makes CheckSchema refuse every file that
// already has the table, while a changed type goes unnoticed there and takes effect only in tables
// created later.
constexpr SchemaColumn countries[] = {{"xid", PK}, {"country", TEXT}, {"country_code", TEXT}};
constexpr SchemaColumn processors[] = {{"xid", PK}, {"processor", TEXT}, {"initials", TEXT}};
constexpr SchemaColumn users[] = {{"fullname", TEXT}, {"username", TEXT}, {"password", TEXT}, {"group_id", INT}};
constexpr SchemaColumn groups[] = {{"xid", PK}, {"csoport", TEXT}, {"description", TEXT}};
constexpr SchemaColumn clients[] = {
    {"xid", PK}, {"client", TEXT}, {"shortname", TEXT}, {"clienttype_id", INT}, {"country_id", INT}};
constexpr SchemaColumn contractors[] = {{"xid", PK}, {"contractor", TEXT}};
constexpr SchemaColumn instruments[] = {{"xid", PK}, {"instrument", TEXT}};
constexpr SchemaColumn ppLink[] = {{"project_id", INT}, {"projectnumber", TEXT}, {"processor_id", INT}};
constexpr SchemaColumn projecttypes[] = {{"xid", PK}, {"projecttype", TEXT}};
constexpr SchemaColumn projectcodes[] = {{"projectcode", TEXT}, {"description", TEXT}, {"projecttype_id", INT}};
// Column names are compared with their case, so startDate, planDate and endDate must keep their
// capitals to match the files that already hold them.
constexpr SchemaColumn projects[] = {
    {"xid", PK},        {"project", TEXT},       {"projectnumber1", TEXT}, {"projectnumber2", INT},
    {"year", INT},      {"projecttype_id", INT}, {"reportnumber", INT},    {"country_id", INT},
    {"client_id", INT}, {"processor_id", INT},   {"projection_id", INT},   {"startDate", INT},
    {"planDate", INT},  {"endDate", INT},        {"comment", TEXT},        {"status", TEXT}};
// gfpgap is INT here and REAL in alines. INTEGER affinity converts a number only where nothing is
// lost, so a value such as 12.5 is still stored as 12.5 in an INT column.
constexpr SchemaColumn lines[] = {
    {"xid", PK},           {"line", TEXT},          {"aline_id", INT},          {"year", INT},
    {"project_id", INT},   {"processor_id", INT},   {"country_id", INT},        {"client_id", INT},
    {"projection_id", INT}, {"cdpcoords", INT},     {"numberofrecords", INT},   {"numberofgfps", INT},
    {"cdpgap", REAL},      {"numberofcdps", INT},   {"firstcdp", INT},          {"comment", TEXT},
    {"processingtype_id", INT}, {"mingfp", INT},    {"maxgfp", INT},            {"lastcdp", INT},
    {"gfpgap", INT},       {"stacked_segy", TEXT},  {"migrated_segy", TEXT}};
constexpr SchemaColumn cdpcoords[] = {{"line_id", INT}, {"cdpnumber", INT}, {"easting", INT}, {"northing", INT}};
constexpr SchemaColumn grids3d[] = {
    {"xid", PK},          {"project_id", INT},     {"teruletnev", TEXT},    {"pluszterul", TEXT},
    {"projection_id", INT}, {"nkm", INT},          {"numberofrecords", INT}, {"tracesperrecord", INT},
    {"il_binsize", INT},  {"xl_binsize", INT},     {"origoeast", INT},      {"origonorth", INT},
    {"il_easting", INT},  {"xl_easting", INT},     {"numberofbins", INT},   {"comment", TEXT}};
constexpr SchemaColumn poligons3d[] = {{"xid", PK}, {"project_id", INT}, {"inline", INT}, {"xline", INT}};
constexpr SchemaColumn borders[] = {
    {"projection_id", INT}, {"interval_id", INT}, {"ident", INT}, {"easting", INT}, {"northing", INT}};
constexpr SchemaColumn rivers[] = {
    {"projection_id", INT}, {"interval_id", INT}, {"river_id", INT}, {"easting", INT}, {"northing", INT}};
constexpr SchemaColumn alines[] = {
    {"xid", PK},           {"line", TEXT},          {"country_id", INT},     {"instrument_id", INT},
    {"contractor_id", INT}, {"projection_id", INT}, {"year", INT},           {"numberofrecords", INT},
    {"tracesperrecord", INT}, {"gfpgap", REAL},     {"numberofgfps", INT},   {"comment", TEXT},
    {"mingfp", INT},       {"maxgfp", INT},         {"numberofsources", INT}, {"minsrp", INT},
    {"maxsrp", INT},       {"gfplength", INT},      {"srplength", INT}};
constexpr SchemaColumn wells[] = {
    {"xid", PK},       {"well", TEXT},     {"country_id", INT}, {"projection_id", INT}, {"easting", INT},
    {"northing", INT}, {"e_bottom", INT},  {"n_bottom", INT},   {"comment", TEXT}};
constexpr SchemaColumn upholes[] = {
    {"xid", PK},          {"uphole", TEXT},   {"country_id", INT}, {"year", INT},       {"source", TEXT},
    {"projection_id", INT}, {"easting", INT}, {"northing", INT},   {"elevation", INT},  {"receiver", REAL},
    {"comment", TEXT},    {"vnysz", TEXT},    {"number", INT},     {"line", TEXT},      {"xline", TEXT},
    {"xpos", REAL},       {"numoflayers", INT}, {"control", TEXT}};
constexpr SchemaColumn uphole_layers[] = {{"uphole_id", INT}, {"dh", INT},         {"dt", INT},
                                          {"v", INT},         {"vnysz", TEXT},     {"number", INT}};
constexpr SchemaColumn projections[] = {{"xid", PK}, {"country_id", INT}, {"projection", TEXT}};
constexpr SchemaColumn sources[] = {{"source", TEXT}};
constexpr SchemaColumn processingtypes[] = {{"xid", PK}, {"processingtype", TEXT}};
constexpr SchemaColumn link3Dpps[] = {{"project_id", INT}, {"swath_id", INT}};
constexpr SchemaColumn ppLinkVSP[] = {{"project_id", INT}, {"avsp_id", INT}};
constexpr SchemaColumn rlLink2D[] = {{"rline_id", INT}, {"line_id", INT}};
constexpr SchemaColumn aprojects3D[] = {
    {"xid", PK},           {"project", TEXT},      {"country_id", INT}, {"contractor_id", INT},
    {"projection_id", INT}, {"instrument_id", INT}, {"year", INT},       {"comment", TEXT}};
constexpr SchemaColumn swathes[] = {
    {"xid", PK},             {"aproject_id", INT},     {"swath", TEXT},      {"numberofffids", INT},
    {"numberofsources", INT}, {"numberofreceivers", INT}, {"numberofrl", INT}, {"tracesperrecord", INT},
    {"gfpgap", INT},         {"comment", TEXT}};
constexpr SchemaColumn avsp[] = {
    {"xid", PK},         {"vsp_name", TEXT},   {"country_id", INT},  {"contractor_id", INT}, {"well_id", INT},
    {"type_id", INT},    {"source_id", INT},   {"year", INT},        {"offset", INT},        {"lowerdepth", INT},
    {"upperdepth", INT}, {"depthinterval", INT}, {"comment", TEXT}};
constexpr SchemaColumn contoures2D[] = {{"project_id", INT}, {"easting", INT}, {"northing", INT}};
constexpr SchemaColumn contoures3D[] = {{"project_id", INT}, {"easting", INT}, {"northing", INT}};
constexpr SchemaColumn permits[] = {{"xid", PK}, {"permit", TEXT}, {"country_id", INT}, {"projection_id", INT}};
constexpr SchemaColumn permits_coords[] = {{"permit_id", INT}, {"easting", INT}, {"northing", INT}};
constexpr SchemaColumn vspcoords[] = {{"vsp_id", INT}, {"easting", INT}, {"northing", INT}};
constexpr SchemaColumn table_user[] = {{"pid", INT}, {"tabla", TEXT}, {"user", TEXT}};

// Takes the column array by reference so that its length N is deduced: countries gives a count of
// 3, and adding a column to an array needs no second edit. The descriptor keeps only a pointer to
// the array, which must therefore have static storage, as the arrays above do.
template <size_t N> constexpr SchemaTable T(const char* name, const SchemaColumn (&cols)[N]) {
    return SchemaTable{name, cols, int(N)};
}

// The order here is the order of checking and of creation. The size has to be raised together with
// the list: one entry too many does not compile, but one too few does, and leaves a descriptor
// with a null name and no columns at the end.
constexpr std::array<SchemaTable, 36> kMain = {
    T("countries", countries),     T("processors", processors),
    T("users", users),             T("groups", groups),
    T("clients", clients),         T("contractors", contractors),
    T("instruments", instruments), T("ppLink", ppLink),
    T("projecttypes", projecttypes), T("projectcodes", projectcodes),
    T("projects", projects),       T("lines", lines),
    T("cdpcoords", cdpcoords),     T("grids3d", grids3d),
    T("poligons3d", poligons3d),   T("borders", borders),
    T("rivers", rivers),           T("alines", alines),
    T("wells", wells),             T("upholes", upholes),
    T("uphole_layers", uphole_layers), T("projections", projections),
    T("sources", sources),         T("processingtypes", processingtypes),
    T("link3Dpps", link3Dpps),     T("ppLinkVSP", ppLinkVSP),
    T("rlLink2D", rlLink2D),       T("aprojects3D", aprojects3D),
    T("swathes", swathes),         T("avsp", avsp),
    T("contoures2D", contoures2D), T("contoures3D", contoures3D),
    T("permits", permits),         T("permits_coords", permits_coords),
    T("vspcoords", vspcoords),     T("table_user", table_user)};

constexpr SchemaColumn spsHeaders[] = {{"aproject_id", INT}, {"id", INT}, {"line", TEXT}};
// receivers and sources share one column list.
constexpr SchemaColumn spsPoints[] = {
    {"aproject_id", INT},     {"id", INT},          {"line_name", INT},     {"point_number", INT},
    {"point_index", INT},     {"point_code", TEXT}, {"static_correction", INT}, {"point_depth", INT},
    {"seismic_datum", INT},   {"uphole_time", INT}, {"water_depth", INT},   {"easting", INT},
    {"northing", INT},        {"elevation", INT},   {"dayofyear", INT},     {"hhmmss", INT}};
constexpr SchemaColumn spsRelations[] = {
    {"aproject_id", INT},        {"id", INT},                 {"field_tape_number", TEXT},
    {"field_record_number", INT}, {"field_record_increment", INT}, {"instrument_code", TEXT},
    {"source_line_name", INT},   {"source_point_number", INT}, {"source_point_index", INT},
    {"from_channel", INT},       {"to_channel", INT},          {"channel_increment", INT},
    {"receiver_line_name", INT}, {"from_receiver", INT},       {"to_receiver", INT},
    {"receiver_index", INT},     {"rpoints", INT}};

// The main layout has a table called sources as well, with a single TEXT column against the
// sixteen here. A name alone therefore does not identify a descriptor, and the two layouts have
// separate look-ups. Receivers and sources point at the same column array, so a change to it
// alters both tables.
constexpr std::array<SchemaTable, 4> kSps = {T("headers", spsHeaders), T("receivers", spsPoints),
                                             T("sources", spsPoints), T("relations", spsRelations)};

// The temporary table belongs to the connection and disappears with it, so this list has to run on
// every opening, not just when a file is created. SQLite does not list temporary tables in
// sqlite_master, so receiverlist never shows up in the listing that CheckSchema reads. The indexes
// stay in the file, and IF NOT EXISTS makes running them again do nothing.
constexpr const char* kMainExtra[] = {
    "CREATE TEMPORARY TABLE IF NOT EXISTS receiverlist ( 'receiver' 'TEXT' )",
    "CREATE INDEX IF NOT EXISTS cdpcoords_line_id ON cdpcoords (line_id )",
    "CREATE INDEX IF NOT EXISTS lines_country_id ON lines (country_id )",
    "CREATE INDEX IF NOT EXISTS alines_xid ON alines ( xid )",
    "CREATE INDEX IF NOT EXISTS contoures2D_project_id ON contoures2D (project_id )"};
// A file's lines are looked up by name, mostly with the country and client they are compared under: the
// name first, so that a look-up by name alone uses it too.
constexpr const char* kNameIndexes[] = {
    "CREATE INDEX IF NOT EXISTS lines_line ON lines (line, country_id, client_id)",
    "CREATE INDEX IF NOT EXISTS alines_line ON alines (line, country_id)",
    // The wells, upholes and permits imports look each name up again inside their write.
    "CREATE INDEX IF NOT EXISTS wells_well ON wells (well, projection_id)",
    "CREATE INDEX IF NOT EXISTS upholes_uphole ON upholes (uphole, projection_id)",
    "CREATE INDEX IF NOT EXISTS permits_permit ON permits (permit, projection_id)"};
// Every import and statistic of a line or swath selects its rows by id.
constexpr const char* kSps2D[] = {"CREATE INDEX IF NOT EXISTS receivers_id ON receivers ( id )",
                                  "CREATE INDEX IF NOT EXISTS sources_id ON sources ( id )",
                                  "CREATE INDEX IF NOT EXISTS relations_id ON relations ( id )",
                                  "CREATE INDEX IF NOT EXISTS headers_id ON headers ( id )"};
// The columns are those of the 2D list, only the index names differ. IF NOT EXISTS looks at the
// name alone, so running both lists on one file would give each table two indexes on the same
// column.
constexpr const char* kSps3D[] = {"CREATE INDEX IF NOT EXISTS receivers_swath_id ON receivers (id )",
                                  "CREATE INDEX IF NOT EXISTS sources_swath_id ON sources (id )",
                                  "CREATE INDEX IF NOT EXISTS relations_swath_id ON relations (id )",
                                  "CREATE INDEX IF NOT EXISTS headers_swath_id ON headers (id )"};

// Compares with case, so "ppLink" is found and "pplink" is not, whereas hasTable ignores case. The
// pointer returned leads into the constant arrays and stays valid for the whole run; it is null
// for an unknown name.
const SchemaTable* find(std::span<const SchemaTable> tables, QStringView name) {
    for (const SchemaTable& t : tables)
        if (name == QLatin1String(t.name))
            return &t;
    return nullptr;
}

// The leading line break is there because this text is appended directly to a message that ends
// without one.
QString selectProper() { return QStringLiteral("\nSelect the proper database!"); }

} // namespace

namespace schema {

// The spans returned here and below view constants with static storage, so a caller may keep them.
std::span<const SchemaTable> MainSchema() { return kMain; }
std::span<const SchemaTable> SpsSchema() { return kSps; }
const SchemaTable* findMainTable(QStringView name) { return find(kMain, name); }
const SchemaTable* findSpsTable(QStringView name) { return find(kSps, name); }
std::span<const char* const> MainExtraStatements() { return kMainExtra; }
std::span<const char* const> Sps2DIndexStatements() { return kSps2D; }
std::span<const char* const> Sps3DIndexStatements() { return kSps3D; }

// The statements for reference columns come first, the name indexes after them. The list is built
// anew on each call.
QStringList MainIndexStatements() {
    QStringList statements = db::ReferenceIndexStatements();
    for (const char* statement : kNameIndexes)
        statements << QString::fromLatin1(statement);
    return statements;
}

// Missing indexes are no error for the caller, so the error text the connection had before is put
// back at the end. The inner block ends the life of the transaction before that, so whatever its
// destructor leaves in m_errorText is overwritten as well.
void CreateMainIndexes(CSqliteDB& db) {
    const QString kept = db.m_errorText;
    {
        Transaction transaction(db);
        if (transaction.ok()) {
            // Once they exist, one call checks them all. Otherwise one at a time: a statement that fails (the
            // file is read-only or locked, or holds a table of that name) leaves the others to be made.
            const QStringList statements = MainIndexStatements();
            // After a failure the loop starts again from the first statement, not from the one
            // that failed. For a name index that already exists, IF NOT EXISTS turns the
            // repetition into nothing. The results inside the loop are ignored on purpose: each
            // statement stands for itself.
            if (db.Execute(statements.join(QLatin1Char(';'))) != db::SQLITE_OK)
                for (const QString& statement : statements)
                    db.Execute(statement);
            // Reached even when some statements failed, so that the indexes that could be made are
            // kept.
            transaction.commit();
        }
    }
    db.m_errorText = kept;
}

// For countries this gives "CREATE TABLE IF NOT EXISTS countries ( 'xid' INTEGER PRIMARY KEY ASC,
// 'country' TEXT, 'country_code' TEXT)". CompareTable later reads such a text back by cutting at
// the first closing parenthesis and at commas, so a descriptor's type must contain neither: a type
// like VARCHAR(20) would end the column list early.
QString CreateStatement(const SchemaTable& table) {
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (").arg(table.tableName());
    for (int k = 0; k < table.count; ++k) {
        sql += QStringLiteral(" '%1' %2").arg(table.columnName(k), QString::fromLatin1(table.columns[k].type));
        if (k + 1 < table.count)
            sql += QLatin1Char(',');
    }
    sql += QLatin1Char(')');
    return sql;
}

// The column numbers follow from kMasterListing: sqlite_master has type, name, tbl_name, rootpage
// and sql, and the rowid selected in front moves name to 2 and sql to 5. A change to that query
// has to be repeated here.
TableComparison CompareTable(const CSqliteDBRecordSet& listing, const SchemaTable& table) {
    const QString name = table.tableName();
    QStringView create;
    bool found = false;
    for (int r = 0; r < listing.GetRowCount(); ++r) {
        if (listing.columnCount() > 5 && listing.cell(r, 2) == name) {
            create = listing.cell(r, 5);
            found = true;
            break;
        }
    }
    // A row with an empty CREATE text counts as missing too, since there is nothing to compare.
    if (!found || create.isEmpty())
        return {TableState::Missing, QString()};

    // The column list is what lies between the first opening and the first closing parenthesis.
    // Without a closing one after it, everything behind the opening one is taken; without an
    // opening one the body stays empty.
    const qsizetype open = create.indexOf(QLatin1Char('('));
    const qsizetype close = create.indexOf(QLatin1Char(')'));
    QString body;
    if (open >= 0)
        body = (close > open ? create.mid(open + 1, close - open - 1) : create.mid(open + 1)).toString();
    // Quotes, brackets and line breaks are dropped so that 'xid', [xid] and xid count as the same
    // name, however the file's CREATE text was laid out.
    body.remove(QLatin1Char('\''));
    body.remove(QLatin1Char('\n'));
    body.remove(QLatin1Char('\r'));
    body.remove(QLatin1Char(']'));
    body.remove(QLatin1Char('['));

    QStringList pieces;
    const int count = SplitString(pieces, body, QLatin1Char(','), 1);
    // The count has to be exact, so a table with an additional column is refused as well:
    // countries with four columns reports "is 4 should be: 3." Past this test count equals
    // table.count, which keeps k within table.columns in the loop below.
    if (count != table.count)
        return {TableState::ColumnCount,
                QStringLiteral("Number of columns in table '%1' is %2 should be: %3.")
                        .arg(name)
                        .arg(count)
                        .arg(table.count) +
                    selectProper()};
    // Only the first word of each piece is compared, so "xid INTEGER PRIMARY KEY ASC" and "xid
    // INT" both match xid. The first position that differs ends the check, and the message names
    // the column expected there: a countries table stored as xid, country_code, country fails at k
    // = 1 and reports country.
    for (int k = 0; k < count; ++k) {
        QStringList words;
        SplitString(words, pieces[k], QLatin1Char(' '), 0);
        // A piece without a word cannot come from a valid CREATE text: it matches no column.
        if (words.isEmpty() || words.first() != table.columnName(k))
            return {TableState::FieldMismatch,
                    QStringLiteral("Field '%1' not specified in table %2!").arg(table.columnName(k), name) +
                        selectProper()};
    }
    return {TableState::Match, QString()};
}

// Sets message only when it returns 0. The listing may be older than the file: CheckSchema passes
// the one it read before its transaction, in which the table is still missing, so control gets
// past the switch to the CREATE. If another connection has made the table meanwhile, IF NOT EXISTS
// lets the statement succeed.
int CheckTable(CSqliteDB& db, const CSqliteDBRecordSet& listing, const SchemaTable& table, QString& message) {
    const TableComparison cmp = CompareTable(listing, table);
    switch (cmp.state) {
    case TableState::Match:
        return 1;
    case TableState::ColumnCount:
    case TableState::FieldMismatch:
        message = cmp.message;
        return 0;
    case TableState::Missing:
        break;
    }
    const QString sql = CreateStatement(table);
    if (db.Execute(sql) == db::SQLITE_OK)
        return 1;
    // The statement goes in front of the engine's text so that the message shows which table could
    // not be made.
    message = QStringLiteral("%1\n%2").arg(sql, db.m_errorText);
    return 0;
}

// Only the tables of the given layout are looked at, so other tables in the file do no harm. When
// several tables differ, message names the first one in layout order.
int CheckSchema(CSqliteDB& db, std::span<const SchemaTable> tables, QString& message) {
    const std::unique_ptr<CSqliteDBRecordSet> listingSet = db::CreateRecordSet();
    CSqliteDBRecordSet& listing = *listingSet;
    const QString listSql = QString::fromLatin1(kMasterListing);
    if (listing.Query(listSql, db) != CSqliteDBRecordSet::SRS_OK) {
        message = QStringLiteral("%1\n%2").arg(listSql, listing.m_errorText);
        return 0;
    }
    // First every table that exists, without writing anything.
    std::vector<const SchemaTable*> missing;
    for (const SchemaTable& table : tables) {
        const TableComparison cmp = CompareTable(listing, table);
        if (cmp.state == TableState::Missing) {
            // The pointers lead into the caller's span and are used only within this call.
            missing.push_back(&table);
        } else if (cmp.state != TableState::Match) {
            message = cmp.message;
            return 0;
        }
    }
    // Returning before any transaction is opened lets a complete file pass even if it cannot be
    // written.
    if (missing.empty())
        return 1;
    // All missing tables share one transaction, so a file does not end up with half a layout when
    // a later CREATE fails. BEGIN and COMMIT stand in the messages where other failures show their
    // SQL.
    Transaction transaction(db);
    if (!transaction.ok()) {
        message = QStringLiteral("BEGIN\n%1").arg(transaction.errorText());
        return 0;
    }
    for (const SchemaTable* table : missing) {
        // CheckTable has already filled message. Leaving without a commit hands the end of the
        // transaction to its destructor.
        if (CheckTable(db, listing, *table, message) != 1)
            return 0;
    }
    // COMMIT can fail by itself, for example on a full disk or a lock held by another connection,
    // so success is reported only after its result is known.
    if (transaction.commit() != db::SQLITE_OK) {
        message = QStringLiteral("COMMIT\n%1").arg(transaction.errorText());
        return 0;
    }
    return 1;
}

// The name is bound, not inserted into the SQL, so any text may be passed. NOCASE follows SQLite's
// own handling of table names. Views do not count, and a query that fails also gives false, so
// false does not prove that the table is absent.
bool hasTable(CSqliteDB& db, const QString& table) {
    Statement st(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    st.bind(1, table);
    const std::unique_ptr<CSqliteDBRecordSet> rows = db::CreateRecordSet();
    return rows->Query(st) == CSqliteDBRecordSet::SRS_OK && rows->GetRowCount() > 0;
}

bool hasColumn(CSqliteDB& db, const QString& table, const QString& column) {
    if (!hasTable(db, table))
        return false;
    const std::unique_ptr<CSqliteDBRecordSet> infoSet = db::CreateRecordSet();
    CSqliteDBRecordSet& info = *infoSet;
    if (info.Query(QStringLiteral("PRAGMA table_info(%1)").arg(db::quoteIdentifier(table)), db) !=
        CSqliteDBRecordSet::SRS_OK)
        return false;
    // Column 1 of table_info is the column's name, column 0 its position.
    for (int r = 0; r < info.GetRowCount(); ++r)
        if (info.cell(r, 1).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace schema
