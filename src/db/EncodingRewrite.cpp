#include "db/EncodingRewrite.h"

#include "db/DatabaseFile.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "db/TextEncoding.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/quota.h>
#include <sys/resource.h>
#include <unistd.h>

namespace db {

namespace {

constexpr int kRowsPerStep = 10000;
// Copies made before a write-back finds the original as it was read; then the rewrite gives up.
constexpr int kAttempts = 3;
// The primary result code of a broken constraint (CHECK, NOT NULL, UNIQUE).
constexpr int SQLITE_CONSTRAINT = 19;
// The result code the engine gives when a write was not taken whole.
constexpr int SQLITE_FULL = 13;
// A UTF-16 text bound with sqlite3_bind_text16 loses two leading bytes that read as a byte-order mark;
// a text whose first character is U+FEFF or U+FFFE is bound behind a mark of the native order.
constexpr char16_t kByteOrderMark = 0xFEFF;

// The engine's text for a result code; an old library without sqlite3_errstr gets the bare code.
QString codeText(const SqliteApi* api, int rc) {
    if (api && api->errstr && rc != SQLITE_OK)
        if (const char* text = api->errstr(rc)) return QString::fromUtf8(text);
    return QStringLiteral("result code %1").arg(rc);
}

const QString kUnchanged = QStringLiteral("the file is unchanged");
const QString kRolledBack =
    QStringLiteral("the engine rolled back the unfinished write of a program that stopped while writing the "
                   "file, so its rows are as any program reads them");
const QString kCheckAndRetry = QStringLiteral("Check that the disk has room and that the file and its folder "
                                              "can be written, then open the file again.");

// The virtual table modules whose tables the copy makes again exactly, by writing the rows into a new
// table of the module, and the tables each keeps beside a virtual table <name> as <name><suffix>.
struct KnownModule {
    const char* name;
    const char* shadows[3];
};
constexpr KnownModule kKnownModules[] = {
    {"rtree", {"_node", "_rowid", "_parent"}},
    {"rtree_i32", {"_node", "_rowid", "_parent"}},
};

// One schema entry of the source file.
struct SchemaEntry {
    QString type;
    QString name;
    QString table;
    QString sql;
    bool isTable() const { return type == QLatin1String("table"); }
    bool isVirtual() const {
        return isTable() && sql.startsWith(QLatin1String("CREATE VIRTUAL TABLE"), Qt::CaseInsensitive);
    }
    // A name the engine keeps for its own tables, as it compares them.
    bool isInternal() const { return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive); }
};

// One column the copy reads and writes.
struct Column {
    QString name;
    int hidden = 0;
};

// The module a CREATE VIRTUAL TABLE statement as the schema keeps it names, lower case: the engine
// stores "CREATE VIRTUAL TABLE", the name as written and "USING <module>". Empty when the text has any
// other shape (a comment between the words, say), which makes the table one of an unknown module.
QString moduleOf(const QString& sql) {
    const QString prefix = QStringLiteral("CREATE VIRTUAL TABLE");
    if (!sql.startsWith(prefix, Qt::CaseInsensitive)) return QString();
    const int n = int(sql.size());
    int i = int(prefix.size());
    const auto spaces = [&] {
        const int from = i;
        while (i < n && sql[i].isSpace())
            ++i;
        return i > from;
    };
    const auto word = [&] {
        const int from = i;
        while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_') ||
                         sql[i] == QLatin1Char('$') || sql[i].unicode() > 0x7F))
            ++i;
        return sql.mid(from, i - from);
    };
    if (!spaces() || i >= n) return QString();
    const QChar open = sql[i];
    if (open == QLatin1Char('"') || open == QLatin1Char('`') || open == QLatin1Char('\'') ||
        open == QLatin1Char('[')) {
        const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
        for (++i;; ++i) {
            if (i >= n) return QString();
            if (sql[i] != close) continue;
            // A doubled quote stands for itself inside the name.
            if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) {
                ++i;
                continue;
            }
            ++i;
            break;
        }
    } else if (word().isEmpty()) {
        return QString();
    }
    if (!spaces() || word().compare(QLatin1String("USING"), Qt::CaseInsensitive) != 0 || !spaces())
        return QString();
    const QString module = word().toLower();
    return (i == n || sql[i] == QLatin1Char('(') || sql[i].isSpace()) ? module : QString();
}

const KnownModule* knownModule(const QString& module) {
    for (const KnownModule& known : kKnownModules)
        if (module == QLatin1String(known.name)) return &known;
    return nullptr;
}

// Whether UTF-8 bytes are well formed: no overlong forms, surrogates or code points past U+10FFFF.
// noncharacter tells whether they hold U+FFFE or U+FFFF, which the engine's own conversion into UTF-16
// turns into U+FFFD.
bool validUtf8(const unsigned char* s, int n, bool& noncharacter) {
    const QByteArrayView bytes(s, n);
    noncharacter = false;
    if (!platform::isValidUtf8(bytes)) return false;
    // In well-formed UTF-8 these two characters are exactly these bytes.
    noncharacter = bytes.contains("\xEF\xBF\xBE") || bytes.contains("\xEF\xBF\xBF");
    return true;
}

// Well-formed UTF-8 as UTF-16 code units of the native order, behind a byte-order mark when the first
// character would read as one.
void utf8ToUnits(const unsigned char* s, int n, std::u16string& out) {
    out.clear();
    int i = 0;
    while (i < n) {
        const unsigned lead = s[i];
        unsigned point = lead;
        int extra = 0;
        if (lead >= 0xF0) {
            point = lead & 0x07, extra = 3;
        } else if (lead >= 0xE0) {
            point = lead & 0x0F, extra = 2;
        } else if (lead >= 0xC0) {
            point = lead & 0x1F, extra = 1;
        }
        for (int k = 1; k <= extra; ++k)
            point = point << 6 | (s[i + k] & 0x3F);
        i += extra + 1;
        if (out.empty() && (point == 0xFEFF || point == 0xFFFE)) out.push_back(kByteOrderMark);
        if (point >= 0x10000) {
            point -= 0x10000;
            out.push_back(char16_t(0xD800 + (point >> 10)));
            out.push_back(char16_t(0xDC00 + (point & 0x3FF)));
        } else {
            out.push_back(char16_t(point));
        }
    }
}

