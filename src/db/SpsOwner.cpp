#include "db/SpsOwner.h"

#include "db/SpsBlockWalker.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace db::spsOwner {

namespace {

QString canonical(const QString& path) {
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

QString folderOf(const QString& path) {
    return QFileInfo(canonical(path)).absolutePath();
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

int kindNumber(SpsKind kind) {
    return kind == SpsKind::TwoD ? 2 : 3;
}

// The statements of a check that looks at every line of a file, prepared once for the whole check on the
// connections it names (the SPS file's and the main database's), with the tables their schemas hold: the
// check writes no layout while it runs. Lookups on other connections, and outside such a check, prepare
// their own statements.
class Prepared {
public:
    explicit Prepared(std::initializer_list<CSqliteDB*> connections) : m_outer(s_current) {
        for (CSqliteDB* db : connections)
            if (db && db->CanPrepare()) m_connections.push_back(db);
        s_current = this;
    }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    ~Prepared() { s_current = m_outer; }

    // The check running on db, or null.
    static Prepared* on(const CSqliteDB& db) {
        for (Prepared* p = s_current; p; p = p->m_outer)
            if (std::find(p->m_connections.begin(), p->m_connections.end(), &db) != p->m_connections.end())
                return p;
        return nullptr;
    }
    // The statement of sql on db, prepared at its first use.
    Statement& statement(CSqliteDB& db, const QString& sql) {
        std::unique_ptr<Statement>& slot = m_statements[{&db, sql}];
        if (!slot) slot = std::make_unique<Statement>(db, sql);
        return *slot;
    }
    std::optional<bool>& table(const CSqliteDB& db, const QString& schema, const char* name) {
        return m_tables[{&db, schema + QLatin1Char('.') + QLatin1String(name)}];
    }

private:
    static thread_local Prepared* s_current;
    Prepared* m_outer = nullptr;
    std::vector<CSqliteDB*> m_connections;
    std::map<std::pair<const CSqliteDB*, QString>, std::unique_ptr<Statement>> m_statements;
    std::map<std::pair<const CSqliteDB*, QString>, std::optional<bool>> m_tables;
};

thread_local Prepared* Prepared::s_current = nullptr;

// One lookup: the running check's statement for it (reset when the lookup is done), or one of its own.
class Lookup {
public:
    Lookup(CSqliteDB& db, const QString& sql) {
        if (Prepared* prepared = Prepared::on(db)) {
            m_statement = &prepared->statement(db, sql);
        } else {
            m_own.emplace(db, sql);
            m_statement = &*m_own;
        }
    }
    Lookup(const Lookup&) = delete;
    Lookup& operator=(const Lookup&) = delete;
    ~Lookup() {
        if (!m_own) m_statement->reset();
    }
    Statement& operator*() const { return *m_statement; }
    Statement* operator->() const { return m_statement; }

private:
    std::optional<Statement> m_own;
    Statement* m_statement = nullptr;
};

bool hasTable(CSqliteDB& db, const QString& schema, const char* table) {
    Prepared* prepared = Prepared::on(db);
    if (prepared)
        if (const std::optional<bool>& known = prepared->table(db, schema, table)) return *known;
    Lookup st(db, QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ?")
                      .arg(quoteIdentifier(schema)));
    if (!st->ok()) return false;
    st->bindAll({QString::fromLatin1(table)});
    const bool has = st->step() == SQLITE_ROW;
    if (prepared) prepared->table(db, schema, table) = has;
    return has;
}

bool hasColumn(CSqliteDB& db, const QString& schema, const char* table, const char* column) {
    Statement st(
        db, QStringLiteral("PRAGMA %1.table_info(%2)").arg(quoteIdentifier(schema), QLatin1String(table)));
    while (st.ok() && st.step() == SQLITE_ROW)
        if (st.columnText(1) == QLatin1String(column)) return true;
    return false;
}

QString run(CSqliteDB& db, const QString& sql, const std::vector<SqlValue>& values) {
    Statement st(db, sql);
    if (st.ok()) st.bindAll(values);
    if (st.ok() && st.exec() == 0) return QString();
    return QStringLiteral("%1\n%2").arg(sql, st.errorText());
}

// ----- marks: "identity serial time"; an earlier release's mark is a bare number

QString randomHex() {
    return QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

QString newMark(const QString& identity) {
    return QStringLiteral("%1 %2 %3")
        .arg(identity, randomHex(),
             QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
}

QString identityOfMark(const QString& mark) {
    const QStringList parts = mark.split(QLatin1Char(' '));
    return parts.size() == 3 ? parts[0] : QString();
}

// When the mark was written, as texts say it.
QString whenOf(const QString& mark) {
    const QStringList parts = mark.split(QLatin1Char(' '));
    if (parts.size() != 3) return QStringLiteral("by an earlier release");
    const QDateTime at = QDateTime::fromString(parts[2], Qt::ISODate);
    if (!at.isValid()) return QStringLiteral("at an unknown time");
    return QStringLiteral("on %1 UTC").arg(at.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QString identityIn(CSqliteDB& db, const QString& schema) {
    if (!hasTable(db, schema, kIdentityTable)) return QString();
    Statement st(db, QStringLiteral("SELECT identity FROM %1.%2 LIMIT 1")
                         .arg(quoteIdentifier(schema), QLatin1String(kIdentityTable)));
    return st.ok() && st.step() == SQLITE_ROW ? st.columnText(0) : QString();
}

// A line's mark as an SPS file holds it.
struct FileMark {
    QString mark;
    QString mainFile;
};

std::optional<FileMark> fileMarkOf(CSqliteDB& db, const QString& schema, std::int64_t id) {
    if (!hasTable(db, schema, kTable)) return std::nullopt;
    Lookup st(db, QStringLiteral("SELECT mark, main_file FROM %1.%2 WHERE id = ?")
                      .arg(quoteIdentifier(schema), QLatin1String(kTable)));
    if (!st->ok()) return std::nullopt;
    st->bindAll({id});
    if (st->step() != SQLITE_ROW) return std::nullopt;
    return FileMark{st->columnText(0), st->columnText(1)};
}

// The mark the main database holds of a line; empty when it holds none.
QString mainMarkOf(CSqliteDB& db, const QString& schema, SpsKind kind, std::int64_t id) {
    if (!hasTable(db, schema, kMainTable)) return QString();
    Lookup st(db, QStringLiteral("SELECT mark FROM %1.%2 WHERE kind = ? AND id = ?")
                      .arg(quoteIdentifier(schema), QLatin1String(kMainTable)));
    if (!st->ok()) return QString();
    st->bindAll({std::int64_t(kindNumber(kind)), id});
    return st->step() == SQLITE_ROW ? st->columnText(0) : QString();
}

// The main database that wrote the SPS file last, as the file records it.
struct Writer {
    QString mainFile;
    QString identity;
    bool current = false; // recorded in this release's layout
};

std::optional<Writer> writerOf(CSqliteDB& db, const QString& schema) {
    const QString quoted = quoteIdentifier(schema);
    if (hasTable(db, schema, kWriterTable)) {
        const bool current = hasColumn(db, schema, kWriterTable, "identity");
        Statement st(db, QStringLiteral("SELECT main_file, %3 FROM %1.%2 LIMIT 1")
                             .arg(quoted, QLatin1String(kWriterTable),
                                  current ? QStringLiteral("identity") : QStringLiteral("NULL")));
        if (st.ok() && st.step() == SQLITE_ROW) return Writer{st.columnText(0), st.columnText(1), current};
    }
    // An earlier release's record names the main database that wrote the file.
    if (hasTable(db, schema, kLegacyTable)) {
        Statement st(
            db,
            QStringLiteral("SELECT main_file FROM %1.%2 LIMIT 1").arg(quoted, QLatin1String(kLegacyTable)));
        if (st.ok() && st.step() == SQLITE_ROW) return Writer{st.columnText(0), QString(), false};
    }
    return std::nullopt;
}

// The regular, non-empty file at path: an empty file holds no database, so it never stands for one.
bool holdsBytes(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// Whether a and b reach one file (the same device and inode): the file under another spelling, another case
// on a file system that ignores case, or a link is this file, never another one beside it.
bool sameFile(const QString& a, const QString& b) {
    struct stat x {};
    struct stat y {};
    if (::stat(QFile::encodeName(a).constData(), &x) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &y) == 0)
        return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
    return canonical(a) == canonical(b);
}

// A main database file as read from beside an SPS file, and what it holds of the lines it wrote.
struct MainAt {
    bool isMain = false;
    QString path; // canonical
    QString identity;
    QSet<QString> marks;           // the marks it holds of its lines
    QSet<std::int64_t> figures[2]; // the 2D lines and the swathes whose SPS figures it holds
};

// Whether the file at path opens, read only, as a main database (it has the program's lines table), and
// its identity, marks and figures. A file that cannot be read as one - empty, no SQLite file, cut short,
// keyed with another key - is not taken for one.
MainAt mainDatabaseAt(const QString& library, const QString& path, const QString& key) {
    if (!holdsBytes(path)) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    static const QByteArray magic("SQLite format 3\0", 16);
    const bool plain = file.read(16).startsWith(magic);
    file.close();
    QStringList keys;
    if (plain)
        keys.append(QString());
    else if (!key.isEmpty())
        keys.append(key);
    for (const QString& k : keys) {
        CSqliteDB db(library);
        if (db.Open(path, k, SQLITE_OPEN_READONLY) != 0) continue;
        Statement st(db,
                     QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'alines'"));
        if (!st.ok() || st.step() != SQLITE_ROW) continue;
        const QString main = QStringLiteral("main");
        MainAt there{true, canonical(path), identityIn(db, main), {}, {}};
        if (hasTable(db, main, kMainTable)) {
            Statement marks(db, QStringLiteral("SELECT mark FROM %1").arg(QLatin1String(kMainTable)));
            while (marks.ok() && marks.step() == SQLITE_ROW)
                there.marks.insert(marks.columnText(0));
        }
        const QString figures[2] = {
            QStringLiteral("SELECT rowid FROM alines WHERE coalesce(numberofrecords, 0) > 0"),
            QStringLiteral("SELECT rowid FROM swathes WHERE coalesce(numberofreceivers, 0) + "
                           "coalesce(numberofsources, 0) + coalesce(numberofrl, 0) + "
                           "coalesce(numberofffids, 0) > 0")};
        for (int kind = 0; kind < 2; ++kind) {
            Statement held(db, figures[kind]);
            while (held.ok() && held.step() == SQLITE_ROW)
                there.figures[kind].insert(held.columnInt64(0));
        }
        return there;
    }
    return {};
}

// Whether the main database there wrote the line as the file marks it (fileMark, empty where unmarked): it
// holds the line's mark or the identity that marked it, or, for a line an earlier release wrote (marked
// without an identity, or not at all), the line's figures.
bool wroteLine(const MainAt& there, const Line& line, const QString& fileMark) {
    if (!fileMark.isEmpty() && there.marks.contains(fileMark)) return true;
    if (const QString marker = identityOfMark(fileMark); !marker.isEmpty()) return marker == there.identity;
    return there.figures[line.kind == SpsKind::TwoD ? 0 : 1].contains(line.id);
}

// The file that the record names, looked for in the SPS file's folder under the recorded name (the folder
// may have been moved, copied or reached through another path). Empty where there is none, or where it is
// owner's own file under whatever name.
QString namedBeside(const QString& spsFile, const QString& recorded, const Owner& owner) {
    if (recorded.trimmed().isEmpty()) return QString();
    const QString there = QDir(folderOf(spsFile)).filePath(QFileInfo(recorded).fileName());
    if (!holdsBytes(there) || sameFile(there, owner.mainFile)) return QString();
    return canonical(there);
}

// The lines an SPS file holds (schema of spsDb) with their marks: the marked ones, and those with rows but
// no mark (from before marks, mark empty).
std::vector<std::pair<Line, QString>> linesHeld(CSqliteDB& spsDb, const QString& schema, SpsKind kind) {
    std::vector<std::pair<Line, QString>> out;
    const QString quoted = quoteIdentifier(schema);
    const bool marked = hasTable(spsDb, schema, kTable);
    if (marked) {
        Statement st(
            spsDb,
            QStringLiteral("SELECT id, aproject_id, mark FROM %1.%2").arg(quoted, QLatin1String(kTable)));
        while (st.ok() && st.step() == SQLITE_ROW)
            out.push_back({{kind, st.columnInt64(0), st.columnInt64(1), {}}, st.columnText(2)});
    }
    if (!hasTable(spsDb, schema, "receivers")) return out;
    Statement st(spsDb, QStringLiteral("SELECT DISTINCT id, aproject_id FROM %1.receivers%2")
                            .arg(quoted, marked ? QStringLiteral(" WHERE id NOT IN (SELECT id FROM %1.%2)")
                                                      .arg(quoted, QLatin1String(kTable))
                                                : QString()));
    while (st.ok() && st.step() == SQLITE_ROW)
        out.push_back({{kind, st.columnInt64(0), st.columnInt64(1), {}}, QString()});
    return out;
}

// The main database of which owner is a copy beside it: the last writer the file names lies in the folder,
// is another file than owner's, and opens as a main database of owner's identity that wrote the file's lines
// (an emptied copy, or a template copied under that name, holds none of their marks or figures; from an
// earlier release, without identities, the figures tell). Empty where owner is none.
QString copiedFrom(const QString& library, CSqliteDB& spsDb, const QString& schema, const QString& spsFile,
                   const std::optional<Writer>& writer, const Owner& owner) {
    if (!writer) return QString();
    const QString named = namedBeside(spsFile, writer->mainFile, owner);
    if (named.isEmpty()) return QString();
    const MainAt there = mainDatabaseAt(library, named, owner.key);
    if (!there.isMain || there.identity != owner.identity) return QString();
    // Two that never wrote a line, beside a file this release made, cannot be told apart.
    if (owner.identity.isEmpty() && writer->current) return named;
    bool any = false;
    for (const auto& [line, mark] : linesHeld(spsDb, schema, FileKind(spsFile))) {
        // Of owner's identity, only the marks tell: the two share it.
        if (!owner.identity.isEmpty() && identityOfMark(mark) != owner.identity) continue;
        any = true;
        if (owner.identity.isEmpty() ? wroteLine(there, line, mark) : there.marks.contains(mark))
            return named;
    }
    return any ? QString() : named;
}

QString copyText(const QString& spsFile, const QString& original, const Owner& owner) {
    return QStringLiteral(
               "%1 belongs to the main database %2, which lies in its folder; %3 is a copy of it or "
               "another main database beside it. Open %2, or move %3 to a folder of its own.")
        .arg(shown(spsFile), shown(original), shown(owner.mainFile));
}

// The name the main database holds of a line, for texts.
QString nameOf(CSqliteDB& db, const QString& schema, const Line& line) {
    if (!line.name.isEmpty()) return line.name;
    const QString sql = line.kind == SpsKind::TwoD
                            ? QStringLiteral("SELECT line FROM %1.alines WHERE rowid = ?")
                            : QStringLiteral("SELECT swath FROM %1.swathes WHERE rowid = ?");
    Statement st(db, sql.arg(quoteIdentifier(schema)));
    if (st.ok()) st.bindAll({line.id});
    return st.ok() && st.step() == SQLITE_ROW ? st.columnText(0) : QString();
}

QString lineText(const Line& line, const QString& name) {
    const QString what = line.kind == SpsKind::TwoD ? QStringLiteral("line") : QStringLiteral("swath");
    if (name.isEmpty()) return QStringLiteral("%1 %2").arg(what).arg(line.id);
    return QStringLiteral("%1 %2 (id %3)").arg(what, name).arg(line.id);
}

// Whether the SPS file holds rows of the line.
bool holdsRows(CSqliteDB& db, const QString& schema, std::int64_t id) {
    for (const char* table : {"receivers", "sources", "relations", "headers"}) {
        Lookup st(db, QStringLiteral("SELECT 1 FROM %1.%2 WHERE id = ? LIMIT 1")
                          .arg(quoteIdentifier(schema), QLatin1String(table)));
        if (!st->ok()) continue;
        st->bindAll({id});
        if (st->step() == SQLITE_ROW) return true;
    }
    return false;
}

std::int64_t receiversOf(CSqliteDB& db, const QString& schema, std::int64_t id) {
    Statement st(
        db, QStringLiteral("SELECT count(*) FROM %1.receivers WHERE id = ?").arg(quoteIdentifier(schema)));
    if (st.ok()) st.bindAll({id});
    return st.ok() && st.step() == SQLITE_ROW ? st.columnInt64(0) : 0;
}

// The figures the main database holds of the line's SPS rows (record count, or a swath's counts); 0 where
// it holds none.
std::int64_t figuresOf(CSqliteDB& db, const QString& schema, const Line& line) {
    const QString sql =
        line.kind == SpsKind::TwoD
            ? QStringLiteral("SELECT coalesce(numberofrecords, 0) FROM %1.alines WHERE rowid = ?")
            : QStringLiteral("SELECT coalesce(numberofreceivers, 0) + coalesce(numberofsources, 0) + "
                             "coalesce(numberofrl, 0) + coalesce(numberofffids, 0) FROM %1.swathes WHERE "
                             "rowid = ?");
    Lookup st(db, sql.arg(quoteIdentifier(schema)));
    if (!st->ok()) return 0;
    st->bindAll({line.id});
    return st->step() == SQLITE_ROW ? st->columnInt64(0) : 0;
}

// The receivers the main database counts of the line (a 2D line's receiver points, a swath's receivers).
std::int64_t receiversHeld(CSqliteDB& db, const QString& schema, const Line& line) {
    const QString sql =
        line.kind == SpsKind::TwoD
            ? QStringLiteral("SELECT coalesce(numberofgfps, 0) FROM %1.alines WHERE rowid = ?")
            : QStringLiteral("SELECT coalesce(numberofreceivers, 0) FROM %1.swathes WHERE rowid = ?");
    Statement st(db, sql.arg(quoteIdentifier(schema)));
    if (!st.ok()) return 0;
    st.bindAll({line.id});
    return st.step() == SQLITE_ROW ? st.columnInt64(0) : 0;
}

// Whether the main database holds the figures of the line's SPS rows: rows from before marks are its own.
// With lineEnough, its row of the line is enough (a file that records no main database at all).
bool holdsFigures(CSqliteDB& db, const QString& schema, const Line& line, bool lineEnough) {
    if (lineEnough) {
        Lookup st(db,
                  QStringLiteral("SELECT 1 FROM %1.%2 WHERE rowid = ?")
                      .arg(quoteIdentifier(schema), line.kind == SpsKind::TwoD ? QStringLiteral("alines")
                                                                               : QStringLiteral("swathes")));
        if (st->ok()) st->bindAll({line.id});
        return st->ok() && st->step() == SQLITE_ROW;
    }
    return figuresOf(db, schema, line) > 0;
}

// The SPS files of folder, both kinds and both modes.
QStringList spsFilesIn(const QString& folder) {
    QStringList out;
    for (const SpsKind kind : {SpsKind::TwoD, SpsKind::ThreeD})
        for (const SpsFileVisit& visit : SpsBlockWalker::files(folder, kind, true))
            out.append(visit.path);
    for (const char* united : {kUnitedSps2DName, kUnitedSps3DName}) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(united));
        if (QFileInfo(path).isFile()) out.append(path);
    }
    return out;
}

// The main databases in folder other than the file self (under whatever name), as far as they can be read.
std::vector<MainAt> otherMainDatabases(const QString& library, const QString& folder, const QString& self,
                                       const QString& key) {
    std::vector<MainAt> out;
    const QStringList sps = spsFilesIn(folder);
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        const QString path = QDir(folder).filePath(name);
        if (sps.contains(path) || sameFile(path, self)) continue;
        MainAt there = mainDatabaseAt(library, path, key);
        if (there.isMain) out.push_back(std::move(there));
    }
    return out;
}

// The other main databases lying in an SPS file's folder, read once, when a line's standing first asks for
// them: a refusal needs the main database that wrote the line to be there.
class OtherMains {
public:
    OtherMains(const QString& library, const QString& spsFile, const Owner& owner)
        : m_library(library), m_folder(folderOf(spsFile)), m_self(owner.mainFile), m_key(owner.key) {}
    // The one that wrote the line as the file marks it (fileMark, empty where unmarked); null where none did.
    const MainAt* wrote(const Line& line, const QString& fileMark) {
        for (const MainAt& there : all())
            if (wroteLine(there, line, fileMark)) return &there;
        return nullptr;
    }
    const std::vector<MainAt>& all() {
        if (!m_found) m_found = otherMainDatabases(m_library, m_folder, m_self, m_key);
        return *m_found;
    }

private:
    QString m_library;
    QString m_folder;
    QString m_self;
    QString m_key;
    std::optional<std::vector<MainAt>> m_found;
};

// ----- where a line stands for a main database

enum class Standing {
    Free,    // the file holds nothing of it
    Own,     // owner's, the same mark in both files
    Differs, // owner's, the two files hold different marks
    Foreign, // another main database's
};

struct LineState {
    Standing standing = Standing::Free;
    QString fileMark;
    QString mainMark;
    QString writer; // the main database file that marked it last, as the file records it
    QString other;  // Foreign: the main database lying in the folder that wrote it
    // 3D: the main database's swath of this id lies in another project (the id was freed and taken again,
    // the new swath's rows in another file): its mark is that line's, not this one's.
    bool anotherLineInMain = false;
    // Foreign: rows that no record names, whose figures this main database holds as well as the other.
    bool bothHold = false;
};

// Whether the main database's swath of the line's id belongs to another 3D project than the line's.
bool anotherLineInMain(CSqliteDB& mainDb, const QString& mainSchema, const Line& line) {
    if (line.kind != SpsKind::ThreeD || line.aprojectId == 0) return false;
    Lookup st(mainDb, QStringLiteral("SELECT aproject_id FROM %1.swathes WHERE rowid = ?")
                          .arg(quoteIdentifier(mainSchema)));
    if (!st->ok()) return false;
    st->bindAll({line.id});
    return st->step() == SQLITE_ROW && st->columnInt64(0) != line.aprojectId;
}

// When a mark was written; invalid for an earlier release's mark.
QDateTime timeOfMark(const QString& mark) {
    const QStringList parts = mark.split(QLatin1Char(' '));
    return parts.size() == 3 ? QDateTime::fromString(parts[2], Qt::ISODate) : QDateTime();
}

// Whether this main database's line of a swath id it now holds in another project (fileMark, of its own
// identity) was left behind when the id was freed: the file holds no rows of it, or the main database's
// mark of that id was written after it (the other swath took the id since). A main database put back from
// before the line was written holds an older mark, or none: the line differs, and nothing deletes it.
bool leftBehind(CSqliteDB& spsDb, const QString& spsSchema, CSqliteDB& mainDb, const QString& mainSchema,
                const Line& line, const QString& fileMark) {
    if (!holdsRows(spsDb, spsSchema, line.id)) return true;
    const QDateTime file = timeOfMark(fileMark);
    const QDateTime held = timeOfMark(mainMarkOf(mainDb, mainSchema, line.kind, line.id));
    return file.isValid() && held.isValid() && held > file;
}

LineState standingOf(CSqliteDB& spsDb, const QString& spsSchema, CSqliteDB& mainDb, const QString& mainSchema,
                     const Line& line, const Owner& owner, const std::optional<Writer>& writer,
                     OtherMains& others) {
    const bool recorded = writer.has_value();
    LineState state;
    state.anotherLineInMain = anotherLineInMain(mainDb, mainSchema, line);
    if (!state.anotherLineInMain) state.mainMark = mainMarkOf(mainDb, mainSchema, line.kind, line.id);
    // A line is another main database's only where that one lies in the folder and wrote it; a line no
    // other main database there wrote is this one's, the only main database's, as the files hold it.
    const auto unlessAnotherWrote = [&](Standing alone) {
        if (const MainAt* other = others.wrote(line, state.fileMark)) {
            state.other = other->path;
            return Standing::Foreign;
        }
        return alone;
    };
    if (const std::optional<FileMark> found = fileMarkOf(spsDb, spsSchema, line.id)) {
        state.fileMark = found->mark;
        state.writer = found->mainFile;
        const QString marker = identityOfMark(found->mark);
        if (!marker.isEmpty()) {
            if (marker != owner.identity)
                state.standing = unlessAnotherWrote(Standing::Differs);
            else if (state.anotherLineInMain)
                state.standing = leftBehind(spsDb, spsSchema, mainDb, mainSchema, line, found->mark)
                                     ? Standing::Own
                                     : Standing::Differs;
            else
                state.standing = found->mark == state.mainMark ? Standing::Own : Standing::Differs;
            return state;
        }
        // An earlier release's mark: the line is this main database's where it holds the same mark or the
        // line's figures.
        if (found->mark == state.mainMark)
            state.standing = Standing::Own;
        else if (holdsFigures(mainDb, mainSchema, line, false))
            state.standing = state.mainMark.isEmpty() ? Standing::Own : Standing::Differs;
        else
            state.standing = unlessAnotherWrote(Standing::Differs);
        return state;
    }
    if (!holdsRows(spsDb, spsSchema, line.id)) return state;
    // Unmarked rows of a file this main database wrote last are its own; rows from before marks belong to
    // the main database that holds their figures (in a file that records no main database at all, to no
    // one where another main database lying in the folder holds them), and where no other one lying in the
    // folder does, to this one.
    // (A file made before its main database's first mark records no identity and names it by its file
    // name; the identity made since, by a write of this or another file, does not make its rows another's.)
    if (recorded && writer->current &&
        (writer->identity.isEmpty()
             ? QFileInfo(writer->mainFile).fileName() == QFileInfo(owner.mainFile).fileName()
             : writer->identity == owner.identity)) {
        state.standing = Standing::Own;
        return state;
    }
    if (!recorded) {
        // A file that names no main database at all: where another main database lying in the folder holds
        // the figures of its rows (a byte copy beside it holds them too), the two cannot be told apart, and
        // neither writes the line as its own.
        if (const MainAt* other = others.wrote(line, QString())) {
            state.other = other->path;
            state.bothHold = holdsFigures(mainDb, mainSchema, line, false);
            state.standing = Standing::Foreign;
            return state;
        }
        state.standing = Standing::Own;
        return state;
    }
    state.standing =
        holdsFigures(mainDb, mainSchema, line, false) ? Standing::Own : unlessAnotherWrote(Standing::Own);
    return state;
}

QString foreignText(const QString& spsFile, const QString& line, const LineState& state, const Owner& owner) {
    if (state.bothHold)
        return QStringLiteral("%1 holds %2 from before records of the main database that wrote it, and the "
                              "main database %3, which lies in its folder, holds its figures as %4 does: a "
                              "copy of one of the two. Open the one that wrote it, and move the other to a "
                              "folder of its own.")
            .arg(shown(spsFile), line, shown(state.other), shown(owner.mainFile));
    const QString& other = state.other;
    return QStringLiteral("%1 holds %2 as the main database %3 wrote it, which lies in its folder; %4 did "
                          "not. Open %3 for it, or give %4 a folder of its own.")
        .arg(shown(spsFile), line, shown(other), shown(owner.mainFile));
}

// What each file holds of a line of owner's whose marks differ.
QString differsText(CSqliteDB& spsDb, const QString& spsSchema, CSqliteDB& mainDb, const QString& mainSchema,
                    const QString& spsFile, const Line& line, const QString& lineName, const LineState& state,
                    const Owner& owner) {
    const QString inFile = state.fileMark.isEmpty()
                               ? QStringLiteral("without a mark")
                               : QStringLiteral("as written %1").arg(whenOf(state.fileMark));
    const QString inMain = state.mainMark.isEmpty()
                               ? QStringLiteral("holds no record of writing it")
                               : QStringLiteral("holds it as written %1").arg(whenOf(state.mainMark));
    return QStringLiteral(
               "%1 holds %2 %3 (%4 receivers); the main database %5 %6 (%7 receivers): one of the two "
               "files was put back from a backup or copied since.")
        .arg(shown(spsFile), lineName, inFile)
        .arg(receiversOf(spsDb, spsSchema, line.id))
        .arg(shown(owner.mainFile), inMain)
        .arg(receiversHeld(mainDb, mainSchema, line));
}

QString createWriterTable(const QString& quotedSchema) {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 ('main_file' TEXT, 'identity' TEXT)")
        .arg(quotedSchema, QLatin1String(kWriterTable));
}

QString createFileTable(const QString& quotedSchema) {
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS %1.%2 ('id' INTEGER PRIMARY KEY, 'aproject_id' INTEGER, "
               "'mark' TEXT, 'main_file' TEXT)")
        .arg(quotedSchema, QLatin1String(kTable));
}

// Records owner (with identity) as the file's writer, on db's schema, in the transaction db has open. An
// earlier release's record of the writer is replaced by this release's.
QString recordWriter(CSqliteDB& db, const QString& schema, const Owner& owner, const QString& identity) {
    const QString quoted = quoteIdentifier(schema);
    if (hasTable(db, schema, kWriterTable) && !hasColumn(db, schema, kWriterTable, "identity"))
        if (QString error =
                run(db, QStringLiteral("DROP TABLE %1.%2").arg(quoted, QLatin1String(kWriterTable)), {});
            !error.isEmpty())
            return error;
    for (const QString& sql : {createWriterTable(quoted),
                               QStringLiteral("DELETE FROM %1.%2").arg(quoted, QLatin1String(kWriterTable))})
        if (QString error = run(db, sql, {}); !error.isEmpty()) return error;
    return run(db,
               QStringLiteral("INSERT INTO %1.%2 (main_file, identity) VALUES (?, ?)")
                   .arg(quoted, QLatin1String(kWriterTable)),
               {owner.mainFile, identity});
}

// A failed write into the main database, with what a user who may not write it needs.
QString mainWriteFailed(const QString& error, const QString& lineName, const Owner& owner) {
    return QStringLiteral(
               "%1\nA change of the SPS rows of %2 is recorded in the main database %3 as well, and "
               "it cannot be written here. Ask for the right to write %3 (and its folder), or have "
               "a user who may write it make the change.\nNothing was written.")
        .arg(error, lineName, shown(owner.mainFile));
}

} // namespace

SpsKind FileKind(const QString& spsFile) {
    return QFileInfo(spsFile).fileName().contains(QLatin1String("3D")) ? SpsKind::ThreeD : SpsKind::TwoD;
}

Owner OwnerOf(CSqliteDB& mainDb, const QString& key) {
    Owner owner;
    owner.mainDb = &mainDb;
    owner.mainFile = canonical(mainDb.m_fileName);
    // A copy beside it opens with the key this connection opened with.
    owner.key = key.isEmpty() ? mainDb.Key() : key;
    if (mainDb.CanPrepare()) owner.identity = identityIn(mainDb, QStringLiteral("main"));
    return owner;
}

QString RecordWriter(CSqliteDB& spsDb, const Owner& owner) {
    Transaction transaction(spsDb, Transaction::Begin::Immediate);
    if (!transaction.ok()) return QStringLiteral("BEGIN\n%1").arg(transaction.errorText());
    // The marks' table is made with the file, so that a write of its lines changes no layout that other
    // connections to the file have read.
    const QString main = QStringLiteral("main");
    if (QString error = run(spsDb, createFileTable(quoteIdentifier(main)), {}); !error.isEmpty())
        return error;
    if (QString error = recordWriter(spsDb, main, owner, owner.identity); !error.isEmpty()) return error;
    if (transaction.commit() != 0) return QStringLiteral("COMMIT\n%1").arg(transaction.errorText());
    return QString();
}

// Who may use an SPS file follows from the identities that marked its lines and the name of the main
// database that wrote it last (see the rule above): a copy beside that one does not use it, and a file
// that holds no line of this main database's - by its identity, or from an earlier release by its figures
// - is another main database's.
platform::Result<QString> Check(const QString& library, const QString& spsPath, const Owner& owner) {
    using R = platform::Result<QString>;
    if (!owner.mainDb || !QFileInfo(spsPath).isFile()) return QString();
    const QString main = QStringLiteral("main");
    CSqliteDB db(library);
    if (db.Open(spsPath, QString(), SQLITE_OPEN_READONLY) != 0) return QString();
    const std::optional<Writer> writer = writerOf(db, main);
    // A copy beside the main database that wrote the file last reads it; each of its writes is refused
    // (MayWrite, MarkLine, MarkFileLeaving, OrphanLeft). Two main databases that never wrote a line (no
    // identity either side, the file made by this release) cannot be told apart: the one the file names keeps
    // it.
    if (const QString original = copiedFrom(library, db, main, spsPath, writer, owner); !original.isEmpty()) {
        if (!owner.identity.isEmpty() || !writer->current) return QString();
        return R::failure(copyText(spsPath, original, owner));
    }
    // The file this main database wrote last holds its lines.
    if (writer && !owner.identity.isEmpty() && writer->identity == owner.identity) return QString();
    const Prepared prepared{&db, owner.mainDb};
    if (!hasTable(db, main, kTable)) return QString();
    const SpsKind kind = FileKind(spsPath);
    // A file is refused only where every line it marks is another main database's, one that lies in the
    // folder: where none there wrote them, they are this main database's, asked about at a write.
    // Each line is looked at as it is read: the first of this main database's ends the check.
    std::vector<std::pair<Line, QString>> foreign;
    Statement marks(db, QStringLiteral("SELECT id, aproject_id, mark FROM %1").arg(QLatin1String(kTable)));
    while (marks.ok() && marks.step() == SQLITE_ROW) {
        const Line line{kind, marks.columnInt64(0), marks.columnInt64(1), {}};
        const QString mark = marks.columnText(2);
        const QString marker = identityOfMark(mark);
        if (!marker.isEmpty() ? marker == owner.identity
                              : mark == mainMarkOf(*owner.mainDb, main, kind, line.id) ||
                                    holdsFigures(*owner.mainDb, main, line, false))
            return QString();
        foreign.emplace_back(line, mark);
    }
    if (foreign.empty()) return QString();
    // Rows from before marks whose figures this main database holds are its own.
    Statement unmarked(db,
                       QStringLiteral("SELECT DISTINCT id FROM receivers WHERE id NOT IN (SELECT id FROM %1)")
                           .arg(QLatin1String(kTable)));
    while (unmarked.ok() && unmarked.step() == SQLITE_ROW)
        if (holdsFigures(*owner.mainDb, main, {kind, unmarked.columnInt64(0), 0, {}}, false))
            return QString();
    OtherMains others(library, spsPath, owner);
    for (const auto& [line, mark] : foreign)
        if (const MainAt* other = others.wrote(line, mark))
            return R::failure(copyText(spsPath, other->path, owner));
    return QString();
}

namespace {

platform::Status markLine(CSqliteDB& spsDb, const QString& spsSchema, CSqliteDB& mainDb,
                          const QString& mainSchema, const QString& spsFile, const Line& line,
                          const Owner& owner, bool renew, Differing differing, bool* differs,
                          OtherMains& others) {
    using S = platform::Status;
    if (differs) *differs = false;
    const std::optional<Writer> writer = writerOf(spsDb, spsSchema);
    const LineState state = standingOf(spsDb, spsSchema, mainDb, mainSchema, line, owner, writer, others);
    const QString name = lineText(line, nameOf(mainDb, mainSchema, line));
    if (state.standing == Standing::Foreign)
        return S::failure(
            QStringLiteral("%1\nNothing was written.").arg(foreignText(spsFile, name, state, owner)));
    if (const QString original = copiedFrom(mainDb.LibraryPath(), spsDb, spsSchema, spsFile, writer, owner);
        !original.isEmpty())
        return S::failure(QStringLiteral("%1\nNothing was written.").arg(copyText(spsFile, original, owner)));
    if (state.standing == Standing::Differs) {
        if (differs) *differs = true;
        if (differing == Differing::Refuse) {
            // A main database of the same identity in the folder may be the one that wrote the line since.
            QString beside;
            for (const MainAt& there : others.all())
                if (beside.isEmpty() && !owner.identity.isEmpty() && there.identity == owner.identity)
                    beside = QStringLiteral(
                                 " %1, a copy of the same main database, lies in its folder: where that "
                                 "one is the working database, open it for this line.")
                                 .arg(shown(there.path));
            return S::failure(
                QStringLiteral("%1\nThe line was left as it is: import its SPS files again to "
                               "choose which to keep.%2")
                    .arg(differsText(spsDb, spsSchema, mainDb, mainSchema, spsFile, line, name, state, owner),
                         beside));
        }
    }
    // Where the files commit apart, the mark owner holds is kept, so that a write that fails on one side
    // leaves the two agreeing; and the main database is written only for a line the person chose to
    // replace, in the caller's transaction on it, which commits after the SPS file's. Any other line whose
    // marks would need a write there keeps both files' marks as they are: a mark is written only with the
    // write it marks.
    const bool mainRecords = !state.anotherLineInMain;
    const bool kept = !renew && state.standing == Standing::Own && !owner.identity.isEmpty() &&
                      identityOfMark(state.mainMark) == owner.identity;
    if (!renew && differing != Differing::Replace && (owner.identity.isEmpty() || (mainRecords && !kept)))
        return {};
    const QString sps = quoteIdentifier(spsSchema);
    const QString main = quoteIdentifier(mainSchema);
    // The identity is made with the first mark, in the same transaction.
    QString identity = owner.identity;
    if (identity.isEmpty()) {
        identity = randomHex();
        for (const QString& sql :
             {QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 ('identity' TEXT)")
                  .arg(main, QLatin1String(kIdentityTable)),
              QStringLiteral("DELETE FROM %1.%2").arg(main, QLatin1String(kIdentityTable))})
            if (QString error = run(mainDb, sql, {}); !error.isEmpty())
                return S::failure(mainWriteFailed(error, name, owner));
        if (QString error = run(mainDb,
                                QStringLiteral("INSERT INTO %1.%2 (identity) VALUES (?)")
                                    .arg(main, QLatin1String(kIdentityTable)),
                                {identity});
            !error.isEmpty())
            return S::failure(mainWriteFailed(error, name, owner));
    }
    const QString mark = kept ? state.mainMark : newMark(identity);
    if (!writer || !writer->current || writer->identity != identity || writer->mainFile != owner.mainFile)
        if (QString error = recordWriter(spsDb, spsSchema, owner, identity); !error.isEmpty())
            return S::failure(error);
    if (state.fileMark != mark || state.writer != owner.mainFile) {
        if (QString error = run(spsDb, createFileTable(sps), {}); !error.isEmpty()) return S::failure(error);
        if (QString error =
                run(spsDb,
                    QStringLiteral("INSERT OR REPLACE INTO %1.%2 (id, aproject_id, mark, main_file) "
                                   "VALUES (?, ?, ?, ?)")
                        .arg(sps, QLatin1String(kTable)),
                    {line.id, line.aprojectId, mark, owner.mainFile});
            !error.isEmpty())
            return S::failure(error);
    }
    // The main database's mark of a swath id taken again in another project is that swath's.
    if (!mainRecords || mark == state.mainMark) return {};
    if (QString error = run(mainDb,
                            QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 ('kind' INTEGER, 'id' INTEGER, "
                                           "'mark' TEXT, PRIMARY KEY (kind, id))")
                                .arg(main, QLatin1String(kMainTable)),
                            {});
        !error.isEmpty())
        return S::failure(mainWriteFailed(error, name, owner));
    if (QString error = run(mainDb,
                            QStringLiteral("INSERT OR REPLACE INTO %1.%2 (kind, id, mark) VALUES (?, ?, ?)")
                                .arg(main, QLatin1String(kMainTable)),
                            {std::int64_t(kindNumber(line.kind)), line.id, mark});
        !error.isEmpty())
        return S::failure(mainWriteFailed(error, name, owner));
    return {};
}

} // namespace

platform::Status MarkLine(CSqliteDB& spsDb, const QString& spsSchema, CSqliteDB& mainDb,
                          const QString& mainSchema, const QString& spsFile, const Line& line,
                          const Owner& owner, bool renew, Differing differing, bool* differs) {
    OtherMains others(mainDb.LibraryPath(), spsFile, owner);
    return markLine(spsDb, spsSchema, mainDb, mainSchema, spsFile, line, owner, renew, differing, differs,
                    others);
}

platform::Status MarkLinesOf(CSqliteDB& spsDb, CSqliteDB& mainDb, const QString& table, const QString& where,
                             const std::vector<std::vector<SqlValue>>& values) {
    if (!spsDb.CanPrepare() || !mainDb.CanPrepare()) return {};
    const QString sql = QStringLiteral("SELECT DISTINCT id, aproject_id FROM %1 WHERE %2").arg(table, where);
    std::vector<std::pair<std::int64_t, std::int64_t>> lines;
    {
        Statement select(spsDb, sql);
        if (!select.ok())
            return platform::Status::failure(QStringLiteral("%1\n%2").arg(sql, select.errorText()));
        for (const std::vector<SqlValue>& set : values) {
            select.reset();
            select.bindAll(set);
            int rc = SQLITE_ROW;
            while ((rc = select.step()) == SQLITE_ROW) {
                const std::pair<std::int64_t, std::int64_t> line{select.columnInt64(0),
                                                                 select.columnInt64(1)};
                if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
            }
            if (rc != SQLITE_DONE)
                return platform::Status::failure(QStringLiteral("%1\n%2").arg(sql, select.errorText()));
        }
    }
    Owner owner = OwnerOf(mainDb);
    const SpsKind kind = FileKind(spsDb.m_fileName);
    const QString main = QStringLiteral("main");
    OtherMains others(mainDb.LibraryPath(), spsDb.m_fileName, owner);
    for (const auto& [id, aprojectId] : lines) {
        if (const platform::Status marked =
                markLine(spsDb, main, mainDb, main, spsDb.m_fileName, {kind, id, aprojectId, {}}, owner,
                         false, Differing::Refuse, nullptr, others);
            !marked)
            return marked;
        // The first mark made the identity.
        if (owner.identity.isEmpty()) owner = OwnerOf(mainDb);
    }
    return {};
}

QString OrphanLeft(CSqliteDB& spsDb, CSqliteDB& mainDb, const QString& column, const SqlValue& value) {
    if (!spsDb.CanPrepare() || !mainDb.CanPrepare()) return QString();
    const Owner owner = OwnerOf(mainDb);
    const QString main = QStringLiteral("main");
    const SpsKind kind = FileKind(spsDb.m_fileName);
    // A copy beside the main database that wrote the file last deletes nothing of it.
    if (const QString original =
            copiedFrom(mainDb.LibraryPath(), spsDb, main, spsDb.m_fileName, writerOf(spsDb, main), owner);
        !original.isEmpty())
        return QStringLiteral("Left: %1 Nothing was written.")
            .arg(copyText(spsDb.m_fileName, original, owner));
    // The rows' lines as the file marks them: only this main database's lines whose two marks agree go.
    bool unmarked = !hasTable(spsDb, main, kTable);
    if (!unmarked) {
        Statement marks(spsDb, QStringLiteral("SELECT id, aproject_id FROM %1 WHERE %2 = ?")
                                   .arg(QLatin1String(kTable), column == QLatin1String("id")
                                                                   ? QStringLiteral("id")
                                                                   : QStringLiteral("aproject_id")));
        if (marks.ok()) marks.bindAll({value});
        bool any = false;
        const std::optional<Writer> writer = writerOf(spsDb, main);
        OtherMains others(mainDb.LibraryPath(), spsDb.m_fileName, owner);
        while (marks.ok() && marks.step() == SQLITE_ROW) {
            any = true;
            const Line line{kind, marks.columnInt64(0), marks.columnInt64(1), {}};
            const LineState state = standingOf(spsDb, main, mainDb, main, line, owner, writer, others);
            if (state.standing == Standing::Foreign)
                return QStringLiteral("Left: %1 is the main database %2's, which lies in its folder.")
                    .arg(lineText(line, QString()), shown(state.other));
            if (state.standing == Standing::Differs)
                return QStringLiteral("Left: the marks of %1 differ between %2 and %3.")
                    .arg(lineText(line, QString()), shown(spsDb.m_fileName), shown(owner.mainFile));
        }
        unmarked = !any;
    }
    if (!unmarked) return QString();
    // Rows from before marks: another main database of the folder that holds their line or project keeps
    // them.
    const QString sql = column == QLatin1String("id") && kind == SpsKind::TwoD
                            ? QStringLiteral("SELECT 1 FROM alines WHERE rowid = ?")
                            : QStringLiteral("SELECT 1 FROM aprojects3D WHERE rowid = ?");
    for (const MainAt& other :
         otherMainDatabases(mainDb.LibraryPath(), folderOf(spsDb.m_fileName), owner.mainFile, QString())) {
        CSqliteDB db(mainDb.LibraryPath());
        if (db.Open(other.path, QString(), SQLITE_OPEN_READONLY) != 0) continue;
        Statement st(db, sql);
        if (st.ok()) st.bindAll({value});
        if (st.ok() && st.step() == SQLITE_ROW)
            return QStringLiteral("Left: the main database %1 beside it holds them.").arg(shown(other.path));
    }
    return QString();
}

QString CarryMarks(CSqliteDB& db, const QString& from, const QString& to, const QString& where,
                   const std::vector<SqlValue>& values) {
    if (!hasTable(db, from, kTable)) return QString();
    if (QString error = run(db, createFileTable(quoteIdentifier(to)), {}); !error.isEmpty()) return error;
    return run(db,
               QStringLiteral("INSERT OR REPLACE INTO %1.%3 (id, aproject_id, mark, main_file) SELECT id, "
                              "aproject_id, mark, main_file FROM %2.%3 WHERE %4")
                   .arg(quoteIdentifier(to), quoteIdentifier(from), QLatin1String(kTable), where),
               values);
}

platform::Status MayCreateMainIn(const QString& library, const QString& mainPath, const QString& key) {
    const QString shownFolder = QFileInfo(mainPath).absolutePath();
    const QString folder = canonical(shownFolder);
    const QStringList spsFiles = spsFilesIn(shownFolder);
    if (spsFiles.isEmpty()) return {};
    const QString made = shown(mainPath);
    const auto refused = [&](const QString& spsFile, const QString& other) {
        return platform::Status::failure(
            QStringLiteral("%1 belongs to the main database %2. Each main database needs a folder of its "
                           "own: %3 is not created. Open %2, or choose another folder.")
                .arg(shown(spsFile), shown(other), made));
    };
    Owner self;
    self.mainFile = canonical(mainPath);
    std::optional<std::vector<MainAt>> others;
    bool unmarked = false;
    for (const QString& path : spsFiles) {
        CSqliteDB db(library);
        if (db.Open(path, QString(), SQLITE_OPEN_READONLY) != 0) continue;
        const QString schema = QStringLiteral("main");
        const std::optional<Writer> writer = writerOf(db, schema);
        if (!writer) {
            unmarked = true;
            continue;
        }
        // The main database the file names as its last writer, where it lies in the folder.
        if (const QString named = namedBeside(path, writer->mainFile, self);
            !named.isEmpty() && mainDatabaseAt(library, named, key).isMain)
            return refused(path, named);
        // Or one under another name, holding an identity that marked the file.
        QStringList identities;
        if (!writer->identity.isEmpty()) identities.append(writer->identity);
        if (hasTable(db, schema, kTable)) {
            Statement marks(db, QStringLiteral("SELECT DISTINCT mark FROM %1").arg(QLatin1String(kTable)));
            while (marks.ok() && marks.step() == SQLITE_ROW) {
                const QString marker = identityOfMark(marks.columnText(0));
                if (!marker.isEmpty() && !identities.contains(marker)) identities.append(marker);
            }
        }
        if (identities.isEmpty()) {
            unmarked = true;
            continue;
        }
        if (!others) others = otherMainDatabases(library, shownFolder, self.mainFile, key);
        for (const MainAt& other : *others)
            if (identities.contains(other.identity)) return refused(path, other.path);
    }
    if (!unmarked) return {};
    // Files from before any record belong to the main database of the folder that holds their lines.
    for (const QString& name : QDir(shownFolder).entryList(QDir::Files, QDir::Name)) {
        const QString path = QDir(shownFolder).filePath(name);
        if (spsFiles.contains(path) || sameFile(path, self.mainFile)) continue;
        if (mainDatabaseAt(library, path, QString()).isMain)
            return platform::Status::failure(
                QStringLiteral("The SPS files in %1 belong to the main database %2. Each main database needs "
                               "a folder of its own: %3 is not created. Open %2, or choose another folder.")
                    .arg(shown(shownFolder), shown(path), made));
    }
    return {};
}

// ----- writes over several lines: what is asked, and what is left

namespace {

// The lines whose rows of table on spsDb meet where, bound to each set of values in turn.
platform::Result<std::vector<std::pair<std::int64_t, std::int64_t>>>
linesWhere(CSqliteDB& spsDb, const QString& table, const QString& where,
           const std::vector<std::vector<SqlValue>>& values) {
    using R = platform::Result<std::vector<std::pair<std::int64_t, std::int64_t>>>;
    const QString sql = QStringLiteral("SELECT DISTINCT id, aproject_id FROM %1 WHERE %2").arg(table, where);
    std::vector<std::pair<std::int64_t, std::int64_t>> lines;
    Statement select(spsDb, sql);
    if (!select.ok()) return R::failure(QStringLiteral("%1\n%2").arg(sql, select.errorText()));
    for (const std::vector<SqlValue>& set : values) {
        select.reset();
        select.bindAll(set);
        int rc = SQLITE_ROW;
        while ((rc = select.step()) == SQLITE_ROW) {
            const std::pair<std::int64_t, std::int64_t> line{select.columnInt64(0), select.columnInt64(1)};
            if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
        }
        if (rc != SQLITE_DONE) return R::failure(QStringLiteral("%1\n%2").arg(sql, select.errorText()));
    }
    return lines;
}

// What a bulk command or a repair says of a line it left.
QString leftForeignText(const QString& spsFile, const QString& lineName, const LineState& state,
                        const Owner& owner) {
    return QStringLiteral("%1\nThe line was left as it is.")
        .arg(foreignText(spsFile, lineName, state, owner));
}

QString leftDiffersText(const QString& whatEachHolds) {
    return QStringLiteral("%1\nThe line was left as it is: import its SPS files again, or change it in its "
                          "records window, to choose which to keep; then run this again for it.")
        .arg(whatEachHolds);
}

} // namespace

QString ReplaceQuestion(const QString& whatEachHolds) {
    return QStringLiteral("%1\nReplace it with this change? Yes writes the change and marks the line anew in "
                          "both files; No leaves both files as they are.")
        .arg(whatEachHolds);
}

platform::Result<LinesMarked> MarkLinesOf(CSqliteDB& spsDb, CSqliteDB& mainDb, const QString& table,
                                          const QString& where,
                                          const std::vector<std::vector<SqlValue>>& values,
                                          const AskReplace& ask) {
    using R = platform::Result<LinesMarked>;
    LinesMarked out;
    if (!spsDb.CanPrepare() || !mainDb.CanPrepare()) return out;
    const auto lines = linesWhere(spsDb, table, where, values);
    if (!lines) return R::failure(lines.message());
    Owner owner = OwnerOf(mainDb);
    const SpsKind kind = FileKind(spsDb.m_fileName);
    const QString main = QStringLiteral("main");
    const QString spsFile = spsDb.m_fileName;
    const std::optional<Writer> writer = writerOf(spsDb, main);
    OtherMains others(mainDb.LibraryPath(), spsFile, owner);
    // Every line is looked at, and asked about, before any is marked: a No leaves both files as they were.
    std::vector<std::pair<Line, Differing>> toMark;
    for (const auto& [id, aprojectId] : *lines) {
        const Line line{kind, id, aprojectId, {}};
        const LineState state = standingOf(spsDb, main, mainDb, main, line, owner, writer, others);
        if (state.standing == Standing::Foreign && !ask) {
            out.left.push_back(
                {line, leftForeignText(spsFile, lineText(line, nameOf(mainDb, main, line)), state, owner)});
            continue;
        }
        if (state.standing != Standing::Differs) {
            // Another main database's line, asked for by the person, is refused by MarkLine below.
            toMark.emplace_back(line, Differing::Refuse);
            continue;
        }
        const QString held = differsText(spsDb, main, mainDb, main, spsFile, line,
                                         lineText(line, nameOf(mainDb, main, line)), state, owner);
        if (!ask) {
            out.left.push_back({line, leftDiffersText(held)});
            continue;
        }
        if (!ask(ReplaceQuestion(held))) {
            out.kept = true;
            out.keptText = QStringLiteral("%1\nThe line was kept as it is; nothing was written.").arg(held);
            return out;
        }
        toMark.emplace_back(line, Differing::Replace);
    }
    for (const auto& [line, differing] : toMark) {
        if (const platform::Status marked =
                markLine(spsDb, main, mainDb, main, spsFile, line, owner, false, differing, nullptr, others);
            !marked)
            return R::failure(marked.message());
        // The first mark made the identity.
        if (owner.identity.isEmpty()) owner = OwnerOf(mainDb);
    }
    return out;
}

platform::Status MarkFileLeaving(CSqliteDB& spsDb, CSqliteDB& mainDb, std::vector<LeftLine>& left) {
    using S = platform::Status;
    left.clear();
    if (!spsDb.CanPrepare() || !mainDb.CanPrepare()) return {};
    const Owner owner = OwnerOf(mainDb);
    const QString main = QStringLiteral("main");
    const QString spsFile = spsDb.m_fileName;
    const std::optional<Writer> writer = writerOf(spsDb, main);
    if (const QString original = copiedFrom(mainDb.LibraryPath(), spsDb, main, spsFile, writer, owner);
        !original.isEmpty())
        return S::failure(QStringLiteral("%1\nNothing was written.").arg(copyText(spsFile, original, owner)));
    const SpsKind kind = FileKind(spsFile);
    // The lines the file marks are judged as every write judges them; rows from before marks are repaired
    // as they always were.
    std::vector<Line> lines;
    if (hasTable(spsDb, main, kTable)) {
        Statement marks(spsDb, QStringLiteral("SELECT id, aproject_id FROM %1").arg(QLatin1String(kTable)));
        while (marks.ok() && marks.step() == SQLITE_ROW)
            lines.push_back({kind, marks.columnInt64(0), marks.columnInt64(1), {}});
    }
    QStringList tables;
    for (const char* table : {"receivers", "sources", "relations", "headers"})
        if (hasTable(spsDb, main, table)) tables.append(QString::fromLatin1(table));
    bool foreign = false;
    OtherMains others(mainDb.LibraryPath(), spsFile, owner);
    for (const Line& line : lines) {
        const LineState state = standingOf(spsDb, main, mainDb, main, line, owner, writer, others);
        if (state.standing == Standing::Foreign) {
            foreign = true;
            left.push_back(
                {line, leftForeignText(spsFile, lineText(line, nameOf(mainDb, main, line)), state, owner)});
        } else if (state.standing == Standing::Differs) {
            left.push_back({line, leftDiffersText(differsText(spsDb, main, mainDb, main, spsFile, line,
                                                              lineText(line, nameOf(mainDb, main, line)),
                                                              state, owner))});
        }
    }
    if (!left.empty()) {
        // One exclusion every repair's statements pass: the rows of the lines left are neither changed,
        // deleted nor added to on this connection.
        for (const QString& sql :
             {QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 ('id' INTEGER PRIMARY KEY)")
                  .arg(QLatin1String(kLeftTable)),
              QStringLiteral("DELETE FROM temp.%1").arg(QLatin1String(kLeftTable))})
            if (QString error = run(spsDb, sql, {}); !error.isEmpty()) return S::failure(error);
        for (const LeftLine& line : left)
            if (QString error = run(spsDb,
                                    QStringLiteral("INSERT OR IGNORE INTO temp.%1 (id) VALUES (?)")
                                        .arg(QLatin1String(kLeftTable)),
                                    {line.line.id});
                !error.isEmpty())
                return S::failure(error);
        const QString leftIds = QStringLiteral("(SELECT id FROM temp.%1)").arg(QLatin1String(kLeftTable));
        for (const QString& table : tables) {
            const struct {
                const char* event;
                QString when;
            } triggers[] = {
                {"UPDATE", QStringLiteral("OLD.id IN %1 OR NEW.id IN %1").arg(leftIds)},
                {"DELETE", QStringLiteral("OLD.id IN %1").arg(leftIds)},
                {"INSERT", QStringLiteral("NEW.id IN %1").arg(leftIds)},
            };
            for (const auto& trigger : triggers)
                if (QString error =
                        run(spsDb,
                            QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1_%2_%3 BEFORE %3 ON "
                                           "main.%2 WHEN %4 BEGIN SELECT RAISE(IGNORE); END")
                                .arg(QLatin1String(kLeftTable), table, QLatin1String(trigger.event),
                                     trigger.when),
                            {});
                    !error.isEmpty())
                    return S::failure(error);
        }
    }
    // A file that holds another main database's lines is not recorded as this one's: rows of that one's from
    // before marks would be taken for this one's.
    if (foreign) return {};
    if (writer && writer->current && writer->identity == owner.identity && writer->mainFile == owner.mainFile)
        return {};
    if (QString error = recordWriter(spsDb, main, owner, owner.identity); !error.isEmpty())
        return S::failure(error);
    return {};
}

void ForgetLeft(CSqliteDB& spsDb) {
    if (!spsDb.CanPrepare() || !hasTable(spsDb, QStringLiteral("temp"), kLeftTable)) return;
    for (const char* table : {"receivers", "sources", "relations", "headers"})
        for (const char* event : {"UPDATE", "DELETE", "INSERT"})
            run(spsDb,
                QStringLiteral("DROP TRIGGER IF EXISTS temp.%1_%2_%3")
                    .arg(QLatin1String(kLeftTable), QLatin1String(table), QLatin1String(event)),
                {});
    run(spsDb, QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(QLatin1String(kLeftTable)), {});
}

platform::Status MayWrite(const QString& library, const QString& spsPath, const Owner& owner) {
    if (!owner.mainDb || !owner.mainDb->CanPrepare()) return {};
    const QString main = QStringLiteral("main");
    if (QFileInfo(spsPath).isFile()) {
        CSqliteDB db(library);
        if (db.Open(spsPath, QString(), SQLITE_OPEN_READONLY) != 0) return {};
        if (const QString original = copiedFrom(library, db, main, spsPath, writerOf(db, main), owner);
            !original.isEmpty())
            return platform::Status::failure(
                QStringLiteral("%1\nNothing was written.").arg(copyText(spsPath, original, owner)));
        return {};
    }
    // A file not made yet: the SPS files of its folder tell whose folder it is.
    for (const QString& other : spsFilesIn(QFileInfo(spsPath).absolutePath())) {
        CSqliteDB db(library);
        if (db.Open(other, QString(), SQLITE_OPEN_READONLY) != 0) continue;
        if (const QString original = copiedFrom(library, db, main, other, writerOf(db, main), owner);
            !original.isEmpty())
            return platform::Status::failure(
                QStringLiteral("%1 is not made: the SPS files of its folder belong to the main database %2, "
                               "which lies in it; %3 is a copy of it or another main database beside it, "
                               "and only reads them. Open %2, or move %3 to a folder of its own.\nNothing "
                               "was written.")
                    .arg(shown(spsPath), shown(original), shown(owner.mainFile)));
    }
    return {};
}

// ----- reads: the lines of an SPS file that are not this main database's
//
// A main database reads only its own lines: where an SPS file also holds lines another main database wrote
// (two main databases of one folder writing one united or block file, whose line ids may coincide), the
// ids of those lines are worked out once, when the file is opened on a connection, from the file's marks
// by the same standing a write asks for (standingOf: a line marked by another identity, or an earlier
// release's bare-number mark whose figures this main database does not hold), and kept in that
// connection's TEMP table. Every read of the file's rows leaves them out through OwnLinesOnly, so such a
// line is never shown, counted, exported or checked as this main database's, and a line of its own under
// the same id shows as having no SPS rows. Rows no mark names (from before marks) are read as before: the
// check at the opening and the repairs' OrphanLeft tell whose they are. A file with no other main
// database's lines keeps no table, and its reads stay as they are.

namespace {

const QString kOtherLinesSql = QStringLiteral("SELECT id FROM temp.%1").arg(QLatin1String(kOtherLinesTable));

} // namespace

platform::Status KeepOtherLines(CSqliteDB& spsDb, const Owner& owner) {
    using S = platform::Status;
    const QString main = QStringLiteral("main");
    if (spsDb.m_spsOtherLines) {
        spsDb.m_spsOtherLines = false;
        if (QString error =
                run(spsDb,
                    QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(QLatin1String(kOtherLinesTable)), {});
            !error.isEmpty())
            return S::failure(error);
    }
    if (!spsDb.CanPrepare() || !owner.mainDb || !owner.mainDb->CanPrepare()) return {};
    if (!hasTable(spsDb, main, kTable)) return {};
    const std::optional<Writer> writer = writerOf(spsDb, main);
    const SpsKind kind = FileKind(spsDb.m_fileName);
    // The lines whose standing is asked: every line marked by another identity or by an earlier release,
    // each looked at as it is read - the read holds the file for the whole walk, and every line's lookups
    // run through statements prepared once: the file may hold 10,000 lines.
    std::vector<std::int64_t> foreign;
    OtherMains others(owner.mainDb->LibraryPath(), spsDb.m_fileName, owner);
    {
        const Prepared prepared{&spsDb, owner.mainDb};
        const QString sql = QStringLiteral("SELECT id, aproject_id, mark FROM %1").arg(QLatin1String(kTable));
        Statement marks(spsDb, sql);
        int rc = SQLITE_ERROR;
        while (marks.ok() && (rc = marks.step()) == SQLITE_ROW) {
            const QString marker = identityOfMark(marks.columnText(2));
            if (!marker.isEmpty() && marker == owner.identity) continue;
            const Line line{kind, marks.columnInt64(0), marks.columnInt64(1), {}};
            if (standingOf(spsDb, main, *owner.mainDb, main, line, owner, writer, others).standing ==
                Standing::Foreign)
                foreign.push_back(line.id);
        }
        if (rc != SQLITE_DONE) return S::failure(QStringLiteral("%1\n%2").arg(sql, marks.errorText()));
    }
    if (foreign.empty()) return {};
    // Only the connection's TEMP table is written: no lock on the file, which may be one this user only reads.
    Transaction transaction(spsDb, Transaction::Begin::Read);
    if (!transaction.ok()) return S::failure(QStringLiteral("BEGIN\n%1").arg(transaction.errorText()));
    if (QString error = run(spsDb,
                            QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (id INTEGER PRIMARY KEY)")
                                .arg(QLatin1String(kOtherLinesTable)),
                            {});
        !error.isEmpty())
        return S::failure(error);
    const QString insert =
        QStringLiteral("INSERT OR IGNORE INTO temp.%1 (id) VALUES (?)").arg(QLatin1String(kOtherLinesTable));
    Statement add(spsDb, insert);
    for (const std::int64_t id : foreign) {
        if (add.ok()) {
            add.reset();
            add.bindAll({id});
        }
        if (!add.ok() || add.step() != SQLITE_DONE)
            return S::failure(QStringLiteral("%1\n%2").arg(insert, add.errorText()));
    }
    if (transaction.commit() != 0)
        return S::failure(QStringLiteral("COMMIT\n%1").arg(transaction.errorText()));
    spsDb.m_spsOtherLines = true;
    return {};
}

QString OwnLinesOnly(const CSqliteDB& spsDb, const QString& column) {
    if (!spsDb.m_spsOtherLines) return QString();
    return QStringLiteral(" AND %1 NOT IN (%2)").arg(column, kOtherLinesSql);
}

QString WhereOwnLines(const CSqliteDB& spsDb, const QString& column) {
    if (!spsDb.m_spsOtherLines) return QString();
    return QStringLiteral(" WHERE %1 NOT IN (%2)").arg(column, kOtherLinesSql);
}

bool IsOtherLine(CSqliteDB& spsDb, std::int64_t id) {
    if (!spsDb.m_spsOtherLines) return false;
    Statement st(spsDb,
                 QStringLiteral("SELECT 1 FROM temp.%1 WHERE id = ?").arg(QLatin1String(kOtherLinesTable)));
    if (!st.ok()) return false;
    st.bindAll({id});
    return st.step() == SQLITE_ROW;
}

} // namespace db::spsOwner
