#include "db/SpsUnit.h"

#include "db/DatabaseFile.h"
#include "db/Factory.h"
#include "db/ListedRow.h"
#include "db/SpsOwner.h"
#include "db/TextEncoding.h"

#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"

#include <QStringList>

#include <algorithm>

namespace db {

SpsUnit::SpsUnit(CSqliteDB& mainDb) : m_db(mainDb) {}

SpsUnit::SpsUnit(CSqliteDB& mainDb, const QString& spsFile) : m_db(mainDb) {
    if (attach(spsFile)) begin();
}

SpsUnit::~SpsUnit() {
    rollback();
    detach();
}

QString SpsUnit::failure(const QString& statement, const QString& engineText) const {
    // The SPS file is the one an ATTACH fails on: it comes first, and the main database only as context.
    if (statement == QLatin1String("ATTACH") && !m_file.isEmpty())
        return QStringLiteral("%1: %2\nATTACH to the main database %3")
            .arg(m_file, engineText, m_db.m_fileName);
    return QStringLiteral("%1\n%2\n%3\n%4").arg(statement, engineText, m_db.m_fileName, m_file);
}

platform::Status SpsUnit::attach(const QString& spsFile) {
    if (m_transaction) {
        m_errorText = failure(QStringLiteral("ATTACH"), QStringLiteral("a transaction is open"));
        return platform::Status::failure(m_errorText);
    }
    detach();
    m_file = spsFile;
    // A file of another main database is refused before anything reads or changes it. The program's own
    // opening of the file has said already when it was taken over.
    if (m_db.CanPrepare()) {
        const platform::Result<QString> owned =
            spsOwner::Check(m_db.LibraryPath(), spsFile, spsOwner::OwnerOf(m_db));
        if (!owned) {
            m_errorText = owned.message();
            m_file.clear();
            return platform::Status::failure(m_errorText);
        }
    }
    // The engine attaches only a file of the main file's text encoding; say which two differ.
    if (m_db.CanPrepare()) {
        const QString mainEncoding = ConnectionTextEncoding(m_db);
        const QString spsEncoding = DatabaseTextEncoding(m_db.LibraryPath(), spsFile);
        if (!mainEncoding.isEmpty() && !spsEncoding.isEmpty() && mainEncoding != spsEncoding) {
            m_errorText =
                failure(QStringLiteral("ATTACH"),
                        QStringLiteral("The SPS database is in %1, the main database in %2: a file can be "
                                       "attached only in the main database's text encoding.")
                            .arg(spsEncoding, mainEncoding));
            m_file.clear();
            return platform::Status::failure(m_errorText);
        }
    }
    // SQLCipher gives an attached file the main file's key unless told otherwise; SPS files are plain.
    const QString sql = m_db.m_encryptionSupported ? QStringLiteral("ATTACH DATABASE ? AS sps KEY ''")
                                                   : QStringLiteral("ATTACH DATABASE ? AS sps");
    if (ExecuteBound(m_db, sql, {serverName(spsFile)}) != SQLITE_OK) {
        m_errorText = failure(QStringLiteral("ATTACH"), m_db.m_errorText);
        m_file.clear();
        return platform::Status::failure(m_errorText);
    }
    m_attached = true;
    // What the unit commits into the SPS file is the program's own write there too.
    CountOwnCommitsAlsoOn(m_db, m_file);
    // The two files commit together only on rollback journals; a networked connection keeps the
    // server's settings.
    if (m_db.CanPrepare()) {
        for (const QString& name : {QStringLiteral("main"), schema()}) {
            const platform::Status journal = UseRollbackJournal(m_db, name);
            if (journal) continue;
            m_errorText = QStringLiteral("%1\n%2\nThe two files commit together only on rollback journals.")
                              .arg(name == schema() ? m_file : m_db.m_fileName, journal.message());
            detach();
            return platform::Status::failure(m_errorText);
        }
    }
    return {};
}

platform::Status SpsUnit::mark(const spsOwner::Line& line, spsOwner::Differing differing) {
    m_differs = false;
    // A networked connection's files lie on its server, out of this machine's sight.
    if (!m_db.CanPrepare()) return {};
    if (!m_transaction || !m_attached) {
        m_errorText = failure(QStringLiteral("MARK"), QStringLiteral("no transaction is open"));
        return platform::Status::failure(m_errorText);
    }
    const platform::Status marked =
        spsOwner::MarkLine(m_db, schema(), m_db, QStringLiteral("main"), m_file, line,
                           spsOwner::OwnerOf(m_db), true, differing, &m_differs);
    if (!marked) m_errorText = marked.message();
    return marked;
}

platform::Status SpsUnit::markWhere(const QString& where, const std::vector<SqlValue>& values) {
    if (!m_db.CanPrepare()) return {};
    const auto lines = linesWhere(where, values);
    if (!lines) return platform::Status::failure(lines.message());
    const SpsKind kind = spsOwner::FileKind(m_file);
    for (const auto& [id, aprojectId] : *lines)
        if (const platform::Status marked = mark({kind, id, aprojectId, {}}); !marked) return marked;
    return {};
}

platform::Status SpsUnit::markWhere(const QString& where, const std::vector<SqlValue>& values,
                                    const spsOwner::AskReplace& ask, QString& kept) {
    kept.clear();
    if (!m_db.CanPrepare()) return {};
    const auto lines = linesWhere(where, values);
    if (!lines) return platform::Status::failure(lines.message());
    const SpsKind kind = spsOwner::FileKind(m_file);
    for (const auto& [id, aprojectId] : *lines) {
        const spsOwner::Line line{kind, id, aprojectId, {}};
        platform::Status marked = mark(line);
        if (!marked && m_differs && ask) {
            // Nothing of the line was written: the first line of the refusal says what each file holds.
            const QString held = marked.message().section(QLatin1Char('\n'), 0, 0);
            if (!ask(spsOwner::ReplaceQuestion(held))) {
                kept = QStringLiteral("%1\nThe line was kept as it is; nothing was written.").arg(held);
                return {};
            }
            marked = mark(line, spsOwner::Differing::Replace);
        }
        if (!marked) return marked;
    }
    return {};
}

platform::Result<std::vector<std::pair<std::int64_t, std::int64_t>>>
SpsUnit::linesWhere(const QString& where, const std::vector<SqlValue>& values) {
    using R = platform::Result<std::vector<std::pair<std::int64_t, std::int64_t>>>;
    std::vector<std::pair<std::int64_t, std::int64_t>> lines;
    QStringList parts;
    for (const char* table : {"receivers", "sources", "relations", "headers", spsOwner::kTable}) {
        Statement present(
            m_db,
            QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ?").arg(schema()));
        if (present.ok()) present.bindAll({QString::fromLatin1(table)});
        if (!present.ok() || present.step() != SQLITE_ROW) continue;
        parts.append(QStringLiteral("SELECT id, aproject_id FROM %1.%2 WHERE %3")
                         .arg(schema(), QLatin1String(table), where));
    }
    if (parts.isEmpty()) return lines;
    std::vector<SqlValue> bound;
    for (qsizetype k = 0; k < parts.size(); ++k)
        bound.insert(bound.end(), values.begin(), values.end());
    const QString sql = parts.join(QStringLiteral(" UNION "));
    Statement select(m_db, sql);
    if (select.ok()) select.bindAll(bound);
    int rc = select.ok() ? SQLITE_ROW : SQLITE_MISUSE;
    while (select.ok() && (rc = select.step()) == SQLITE_ROW)
        lines.emplace_back(select.columnInt64(0), select.columnInt64(1));
    if (rc != SQLITE_DONE) {
        m_errorText = failure(sql, select.errorText());
        return R::failure(m_errorText);
    }
    return lines;
}

QString SpsUnit::serverName(const QString& spsFile) const {
    // A networked connection names its SPS files by their bare name, which its server finds beside the
    // main database; the server would look for an attached bare name in its own working folder.
    if (m_db.CanPrepare() || spsFile.contains(QLatin1Char('/')) || spsFile.contains(QLatin1Char('\\')))
        return spsFile;
    const std::unique_ptr<CSqliteDBRecordSet> files = CreateRecordSet();
    if (files->Query(QStringLiteral("PRAGMA database_list"), m_db) != CSqliteDBRecordSet::SRS_OK)
        return spsFile;
    const int nameColumn = int(files->columnNames().indexOf(QStringLiteral("name")));
    const int fileColumn = int(files->columnNames().indexOf(QStringLiteral("file")));
    if (nameColumn < 0 || fileColumn < 0) return spsFile;
    for (int row = 0; row < files->GetRowCount(); ++row) {
        if (files->cell(row, nameColumn) != QLatin1String("main")) continue;
        const QString mainFile = files->cell(row, fileColumn).toString();
        const qsizetype slash =
            std::max(mainFile.lastIndexOf(QLatin1Char('/')), mainFile.lastIndexOf(QLatin1Char('\\')));
        return slash < 0 ? spsFile : mainFile.left(slash + 1) + spsFile;
    }
    return spsFile;
}

void SpsUnit::detach() {
    if (!m_attached) return;
    // Keep the message of the failure that led here.
    const QString kept = m_db.m_errorText;
    m_db.Execute(QStringLiteral("DETACH DATABASE sps"));
    m_db.m_errorText = kept;
    StopCountingOwnCommitsOn(m_db, m_file);
    m_attached = false;
    m_file.clear();
}

platform::Status SpsUnit::begin() {
    if (!m_attached) {
        m_errorText = failure(QStringLiteral("BEGIN"), QStringLiteral("no SPS database is attached"));
        return platform::Status::failure(m_errorText);
    }
    if (m_transaction) return {};
    // Every write of an SPS row passes here: a file this user may not write is refused before anything, named
    // with the right needed, rather than by the first statement the engine refuses.
    if (m_db.CanPrepare())
        for (const QString& file : {m_file, m_db.m_fileName})
            if (const QString refused = NotWritableText(file); !refused.isEmpty()) {
                m_errorText = refused;
                return platform::Status::failure(m_errorText);
            }
    m_transaction.emplace(m_db, Transaction::Begin::Immediate);
    if (m_transaction->ok()) return {};
    m_errorText = failure(QStringLiteral("BEGIN"), m_transaction->errorText());
    m_transaction.reset();
    return platform::Status::failure(m_errorText);
}

bool SpsUnit::lost() const {
    const SqliteApi* api = m_db.Api();
    return m_transaction && m_db.IsOpen() && m_db.m_db && api && api->get_autocommit &&
           api->get_autocommit(m_db.m_db) != 0;
}

platform::Status SpsUnit::commit() {
    if (!m_transaction) {
        m_errorText = failure(QStringLiteral("COMMIT"), QStringLiteral("no transaction is open"));
        return platform::Status::failure(m_errorText);
    }
    // A COMMIT after the engine gave the transaction up would only say that none is active.
    if (lost()) {
        m_transaction.reset();
        m_errorText = failure(QStringLiteral("COMMIT"),
                              QStringLiteral("The changes were undone after an earlier failure."));
        return platform::Status::failure(m_errorText);
    }
    const int rc = m_transaction->commit();
    const QString error = m_transaction->errorText();
    m_transaction.reset();
    if (rc == SQLITE_OK) return {};
    m_errorText = failure(QStringLiteral("COMMIT"), error);
    return platform::Status::failure(m_errorText);
}

void SpsUnit::rollback() {
    if (!m_transaction) return;
    m_transaction->rollback();
    m_transaction.reset();
}

Savepoint::Savepoint(CSqliteDB& db, const QString& name) : m_db(db), m_name(name) {
    m_active = m_db.Execute(QStringLiteral("SAVEPOINT %1").arg(m_name)) == SQLITE_OK;
    if (!m_active) m_errorText = QStringLiteral("SAVEPOINT %1\n%2").arg(m_name, m_db.m_errorText);
}

Savepoint::~Savepoint() {
    rollback();
}

platform::Status Savepoint::release() {
    if (!m_active) return platform::Status::failure(m_errorText);
    if (m_db.Execute(QStringLiteral("RELEASE %1").arg(m_name)) != SQLITE_OK) {
        m_errorText = QStringLiteral("RELEASE %1\n%2").arg(m_name, m_db.m_errorText);
        rollback();
        return platform::Status::failure(m_errorText);
    }
    m_active = false;
    return {};
}

void Savepoint::rollback() {
    if (!m_active) return;
    m_active = false;
    // Keep the message of the failure that led here. After the engine gave the whole transaction up the
    // savepoint is gone with it, and there is nothing to undo.
    const QString kept = m_db.m_errorText;
    m_db.Execute(QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(m_name));
    m_db.m_errorText = kept;
}

} // namespace db