// UTF-16 bytes of the given order as code units of the native order; false unless they are whole
// units with every surrogate paired.
bool utf16ToUnits(const unsigned char* s, int bytes, bool bigEndian, std::u16string& out) {
    out.clear();
    if (bytes % 2 != 0) return false;
    const int units = bytes / 2;
    out.resize(size_t(units));
    for (int u = 0; u < units; ++u) {
        const unsigned char a = s[2 * u];
        const unsigned char b = s[2 * u + 1];
        out[size_t(u)] = bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
    }
    for (int u = 0; u < units; ++u) {
        const char16_t c = out[size_t(u)];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (u + 1 >= units || out[size_t(u) + 1] < 0xDC00 || out[size_t(u) + 1] > 0xDFFF) return false;
            ++u;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// Checked UTF-16 code units as UTF-8.
void unitsToUtf8(const std::u16string& units, std::string& out) {
    out.clear();
    out.reserve(units.size() * 3);
    for (size_t u = 0; u < units.size(); ++u) {
        unsigned point = units[u];
        if (point >= 0xD800 && point <= 0xDBFF)
            point = 0x10000 + ((point - 0xD800) << 10) + (units[++u] - 0xDC00);
        if (point < 0x80) {
            out.push_back(char(point));
        } else if (point < 0x800) {
            out.push_back(char(0xC0 | point >> 6));
            out.push_back(char(0x80 | (point & 0x3F)));
        } else if (point < 0x10000) {
            out.push_back(char(0xE0 | point >> 12));
            out.push_back(char(0x80 | (point >> 6 & 0x3F)));
            out.push_back(char(0x80 | (point & 0x3F)));
        } else {
            out.push_back(char(0xF0 | point >> 18));
            out.push_back(char(0x80 | (point >> 12 & 0x3F)));
            out.push_back(char(0x80 | (point >> 6 & 0x3F)));
            out.push_back(char(0x80 | (point & 0x3F)));
        }
    }
}

// The bytes 18..27 of a database file's header as the connection's own file handle reads them: the
// format versions (1 for a rollback journal, 2 for WAL) and the change counter, which every commit on a
// rollback journal moves, as do the switches into and out of WAL.
std::optional<QByteArray> headerStamp(CSqliteDB& db) {
    std::optional<QByteArray> stamp = EngineFileBytes(db, 18, 10);
    if (stamp && stamp->size() != 10) return std::nullopt;
    return stamp;
}

bool onRollbackJournal(const QByteArray& stamp) {
    return stamp.size() >= 2 && stamp[0] == 1 && stamp[1] == 1;
}

// The rewrite of one file; every failure leaves the original's rows as they were and removes the part
// file it made.
class Rewrite {
public:
    Rewrite(const QString& library, const QString& path, const QString& encoding,
            platform::Progress& progress, const RewriteOptions& options)
        : m_library(library), m_path(path), m_encoding(encoding), m_progress(progress), m_options(options) {
        m_targetUtf8 = encoding == QLatin1String("UTF-8");
        m_rolledBack = options.journalRolledBack;
    }
    // A key change: the copy keeps the file's encoding and takes newKey.
    Rewrite(const QString& library, const QString& path, const QString& key, const QString& newKey,
            platform::Progress& progress, const RewriteOptions& options)
        : Rewrite(library, path, QString(), progress, options) {
        m_keyChange = true;
        m_key = key;
        m_newKey = newKey;
    }

    platform::Status run() {
        platform::Status status = checkRights();
        // A part file that a stopped rewrite left beside the file is no one's: it goes before a new one is
        // made (a keyed file's copy without a key must not outlive the change that made it).
        if (status)
            for (const QString& part : EncodingPartFiles(m_path))
                RemoveDatabaseFile(part);
        if (status) status = openOriginal();
        if (status) status = checkRoom();
        for (int attempt = 1; status && attempt <= kAttempts; ++attempt) {
            bool moved = false;
            status = leaveWal();
            if (status) status = build(moved);
            m_source.reset();
            if (status && !moved) {
                if (m_options.afterCopy) m_options.afterCopy();
                status = writeBack(moved);
            }
            m_target.reset();
            removePart();
            if (status && !moved) break;
            if (status && attempt == kAttempts)
                status = fail(QStringLiteral("Another program kept changing the file while it was copied"),
                              QStringLiteral("%1 copies were made").arg(kAttempts),
                              QStringLiteral("Close the file in that program and try again."));
        }
        m_target.reset();
        m_source.reset();
        removePart();
        if (!status && m_leftWal) status = backIntoWal(status);
        m_original.reset();
        if (status && m_keyChange && m_leftWal) backIntoWalWithNewKey();
        return status;
    }

private:
    // What became of the file when nothing was written into it: unchanged, unless the engine rolled back
    // a stopped writer's journal as it was first read.
    const QString& state() const { return m_rolledBack ? kRolledBack : kUnchanged; }

    // What the file becomes, and what it was, in the texts: an encoding, or whether it has a key.
    QString goal() const {
        if (!m_keyChange) return m_encoding;
        return m_newKey.isEmpty() ? QStringLiteral("a file without a key")
                                  : QStringLiteral("a file with a new key");
    }
    QString origin() const {
        if (!m_keyChange) return m_sourceEncoding;
        return m_key.isEmpty() ? QStringLiteral("a file without a key") : QStringLiteral("a keyed file");
    }

    platform::Status fail(const QString& what, const QString& engineText,
                          const QString& todo = QString()) const {
        return platform::Status::failure(
            QStringLiteral("The conversion of %1 to %2 failed; %3.\n%4%5\n%6")
                .arg(m_path, goal(), state(), what,
                     engineText.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + engineText,
                     todo.isEmpty() ? kCheckAndRetry : todo));
    }

    // A failure to read the original: often a file of a newer SQLite than this program's library.
    platform::Status readFailed(const QString& what, const QString& engineText) const {
        return fail(what, engineText,
                    QStringLiteral("Check the file with the program that made it (this program's SQLite "
                                   "library may be older than that program's), then open it again."));
    }

    platform::Status held(const QString& engineText) const {
        return fail(QStringLiteral("It cannot be converted while another program holds the file open"),
                    engineText, QStringLiteral("Close the file in that program and try again."));
    }

    platform::Status refuse(const QString& why) const {
        return platform::Status::failure(QStringLiteral("%1 cannot be converted from %2 to %3; %4.\n%5")
                                             .arg(m_path, origin(), goal(), state(), why));
    }

    platform::Status cancelledStatus() const {
        return platform::Status::failure(
            QStringLiteral("The conversion of %1 to %2 was cancelled; %3.").arg(m_path, goal(), state()));
    }

    // The engine's text for a failure with result code rc on db: its message, or, where that was
    // cleared or never set, the text of the code.
    QString engineText(CSqliteDB& db, int rc) const {
        const QString message = db.EngineMessage();
        if (!message.isEmpty() && message != QLatin1String("not an error")) return message;
        return codeText(db.Api(), rc);
    }

    // A file this rewrite took out of WAL goes back into it when nothing was written, and the message
    // says what became of it instead of calling the file unchanged.
    platform::Status backIntoWal(const platform::Status& failed) {
        QString mode;
        if (m_original && m_original->IsOpen()) {
            Statement wal(*m_original, QStringLiteral("PRAGMA main.journal_mode = WAL"));
            if (wal.ok() && wal.step() == SQLITE_ROW) mode = wal.columnText(0).toLower();
        }
        const QString state =
            mode == QLatin1String("wal")
                ? QStringLiteral(
                      "its rows are unchanged (it was taken out of WAL mode for the conversion and "
                      "put back into it)")
                : QStringLiteral("its rows are unchanged, but it was taken out of WAL mode and could not be "
                                 "put back: it now keeps a rollback journal");
        QString message = failed.message();
        const qsizetype at = message.indexOf(QStringLiteral("; %1").arg(this->state()));
        if (at >= 0) message.replace(at + 2, this->state().size(), state);
        return platform::Status::failure(message);
    }

    // Runs sql on db; empty on success, else the engine's text (and its result code in code).
    QString execute(CSqliteDB& db, const QString& sql, int* code = nullptr) const {
        const int rc = db.Execute(sql);
        if (code) *code = rc;
        if (rc == SQLITE_OK) return QString();
        return db.m_errorText.isEmpty() || db.m_errorText == QLatin1String("not an error")
                   ? engineText(db, rc)
                   : db.m_errorText;
    }

    // The first column of a one-row query.
    static QString single(CSqliteDB& db, const QString& sql, QString& error) {
        Statement statement(db, sql);
        const int rc = statement.ok() ? statement.step() : SQLITE_ERROR;
        if (rc == SQLITE_ROW) return statement.columnText(0);
        if (rc != SQLITE_DONE) error = statement.errorText();
        return QString();
    }

    std::unique_ptr<CSqliteDB> connect(const QString& path, int flags, const QString& key = QString()) const {
        auto db = std::make_unique<CSqliteDB>(m_library);
        if (db->Open(path, key, flags) != 0) return db;
        db->SetLockWait(m_options.busyTimeoutMs);
        // The conversion tells another program's hold on the file in words of its own.
        db->SetLockHolderTold(false);
        return db;
    }

    static bool isBusy(const QString& engine) {
        return engine.contains(QLatin1String("locked")) || engine.contains(QLatin1String("busy"));
    }

    // The original's own connection, which the write-back goes through. Opening it lets the engine roll
    // back a hot journal.
    platform::Status openOriginal() {
        const std::shared_ptr<const SqliteApi> api = SqliteApi::load(m_library);
        if (!api || !api->backupSupported())
            return fail(
                QStringLiteral("This SQLite library cannot write a converted copy into a file"),
                QStringLiteral("%1 has no backup interface").arg(m_library),
                QStringLiteral("Open the file with a program on another SQLite library, or convert it "
                               "with the sqlite3 tool, then open it again."));
        m_original = connect(m_path, SQLITE_OPEN_READWRITE, m_key);
        if (!m_original->IsOpen())
            return fail(QStringLiteral("The file cannot be opened"), m_original->m_errorText);
        bool rolledBack = false;
        const QString error = ReadSchema(*m_original, rolledBack);
        m_rolledBack = m_rolledBack || rolledBack;
        if (!error.isEmpty())
            return isBusy(error) ? held(error) : readFailed(QStringLiteral("The file cannot be read"), error);
        if (m_keyChange) {
            // The copy keeps the file's encoding.
            m_encoding = ConnectionTextEncoding(*m_original);
            m_targetUtf8 = m_encoding == QLatin1String("UTF-8");
            if (m_encoding.isEmpty())
                return readFailed(QStringLiteral("The file's text encoding cannot be read"),
                                  engineText(*m_original, SQLITE_ERROR));
        }
        return {};
    }

    // The room the rewrite takes beside the file at its largest, measured before anything is written: the
    // copy (a keyed copy's pages hold less and the rows are packed anew, so an eighth more is allowed),
    // the journal of the file's pages that the write into the file keeps, and what the file grows by. A
    // disk without that room, or a file size limit below the largest of them, refuses the rewrite with
    // the room named; a quota below the disk's free room is met by the writes themselves.
    platform::Status checkRoom() {
        QString error;
        const qint64 pageSize = single(*m_original, QStringLiteral("PRAGMA page_size"), error).toLongLong();
        const qint64 pages = single(*m_original, QStringLiteral("PRAGMA page_count"), error).toLongLong();
        // What cannot be read here is said by the copy's own reads.
        if (!error.isEmpty() || pageSize <= 0) return {};
        if (m_sourceEncoding.isEmpty()) m_sourceEncoding = ConnectionTextEncoding(*m_original);
        const qint64 size = std::max(QFileInfo(m_path).size(), pages * pageSize);
        const qint64 copy = size + size / 8;
        const qint64 journal = 512 + pages * (pageSize + 8);
        const qint64 growth = copy - size;
        const qint64 needed = copy + journal + growth;
        const qint64 largest = std::max({copy, journal, size + growth});
        const auto mb = [](qint64 bytes) { return QString::number(double(bytes) / (1 << 20), 'f', 1); };
        rlimit limit{};
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
            qint64(limit.rlim_cur) < largest)
            return refuse(
                QStringLiteral("It writes files of up to about %1 MB beside the file (a converted copy "
                               "and a journal of the file's pages), and this program may write no "
                               "file larger than %2 MB (the file size limit it was started with, as "
                               "ulimit -f sets it).\nStart the program without that limit, then try "
                               "again.")
                    .arg(mb(largest), mb(qint64(limit.rlim_cur))));
        QStorageInfo disk(QFileInfo(m_path).absolutePath());
        disk.refresh();
        if (const std::optional<qint64> quota = quotaRoom(disk); quota && *quota < needed)
            return refuse(
                QStringLiteral("It needs about %1 MB of room on the disk holding the file (a converted "
                               "copy and a journal of the file's pages beside it), and this user's "
                               "disk quota leaves %2 MB there.\nMake room within the quota, or have "
                               "it raised, then try again.")
                    .arg(mb(needed), mb(std::max<qint64>(0, *quota))));
        if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < needed)
            return refuse(
                QStringLiteral("It needs about %1 MB of room on the disk holding the file (a converted "
                               "copy and a journal of the file's pages beside it), and the disk has "
                               "%2 MB free for this user.\nMake room on the disk, or have this user's "
                               "disk quota raised, then try again.")
                    .arg(mb(needed), mb(disk.bytesAvailable())));
        return {};
    }

    // The room this user's disk quota leaves on disk, where one is kept there (the free room the disk
    // tells does not count it); empty where the disk keeps none or does not say.
    static std::optional<qint64> quotaRoom(const QStorageInfo& disk) {
        if (!disk.isValid()) return std::nullopt;
        struct dqblk quota {};
        if (::quotactl(QCMD(Q_GETQUOTA, USRQUOTA), disk.device().constData(), int(::geteuid()),
                       reinterpret_cast<caddr_t>(&quota)) != 0 ||
            (quota.dqb_valid & QIF_BLIMITS) == 0)
            return std::nullopt;
        const quint64 blocks = quota.dqb_bhardlimit != 0 ? quota.dqb_bhardlimit : quota.dqb_bsoftlimit;
        if (blocks == 0) return std::nullopt;
        return qint64(blocks * QIF_DQBLKSIZE) - qint64(quota.dqb_curspace);
    }

    // Whether the file of db is on a rollback journal, as its header stamp says; a keyed file hides its
    // header, and the connection, which has just read it, tells.
    bool rollbackJournal(CSqliteDB& db, const QByteArray& stamp) const {
        if (m_key.isEmpty()) return onRollbackJournal(stamp);
        return IsRollbackJournal(JournalMode(db));
    }

    // What this user may not do to the file and the folders where the engine and the copy write, named
    // before anything is tried: otherwise the engine's failures there read as another program's doing.
    platform::Status checkRights() const {
        const QFileInfo file(m_path);
        if (!file.exists()) return {};
        const QByteArray name = QFile::encodeName(m_path);
        if (::access(name.constData(), R_OK) != 0)
            return fail(QStringLiteral("This user cannot read the file %1").arg(m_path), QString(),
                        QStringLiteral("Give this user the right to read the file, then open it again."));
        if (::access(name.constData(), W_OK) != 0)
            return errno == EROFS
                       ? fail(QStringLiteral("The file %1 is on a file system that is mounted read-only")
                                  .arg(m_path),
                              QString(),
                              QStringLiteral("Copy the file onto a disk that can be written, then open the "
                                             "copy."))
                       : fail(QStringLiteral("This user cannot write the file %1, into which the conversion "
                                             "writes the converted rows")
                                  .arg(m_path),
                              QString(),
                              QStringLiteral(
                                  "Give this user the right to write the file, then open it again."));
        // The copy is made beside the name given; the engine keeps the journal beside the file its links
        // lead to.
        QStringList folders{file.absolutePath()};
        const QString real = QFileInfo(file.canonicalFilePath()).absolutePath();
        if (!real.isEmpty() && real != folders.front()) folders.append(real);
        for (const QString& folder : folders)
            if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
                return fail(
                    QStringLiteral("This user cannot write in the folder %1, where the conversion "
                                   "makes its copy and the file's journal")
                        .arg(folder),
                    QString(),
                    QStringLiteral("Give this user the right to write in that folder, or copy the file "
                                   "into a folder where it can, then open the file again."));
        return {};
    }

    // Before every copy the original is put on a rollback journal (a backup cannot change a WAL file's
    // page size, and only there does every commit move the header's change counter), waiting for other
    // programs as long as for any lock; then its write lock is taken once, so that a file another
    // program writes is refused before anything is copied.
    platform::Status leaveWal() {
        // A read makes the connection look at the header again, where another program may have put the
        // file into WAL since.
        QString error;
        single(*m_original, QStringLiteral("SELECT count(*) FROM sqlite_master"), error);
        if (!error.isEmpty())
            return isBusy(error) ? held(error) : readFailed(QStringLiteral("The file cannot be read"), error);
        const QString mode = JournalMode(*m_original);
        if (mode.isEmpty())
            return fail(QStringLiteral("The file's journal mode cannot be read"),
                        engineText(*m_original, SQLITE_ERROR));
        if (!IsRollbackJournal(mode)) {
            const platform::Status left =
                UseRollbackJournal(*m_original, QStringLiteral("main"), m_options.busyTimeoutMs);
            if (!left) {
                const QString engine = engineText(*m_original, SQLITE_BUSY);
                return isBusy(engine)
                           ? held(engine)
                           : fail(QStringLiteral("The file cannot be taken out of WAL mode"), engine);
            }
            m_leftWal = true;
            // Left for this connection, the header must say so on the disk too: only then does a copy
            // found in WAL later tell of another program's doing.
            const std::optional<QByteArray> stamp = headerStamp(*m_original);
            if (!stamp || !rollbackJournal(*m_original, *stamp))
                return fail(QStringLiteral("The file cannot be taken out of WAL mode"),
                            engineText(*m_original, SQLITE_ERROR));
        }
        if (const QString e = execute(*m_original, Transaction::beginSql(Transaction::Begin::Immediate)); !e.isEmpty())
            return isBusy(e) ? held(e) : fail(QStringLiteral("The file cannot be locked for writing"), e);
        execute(*m_original, QStringLiteral("ROLLBACK"));
        return {};
    }

    // Whether the copy is the content of a keyed file without a key: it must never be read beside it.
    bool clearCopyOfKeyedFile() const { return m_keyChange && !m_key.isEmpty() && m_newKey.isEmpty(); }

    // A part file of a name no file has beside the original, nor any of the files the engine keeps
    // beside a database; it is made empty and exclusively, so that no user's file is ever taken for it.
    platform::Status makePart() {
        for (int tries = 0; tries < 20; ++tries) {
            QTemporaryFile file(m_path + QStringLiteral(".encoding-XXXXXX.part"));
            file.setAutoRemove(false);
            if (!file.open())
                return fail(QStringLiteral("The converted copy cannot be made beside the file"),
                            file.errorString());
            const QString name = file.fileName();
            // A copy the file's group may read as the file itself (a keyed copy, or one of a file without a
            // key) takes the file's mode and group; a copy without a key of a keyed file stays this user's
            // alone, and loses its name as soon as the engine holds it open (see build).
            if (!clearCopyOfKeyedFile() && !TakeModeAndGroup(m_path, file.handle())) {
                file.close();
                QFile::remove(name);
                return fail(QStringLiteral("The converted copy cannot be given the file's mode and group"),
                            QString::fromLocal8Bit(std::strerror(errno)));
            }
            file.close();
            bool free = true;
            for (const char* suffix : {"-journal", "-wal", "-shm"})
                free = free && !QFileInfo::exists(name + QLatin1String(suffix));
            if (free) {
                m_part = name;
                return {};
            }
            QFile::remove(name);
        }
        return fail(QStringLiteral("The converted copy cannot be made beside the file"),
                    QStringLiteral("no free name was found"));
    }

    // Removes the part file this rewrite made, with what the engine kept beside it (no other file has
    // names of that kind: they were free when the part was made).
    void removePart() {
        if (m_part.isEmpty()) return;
        RemoveDatabaseFile(m_part);
        m_part.clear();
    }

    platform::Status build(bool& moved) {
        m_source = connect(m_path, SQLITE_OPEN_READWRITE, m_key);
        if (!m_source->IsOpen())
            return fail(QStringLiteral("The file cannot be opened"), m_source->m_errorText);
        // Everything is read under one read lock, so that no commit can fall inside the copy; the header
        // read under it is the one the write-back must find again.
        if (const QString e = execute(*m_source, Transaction::beginSql(Transaction::Begin::Read)); !e.isEmpty())
            return readFailed(QStringLiteral("The file cannot be read"), e);
        QString error;
        single(*m_source, QStringLiteral("SELECT count(*) FROM sqlite_master"), error);
        if (!error.isEmpty())
            return isBusy(error) ? held(error) : readFailed(QStringLiteral("The file cannot be read"), error);
        const std::optional<QByteArray> stamp = headerStamp(*m_source);
        if (!stamp)
            return readFailed(QStringLiteral("The file cannot be read"),
                              QStringLiteral("its header cannot be read"));
        // Another program put the file into WAL since it left it: a commit there would not show in the
        // header, so this copy could not be checked; it is made again.
        if (!rollbackJournal(*m_source, *stamp)) {
            moved = true;
            return {};
        }
        m_stamp = *stamp;
        m_sourceEncoding = ConnectionTextEncoding(*m_source);
        m_sourceUtf8 = m_sourceEncoding == QLatin1String("UTF-8");
        m_sourceBig = m_sourceEncoding == QLatin1String("UTF-16be");
        const QString pageSize = single(*m_source, QStringLiteral("PRAGMA page_size"), error);
        const QString pageCount = single(*m_source, QStringLiteral("PRAGMA page_count"), error);
        const QString autoVacuum = single(*m_source, QStringLiteral("PRAGMA auto_vacuum"), error);
        const QString userVersion = single(*m_source, QStringLiteral("PRAGMA user_version"), error);
        const QString applicationId = single(*m_source, QStringLiteral("PRAGMA application_id"), error);
        if (!error.isEmpty()) return readFailed(QStringLiteral("The file's settings cannot be read"), error);

        std::vector<SchemaEntry> entries;
        if (platform::Status read = readSchema(entries); !read) return read;
        // A virtual table is made again only when its module is one the copy rebuilds exactly; the
        // module's own tables then fill when its rows are written into it, and copied they would clash.
        QStringList shadows;
        for (const SchemaEntry& entry : entries) {
            if (!entry.isVirtual()) continue;
            const QString module = moduleOf(entry.sql);
            const KnownModule* known = knownModule(module);
            if (!known) return virtualRefused(entry.name, module);
            for (const char* suffix : known->shadows)
                shadows.append((entry.name + QLatin1String(suffix)).toLower());
        }
        const auto shadow = [&shadows](const QString& table) { return shadows.contains(table.toLower()); };

        // The engine's own tables (sqlite_sequence, the statistics, any other a program made under
        // writable_schema) are filled after the others.
        std::vector<const SchemaEntry*> internal;
        qint64 rows = 0;
        std::vector<QString> tables;
        for (const SchemaEntry& entry : entries) {
            if (!entry.isTable() || shadow(entry.name)) continue;
            if (entry.isInternal()) {
                internal.push_back(&entry);
                continue;
            }
            tables.push_back(entry.name);
            const QString count = single(
                *m_source, QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(entry.name)), error);
            if (!error.isEmpty())
                return entry.isVirtual()
                           ? virtualRefused(entry.name, moduleOf(entry.sql), error)
                           : readFailed(QStringLiteral("Table %1 cannot be read").arg(entry.name), error);
            rows += count.toLongLong();
        }

        if (platform::Status made = makePart(); !made) return made;
        m_target = connect(m_part, SQLITE_OPEN_READWRITE, m_keyChange ? m_newKey : QString());
        if (!m_target->IsOpen())
            return fail(QStringLiteral("The converted copy %1 cannot be opened").arg(m_part),
                        m_target->m_errorText);
        // The encoding, page size and vacuum mode take effect only before the first table. The part file
        // needs no journal: until it is written into the original it is nobody's database.
        // A keyed copy keeps the cipher's own page size: a keyed file of another one opens only for a
        // program told its page size before the key.
        const bool cipherPages = m_keyChange && !m_newKey.isEmpty();
        for (const QString& sql :
             {QStringLiteral("PRAGMA encoding = %1").arg(quoteLiteral(m_encoding)),
              cipherPages ? QStringLiteral("PRAGMA page_size")
                          : QStringLiteral("PRAGMA page_size = %1").arg(pageSize.toInt()),
              QStringLiteral("PRAGMA auto_vacuum = %1").arg(autoVacuum.toInt()),
              QStringLiteral("PRAGMA journal_mode = OFF"), QStringLiteral("PRAGMA synchronous = OFF"),
              Transaction::beginSql(Transaction::Begin::Immediate)})
            if (const QString e = execute(*m_target, sql); !e.isEmpty()) return copyFailed(sql, e);
        if (ConnectionTextEncoding(*m_target) != m_encoding)
            return copyFailed(QStringLiteral("PRAGMA encoding"),
                              QStringLiteral("the encoding was not taken"));
        // A keyed file's copy without a key is written only once it has no name: the engine keeps it open
        // (it needs no journal) and reads it back through its own handle, and a stop takes it with it.
        if (clearCopyOfKeyedFile()) {
            if (!QFile::remove(m_part))
                return fail(QStringLiteral("The converted copy %1 cannot be made nameless").arg(m_part),
                            QString::fromLocal8Bit(std::strerror(errno)));
            m_part.clear();
        }

        for (const SchemaEntry& entry : entries)
            if (entry.isTable() && !shadow(entry.name) && !entry.isInternal()) {
                int rc = SQLITE_OK;
                if (const QString e = execute(*m_target, entry.sql, &rc); !e.isEmpty())
                    return entry.isVirtual() ? virtualRefused(entry.name, moduleOf(entry.sql), e)
                                             : notMade(entry, rc, e);
            }
        if (m_options.beforeRows) m_options.beforeRows(*m_target);

        m_progress.start(
            QStringLiteral("Converting %1 to %2...").arg(QFileInfo(m_path).fileName(), goal()), 0,
            int(rows / kRowsPerStep + pageCount.toLongLong() / std::max(1, m_options.pagesPerStep)) + 2);
        for (const QString& table : tables)
            if (platform::Status copied = copyRows(table); !copied) return copied;
        if (platform::Status copied = copyInternal(internal); !copied) return copied;
        for (const SchemaEntry& entry : entries)
            if (!entry.isTable() && !shadow(entry.table)) {
                int rc = SQLITE_OK;
                if (const QString e = execute(*m_target, entry.sql, &rc); !e.isEmpty())
                    return notMade(entry, rc, e);
            }
        for (const QString& sql :
             {QStringLiteral("PRAGMA user_version = %1").arg(userVersion.toLongLong()),
              QStringLiteral("PRAGMA application_id = %1").arg(applicationId.toLongLong()),
              QStringLiteral("COMMIT")})
            if (const QString e = execute(*m_target, sql); !e.isEmpty()) return copyFailed(sql, e);
        execute(*m_source, QStringLiteral("COMMIT"));
        m_source.reset();

        const QString check = single(*m_target, QStringLiteral("PRAGMA integrity_check"), error);
        if (check != QLatin1String("ok"))
            return fail(QStringLiteral("The converted copy does not pass the engine's integrity check"),
                        error.isEmpty() ? check : error);
        return {};
    }

    // Reads the schema with every name and definition exactly as the file stores it. Text that is not
    // valid in the file's encoding is refused as a row value is; so is U+FFFE or U+FFFF on its way into
    // UTF-16, which the engine's own conversion of a statement's text would turn into U+FFFD.
    platform::Status readSchema(std::vector<SchemaEntry>& entries) {
        Statement schema(*m_source, QStringLiteral("SELECT type,name,tbl_name,sql FROM sqlite_master WHERE "
                                                   "sql IS NOT NULL ORDER BY rowid"));
        const SqliteApi& api = *m_source->Api();
        int rc = SQLITE_ERROR;
        while (schema.ok() && (rc = schema.step()) == SQLITE_ROW) {
            SchemaEntry entry;
            QString* const fields[] = {&entry.type, &entry.name, &entry.table, &entry.sql};
            bool valid = true;
            bool noncharacter = false;
            for (int c = 0; c < 4; ++c) {
                bool odd = false;
                const auto* bytes = static_cast<const unsigned char*>(api.column_blob(schema.handle(), c));
                valid = decode(bytes, api.column_bytes(schema.handle(), c), *fields[c], odd) && valid;
                noncharacter = noncharacter || odd;
            }
            if (!valid)
                return refuse(
                    QStringLiteral(
                        "The definition of %1 %2 holds text that is not valid %3 (perhaps typed in "
                        "another character set), so it cannot be carried into %4 as the same "
                        "characters.\nCorrect it with the program that made the file, then open the "
                        "file again.")
                        .arg(entry.type, entry.name, m_sourceEncoding, m_encoding));
            if (noncharacter && !m_targetUtf8)
                return refuse(QStringLiteral(
                                  "The definition of %1 %2 holds the character U+FFFE or U+FFFF, which the "
                                  "engine does not keep in the definitions of a %3 file.\nRemove it with the "
                                  "program that made the file, then open the file again.")
                                  .arg(entry.type, entry.name, m_encoding));
            entries.push_back(std::move(entry));
        }
        if (rc != SQLITE_DONE)
            return readFailed(QStringLiteral("The file's tables cannot be read"), schema.errorText());
        return {};
    }

    // Stored text of the file's encoding as characters; false when it is not valid there (text then holds
    // what could be read, for a message). noncharacter tells whether it holds U+FFFE or U+FFFF.
    bool decode(const unsigned char* bytes, int size, QString& text, bool& noncharacter) {
        static const unsigned char empty = 0;
        const unsigned char* data = bytes ? bytes : &empty;
        if (m_sourceUtf8) {
            const bool valid = validUtf8(data, size, noncharacter);
            text = QString::fromUtf8(reinterpret_cast<const char*>(data), size);
            return valid;
        }
        const bool valid = utf16ToUnits(data, size, m_sourceBig, m_units);
        text = QString(reinterpret_cast<const QChar*>(m_units.data()), qsizetype(m_units.size()));
        noncharacter = text.contains(QChar(0xFFFE)) || text.contains(QChar(0xFFFF));
        return valid;
    }

    // A schema entry the copy cannot make. A collation that only the program that made the file defines,
    // and rows that break what the entry adds (a unique index), are causes in the file; anything else is
    // the copy's.
    platform::Status notMade(const SchemaEntry& entry, int rc, const QString& engine) const {
        const QString object =
            entry.type.left(1).toUpper() + entry.type.mid(1) + QLatin1Char(' ') + entry.name;
        static const QString kNoCollation = QStringLiteral("no such collation sequence: ");
        if (const qsizetype at = engine.indexOf(kNoCollation); at >= 0)
            return refuse(
                QStringLiteral("%1 uses the collation sequence %2, which only the program that made "
                               "the file knows, so the converted copy cannot be made: %3\nConvert "
                               "the file to %4 with that program, or drop what uses the collation "
                               "there, then open the file again.")
                    .arg(object, engine.mid(at + kNoCollation.size()), engine, m_encoding));
        if ((rc & 0xFF) == SQLITE_CONSTRAINT)
            return refuse(
                QStringLiteral("The rows of table %1 break the %2 %3, so the converted copy cannot have "
                               "it: %4\nThe program that made the file wrote them with its checks "
                               "off; correct them with that program, then open the file again.")
                    .arg(entry.table, entry.type, entry.name, engine));
        return copyFailed(QStringLiteral("%1 %2").arg(entry.type, entry.name), engine);
    }

    // The engine's own tables of the original, with their rows. sqlite_sequence and sqlite_stat1 are
    // the engine's when it made them (an AUTOINCREMENT table, ANALYZE); ANALYZE empties any statistics
    // table, so it runs first. Any other (sqlite_sequence that outlived its tables, sqlite_stat2/3/4 of
    // another build, a table a program made under writable_schema) is made from its own definition, as
    // far as the engine lets a table of that name be made; the statistics tables ANALYZE made that the
    // original lacks are dropped.
    platform::Status copyInternal(const std::vector<const SchemaEntry*>& internal) {
        const auto isStatistics = [](const QString& name) {
            return name.startsWith(QLatin1String("sqlite_stat"), Qt::CaseInsensitive);
        };
        const auto inOriginal = [&internal](const QString& name) {
            return std::any_of(internal.begin(), internal.end(), [&name](const SchemaEntry* entry) {
                return entry->name.compare(name, Qt::CaseInsensitive) == 0;
            });
        };
        if (std::any_of(internal.begin(), internal.end(),
                        [&](const SchemaEntry* entry) { return isStatistics(entry->name); }))
            if (const QString e = execute(*m_target, QStringLiteral("ANALYZE sqlite_master")); !e.isEmpty())
                return copyFailed(QStringLiteral("ANALYZE sqlite_master"), e);
        QStringList made;
        {
            Statement names(*m_target, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND "
                                                      "name LIKE 'sqlite\\_%' ESCAPE '\\'"));
            int rc = SQLITE_ERROR;
            while (names.ok() && (rc = names.step()) == SQLITE_ROW)
                made.append(names.columnText(0));
            if (rc != SQLITE_DONE) return copyFailed(names.sql(), names.errorText());
        }
        for (const QString& table : made)
            if (isStatistics(table) && !inOriginal(table)) {
                const QString drop = QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(table));
                if (const QString e = execute(*m_target, drop); !e.isEmpty()) return copyFailed(drop, e);
            }
        for (const SchemaEntry* entry : internal) {
            if (!made.contains(entry->name, Qt::CaseInsensitive)) {
                // The engine lets a table of a name of its own be made only with its schema writable.
                QString e = execute(*m_target, QStringLiteral("PRAGMA writable_schema = ON"));
                if (e.isEmpty()) e = execute(*m_target, entry->sql);
                const QString off = execute(*m_target, QStringLiteral("PRAGMA writable_schema = OFF"));
                if (!e.isEmpty())
                    return refuse(
                        QStringLiteral("Table %1 cannot be made in the converted copy, since this "
                                       "program's SQLite library does not let a table of that name "
                                       "be made: %2\nKeep its rows elsewhere if they are needed and "
                                       "drop the table with the program that made the file, then "
                                       "open the file again.")
                            .arg(entry->name, e));
                if (!off.isEmpty()) return copyFailed(QStringLiteral("PRAGMA writable_schema = OFF"), off);
            }
            if (platform::Status copied =
                    copyRows(entry->name, QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(entry->name)));
                !copied)
                return copied;
        }
        return {};
    }

    // what: the statement or the schema entry that failed, on one line.
    platform::Status copyFailed(const QString& what, const QString& engineText) const {
        return fail(QStringLiteral("The converted copy cannot be made (%1)").arg(what), engineText);
    }

    // The columns of table the copy writes: all but generated ones (the engine computes them) and the
    // hidden columns of a virtual table. table_xinfo tells them apart where the engine has it.
    bool columnsOf(const QString& table, std::vector<Column>& columns, QString& error) {
        for (const char* pragma : {"table_xinfo", "table_info"}) {
            Statement info(
                *m_source,
                QStringLiteral("PRAGMA %1(%2)").arg(QLatin1String(pragma), quoteIdentifier(table)));
            if (!info.ok()) {
                error = info.errorText();
                return false;
            }
            const int hiddenColumn = info.columnCount() > 6 ? 6 : -1;
            int rc = SQLITE_ERROR;
            while ((rc = info.step()) == SQLITE_ROW)
                columns.push_back({info.columnText(1), hiddenColumn < 0 ? 0 : info.columnInt(hiddenColumn)});
            if (rc != SQLITE_DONE) {
                error = info.errorText();
                return false;
            }
            if (!columns.empty()) return true;
        }
        return true;
    }

    // Whether table keeps its rows without rowid, as the engine tells: the index of its primary key
    // then holds the table's columns and no rowid, while every index of a rowid table ends with the
    // rowid (column number -1).
    std::optional<bool> withoutRowid(const QString& table, QString& error) {
        QStringList keys;
        {
            Statement list(*m_source, QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdentifier(table)));
            if (!list.ok()) {
                error = list.errorText();
                return std::nullopt;
            }
            // name and origin ("pk" for the primary key's own index).
            int rc = SQLITE_ERROR;
            while ((rc = list.step()) == SQLITE_ROW)
                if (list.columnCount() > 3 && list.columnText(3) == QLatin1String("pk"))
                    keys.append(list.columnText(1));
            if (rc != SQLITE_DONE) {
                error = list.errorText();
                return std::nullopt;
            }
        }
        for (const QString& key : keys) {
            Statement info(*m_source, QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoteIdentifier(key)));
            if (!info.ok()) {
                error = info.errorText();
                return std::nullopt;
            }
            bool rowid = false;
            int rc = SQLITE_ERROR;
            while ((rc = info.step()) == SQLITE_ROW)
                rowid = rowid || info.columnInt64(1) == -1;
            if (rc != SQLITE_DONE) {
                error = info.errorText();
                return std::nullopt;
            }
            return !rowid;
        }
        return false;
    }

    // Copies every row of table in rowid order, its rowid kept; a table without rowid in its key order.
    platform::Status copyRows(const QString& table, const QString& first = QString()) {
        if (!first.isEmpty())
            if (const QString e = execute(*m_target, first); !e.isEmpty()) return copyFailed(first, e);
        const QString name = quoteIdentifier(table);
        std::vector<Column> all;
        QString error;
        if (!columnsOf(table, all, error))
            return readFailed(QStringLiteral("Table %1 cannot be read").arg(table), error);
        const std::optional<bool> keyed = withoutRowid(table, error);
        if (!keyed) return readFailed(QStringLiteral("Table %1 cannot be read").arg(table), error);
        const bool rowid = !*keyed;
        // A column of the table may be named rowid: the rowid is read under the first of its names that
        // no column shadows.
        QString alias;
        for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
            const QString c = QString::fromLatin1(candidate);
            if (std::none_of(all.begin(), all.end(), [&c](const Column& column) {
                    return column.name.compare(c, Qt::CaseInsensitive) == 0;
                })) {
                alias = c;
                break;
            }
        }
        if (rowid && alias.isEmpty())
            return refuse(QStringLiteral("Table %1 has columns named rowid, _rowid_ and oid, so its rowids "
                                         "cannot be read and kept. Rename one of them with the program that "
                                         "made the file, then open it again.")
                              .arg(table));
        QStringList names;
        QStringList plain;
        for (const Column& column : all)
            if (column.hidden == 0) {
                names.append(quoteIdentifier(column.name));
                plain.append(column.name);
            }
        if (names.isEmpty())
            return readFailed(QStringLiteral("Table %1 cannot be read").arg(table),
                              QStringLiteral("it has no columns"));
        const QString list = names.join(QLatin1Char(','));
        Statement read(*m_source,
                       rowid ? QStringLiteral("SELECT %1,%2 FROM %3 ORDER BY %1").arg(alias, list, name)
                             : QStringLiteral("SELECT %1 FROM %2").arg(list, name));
        if (!read.ok())
            return readFailed(QStringLiteral("Table %1 cannot be read").arg(table), read.errorText());
        const int columns = read.columnCount();
        QStringList marks;
        for (int c = 0; c < columns; ++c)
            marks.append(QStringLiteral("?"));
        Statement write(*m_target, QStringLiteral("INSERT INTO %1 (%2%3) VALUES (%4)")
                                       .arg(name, rowid ? alias + QLatin1Char(',') : QString(), list,
                                            marks.join(QLatin1Char(','))));
        if (!write.ok()) return copyFailed(write.sql(), write.errorText());
        const SqliteApi& api = *m_source->Api();
        const SqliteApi& put = *m_target->Api();
        sqlite3_stmt* in = read.handle();
        sqlite3_stmt* out = write.handle();
        // An empty text or blob has no pointer; bound without one it would become NULL.
        static const char empty = 0;
        qint64 ordinal = 0;
        const auto key = [&] {
            return rowid ? QStringLiteral("rowid %1").arg(api.column_int64(in, 0))
                         : QStringLiteral("row %1 in key order").arg(ordinal);
        };
        const auto row = [&] { return QStringLiteral("Table %1, %2").arg(table, key()); };
        const auto where = [&](int c) {
            return QStringLiteral("Table %1, column %2, %3")
                .arg(table, plain.value(rowid ? c - 1 : c), key());
        };
        int rc = SQLITE_ERROR;
        while ((rc = api.step(in)) == SQLITE_ROW) {
            ++ordinal;
            for (int c = 0; c < columns; ++c) {
                const int at = c + 1;
                int bound = SQLITE_OK;
                switch (api.column_type(in, c)) {
                case SQLITE_INTEGER:
                    bound = put.bind_int64(out, at, api.column_int64(in, c));
                    break;
                case SQLITE_FLOAT:
                    bound = put.bind_double(out, at, api.column_double(in, c));
                    break;
                case SQLITE_TEXT: {
                    bool carried = false;
                    bound = bindText(put, in, out, c, carried);
                    if (!carried) return refuse(notCarried(where(c)));
                    break;
                }
                case SQLITE_BLOB: {
                    const void* blob = api.column_blob(in, c);
                    bound = put.bind_blob(out, at, blob ? blob : &empty, api.column_bytes(in, c),
                                          SQLITE_TRANSIENT);
                    break;
                }
                default:
                    bound = put.bind_null(out, at);
                    break;
                }
                if (bound != SQLITE_OK)
                    return refuse(QStringLiteral("%1 cannot be written into the converted copy: %2\n%3")
                                      .arg(where(c), engineText(*m_target, bound), kCheckAndRetry));
            }
            const int written = put.step(out);
            const int reset = put.reset(out);
            const int failed = written != SQLITE_DONE ? written : reset;
            if (failed != SQLITE_DONE && failed != SQLITE_OK && (failed & 0xFF) == SQLITE_CONSTRAINT)
                return refuse(
                    QStringLiteral("%1 breaks a constraint of its table, so the converted copy cannot "
                                   "take it: %2\nThe program that made the file wrote that row with "
                                   "its checks off; correct the row with that program, then open the "
                                   "file again.")
                        .arg(row(), engineText(*m_target, failed)));
            if (written != SQLITE_DONE || reset != SQLITE_OK)
                return fail(QStringLiteral("Table %1 cannot be written into the converted copy").arg(table),
                            engineText(*m_target, failed));
            if (++m_rows % kRowsPerStep == 0 && (!m_progress.step() || m_progress.cancelled()))
                return cancelledStatus();
        }
        if (rc != SQLITE_DONE)
            return readFailed(QStringLiteral("Table %1 cannot be read").arg(table),
                              engineText(*m_source, rc));
        return {};
    }

    // Binds text column c of in to out as the same characters; carried is false (and nothing bound)
    // when the file's text is not valid in its own encoding. The file's bytes are read as stored. UTF-8
    // is bound as UTF-8, which the engine converts into UTF-16 itself unless it holds U+FFFE or U+FFFF;
    // UTF-16 goes to a UTF-8 copy converted here, and to a UTF-16 copy in the native order behind a
    // byte-order mark where its first character would read as one.
    int bindText(const SqliteApi& put, sqlite3_stmt* in, sqlite3_stmt* out, int c, bool& carried) {
        const SqliteApi& api = *m_source->Api();
        static const char empty = 0;
        const int at = c + 1;
        // Stored bytes: a blob read of a text value gives them in the file's encoding, unconverted.
        const auto* bytes = static_cast<const unsigned char*>(api.column_blob(in, c));
        const int size = api.column_bytes(in, c);
        const auto* data = bytes ? bytes : reinterpret_cast<const unsigned char*>(&empty);
        if (m_sourceUtf8) {
            bool noncharacter = false;
            carried = validUtf8(data, size, noncharacter);
            if (!carried) return SQLITE_OK;
            if (m_targetUtf8 || !noncharacter)
                return put.bind_text(out, at, reinterpret_cast<const char*>(data), size, SQLITE_TRANSIENT);
            utf8ToUnits(data, size, m_units);
            return put.bind_text16(out, at,
                                   m_units.empty() ? static_cast<const void*>(&empty) : m_units.data(),
                                   int(m_units.size() * 2), SQLITE_TRANSIENT);
        }
        carried = utf16ToUnits(data, size, m_sourceBig, m_units);
        if (!carried) return SQLITE_OK;
        if (m_targetUtf8) {
            unitsToUtf8(m_units, m_utf8);
            return put.bind_text(out, at, m_utf8.empty() ? &empty : m_utf8.data(), int(m_utf8.size()),
                                 SQLITE_TRANSIENT);
        }
        if (!m_units.empty() && (m_units.front() == 0xFEFF || m_units.front() == 0xFFFE))
            m_units.insert(m_units.begin(), kByteOrderMark);
        return put.bind_text16(out, at, m_units.empty() ? static_cast<const void*>(&empty) : m_units.data(),
                               int(m_units.size() * 2), SQLITE_TRANSIENT);
    }

    platform::Status virtualRefused(const QString& table, const QString& module,
                                    const QString& engineText = QString()) const {
        return refuse(QStringLiteral(
                          "Table %1 is a virtual table of the module %2, whose content cannot be carried "
                          "into another encoding exactly (only rtree tables can)%3.\nKeep its rows elsewhere "
                          "and drop it with the program that made the file, then open the file again.")
                          .arg(table, module.isEmpty() ? QStringLiteral("(unknown)") : module,
                               engineText.isEmpty() ? QString() : QStringLiteral(": ") + engineText));
    }

    QString notCarried(const QString& where) const {
        return QStringLiteral(
                   "%1 holds text that is not valid %2 (perhaps written in another character set by another "
                   "program), so it cannot be carried into %3 as the same characters.\nCorrect that value "
                   "(or store it as a blob) with the program that wrote it, then open the file again.")
            .arg(where, m_sourceEncoding, m_encoding);
    }

    bool sameStamp() const {
        const std::optional<QByteArray> stamp = headerStamp(*m_original);
        return stamp && *stamp == m_stamp;
    }

    platform::Status writeFailed(int rc, qint64 needed = 0) const {
        const QString engine = engineText(*m_original, rc);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return held(engine);
        // The engine answers several refusals of the file layer as a full disk: the disk is named full
        // only where it has no room for what was left to write.
        if ((rc & 0xFF) == SQLITE_FULL) {
            QStorageInfo disk(QFileInfo(m_path).absolutePath());
            disk.refresh();
            if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() > needed)
                return fail(QStringLiteral("The converted copy cannot be written into the file"),
                            QStringLiteral("the file layer refused the write (result code %1), though the "
                                           "disk has %2 MB free")
                                .arg(rc)
                                .arg(disk.bytesAvailable() >> 20),
                            QStringLiteral("Check that the file and its folder can be written, then open the "
                                           "file again."));
            if (disk.isValid())
                return fail(QStringLiteral("The disk holding the file is full"), engine,
                            QStringLiteral("Make room on the disk, then open the file again."));
        }
        return fail(QStringLiteral("The converted copy cannot be written into the file"), engine);
    }

    // The copy into the original, through the original's own connection: the backup takes its write
    // lock and journal like any other write. Once it holds the lock, the header must be the one read
    // with the copy, on a rollback journal; when another program committed in between or put the file
    // into WAL, nothing is written and moved is set.
    platform::Status writeBack(bool& moved) {
        if (m_keyChange) return writeInPlace(moved);
        const SqliteApi& api = *m_original->Api();
        sqlite3_backup* backup = api.backup_init(m_original->m_db, "main", m_target->m_db, "main");
        if (!backup) return writeFailed(SQLITE_ERROR);
        int rc = api.backup_step(backup, 0);
        if (rc != SQLITE_OK && rc != SQLITE_DONE) {
            api.backup_finish(backup);
            // A file another program put into WAL refuses pages of another size; it is copied again once
            // it is back on a rollback journal.
            if (!sameStamp()) {
                moved = true;
                return {};
            }
            return writeFailed(rc);
        }
        if (!sameStamp()) {
            api.backup_finish(backup);
            moved = true;
            return {};
        }
        const int pages = std::max(1, m_options.pagesPerStep);
        while ((rc = api.backup_step(backup, pages)) == SQLITE_OK)
            if (!m_progress.step() || m_progress.cancelled()) {
                api.backup_finish(backup);
                return cancelledStatus();
            }
        // The engine's text for the failure is set on the original's connection by the finish.
        const int finished = api.backup_finish(backup);
        if (rc != SQLITE_DONE) return writeFailed(rc);
        if (finished != SQLITE_OK) return writeFailed(finished);
        m_progress.finish();
        return {};
    }

    // A key change: the engine's backup copies pages as its two connections read them, so it can neither
    // encrypt a file nor take a key off one; the copy's bytes are written into the original through the
    // original's own file handle (a descriptor of ours, once closed, would drop the engine's locks) under
    // its exclusive lock. A rollback journal in the engine's own format holds the original's pages first:
    // a failure or a Cancel puts them back, and after a kill the next program to open the file rolls it
    // back. Once the lock is held, the header must be the one read with the copy, else moved is set.
    platform::Status writeInPlace(bool& moved) {
        if (const QString e = execute(*m_original, Transaction::beginSql(Transaction::Begin::Exclusive)); !e.isEmpty())
            return isBusy(e) ? held(e) : fail(QStringLiteral("The file cannot be locked for writing"), e);
        platform::Status status = writeLocked(moved);
        execute(*m_original, QStringLiteral("ROLLBACK"));
        return status;
    }

    platform::Status writeLocked(bool& moved) {
        if (!sameStamp()) {
            moved = true;
            return {};
        }
        QString error;
        const qint64 pageSize = single(*m_original, QStringLiteral("PRAGMA page_size"), error).toLongLong();
        const std::optional<qint64> oldSize = EngineFileSize(*m_original);
        const std::optional<qint64> newSize = EngineFileSize(*m_target);
        if (!error.isEmpty() || pageSize < 512 || !oldSize || !newSize || *oldSize % pageSize != 0)
            return fail(QStringLiteral("The file's size cannot be read"),
                        error.isEmpty() ? engineText(*m_original, SQLITE_ERROR) : error);
        const QString journal = QFileInfo(m_path).canonicalFilePath() + QStringLiteral("-journal");
        if (platform::Status saved = writeJournal(journal, pageSize, *oldSize / pageSize); !saved) {
            QFile::remove(journal);
            return saved;
        }
        // From here on the original's bytes change; whatever stops the write puts them back.
        const auto putBack = [&](const platform::Status& why) {
            if (restore(journal, pageSize, *oldSize)) {
                QFile::remove(journal);
                syncFolder(journal);
                return why;
            }
            return platform::Status::failure(
                QStringLiteral(
                    "%1\nThe file could not be put back as it was at once: its journal %2 is kept, "
                    "and the next program that opens the file puts its rows back as they were. Do "
                    "not remove the journal.")
                    .arg(why.message(), QDir::toNativeSeparators(journal)));
        };
        constexpr qint64 kBlock = 1 << 20;
        for (qint64 at = 0; at < *newSize; at += kBlock) {
            const std::optional<QByteArray> bytes =
                EngineFileBytes(*m_target, at, int(std::min(kBlock, *newSize - at)));
            if (!bytes) return putBack(fail(QStringLiteral("The converted copy cannot be read"), QString()));
            if (const int rc = EngineFileWrite(*m_original, at, *bytes); rc != SQLITE_OK)
                return putBack(writeFailed(rc, *newSize - at));
            if (!m_progress.step() || m_progress.cancelled()) return putBack(cancelledStatus());
        }
        int rc = *newSize < *oldSize ? EngineFileTruncate(*m_original, *newSize) : SQLITE_OK;
        if (rc == SQLITE_OK) rc = EngineFileSync(*m_original);
        if (rc != SQLITE_OK) return putBack(writeFailed(rc));
        // The file is read back before the journal goes: every byte must be the copy's.
        for (qint64 at = 0; at < *newSize; at += kBlock) {
            const int size = int(std::min(kBlock, *newSize - at));
            const std::optional<QByteArray> written = EngineFileBytes(*m_original, at, size);
            const std::optional<QByteArray> copy = EngineFileBytes(*m_target, at, size);
            if (!written || !copy || *written != *copy)
                return putBack(fail(QStringLiteral("The file does not read back as written"), QString()));
        }
        if (EngineFileSize(*m_original) != newSize)
            return putBack(fail(QStringLiteral("The file does not read back as written"), QString()));
        if (m_options.beforeJournalRemoved) m_options.beforeJournalRemoved(journal);
        // The write counts once the journal is gone; a journal left behind would undo it.
        if (!QFile::remove(journal)) {
            QFile emptied(journal);
            if (!emptied.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return putBack(fail(QStringLiteral("The journal %1 cannot be removed").arg(journal),
                                    emptied.errorString()));
        }
        syncFolder(journal);
        m_progress.finish();
        return {};
    }

    // The original's pages (of pageSize bytes, pages of them) into a rollback journal as the engine
    // writes one: a header of one 512-byte sector (magic, record count, checksum seed, page count,
    // sector size, page size), then per page its number, its bytes and their checksum, and it is synced
    // with its folder before the original is touched. The page that holds the engine's lock bytes is
    // never part of a database and ends a journal: it is left out.
    platform::Status writeJournal(const QString& path, qint64 pageSize, qint64 pages) {
        const auto failed = [&](const QString& why) {
            return fail(
                QStringLiteral("The journal %1 cannot be written").arg(QDir::toNativeSeparators(path)), why);
        };
        const qint64 lockPage = 0x40000000 / pageSize + 1;
        const auto put32 = [](QByteArray& to, int at, quint32 value) {
            for (int i = 0; i < 4; ++i)
                to[at + i] = char(value >> (24 - 8 * i) & 0xFF);
        };
        QFile journal(path);
        if (!journal.open(QIODevice::WriteOnly | QIODevice::Truncate)) return failed(journal.errorString());
        if (!TakeModeAndGroup(m_path, journal.handle()))
            return failed(QStringLiteral("it cannot be given the file's mode and group: %1")
                              .arg(QString::fromLocal8Bit(std::strerror(errno))));
        const quint32 seed = QRandomGenerator::global()->generate();
        QByteArray header(512, '\0');
        const unsigned char magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
        for (int i = 0; i < 8; ++i)
            header[i] = char(magic[i]);
        put32(header, 8, quint32(pages >= lockPage ? pages - 1 : pages));
        put32(header, 12, seed);
        put32(header, 16, quint32(pages));
        put32(header, 20, 512);
        put32(header, 24, quint32(pageSize));
        if (journal.write(header) != header.size()) return failed(journal.errorString());
        QByteArray record(int(pageSize) + 8, '\0');
        for (qint64 page = 1; page <= pages; ++page) {
            if (page == lockPage) continue;
            const std::optional<QByteArray> bytes =
                EngineFileBytes(*m_original, (page - 1) * pageSize, int(pageSize));
            if (!bytes || bytes->size() != pageSize)
                return failed(
                    QStringLiteral("the file cannot be read: %1").arg(engineText(*m_original, SQLITE_ERROR)));
            quint32 sum = seed;
            for (qint64 i = pageSize - 200; i > 0; i -= 200)
                sum += quint32(static_cast<unsigned char>((*bytes)[i]));
            put32(record, 0, quint32(page));
            std::copy(bytes->begin(), bytes->end(), record.begin() + 4);
            put32(record, int(pageSize) + 4, sum);
            if (journal.write(record) != record.size()) return failed(journal.errorString());
        }
        if (!journal.flush() || ::fsync(journal.handle()) != 0) return failed(journal.errorString());
        journal.close();
        if (!syncFolder(path)) return failed(QStringLiteral("its folder cannot be synced"));
        return {};
    }

    // Puts the journal's pages back into the original and cuts it to its old size; false when any step
    // failed (the journal then stays for the engine to roll back).
    bool restore(const QString& path, qint64 pageSize, qint64 oldSize) {
        QFile journal(path);
        if (!journal.open(QIODevice::ReadOnly) || !journal.seek(512)) return false;
        for (;;) {
            const QByteArray record = journal.read(pageSize + 8);
            if (record.isEmpty()) break;
            if (record.size() != pageSize + 8) return false;
            quint32 page = 0;
            for (int i = 0; i < 4; ++i)
                page = page << 8 | static_cast<unsigned char>(record[i]);
            if (EngineFileWrite(*m_original, qint64(page - 1) * pageSize, record.mid(4, int(pageSize))) !=
                SQLITE_OK)
                return false;
        }
        return EngineFileTruncate(*m_original, oldSize) == SQLITE_OK &&
               EngineFileSync(*m_original) == SQLITE_OK && EngineFileSize(*m_original) == oldSize;
    }

    // Syncs the folder of path, so that a journal made or removed there stays so after a crash.
    static bool syncFolder(const QString& path) {
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        const int fd = ::open(folder.constData(), O_RDONLY);
        if (fd < 0) return false;
        const bool synced = ::fsync(fd) == 0;
        ::close(fd);
        return synced;
    }

    // A file a key change took out of WAL goes back into it, on a connection with its new key.
    void backIntoWalWithNewKey() {
        const std::unique_ptr<CSqliteDB> back = connect(m_path, SQLITE_OPEN_READWRITE, m_newKey);
        QString mode;
        if (back->IsOpen()) {
            Statement wal(*back, QStringLiteral("PRAGMA main.journal_mode = WAL"));
            if (wal.ok() && wal.step() == SQLITE_ROW) mode = wal.columnText(0).toLower();
        }
        if (mode != QLatin1String("wal") && m_options.note)
            *m_options.note = QStringLiteral("The file could not be put back into WAL mode and stays on a "
                                             "rollback journal: %1")
                                  .arg(back->IsOpen() ? back->EngineMessage() : back->m_errorText);
    }

    QString m_library;
    QString m_path;
    bool m_keyChange = false;
    QString m_key;
    QString m_newKey;
    QString m_part;
    QString m_encoding;
    platform::Progress& m_progress;
    RewriteOptions m_options;
    std::unique_ptr<CSqliteDB> m_original;
    std::unique_ptr<CSqliteDB> m_source;
    std::unique_ptr<CSqliteDB> m_target;
    QString m_sourceEncoding;
    bool m_sourceUtf8 = false;
    bool m_sourceBig = false;
    bool m_targetUtf8 = false;
    bool m_leftWal = false;
    bool m_rolledBack = false;
    QByteArray m_stamp;
    qint64 m_rows = 0;
    std::u16string m_units;
    std::string m_utf8;
};

} // namespace

platform::Status RewriteWithKey(const QString& library, const QString& path, const QString& key,
                                const QString& newKey, platform::Progress& progress,
                                const RewriteOptions& options) {
    return Rewrite(library, path, key, newKey, progress, options).run();
}

QStringList EncodingPartFiles(const QString& path) {
    const QFileInfo file(path);
    const QString prefix = file.fileName() + QStringLiteral(".encoding-");
    const QString suffix = QStringLiteral(".part");
    QStringList parts;
    for (const QString& name : file.absoluteDir().entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.size() == prefix.size() + 6 + suffix.size() && name.startsWith(prefix) &&
            name.endsWith(suffix))
            parts.append(file.absoluteDir().filePath(name));
    return parts;
}

platform::Status RewriteInEncoding(const QString& library, const QString& path, const QString& encoding,
                                   platform::Progress& progress) {
    return RewriteInEncoding(library, path, encoding, progress, RewriteOptions());
}

platform::Status RewriteInEncoding(const QString& library, const QString& path, const QString& encoding,
                                   platform::Progress& progress, const RewriteOptions& options) {
    return Rewrite(library, path, encoding, progress, options).run();
}

} // namespace db
