// CzelmorApp: statements with error boxes, query helpers, the lookup caches and their look-ups.
#include "app/zelmorApp.h"

#include "db/Statement.h"

// Runs SQL on the program's SQLite connections, shows a box with the statement and the error when
// it fails, and reports 1 or 0. Thin wrappers pick the connection and, for queries, one of two
// shared result sets, so a result lasts only until the next query into the same set, whatever
// database that one reads. Id and name tables of the main database are read into sets of their
// own, each with an index, and look-ups then run no SQL: load the caches first, and again after a
// table changes.
int CzelmorApp::Execute(CSqliteDB& db, const QString& sql, const QString& prefix) {
    if (db.Execute(sql) == db::SQLITE_OK) return 1;
    ShowMessage(QStringLiteral("%1%2\n%3").arg(prefix, sql, db.m_errorText));
    return 0;
}

// Values are bound instead of being pasted into the text, so a quote in a name cannot break the
// statement. The error box shows the placeholders, not the values.
int CzelmorApp::Execute(CSqliteDB& db, const QString& sql, const std::vector<db::SqlValue>& values,
                        const QString& prefix) {
    // ok() is asked after preparing and again after binding, so exec() runs only when both went
    // well. A failure at any of the three steps falls through to the same message, which takes its
    // text from the statement.
    Statement statement(db, sql);
    if (statement.ok()) {
        statement.bindAll(values);
        if (statement.ok() && statement.exec() == db::SQLITE_OK) return 1;
    }
    ShowMessage(QStringLiteral("%1%2\n%3").arg(prefix, sql, statement.errorText()));
    return 0;
}

int CzelmorApp::ExecuteMainSql(QString sql) {
    return Execute(*m_mainDb, sql, QString());
}

int CzelmorApp::ExecuteSps2DSql(QString sql) {
    return Execute(*m_sps2DDb, sql, QStringLiteral("sps2D: "));
}

int CzelmorApp::ExecuteSps3DSql(QString sql) {
    return Execute(*m_sps3DDb, sql, QString());
}

int CzelmorApp::ExecuteUniteSourceSql(QString sql) {
    return Execute(*m_uniteSourceDb, sql, QString());
}

int CzelmorApp::ExecuteMainSql(const QString& sql, const std::vector<db::SqlValue>& values) {
    return Execute(*m_mainDb, sql, values, QString());
}

int CzelmorApp::ExecuteSps2DSql(const QString& sql, const std::vector<db::SqlValue>& values) {
    return Execute(*m_sps2DDb, sql, values, QStringLiteral("sps2D: "));
}

int CzelmorApp::ExecuteSps3DSql(const QString& sql, const std::vector<db::SqlValue>& values) {
    return Execute(*m_sps3DDb, sql, values, QString());
}

// A result of 1 says that the query ran, not that it found rows: callers must still check the row
// count.
int CzelmorApp::Query(CSqliteDBRecordSet& set, CSqliteDB& db, const QString& sql) {
    if (set.Query(sql, db, 0, INT_MAX) == CSqliteDBRecordSet::SRS_OK) return 1;
    ShowMessage(QStringLiteral("%1\n%2").arg(sql, set.m_errorText));
    return 0;
}

int CzelmorApp::Query(CSqliteDBRecordSet& set, CSqliteDB& db, const QString& sql,
                      const std::vector<db::SqlValue>& values) {
    Statement statement(db, sql);
    // There is no early return for a statement that failed to prepare: it goes to the set as well,
    // because both the result tested and the text shown come from the set.
    if (statement.ok()) statement.bindAll(values);
    if (set.Query(statement, 0, INT_MAX) == CSqliteDBRecordSet::SRS_OK) return 1;
    ShowMessage(QStringLiteral("%1\n%2").arg(sql, set.m_errorText));
    return 0;
}

int CzelmorApp::QueryMainSql(QString sql) {
    return Query(*m_querySet, *m_mainDb, sql);
}
// Fills the second set, so a caller walking the rows of m_querySet can ask the main database more
// without losing them.
int CzelmorApp::QueryMainSql2(QString sql) {
    return Query(*m_querySet2, *m_mainDb, sql);
}
// This goes into m_querySet2, whereas QuerySps3DSql fills m_querySet: it spares the rows of
// QueryMainSql but overwrites those of QueryMainSql2.
int CzelmorApp::QuerySps2DSql(QString sql) {
    return Query(*m_querySet2, *m_sps2DDb, sql);
}
int CzelmorApp::QuerySps3DSql(QString sql) {
    return Query(*m_querySet, *m_sps3DDb, sql);
}
int CzelmorApp::QuerySeparate2DSql(QString sql) {
    return Query(*m_querySet, *m_separate2DDb, sql);
}
int CzelmorApp::QuerySeparate3DSql(QString sql) {
    return Query(*m_querySet, *m_separate3DDb, sql);
}
int CzelmorApp::QuerySeparate2DSql2(QString sql) {
    return Query(*m_querySet2, *m_separate2DDb, sql);
}
int CzelmorApp::QuerySeparate3DSql2(QString sql) {
    return Query(*m_querySet2, *m_separate3DDb, sql);
}
int CzelmorApp::QueryUniteSourceSql(QString sql) {
    return Query(*m_querySet, *m_uniteSourceDb, sql);
}

int CzelmorApp::QueryMainSql(const QString& sql, const std::vector<db::SqlValue>& values) {
    return Query(*m_querySet, *m_mainDb, sql, values);
}

