#include "db/ListedRow.h"

#include "db/SqliteApi.h"
#include "db/SqliteDB.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace db {

namespace {

// One file's count, kept for the whole run so that a connection's count can point at it.
struct OwnFileCount {
    std::atomic<std::uint64_t> commits{0};
};

// One open connection's count; the engine calls the hook with its address.
struct OwnConnectionCount {
    OwnFileCount* file = nullptr;
    std::atomic<std::uint64_t> commits{0};
    // The files attached to the connection whose commits count as well (CountOwnCommitsAlsoOn).
    std::vector<OwnFileCount*> attached;
};

struct OwnCommitRegistry {
    std::mutex mutex;
    std::map<QString, std::unique_ptr<OwnFileCount>> files;
    std::map<sqlite3*, std::unique_ptr<OwnConnectionCount>> connections;
    std::map<int, std::function<void()>> listeners;
    int lastListener = 0;
    std::atomic<int> listenerCount{0};
    std::atomic<bool> notifying{false};
};

OwnCommitRegistry& ownCommitRegistry() {
    static OwnCommitRegistry* const r = new OwnCommitRegistry; // outlives every connection closed at exit
    return *r;
}

QString ownCommitFileKey(const QString& file) {
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

void notifyOwnCommitListeners() {
    OwnCommitRegistry& r = ownCommitRegistry();
    r.notifying = false;
    std::vector<std::function<void()>> listeners;
    {
        const std::lock_guard<std::mutex> lock(r.mutex);
        for (const auto& [id, listener] : r.listeners)
            listeners.push_back(listener);
    }
    for (const std::function<void()>& listener : listeners)
        listener();
}

// Runs inside the engine's commit: it only counts, and leaves the listeners for the event loop.
int onOwnCommit(void* context) {
    auto* count = static_cast<OwnConnectionCount*>(context);
    ++count->commits;
    ++count->file->commits;
    for (OwnFileCount* attached : count->attached)
        ++attached->commits;
    OwnCommitRegistry& r = ownCommitRegistry();
    if (r.listenerCount.load() > 0 && !r.notifying.exchange(true)) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &notifyOwnCommitListeners, Qt::QueuedConnection);
        else
            r.notifying = false;
    }
    return 0; // the commit goes on
}

OwnConnectionCount* ownCommitCountOf(const CSqliteDB& db) {
    if (!db.IsOpen() || !db.m_db) return nullptr;
    OwnCommitRegistry& r = ownCommitRegistry();
    const auto it = r.connections.find(db.m_db);
    return it == r.connections.end() ? nullptr : it->second.get();
}

} // namespace

void CountOwnCommits(CSqliteDB& db, sqlite3* handle, const QString& file) {
    const SqliteApi* api = db.Api();
    if (!api || !api->commit_hook || !handle) return;
    OwnCommitRegistry& r = ownCommitRegistry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    std::unique_ptr<OwnFileCount>& fileCount = r.files[ownCommitFileKey(file)];
    if (!fileCount) fileCount = std::make_unique<OwnFileCount>();
    auto count = std::make_unique<OwnConnectionCount>();
    count->file = fileCount.get();
    api->commit_hook(handle, &onOwnCommit, count.get());
    r.connections[handle] = std::move(count);
}

void StopCountingOwnCommits(sqlite3* handle) {
    OwnCommitRegistry& r = ownCommitRegistry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    r.connections.erase(handle);
}

void CountOwnCommitsAlsoOn(CSqliteDB& db, const QString& file) {
    OwnCommitRegistry& r = ownCommitRegistry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    OwnConnectionCount* count = ownCommitCountOf(db);
    if (!count || file.isEmpty()) return;
    std::unique_ptr<OwnFileCount>& fileCount = r.files[ownCommitFileKey(file)];
    if (!fileCount) fileCount = std::make_unique<OwnFileCount>();
    count->attached.push_back(fileCount.get());
}

