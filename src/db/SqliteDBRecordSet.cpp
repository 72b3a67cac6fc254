#include "db/SqliteDBRecordSet.h"

#include "db/Schema.h"
#include "db/ReadOnlyAuthorizer.h"
#include "db/Statement.h"
#include "platform/Progress.h"

#include <cstdlib>
#include <cstring>
#include <limits>

using namespace db;

namespace {

QString fromUtf16(const void* text) {
    return text ? QString::fromUtf16(static_cast<const char16_t*>(text)) : QString();
}

// True when text holds nothing but blanks, semicolons and comments.
bool onlyTrailingNoise(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace() || c == QLatin1Char(';')) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            while (i < n && text[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return true;
            i = end + 2;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

template <typename T> bool CSqliteDBRecordSet::Buffer<T>::reserve(std::size_t wanted) {
    if (wanted <= capacity)
        return true;
    const std::size_t grown = std::max<std::size_t>(wanted, capacity ? capacity * 2 : 1024);
    void* moved = std::realloc(data, grown * sizeof(T));
    if (!moved)
        return false;
    data = static_cast<T*>(moved);
    capacity = grown;
    return true;
}

template <typename T> void CSqliteDBRecordSet::Buffer<T>::release() {
    std::free(data);
    data = nullptr;
    size = capacity = 0;
}

CSqliteDBRecordSet::~CSqliteDBRecordSet() {
    m_arena.release();
    m_offsets.release();
}

bool CSqliteDBRecordSet::Clear() {
    if (m_isEmpty)
        return true;
    m_arena.release();
    m_offsets.release();
    m_edited.clear();
    m_nullCells.clear();
    m_columnTypes.clear();
    m_columnNames.clear();
    m_columnCount = 0;
    m_currentRow = 0;
    m_rowCount = 0;
    m_isEmpty = true;
    return false;
}

char16_t* CSqliteDBRecordSet::takeText() {
    char16_t* block = m_arena.data;
    m_arena = {};
    Clear();
    return block;
}

QStringView CSqliteDBRecordSet::item(int column) const {
    if (m_isEmpty || m_currentRow < 0 || m_currentRow >= m_rowCount || column < 0 || column >= m_columnCount)
        return QStringView();
    return cell(m_currentRow, column);
}

QStringView CSqliteDBRecordSet::cell(int row, int column) const {
    const std::size_t i = std::size_t(row) * std::size_t(m_columnCount) + std::size_t(column);
    if (!m_edited.empty()) {
        auto it = m_edited.find(i);
        if (it != m_edited.end())
            return it->second;
    }
    const std::uint32_t begin = m_offsets.data[i];
    return QStringView(m_arena.data + begin, qsizetype(m_offsets.data[i + 1] - begin));
}

bool CSqliteDBRecordSet::isNullCell(int row, int column) const {
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= m_columnCount) return false;
    const std::size_t i = std::size_t(row) * std::size_t(m_columnCount) + std::size_t(column);
    if (i >= m_nullCells.size() || !m_nullCells[i]) return false;
    return m_edited.find(i) == m_edited.end();
}

void CSqliteDBRecordSet::setCell(int row, int column, const QString& text) {
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_columnCount)
        return;
    m_edited[std::size_t(row) * std::size_t(m_columnCount) + std::size_t(column)] = text;
}

void CSqliteDBRecordSet::beginRows(int columns) {
    m_tooLarge = false;
    m_columnCount = columns;
    m_offsets.size = 0;
    m_arena.size = 0;
    m_nullCells.clear();
    if (!m_offsets.reserve(1))
        m_tooLarge = true;
    else
        m_offsets.data[m_offsets.size++] = 0;
}

void CSqliteDBRecordSet::appendCell(const char16_t* text, qsizetype length) {
    const std::size_t used = m_arena.size;
    if (used + std::size_t(length) > std::numeric_limits<std::uint32_t>::max() ||
        !m_arena.reserve(used + std::size_t(length)) || !m_offsets.reserve(m_offsets.size + 1)) {
        m_tooLarge = true;
        return;
    }
    if (length > 0) {
        std::memcpy(m_arena.data + used, text, std::size_t(length) * sizeof(char16_t));
        m_arena.size = used + std::size_t(length);
    }
    m_offsets.data[m_offsets.size++] = std::uint32_t(m_arena.size);
    if (!text) {
        const std::size_t cell = m_offsets.size - 2;
        if (m_nullCells.size() <= cell) m_nullCells.resize(cell + 1);
        m_nullCells[cell] = true;
    }
}

int CSqliteDBRecordSet::materialise(CSqliteDB& db, sqlite3_stmt* stmt, int skip, int maxRows, bool finalize) {
    const SqliteApi* api = db.Api();
    const int columns = api->column_count(stmt);
    for (int c = 0; c < columns; ++c)
        m_columnNames.append(fromUtf16(api->column_name16(stmt, c)));
    m_columnCount = int(m_columnNames.size());
    if (m_columnCount == 0) {
        if (finalize)
            api->finalize(stmt);
        else
            api->reset(stmt);
        return SRS_NO_COLUMNS;
    }
    m_isEmpty = false;
    m_tooLarge = false;
    beginRows(m_columnCount);
    int rc;
    long long seen = 0;
    while (m_rowCount < maxRows && (rc = api->step(stmt)) == SQLITE_ROW) {
        if (seen++ < skip)
            continue;
        if (m_rowCount == 0)
            for (int c = 0; c < m_columnCount; ++c)
                m_columnTypes.push_back(unsigned(api->column_type(stmt, c)));
        for (int c = 0; c < m_columnCount; ++c) {
            const auto* text = static_cast<const char16_t*>(api->column_text16(stmt, c));
            const int bytes = text ? api->column_bytes16(stmt, c) : 0;
            appendCell(text, bytes / 2);
        }
        if (m_tooLarge)
            break;
        ++m_rowCount;
    }
    m_currentRow = 0;
    const int end = finalize ? api->finalize(stmt) : api->reset(stmt);
    if (m_tooLarge) {
        // Drop a partly copied row so that every kept row is whole.
        m_offsets.size = std::size_t(m_rowCount) * std::size_t(m_columnCount) + 1;
        m_errorText = QStringLiteral("The query result is too large to keep in memory");
        return SRS_FINALIZE_FAILED;
    }
    if (end != SQLITE_OK) {
        m_errorText = db.EngineMessage();
        return SRS_FINALIZE_FAILED;
    }
    db.NoteStatementSucceeded();
    return SRS_OK;
}

int CSqliteDBRecordSet::Query(const QString& sql, CSqliteDB& db, int skip, int maxRows) {
    if (!db.m_libraryLoaded) {
        m_errorText = QStringLiteral("Can't load sqlite library");
        return SRS_NO_LIBRARY;
    }
    // A networked connection has no local handle: only a networked set can query it.
    if (!db.IsOpen() || !db.CanPrepare()) {
        m_errorText = QStringLiteral("Database not connected");
        return SRS_NOT_CONNECTED;
    }
    // A kept connection reads the file as it is now (its opening again may fill this very set).
    const platform::Status taken = db.m_takenByReadOnly ? platform::Status() : db.TakeUpBeforeUse();
    Clear();
    if (db.m_takenByReadOnly) {
        m_errorText = CSqliteDB::TakenMessage();
        return SRS_PREPARE_FAILED;
    }
    if (!taken) {
        m_errorText = taken.message();
        return SRS_PREPARE_FAILED;
    }
    if (!db.IsOpen()) {
        m_errorText = QStringLiteral("Database not connected");
        return SRS_NOT_CONNECTED;
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc = db.Api()->prepare16(db.m_db, sql.utf16(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK || !stmt) {
        m_errorText = rc != SQLITE_OK ? db.EngineMessage() : QStringLiteral("not an SQL statement");
        if (stmt)
            db.Api()->finalize(stmt);
        return SRS_PREPARE_FAILED;
    }
    return materialise(db, stmt, skip, maxRows, true);
}

int CSqliteDBRecordSet::Query(Statement& statement, int skip, int maxRows) {
    CSqliteDB& db = statement.db();
    if (!db.m_libraryLoaded) {
        m_errorText = QStringLiteral("Can't load sqlite library");
        return SRS_NO_LIBRARY;
    }
    if (!db.IsOpen()) {
        m_errorText = QStringLiteral("Database not connected");
        return SRS_NOT_CONNECTED;
    }
    if (!db.CanPrepare())
        return Query(statement.renderedSql(), db, skip, maxRows);
    Clear();
    if (!statement.ok() || !statement.handle()) {
        m_errorText = statement.errorText();
        return SRS_PREPARE_FAILED;
    }
    if (db.m_takenByReadOnly) {
        m_errorText = CSqliteDB::TakenMessage();
        return SRS_PREPARE_FAILED;
    }
    return materialise(db, statement.handle(), skip, maxRows, false);
}

int CSqliteDBRecordSet::QueryReadOnly(const QString& sql, CSqliteDB& db, platform::Progress* progress) {
    if (!db.m_libraryLoaded) {
        m_errorText = QStringLiteral("Can't load sqlite library");
        return SRS_NO_LIBRARY;
    }
    if (!db.IsOpen()) {
        m_errorText = QStringLiteral("Database not connected");
        return SRS_NOT_CONNECTED;
    }
    const QString refused = QStringLiteral("Only a single SELECT statement may be run here");
    if (!db.CanPrepare()) {
        // The server runs whatever it gets: the text is checked here first, on a local copy of the layout.
        Clear();
        const QString why = CheckReadOnlyText(sql, db.LibraryPath());
        if (!why.isEmpty()) {
            m_errorText = why;
            return SRS_PREPARE_FAILED;
        }
        return Query(sql, db);
    }
    Clear();
    if (db.m_takenByReadOnly) {
        m_errorText = CSqliteDB::TakenMessage();
        return SRS_PREPARE_FAILED;
    }
    // A listing or a count reads the file now on disk, as every other statement of a kept connection: one
    // put back by a rename is opened afresh before the authorizer is installed on the connection.
    if (const platform::Status taken = db.TakeUpBeforeUse(); !taken) {
        m_errorText = taken.message();
        return SRS_PREPARE_FAILED;
    }
    if (!db.IsOpen()) {
        m_errorText = QStringLiteral("Database not connected");
        return SRS_NOT_CONNECTED;
    }
    const SqliteApi* api = db.Api();
    // The authorizer stays until the statement is finalized: a function that prepares SQL of its own
    // while the statement steps is checked as well.
    ReadOnlyAuthorizer guard(db, progress);
    if (!guard.ok()) {
        m_errorText = refused;
        return SRS_PREPARE_FAILED;
    }
    sqlite3_stmt* stmt = nullptr;
    const void* tail = nullptr;
    const int rc = api->prepare16_v2(db.m_db, sql.utf16(), -1, &stmt, &tail);
    if (rc != SQLITE_OK || !stmt) {
        m_errorText = rc != SQLITE_OK ? db.EngineMessage() : refused;
        if (stmt)
            api->finalize(stmt);
        return SRS_PREPARE_FAILED;
    }
    const auto* rest = static_cast<const char16_t*>(tail);
    if (rest && !onlyTrailingNoise(QStringView(rest))) {
        api->finalize(stmt);
        m_errorText = refused;
        return SRS_PREPARE_FAILED;
    }
    const int result = materialise(db, stmt, 0, INT_MAX, true);
    if (guard.cancelled()) {
        Clear();
        m_errorText = QStringLiteral("Cancelled");
        return SRS_CANCELLED;
    }
    return result;
}

QString CSqliteDBRecordSet::CheckReadOnlyText(const QString& sql, const QString& library) {
    const QString refused = QStringLiteral("Only a single SELECT statement may be run here");
    CSqliteDB layout(library);
    if (!layout.m_libraryLoaded) return QStringLiteral("Can't load sqlite library");
    if (layout.Open(QStringLiteral(":memory:"), QString()) != 0) return layout.m_errorText;
    QString message;
    if (schema::CheckSchema(layout, schema::MainSchema(), message) != 1) return message;
    for (const char* statement : schema::MainExtraStatements())
        if (layout.Execute(QString::fromLatin1(statement)) != SQLITE_OK) return layout.m_errorText;
    // Prepared under the authorizer and finalized without a step: nothing of it runs here.
    const SqliteApi* api = layout.Api();
    sqlite3_stmt* stmt = nullptr;
    const void* tail = nullptr;
    api->set_authorizer(layout.m_db, &db::readOnlyAuthorizer, nullptr);
    const int rc = api->prepare16_v2(layout.m_db, sql.utf16(), -1, &stmt, &tail);
    QString why;
    if (rc != SQLITE_OK || !stmt) {
        why = rc != SQLITE_OK ? layout.EngineMessage() : refused;
    } else {
        const auto* rest = static_cast<const char16_t*>(tail);
        if (rest && !onlyTrailingNoise(QStringView(rest))) why = refused;
    }
    if (stmt) api->finalize(stmt);
    api->set_authorizer(layout.m_db, nullptr, nullptr);
    layout.Close();
    return why;
}