int CzelmorApp::QueryMainSql2(const QString& sql, const std::vector<db::SqlValue>& values) {
    return Query(*m_querySet2, *m_mainDb, sql, values);
}

int CzelmorApp::QuerySps2DSql(const QString& sql, const std::vector<db::SqlValue>& values) {
    return Query(*m_querySet2, *m_sps2DDb, sql, values);
}

int CzelmorApp::QuerySps3DSql(const QString& sql, const std::vector<db::SqlValue>& values) {
    return Query(*m_querySet, *m_sps3DDb, sql, values);
}

// ----- lookup caches

int CzelmorApp::LoadCache(CSqliteDBRecordSet& cache, app::CacheIndex& index, const char* sql) {
    m_sql = QString::fromLatin1(sql);
    const int loaded = Query(cache, *m_mainDb, m_sql);
    // Rebuilt also after a failure: the index must describe whatever the set now holds.
    index.rebuild(cache);
    return loaded;
}

// The column order is a rule for every cache loaded here: rowid in column 0, the name in column 1.
// Lookup relies on it.
int CzelmorApp::LoadCountries() {
    return LoadCache(*m_countrySet, m_countryIndex, "SELECT rowid, country FROM countries");
}

int CzelmorApp::LoadProjections() {
    return LoadCache(*m_projectionSet, m_projectionIndex, "SELECT rowid, projection FROM projections");
}

int CzelmorApp::LoadClients() {
    return LoadCache(*m_clientSet, m_clientIndex, "SELECT rowid, client FROM clients");
}

int CzelmorApp::LoadProcessors() {
    return LoadCache(*m_processorSet, m_processorIndex, "SELECT rowid, processor FROM processors");
}

int CzelmorApp::LoadProcessingTypes() {
    return LoadCache(*m_processingTypeSet, m_processingTypeIndex,
                     "SELECT rowid, processingtype FROM processingtypes");
}

int CzelmorApp::LoadContractors() {
    return LoadCache(*m_contractorSet, m_contractorIndex, "SELECT rowid, contractor FROM contractors");
}

int CzelmorApp::LoadInstruments() {
    return LoadCache(*m_instrumentSet, m_instrumentIndex, "SELECT rowid, instrument FROM instruments");
}

// && stops at the first table that cannot be read, so only one error box appears and the caches
// after it are not reloaded.
int CzelmorApp::LoadLookupCaches() {
    return LoadCountries() && LoadProjections() && LoadClients() && LoadProcessors() &&
                   LoadProcessingTypes() && LoadContractors() && LoadInstruments()
               ? 1
               : 0;
}

// Serves both directions: keyColumn is the column searched, 0 for an id and 1 for a name. A
// look-up also moves the set's current row, which code reading that row must allow for.
QString CzelmorApp::Lookup(CSqliteDBRecordSet& cache, app::CacheIndex& index, int keyColumn,
                           const QString& key) {
    const int row = index.find(cache, keyColumn, key);
    // With 5 rows a miss leaves row 4 current; an empty set gets 0, not -1.
    if (row < 0) {
        // Like a scan that found nothing: the current row is left on the last row.
        cache.m_currentRow = cache.GetRowCount() > 0 ? cache.GetRowCount() - 1 : 0;
        return QString();
    }
    cache.m_currentRow = row;
    // 1 - keyColumn swaps 0 and 1: an id found in column 0 yields the name in column 1, a name
    // yields the rowid as text.
    return cache.cell(row, 1 - keyColumn).toString();
}

// An unknown id gives an empty string without a message, just as an empty stored name would.
QString CzelmorApp::GetCountryName(QString id) {
    return Lookup(*m_countrySet, m_countryIndex, 0, id);
}
QString CzelmorApp::GetCountryId(QString name) {
    return Lookup(*m_countrySet, m_countryIndex, 1, name);
}
QString CzelmorApp::GetProjectionName(QString id) {
    return Lookup(*m_projectionSet, m_projectionIndex, 0, id);
}
QString CzelmorApp::GetProjectionId(QString name) {
    return Lookup(*m_projectionSet, m_projectionIndex, 1, name);
}
QString CzelmorApp::GetClientName(QString id) {
    return Lookup(*m_clientSet, m_clientIndex, 0, id);
}
QString CzelmorApp::GetClientId(QString name) {
    return Lookup(*m_clientSet, m_clientIndex, 1, name);
}
QString CzelmorApp::GetContractorName(QString id) {
    return Lookup(*m_contractorSet, m_contractorIndex, 0, id);
}
QString CzelmorApp::GetContractorId(QString name) {
    return Lookup(*m_contractorSet, m_contractorIndex, 1, name);
}
QString CzelmorApp::GetProcessorName(QString id) {
    return Lookup(*m_processorSet, m_processorIndex, 0, id);
}
QString CzelmorApp::GetProcessorId(QString name) {
    return Lookup(*m_processorSet, m_processorIndex, 1, name);
}
QString CzelmorApp::GetProcessingTypeName(QString id) {
    return Lookup(*m_processingTypeSet, m_processingTypeIndex, 0, id);
}
QString CzelmorApp::GetProcessingTypeId(QString name) {
    return Lookup(*m_processingTypeSet, m_processingTypeIndex, 1, name);
}
QString CzelmorApp::GetInstrumentName(QString id) {
    return Lookup(*m_instrumentSet, m_instrumentIndex, 0, id);
}
QString CzelmorApp::GetInstrumentId(QString name) {
    return Lookup(*m_instrumentSet, m_instrumentIndex, 1, name);
}