void StopCountingOwnCommitsOn(CSqliteDB& db, const QString& file) {
    OwnCommitRegistry& r = ownCommitRegistry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    OwnConnectionCount* count = ownCommitCountOf(db);
    const auto it = r.files.find(ownCommitFileKey(file));
    if (!count || it == r.files.end()) return;
    const auto attached = std::find(count->attached.begin(), count->attached.end(), it->second.get());
    if (attached != count->attached.end()) count->attached.erase(attached);
}

bool OwnCommitsCounted(const CSqliteDB& db) {
    const std::lock_guard<std::mutex> lock(ownCommitRegistry().mutex);
    return ownCommitCountOf(db) != nullptr;
}

std::uint64_t OwnCommitsOnFile(const CSqliteDB& db) {
    const std::lock_guard<std::mutex> lock(ownCommitRegistry().mutex);
    const OwnConnectionCount* count = ownCommitCountOf(db);
    return count ? count->file->commits.load() : 0;
}

std::uint64_t OwnCommitsOnConnection(const CSqliteDB& db) {
    const std::lock_guard<std::mutex> lock(ownCommitRegistry().mutex);
    const OwnConnectionCount* count = ownCommitCountOf(db);
    return count ? count->commits.load() : 0;
}

int AddOwnCommitListener(std::function<void()> listener) {
    OwnCommitRegistry& r = ownCommitRegistry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    const int id = ++r.lastListener;
    r.listeners[id] = std::move(listener);
    r.listenerCount = int(r.listeners.size());
    return id;
}

void RemoveOwnCommitListener(int id) {
    OwnCommitRegistry& r = ownCommitRegistry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    r.listeners.erase(id);
    r.listenerCount = int(r.listeners.size());
}


namespace {

QString selectIdentity(const QString& table, const QStringList& identityColumns) {
    QStringList columns{QStringLiteral("rowid")};
    for (const QString& column : identityColumns)
        columns.append(quoteIdentifier(column));
    return QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?")
        .arg(columns.join(QStringLiteral(", ")), quoteIdentifier(table));
}

QStringList identityColumns(const ListedRow& row) {
    QStringList columns;
    for (const auto& [column, listed] : row.identity)
        columns.append(column);
    return columns;
}

// The connection's data version (it changes only when another connection commits the file); nothing when
// it cannot be read.
std::optional<std::int64_t> dataVersion(CSqliteDB& db) {
    if (!db.CanPrepare() || !db.IsOpen()) return std::nullopt;
    Statement version(db, QStringLiteral("PRAGMA data_version"));
    if (!version.ok() || version.step() != SQLITE_ROW) return std::nullopt;
    return version.columnInt64(0);
}

} // namespace

ListingMark MarkListing(CSqliteDB& db) {
    ListingMark mark;
    // Read first: the connection is taken up before the statement, and the mark is of the connection after.
    const std::optional<std::int64_t> version = dataVersion(db);
    // The connection a window lists on is the program's own, however it was made (unless it was opened to
    // stand for another program).
    if (version && db.m_countsOwnCommits && !OwnCommitsCounted(db))
        CountOwnCommits(db, db.m_db, db.m_fileName);
    if (!version || !OwnCommitsCounted(db)) return mark;
    mark.known = true;
    mark.openSerial = db.m_openSerial;
    mark.dataVersion = *version;
    mark.ownOnFile = OwnCommitsOnFile(db);
    mark.ownOnConnection = OwnCommitsOnConnection(db);
    return mark;
}

namespace {

// Who wrote the file between two marks of one connection.
WritesSince writersBetween(const ListingMark& from, const ListingMark& to) {
    if (to.dataVersion != from.dataVersion) {
        // Another connection committed: one of the program's own when they committed since, else another
        // program's.
        const std::uint64_t otherOwn = to.ownOnFile - to.ownOnConnection;
        const std::uint64_t otherOwnAtMark = from.ownOnFile - from.ownOnConnection;
        return otherOwn != otherOwnAtMark ? WritesSince::Own : WritesSince::Other;
    }
    return to.ownOnFile != from.ownOnFile ? WritesSince::Own : WritesSince::Nothing;
}

// Writes of two stretches of time one after the other: another program's where one stretch saw it alone.
WritesSince together(WritesSince a, WritesSince b) {
    if (a == WritesSince::Other || b == WritesSince::Other) return WritesSince::Other;
    if (a == WritesSince::Own || b == WritesSince::Own) return WritesSince::Own;
    return WritesSince::Nothing;
}

// A connection closed and opened again on the same file (ContinueMarks): its mark at the close and the
// reopened connection's first, by the serial of the connection closed.
struct Continuation {
    ListingMark closedAt;
    ListingMark reopenedAt;
};
std::mutex g_continuationsMutex;
std::map<unsigned long long, Continuation>& continuations() {
    static auto* const c = new std::map<unsigned long long, Continuation>;
    return *c;
}

} // namespace

void ContinueMarks(const ListingMark& closedAt, CSqliteDB& reopened) {
    if (!closedAt.known || !reopened.IsOpen()) return;
    const ListingMark reopenedAt = MarkListing(reopened);
    if (!reopenedAt.known || reopenedAt.openSerial == closedAt.openSerial) return;
    const std::lock_guard<std::mutex> lock(g_continuationsMutex);
    continuations()[closedAt.openSerial] = {closedAt, reopenedAt};
}

WritesSince WrittenSince(CSqliteDB& db, const ListingMark& mark) {
    if (!mark.known) return WritesSince::Other;
    const std::optional<std::int64_t> version = dataVersion(db);
    if (!version || !OwnCommitsCounted(db)) return WritesSince::Other;
    ListingMark now = mark;
    now.openSerial = db.m_openSerial;
    now.dataVersion = *version;
    now.ownOnFile = OwnCommitsOnFile(db);
    now.ownOnConnection = OwnCommitsOnConnection(db);
    // A mark of a connection opened again since on the same file is followed across each reopening: what
    // the old connection saw up to its close, the program's own commits while none was open, and what the
    // new one saw since.
    WritesSince writers = WritesSince::Nothing;
    ListingMark at = mark;
    for (int reopenings = 0; at.openSerial != now.openSerial; ++reopenings) {
        Continuation next;
        {
            const std::lock_guard<std::mutex> lock(g_continuationsMutex);
            const auto found = continuations().find(at.openSerial);
            if (found == continuations().end() || reopenings > 1000) return WritesSince::Other;
            next = found->second;
        }
        writers = together(writers, writersBetween(at, next.closedAt));
        if (next.reopenedAt.ownOnFile != next.closedAt.ownOnFile)
            writers = together(writers, WritesSince::Own);
        at = next.reopenedAt;
    }
    return together(writers, writersBetween(at, now));
}

QString SaidBy(WritesSince writers, const QString& byOther, const QString& byNobody) {
    return writers == WritesSince::Other ? byOther : byNobody;
}

QString SaidSince(CSqliteDB& db, const ListingMark& mark, const QString& byOther, const QString& byNobody) {
    return SaidBy(WrittenSince(db, mark), byOther, byNobody);
}

ListedRowCheck::ListedRowCheck(CSqliteDB& db, const QString& table, const QStringList& identityColumns)
    : m_stored(db, selectIdentity(table, identityColumns)), m_columns(identityColumns), m_db(&db) {}

platform::Result<ListedRowState> ListedRowCheck::look(const ListedRow& row) {
    const int rc = m_stored.ok() ? m_stored.bindAll({row.rowid}).step() : SQLITE_ERROR;
    // Whether a row found otherwise than listed is the program's own doing: only where no other connection
    // wrote the file since the row was listed.
    const auto ownChange = [this, &row]() {
        if (!m_writersKnown || !(m_writersMark == row.listedAt)) {
            m_writers = WrittenSince(*m_db, row.listedAt);
            m_writersMark = row.listedAt;
            m_writersKnown = true;
        }
        return m_writers != WritesSince::Other;
    };
    if (rc == SQLITE_DONE) {
        m_stored.reset();
        if (ownChange())
            return ListedRowState{ListedRowState::Kind::Gone,
                                  QStringLiteral("%1: deleted since it was listed.").arg(row.what), true};
        return ListedRowState{
            ListedRowState::Kind::Gone,
            QStringLiteral("%1: deleted by another program since it was listed.").arg(row.what)};
    }
    if (rc != SQLITE_ROW) {
        const QString failure = m_stored.renderedSql() + QLatin1Char('\n') + m_stored.errorText();
        m_stored.reset();
        return platform::Result<ListedRowState>::failure(failure);
    }
    QStringList now;
    for (int i = 0; i < m_columns.size() && i < int(row.identity.size()); ++i) {
        const QString value = m_stored.columnText(i + 1);
        if (value != row.identity[std::size_t(i)].second)
            now.append(QStringLiteral("%1 %2").arg(m_columns[i], quoteLiteral(value)));
    }
    m_stored.reset();
    if (now.isEmpty()) return ListedRowState{};
    if (ownChange())
        return ListedRowState{ListedRowState::Kind::Changed,
                              QStringLiteral("%1: changed since it was listed (now %2).")
                                  .arg(row.what, now.join(QStringLiteral(", "))),
                              true};
    return ListedRowState{ListedRowState::Kind::Changed,
                          QStringLiteral("%1: changed by another program since it was listed (now %2).")
                              .arg(row.what, now.join(QStringLiteral(", ")))};
}

platform::Result<ListedRowState> LookAtListedRow(CSqliteDB& db, const QString& table, const ListedRow& row) {
    ListedRowCheck check(db, table, identityColumns(row));
    return check.look(row);
}

ListedRowsOutcome DeleteListedRows(CSqliteDB& db, const QString& table, const std::vector<ListedRow>& rows,
                                   const QStringList& statements) {
    ListedRowsOutcome outcome;
    // Immediate: no other program's commit falls between the look at a row and its delete.
    Transaction transaction(db, Transaction::Begin::Immediate);
    if (!transaction.ok()) {
        // What was not deleted is named (the first twenty rows, the rest counted).
        QStringList named;
        for (std::size_t i = 0; i < rows.size() && i < 20; ++i)
            named.append(rows[i].what);
        if (rows.size() > 20) named.append(QStringLiteral("and %1 more").arg(rows.size() - 20));
        outcome.failure = QStringLiteral("BEGIN\n%1\nNot deleted: %2")
                              .arg(transaction.errorText(), named.join(QStringLiteral(", ")));
        return outcome;
    }
    std::vector<std::unique_ptr<Statement>> prepared;
    for (const QString& sql : statements) {
        prepared.push_back(std::make_unique<Statement>(db, sql));
        if (!prepared.back()->ok()) {
            outcome.failure = sql + QLatin1Char('\n') + prepared.back()->errorText();
            return outcome;
        }
    }
    ListedRowCheck check(db, table, rows.empty() ? QStringList() : identityColumns(rows.front()));
    for (const ListedRow& row : rows) {
        const platform::Result<ListedRowState> state = check.look(row);
        if (!state) {
            outcome = ListedRowsOutcome();
            outcome.failure = state.message();
            return outcome;
        }
        // A row the person's own program changed since the listing (renamed in another window) is still the
        // row they chose.
        if (!state->stillChosen()) {
            outcome.leftIds.push_back(row.rowid);
            outcome.left.push_back(*state);
            continue;
        }
        for (const std::unique_ptr<Statement>& statement : prepared) {
            if (statement->bindAll({row.rowid}).exec() != 0) {
                const QString failure = statement->renderedSql() + QLatin1Char('\n') + statement->errorText();
                outcome = ListedRowsOutcome();
                outcome.failure = failure;
                return outcome;
            }
        }
        outcome.done.push_back(row.rowid);
    }
    if (transaction.commit() != 0) {
        outcome = ListedRowsOutcome();
        outcome.failure = QStringLiteral("COMMIT\n%1").arg(transaction.errorText());
    }
    return outcome;
}

QString ListedRowsLeftMessage(const QString& intro, const ListedRowsOutcome& outcome) {
    if (outcome.left.empty()) return QString();
    QString text = intro;
    for (const ListedRowState& state : outcome.left)
        text += QLatin1Char('\n') + state.text;
    return text;
}

} // namespace db
