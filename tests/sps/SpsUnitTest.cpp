// The SPS imports as units over the main and the SPS database: a forked child killed at points along a
// 2D Process and a 3D import, and at the engine's writes and deletions inside the COMMIT of the two files,
// leaves every line and swath whole or as it was, the earlier rows intact and both files sound, and a rerun
// completes without duplicates; a full disk is told with the engine's own text and leaves the line as it
// was; a keyed main database keeps its SPS files plain. On real files of both SQLite libraries.
#include "SpsTestSupport.h"

#include "app/zelmorApp.h"
#include "db/SpsUnit.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Progress.h"
#include "sps/SpsImport2D.h"
#include "sps/SpsImporter.h"
#include "sps/SpsLayout.h"
#include "support/AppFixture.h"
#include "support/DbFixture.h"
#include "support/Printers.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <csignal>
#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace spstest;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Valid revision 2.1 records of line `line`.
QByteArray receiver(int line, int i) {
    char out[128];
    const int n =
        std::snprintf(out, sizeof out, "R%10d%10d  1G1%4d%4.1f%4d%2d%6.1f%9.1f%10.1f%6.1f%3d%06d", line,
                      1001 + i, -12, 1.5, 100, 15, 0.0, 650000.0 + 25.0 * i, 5200000.0, 120.5, 123, 101500);
    return QByteArray(out, n);
}
QByteArray source(int line, int i) {
    char out[128];
    const int n = std::snprintf(out, sizeof out, "S%10d%10d  1E1%4d%4.1f%4d%2d%6.1f%9.1f%10.1f%6.1f%3d%06d",
                                line, 1001 + 3 * i, 0, 12.0, 100, 15, 0.0, 650000.0 + 75.0 * i, 5200010.0,
                                121.0, 123, 101500);
    return QByteArray(out, n);
}
QByteArray relation(int line, int i) {
    char out[128];
    const int n = std::snprintf(out, sizeof out, "X%-6s%8d11%10d%10d1%5d%5d1%10d%10d%10d1", "", 101 + i, line,
                                1001 + 3 * i, 1, 240, line, 1001 + i % 360, 1240 + i % 360);
    return QByteArray(out, n);
}

// The R, S and X files of one line or swath: base + letter + suffix.
void writeTriple(const QString& base, const QString& suffix, int receivers, int sources, int relations) {
    const struct {
        char letter;
        int count;
        QByteArray (*record)(int, int);
    } files[] = {{'R', receivers, receiver}, {'S', sources, source}, {'X', relations, relation}};
    for (const auto& f : files) {
        QByteArray bytes = "H00 SPS format version num.     SPS 2.1\r\nH26 test line\r\n";
        for (int i = 0; i < f.count; ++i)
            bytes += f.record(1001, i) + "\r\n";
        writeAll(base + QLatin1Char(f.letter) + suffix, bytes);
    }
}

// One cell of a query on a fresh connection to path, or "error: ..." when it fails.
QString ask(const QString& path, const QString& library, const QString& sql) {
    CSqliteDB db(library);
    if (db.Open(path, QString()) != 0) return s("error: ") + db.m_errorText;
    Statement statement(db, sql);
    const int rc = statement.ok() ? statement.step() : db::SQLITE_MISUSE;
    if (rc == db::SQLITE_DONE) return QString();
    if (rc != db::SQLITE_ROW) return s("error: ") + statement.errorText();
    return statement.columnText(0);
}

// The engine's writes and deletions inside each COMMIT that spans the main database and another file, in a
// forked child. The engine is loaded at run time, so the child reaches it through the library's own
// entry points: a commit hook on the main connection arms the watch, a first write that goes to a
// super-journal opens the window (a commit of one file writes its journal first and is not watched), and
// the deletion of the last journal the super-journal names closes it. Every write or deletion in the window
// is a point, told to the callback before the engine makes it; the callback gets
// "<commit>:<call>:<file>", the file being "super-journal", "main", "main journal", "sps" or "sps journal".
namespace commitpoints {

using SystemCall = void (*)();
// The leading fields of sqlite3_vfs, version 3.
struct Vfs {
    int iVersion;
    int szOsFile;
    int mxPathname;
    Vfs* pNext;
    const char* zName;
    void* pAppData;
    SystemCall xOpen, xDelete, xAccess, xFullPathname, xDlOpen, xDlError, xDlSym, xDlClose, xRandomness,
        xSleep, xCurrentTime, xGetLastError, xCurrentTimeInt64;
    int (*xSetSystemCall)(Vfs*, const char*, SystemCall);
    SystemCall (*xGetSystemCall)(Vfs*, const char*);
    const char* (*xNextSystemCall)(Vfs*, const char*);
};

struct Watch {
    enum class Phase { Idle, Armed, Writing, Deleting } phase = Phase::Idle;
    std::function<void(const std::string&)> point;
    std::string mainName;
    int commits = 0;
    // The journals the super-journal names that are not deleted yet.
    std::set<std::string> journals;
    ssize_t (*write)(int, const void*, size_t) = nullptr;
    ssize_t (*pwrite)(int, const void*, size_t, off_t) = nullptr;
    ssize_t (*pwrite64)(int, const void*, size_t, off64_t) = nullptr;
    int (*unlink)(const char*) = nullptr;
};

Watch& watch() {
    static Watch w;
    return w;
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string fileOf(const std::string& path) {
    const std::string name = baseName(path);
    const std::string& main = watch().mainName;
    if (name.rfind(main + "-mj", 0) == 0) return "super-journal";
    if (name == main) return "main";
    if (name == main + "-journal") return "main journal";
    const std::string journal = "-journal";
    if (name.size() > journal.size() &&
        name.compare(name.size() - journal.size(), journal.size(), journal) == 0)
        return "sps journal";
    return "sps";
}

void tell(const char* call, const std::string& path) {
    watch().point(std::to_string(watch().commits) + ":" + call + ":" + fileOf(path));
}

void beforeWrite(int fd) {
    Watch& w = watch();
    if (w.phase == Watch::Phase::Idle) return;
    char path[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    const std::string file(path, n > 0 ? std::size_t(n) : 0);
    if (w.phase == Watch::Phase::Armed) {
        if (fileOf(file) != "super-journal") {
            w.phase = Watch::Phase::Idle;
            return;
        }
        w.phase = Watch::Phase::Writing;
        ++w.commits;
    } else if (w.phase == Watch::Phase::Deleting) {
        w.phase = Watch::Phase::Idle;
        return;
    }
    tell("write", file);
}

ssize_t write(int fd, const void* data, size_t size) {
    beforeWrite(fd);
    return watch().write(fd, data, size);
}
ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    beforeWrite(fd);
    return watch().pwrite(fd, data, size, offset);
}
ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
    beforeWrite(fd);
    return watch().pwrite64(fd, data, size, offset);
}

int unlink(const char* path) {
    Watch& w = watch();
    switch (w.phase) {
    case Watch::Phase::Idle:
        break;
    case Watch::Phase::Armed:
        // A commit of one file ends with the deletion of its journal.
        w.phase = Watch::Phase::Idle;
        break;
    case Watch::Phase::Writing:
        if (fileOf(path) == "super-journal") {
            // The journals it names, each ended by a zero byte.
            std::ifstream in(path, std::ios::binary);
            std::string name;
            while (std::getline(in, name, '\0'))
                if (!name.empty()) w.journals.insert(name);
            tell("unlink", path);
            w.phase = w.journals.empty() ? Watch::Phase::Idle : Watch::Phase::Deleting;
        } else {
            tell("unlink", path);
        }
        break;
    case Watch::Phase::Deleting:
        if (w.journals.erase(path) == 0) {
            w.phase = Watch::Phase::Idle;
            break;
        }
        tell("unlink", path);
        if (w.journals.empty()) w.phase = Watch::Phase::Idle;
        break;
    }
    return w.unlink(path);
}

int commitHook(void*) {
    watch().phase = Watch::Phase::Armed;
    watch().journals.clear();
    return 0;
}

// Installs the watch on the engine of main, whose connection is open; an empty text when it is in place.
std::string install(CSqliteDB& main, std::function<void(const std::string&)> point) {
    void* library = ::dlopen(main.LibraryPath().toLocal8Bit().constData(), RTLD_NOLOAD | RTLD_NOW);
    if (!library) return "the engine is not loaded";
    const auto commitHookOf =
        reinterpret_cast<void* (*)(sqlite3*, int (*)(void*), void*)>(::dlsym(library, "sqlite3_commit_hook"));
    const auto vfsFind = reinterpret_cast<Vfs* (*)(const char*)>(::dlsym(library, "sqlite3_vfs_find"));
    if (!commitHookOf || !vfsFind) return "the engine has no commit hook or VFS lookup";
    Vfs* vfs = vfsFind(nullptr);
    if (!vfs || vfs->iVersion < 3 || std::string(vfs->zName) != "unix")
        return "the default VFS is not unix version 3";
    Watch& w = watch();
    w.point = std::move(point);
    w.mainName = baseName(main.m_fileName.toStdString());
    int wrapped = 0;
    const auto wrap = [&](const char* name, auto& real, auto wrapper) {
        SystemCall current = vfs->xGetSystemCall(vfs, name);
        if (!current) return;
        real = reinterpret_cast<std::remove_reference_t<decltype(real)>>(current);
        if (vfs->xSetSystemCall(vfs, name, reinterpret_cast<SystemCall>(wrapper)) == 0) ++wrapped;
    };
    wrap("write", w.write, &write);
    wrap("pwrite", w.pwrite, &pwrite);
    wrap("pwrite64", w.pwrite64, &pwrite64);
    wrap("unlink", w.unlink, &unlink);
    if (!w.unlink || wrapped < 2) return "the VFS lets no writes and deletions be wrapped";
    commitHookOf(main.m_db, &commitHook, nullptr);
    return std::string();
}

} // namespace commitpoints

// The import a forked child runs: the 2D Process over the R files of in, or the swathes of in loaded into
// project 7, on the main database of folder. Every progress call (start, step, finish, of the run and of each
// load) and the end of each swath is a point; at point stop the child writes "stopped" to fd and waits to be
// killed. A run that ends writes "finished <points>".
// With a CommitStop the points are instead the engine's writes and deletions inside the COMMITs of two files
// (commitpoints), and the run that ends writes them, one a line, to the file "commit-points" of folder. Which
// lines a commit holds depends on the time the run takes, so such a point is told by its commit, its step in
// that commit (a run of equal points) and its place in the step; there the child writes
// "stopped <items committed before> <items with this commit> <point>", an item being a line or swath whose
// load has begun.
class ImportChild {
public:
    struct CommitStop {
        int commit = 0;
        int step = 0;
        // Past the end of a shorter step: just after its last point.
        int offset = 0;
    };

    ImportChild(int fd, int stop) : m_fd(fd), m_stop(stop) {}
    ImportChild(int fd, CommitStop stop) : m_fd(fd), m_stop(0), m_commitStop(stop), m_atCommit(true) {}

    int run(bool threeD, const QString& library, const QString& folder, const QString& in) {
        setenv("ZELMOR_SQLITE_LIBRARY", library.toLocal8Bit().constData(), 1);
        const QString settings = QDir(folder).filePath(QStringLiteral("settings"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
        CzelmorApp app;
        app.m_separated = 1;
        app.m_workingDirectory = QDir(folder).filePath(QStringLiteral("work"));
        app.m_seismicDatabase = QDir(folder).filePath(QStringLiteral("main.db"));
        app.SetDatabasePaths();
        if (app.OpenMainDatabase(app.m_seismicDatabase, QString()) != 1) return 3;
        if (m_atCommit) {
            const std::string failed = commitpoints::install(
                *app.m_mainDb, [this](const std::string& label) { commitPoint(label); });
            if (!failed.empty()) {
                say(QByteArray("no commit points: ") + failed.c_str());
                return 8;
            }
        }
        const int rc = threeD ? run3D(app, QDir(in)) : run2D(app, QDir(in));
        if (rc == 0 && m_atCommit) {
            std::ofstream out(QDir(folder).filePath(QStringLiteral("commit-points")).toStdString());
            for (const std::string& label : m_labels)
                out << label << '\n';
        }
        if (rc == 0) say(QStringLiteral("finished %1").arg(m_points).toLatin1());
        return rc;
    }

private:
    class Points : public platform::Progress {
    public:
        // item: the progress of one line's or swath's load.
        explicit Points(ImportChild& child, bool item = false) : m_child(child), m_item(item) {}
        void start(const QString&, int, int) override { called(); }
        void setPos(int) override {}
        bool step() override {
            called();
            return true;
        }
        void setMessage(const QString&) override {}
        bool cancelled() const override { return false; }
        void finish() override { called(); }

    private:
        void called() {
            if (m_item && !m_begun) ++m_child.m_items;
            m_begun = true;
            m_child.point();
        }
        ImportChild& m_child;
        bool m_item;
        bool m_begun = false;
    };

    void say(const QByteArray& text) {
        const QByteArray line = text + '\n';
        if (::write(m_fd, line.constData(), std::size_t(line.size())) < 0) _exit(7);
    }
    void point() {
        if (!m_atCommit && ++m_points == m_stop) stop("stopped");
    }
    void commitPoint(const std::string& label) {
        const int commit = std::stoi(label);
        if (commit != m_commit) {
            // Every item whose load has begun is in the group this commit ends.
            m_commit = commit;
            m_step = 0;
            m_offset = 0;
            m_itemsBefore = m_itemsWith;
            m_itemsWith = m_items;
        } else if (label != m_labels.back()) {
            ++m_step;
            m_offset = 0;
        } else {
            ++m_offset;
        }
        m_labels.push_back(label);
        ++m_points;
        const CommitStop& at = m_commitStop;
        if (commit == at.commit &&
            ((m_step == at.step && m_offset == at.offset) || (m_step == at.step + 1 && m_offset == 0)))
            stop(QStringLiteral("stopped %1 %2 ").arg(m_itemsBefore).arg(m_itemsWith).toLatin1() +
                 label.c_str());
    }
    void stop(const QByteArray& text) {
        say(text);
        for (;;)
            ::pause();
    }

    int run2D(CzelmorApp& app, const QDir& in) {
        sps::SpsImport2D import(app);
        import.m_countryId = QStringLiteral("1");
        import.m_clientId = QStringLiteral("1");
        import.m_projectionId = QStringLiteral("1");
        import.m_contractorId = QStringLiteral("1");
        QStringList receivers;
        for (const QString& name : in.entryList({QStringLiteral("*.R")}, QDir::Files, QDir::Name))
            receivers.append(in.filePath(name));
        if (!import.BuildSpsFileTriples(receivers) || !import.CheckSpsFiles(nullptr)) return 4;
        Points run(*this);
        const sps::SpsImport2D::RunResult result =
            import.InsertSpsFiles(run, [this] { return std::make_unique<Points>(*this, true); });
        if (result.end != sps::SpsImport2D::RunEnd::Completed) return 5;
        for (const sps::SpsImport2D::Row& row : import.rows())
            if (row.cell(sps::SpsImport2D::COL_STATUS) != QLatin1String("OK")) return 6;
        return 0;
    }

    int run3D(CzelmorApp& app, const QDir& in) {
        sps::CSpsImporter importer(app);
        for (const QString& name : in.entryList({QStringLiteral("*.R*")}, QDir::Files, QDir::Name)) {
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            const QString base = in.filePath(name.left(dot + 1));
            const QString suffix = name.mid(dot + 2);
            importer.m_dimension = QStringLiteral("3D");
            importer.m_aprojectId = QStringLiteral("7");
            importer.m_spsVersion = sps::SPS_VERSION_REV21;
            importer.m_receiverFile = base + QStringLiteral("R") + suffix;
            importer.m_sourceFile = base + QStringLiteral("S") + suffix;
            importer.m_relationFile = base + QStringLiteral("X") + suffix;
            Points progress(*this, true);
            if (importer.InsertFiles(progress) != sps::CSpsImporter::Outcome::Loaded) return 5;
            point();
        }
        return 0;
    }

    int m_fd;
    int m_stop;
    CommitStop m_commitStop;
    bool m_atCommit = false;
    int m_points = 0;
    std::vector<std::string> m_labels;
    int m_items = 0;
    int m_commit = 0;
    int m_step = 0;
    int m_offset = 0;
    int m_itemsBefore = 0;
    int m_itemsWith = 0;
};

constexpr int kLineReceivers = 1001;
constexpr int kLineSources = 60;
constexpr int kLineRelations = 60;
constexpr int kSwathReceivers = 2001;
constexpr int kSwathSources = 100;
constexpr int kSwathRelations = 100;
// The R files' two H lines.
constexpr int kHeaders = 2;

// The SPS row counts of a whole line or swath as spsCounts gives them.
QString wholeCounts(int receivers, int sources, int relations) {
    return QStringLiteral("%1|%2|%3|%4").arg(receivers).arg(sources).arg(relations).arg(kHeaders);
}

class SpsUnitTest : public ::testing::TestWithParam<const char*> {
protected:
    QString library() const { return QString::fromLatin1(GetParam()); }
    QString in(const QString& name) const { return QDir(m_folder).filePath(s("in/") + name); }
    QString file(const char* name) const { return QDir(m_folder).filePath(QString::fromLatin1(name)); }

    // The files every run starts from, made once: the main database, the first block files and the input
    // files of each kind.
    void makeTemplate() {
        m_template = m_dir.file(QStringLiteral("template"));
        for (const char* sub : {"in2D", "in3D"})
            QDir().mkpath(QDir(m_template).filePath(QString::fromLatin1(sub)));
        const QDir folder(m_template);
        auto main = support::createMainDatabase(folder.filePath(s("main.db")), QString(), library());
        for (const char* sql :
             {"INSERT INTO countries (xid,country) VALUES (1,'Hungary')",
              "INSERT INTO clients (xid,client,country_id) VALUES (1,'MOL',1)",
              "INSERT INTO contractors (xid,contractor) VALUES (1,'CGG')",
              "INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV')",
              // An earlier line and the line the run replaces.
              "INSERT INTO alines (xid,line,country_id,numberofrecords) VALUES "
              "(5,'KEEP',1,1),(997,'E2',1,77)",
              "INSERT INTO aprojects3D (xid,project) VALUES (7,'P7'),(8,'P8')",
              // An earlier swath of another project in the same block, and the swath the import replaces.
              "INSERT INTO swathes (xid,aproject_id,swath,numberofffids) VALUES (1,7,'00',5),(2,8,'X',9)"})
            support::execOrFail(*main, s(sql));
        auto sps2D = support::createSpsDatabase(folder.filePath(s("2DSPS_00001_01000.db")), library());
        support::execOrFail(*sps2D, s("INSERT INTO receivers (aproject_id,id,point_number) VALUES "
                                      "(0,5,1),(0,5,2),(0,5,3),(0,997,1)"));
        auto sps3D = support::createSpsDatabase(folder.filePath(s("3DSPS_00001_00010.db")), library());
        support::execOrFail(*sps3D, s("INSERT INTO receivers (aproject_id,id,point_number) VALUES "
                                      "(7,1,1),(7,1,2),(7,1,3),(8,2,1),(8,2,2)"));
        for (const char* swath : {"00", "01", "02"})
            writeTriple(folder.filePath(s("in3D/P.")), QString::fromLatin1(swath), kSwathReceivers,
                        kSwathSources, kSwathRelations);
        // New lines get 998, 999 and 1000 in the first block and 1001 and 1002 in the second.
        for (const char* line : {"A1", "E2", "N2", "N3", "N4", "N5"})
            writeTriple(folder.filePath(s("in2D/") + QString::fromLatin1(line) + s(".")), QString(),
                        kLineReceivers, kLineSources, kLineRelations);
    }

    // A fresh folder with copies of the template's databases.
    void makeFolder() {
        if (m_template.isEmpty()) makeTemplate();
        m_folder = m_dir.file(QStringLiteral("run%1").arg(++m_runs));
        for (const char* sub : {"work", "settings"})
            QDir().mkpath(QDir(m_folder).filePath(QString::fromLatin1(sub)));
        for (const char* name : {"main.db", "2DSPS_00001_01000.db", "3DSPS_00001_00010.db"})
            ASSERT_TRUE(QFile::copy(QDir(m_template).filePath(QString::fromLatin1(name)), file(name)));
    }

    // Runs the import in a forked child to point stop (0: to its end) and kills it there; what it said.
    QByteArray runChild(bool threeD, int stop, bool killed) { return runChild(threeD, killed, stop, {}); }
    // At a point inside the COMMITs of two files (commit 0: to its end).
    QByteArray runChild(bool threeD, ImportChild::CommitStop stop) {
        return runChild(threeD, stop.commit > 0, 0, stop);
    }
    QByteArray runChild(bool threeD, bool killed, int stop,
                        std::optional<ImportChild::CommitStop> commitStop) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) {
            ADD_FAILURE() << "no pipe";
            return QByteArray();
        }
        const QString in = QDir(m_template).filePath(threeD ? s("in3D") : s("in2D"));
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeEnds[0]);
            ImportChild child =
                commitStop ? ImportChild(pipeEnds[1], *commitStop) : ImportChild(pipeEnds[1], stop);
            // No destructors and no leak check of the parent's objects in the copy.
            _exit(child.run(threeD, library(), m_folder, in));
        }
        ::close(pipeEnds[1]);
        QByteArray said;
        char buffer[256];
        ssize_t n = 0;
        while (!said.contains('\n') && (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            said.append(buffer, n);
        ::close(pipeEnds[0]);
        if (killed) {
            EXPECT_TRUE(said.startsWith("stopped")) << said.constData();
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (killed)
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        return said;
    }

    QString main(const QString& sql) const { return ask(file("main.db"), library(), sql); }

    // Both kinds of file sound after the engine's recovery.
    void expectSound() {
        for (const char* name :
             {"main.db", "2DSPS_00001_01000.db", "2DSPS_01001_02000.db", "3DSPS_00001_00010.db"})
            if (QFile::exists(file(name))) {
                EXPECT_EQ(ask(file(name), library(), s("PRAGMA integrity_check")), s("ok")) << name;
            }
    }

    // The SPS row counts of one owner in a block file: "receivers|sources|relations|headers".
    QString spsCounts(const QString& block, const QString& where) const {
        if (!QFile::exists(block)) return s("no file");
        QStringList counts;
        for (const char* table : {"receivers", "sources", "relations", "headers"})
            counts.append(
                ask(block, library(),
                    QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(QLatin1String(table), where)));
        return counts.join(QLatin1Char('|'));
    }

    // Every line of the 2D fixture is whole or as it was; returns the lines stored whole.
    int expectLinesWholeOrAsBefore(const std::string& when) {
        SCOPED_TRACE(when);
        expectSound();
        const QString whole = wholeCounts(kLineReceivers, kLineSources, kLineRelations);
        // The earlier line is untouched.
        EXPECT_EQ(main(s("SELECT numberofrecords FROM alines WHERE rowid=5 AND line='KEEP'")), s("1"));
        EXPECT_EQ(spsCounts(file("2DSPS_00001_01000.db"), s("id=5")), s("3|0|0|0"));
        int stored = 0;
        // The replaced line: its old rows and figures, or its new ones with its processed line.
        const QString replaced = spsCounts(file("2DSPS_00001_01000.db"), s("id=997"));
        if (replaced == s("1|0|0|0")) {
            EXPECT_EQ(main(s("SELECT numberofrecords FROM alines WHERE rowid=997")), s("77"));
            EXPECT_EQ(main(s("SELECT count(*) FROM lines WHERE line='E2'")), s("0"));
        } else {
            EXPECT_EQ(replaced, whole);
            EXPECT_NE(main(s("SELECT numberofrecords FROM alines WHERE rowid=997")), s("77"));
            EXPECT_EQ(main(s("SELECT count(*) FROM lines WHERE line='E2' AND aline_id=997")), s("1"));
            ++stored;
        }
        std::set<QString> ids = {s("5"), s("997")};
        for (const char* line : {"A1", "N2", "N3", "N4", "N5"}) {
            SCOPED_TRACE(line);
            const QString name = QString::fromLatin1(line);
            const QString count =
                main(QStringLiteral("SELECT count(*) FROM alines WHERE line='%1'").arg(name));
            if (count == s("0")) {
                EXPECT_EQ(main(QStringLiteral("SELECT count(*) FROM lines WHERE line='%1'").arg(name)),
                          s("0"));
                continue;
            }
            EXPECT_EQ(count, s("1"));
            const QString id = main(QStringLiteral("SELECT rowid FROM alines WHERE line='%1'").arg(name));
            ids.insert(id);
            const QString block = file(id.toInt() <= 1000 ? "2DSPS_00001_01000.db" : "2DSPS_01001_02000.db");
            EXPECT_EQ(spsCounts(block, QStringLiteral("id=%1").arg(id)), whole);
            EXPECT_NE(main(QStringLiteral("SELECT numberofrecords FROM alines WHERE rowid=%1").arg(id)),
                      QString());
            EXPECT_EQ(main(QStringLiteral("SELECT count(*) FROM lines WHERE aline_id=%1").arg(id)), s("1"));
            ++stored;
        }
        // No SPS row without its line.
        for (const char* name : {"2DSPS_00001_01000.db", "2DSPS_01001_02000.db"}) {
            if (!QFile::exists(file(name))) continue;
            CSqliteDB block(library());
            EXPECT_EQ(block.Open(file(name), QString()), 0);
            for (const char* table : {"receivers", "sources", "relations", "headers"}) {
                Statement owners(block,
                                 QStringLiteral("SELECT DISTINCT id FROM %1").arg(QLatin1String(table)));
                while (owners.step() == db::SQLITE_ROW)
                    EXPECT_TRUE(ids.count(owners.columnText(0)))
                        << name << " " << table << " id " << owners.columnText(0).toStdString();
            }
        }
        return stored;
    }

    // Every swath of the 3D fixture is whole or as it was; returns the swathes stored whole.
    int expectSwathesWholeOrAsBefore(const std::string& when) {
        SCOPED_TRACE(when);
        expectSound();
        const QString block = file("3DSPS_00001_00010.db");
        const QString whole = wholeCounts(kSwathReceivers, kSwathSources, kSwathRelations);
        EXPECT_EQ(main(s("SELECT swath||numberofffids FROM swathes WHERE rowid=2 AND aproject_id=8")),
                  s("X9"));
        EXPECT_EQ(spsCounts(block, s("aproject_id=8 AND id=2")), s("2|0|0|0"));
        int stored = 0;
        const QString replaced = spsCounts(block, s("aproject_id=7 AND id=1"));
        if (replaced == s("3|0|0|0")) {
            EXPECT_EQ(main(s("SELECT numberofffids FROM swathes WHERE rowid=1")), s("5"));
        } else {
            EXPECT_EQ(replaced, whole);
            EXPECT_NE(main(s("SELECT numberofffids FROM swathes WHERE rowid=1")), s("5"));
            ++stored;
        }
        std::set<QString> owners = {s("7|1"), s("8|2")};
        for (const char* swath : {"01", "02"}) {
            SCOPED_TRACE(swath);
            const QString where = QStringLiteral("aproject_id=7 AND swath='%1'").arg(QLatin1String(swath));
            const QString count = main(QStringLiteral("SELECT count(*) FROM swathes WHERE %1").arg(where));
            if (count == s("0")) continue;
            EXPECT_EQ(count, s("1"));
            const QString id = main(QStringLiteral("SELECT rowid FROM swathes WHERE %1").arg(where));
            owners.insert(s("7|") + id);
            EXPECT_EQ(spsCounts(block, QStringLiteral("aproject_id=7 AND id=%1").arg(id)), whole);
            EXPECT_NE(main(QStringLiteral("SELECT numberofffids FROM swathes WHERE rowid=%1").arg(id)),
                      QString());
            ++stored;
        }
        CSqliteDB sps(library());
        EXPECT_EQ(sps.Open(block, QString()), 0);
        for (const char* table : {"receivers", "sources", "relations", "headers"}) {
            Statement rows(
                sps,
                QStringLiteral("SELECT DISTINCT aproject_id||'|'||id FROM %1").arg(QLatin1String(table)));
            while (rows.step() == db::SQLITE_ROW)
                EXPECT_TRUE(owners.count(rows.columnText(0)))
                    << table << " " << rows.columnText(0).toStdString();
        }
        return stored;
    }

    // Kills the child at a dozen points spread over a whole run - each library takes every other one -
    // checks each state, and that a rerun completes it.
    void killAtPoints(bool threeD) {
        constexpr int kPoints = 12;
        makeFolder();
        const QByteArray said = runChild(threeD, 0, false);
        ASSERT_TRUE(said.startsWith("finished ")) << said.constData();
        const int points = said.mid(9).trimmed().toInt();
        ASSERT_GT(points, kPoints);
        const int all = threeD ? 3 : 6;
        EXPECT_EQ(threeD ? expectSwathesWholeOrAsBefore("complete") : expectLinesWholeOrAsBefore("complete"),
                  all);
        const int first = library().contains(s("cipher")) ? 0 : 1;
        for (int k = first; k < kPoints; k += 2) {
            const int stop = 1 + k * (points - 1) / (kPoints - 1);
            makeFolder();
            runChild(threeD, stop, true);
            const std::string when =
                "killed at point " + std::to_string(stop) + " of " + std::to_string(points);
            const int stored = threeD ? expectSwathesWholeOrAsBefore(when) : expectLinesWholeOrAsBefore(when);
            if (stored > 0 && stored < all) ++m_partial;
            // The rerun replaces what the killed run stored and adds the rest, once.
            if (k % 4 < 2) {
                runChild(threeD, 0, false);
                EXPECT_EQ(threeD ? expectSwathesWholeOrAsBefore(when + ", rerun")
                                 : expectLinesWholeOrAsBefore(when + ", rerun"),
                          all);
            }
        }
        // Some kills fell after finished items were committed: they stayed.
        EXPECT_GT(m_partial, 0);
    }

    int expectWholeOrAsBefore(bool threeD, const std::string& when) {
        return threeD ? expectSwathesWholeOrAsBefore(when) : expectLinesWholeOrAsBefore(when);
    }

    // Kills the child at the engine's writes and deletions inside the COMMITs of two files. The points of a
    // commit fall into steps (a run of writes to one file, each deletion); the kills take the first point of
    // every step of the second commit and the middle of its longest step, and one step of the first (and, in
    // 3D, the third) commit - each library every other one of these, and both the first deletion of a
    // journal. Checks each state as the progress kills do, that a commit's items are as they were until its
    // super-journal goes and whole once it went, and that kills fell both while the super-journal existed and
    // after it went with a journal left.
    void killInsideCommits(bool threeD) {
        makeFolder();
        const QByteArray said = runChild(threeD, ImportChild::CommitStop{});
        ASSERT_TRUE(said.startsWith("finished ")) << said.constData();
        const int all = threeD ? 3 : 6;
        EXPECT_EQ(expectWholeOrAsBefore(threeD, "complete"), all);
        // "<commit>:<call>:<file>" of each point.
        std::vector<std::string> labels;
        {
            std::ifstream in(file("commit-points").toStdString());
            for (std::string line; std::getline(in, line);)
                labels.push_back(line);
        }
        ASSERT_EQ(int(labels.size()), said.mid(9).trimmed().toInt());
        ASSERT_FALSE(labels.empty()) << "no COMMIT of two files went through a super-journal";
        // The steps of each commit, as label and length.
        std::map<int, std::vector<std::pair<std::string, int>>> steps;
        std::string told;
        for (std::size_t k = 0; k < labels.size(); ++k) {
            auto& of = steps[std::stoi(labels[k])];
            if (of.empty() || of.back().first != labels[k]) of.push_back({labels[k], 0});
            ++of.back().second;
        }
        for (const auto& [commit, of] : steps)
            for (const auto& [label, length] : of)
                told += label + " x" + std::to_string(length) + "; ";
        RecordProperty("commitPoints", told);
        // The 2D Process commits a group when it moves on to the next block file and when the group has been
        // open for a while, so the commits of a run differ with its speed: only the first two are sure.
        const int commits = std::min(int(steps.size()), threeD ? 3 : 2);
        ASSERT_GE(commits, 2);

        const auto& chosen = steps[2];
        std::vector<ImportChild::CommitStop> candidates;
        int longest = 0, superStep = -1;
        for (int step = 0; step < int(chosen.size()); ++step) {
            candidates.push_back({2, step, 0});
            if (chosen[std::size_t(step)].second > chosen[std::size_t(longest)].second) longest = step;
            if (chosen[std::size_t(step)].first.find(":unlink:super-journal") != std::string::npos)
                superStep = step;
        }
        ASSERT_GE(superStep, 0) << "the super-journal of the second commit was never deleted";
        ASSERT_LT(superStep + 1, int(chosen.size())) << "no journal was deleted after the super-journal";
        if (chosen[std::size_t(longest)].second > 2)
            candidates.insert(candidates.begin() + longest + 1,
                              {2, longest, chosen[std::size_t(longest)].second / 2});
        for (int commit = 1; commit <= commits; ++commit)
            if (commit != 2) candidates.push_back({commit, commit % int(steps[commit].size()), 0});
        std::vector<ImportChild::CommitStop> stops = {{2, superStep + 1, 0}};
        for (std::size_t k = library().contains(s("cipher")) ? 0 : 1; k < candidates.size(); k += 2)
            if (candidates[k].step != superStep + 1 || candidates[k].commit != 2)
                stops.push_back(candidates[k]);

        bool withSuperJournal = false, withJournalOnly = false, rerun = false;
        for (const ImportChild::CommitStop& stop : stops) {
            makeFolder();
            const QList<QByteArray> stopped = runChild(threeD, stop).trimmed().split(' ');
            ASSERT_GE(stopped.size(), 4);
            const int itemsBefore = stopped[1].toInt(), itemsWith = stopped[2].toInt();
            const std::string label = stopped.mid(3).join(' ').toStdString();
            const std::string when = "killed in commit " + std::to_string(stop.commit) + " step " +
                                     std::to_string(stop.step) + " at " + std::to_string(stop.offset) + " (" +
                                     label + ")";
            // What the kill left, before a connection recovers it.
            const QDir folder(m_folder);
            const bool superJournal = !folder.entryList({s("main.db-mj*")}, QDir::Files).isEmpty();
            bool journal = false;
            for (const QString& name : folder.entryList({s("*-journal")}, QDir::Files))
                journal = journal || QFileInfo(folder.filePath(name)).size() > 0;
            withSuperJournal = withSuperJournal || superJournal;
            withJournalOnly = withJournalOnly || (!superJournal && journal);
            // The commit takes effect when its super-journal goes: the journals are deleted after it.
            const bool committed = label.find(":unlink:") != std::string::npos &&
                                   label.find("super-journal") == std::string::npos;
            EXPECT_EQ(expectWholeOrAsBefore(threeD, when), committed ? itemsWith : itemsBefore) << when;
            // After the first kill that left a super-journal the rerun recovers, replaces what the killed run
            // stored and adds the rest, once.
            if (superJournal && !rerun) {
                rerun = true;
                runChild(threeD, 0, false);
                EXPECT_EQ(expectWholeOrAsBefore(threeD, when + ", rerun"), all);
            }
        }
        RecordProperty("kills", int(stops.size()));
        EXPECT_TRUE(withSuperJournal) << "no kill fell while a super-journal existed";
        EXPECT_TRUE(withJournalOnly) << "no kill fell after the super-journal went, with a journal left";
    }

    QString m_template;
    int m_partial = 0;
    // In memory where the machine has it: the kills need no disk, and each commit of two files would wait
    // for it several times.
    QTemporaryDir m_memory{QDir(s("/dev/shm")).exists() ? s("/dev/shm/zelmor-test-XXXXXX")
                                                        : QDir::tempPath() + s("/zelmor-test-XXXXXX")};
    struct {
        const QTemporaryDir& dir;
        QString file(const QString& name) const { return QDir(dir.path()).filePath(name); }
    } m_dir{m_memory};
    QString m_folder;
    int m_runs = 0;
};

TEST_P(SpsUnitTest, AKilled2DProcessLeavesEveryLineWholeOrAsItWas) {
    killAtPoints(false);
}

TEST_P(SpsUnitTest, AKilled3DImportLeavesEverySwathWholeOrAsItWas) {
    killAtPoints(true);
}

TEST_P(SpsUnitTest, AKillInsideTheCommitOfA2DProcessLeavesEveryLineWholeOrAsItWas) {
    killInsideCommits(false);
}

TEST_P(SpsUnitTest, AKillInsideTheCommitOfA3DImportLeavesEverySwathWholeOrAsItWas) {
    killInsideCommits(true);
}

// The main database and a block file on a small file system that fills during the load.
class SpsUnitDiskTest : public support::AppFixtureOn<::testing::TestWithParam<const char*>> {
protected:
    SpsUnitDiskTest() : AppFixtureOn({.appAtSetUp = false}) {}
    void SetUp() override {
        AppFixtureOn::SetUp();
        m_disk = m_dir.file(s("disk"));
        QDir().mkpath(m_disk);
        QProcess mount;
        mount.start(s("mount"), {s("-t"), s("tmpfs"), s("-o"), s("size=512k"), s("tmpfs"), m_disk});
        m_mounted = mount.waitForFinished(30000) && mount.exitStatus() == QProcess::NormalExit &&
                    mount.exitCode() == 0;
        m_mountError = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
    }
    void TearDown() override {
        // Every connection goes before the file system does.
        m_app.reset();
        if (m_mounted) QProcess::execute(s("umount"), {m_disk});
        AppFixtureOn::TearDown();
    }
    QString m_disk;
    bool m_mounted = false;
    QString m_mountError;
};

TEST_P(SpsUnitDiskTest, AFullDiskIsToldWithTheEngineTextAndLeavesTheLinesAsTheyWere) {
    if (!m_mounted) GTEST_SKIP() << "no small tmpfs can be mounted here: " << m_mountError.toStdString();
    const QString library = QString::fromLatin1(GetParam());
    const QString mainPath = QDir(m_disk).filePath(s("main.db"));
    {
        auto main = support::createMainDatabase(mainPath, QString(), library);
        for (const char* sql : {"INSERT INTO countries (xid,country) VALUES (1,'Hungary')",
                                "INSERT INTO clients (xid,client,country_id) VALUES (1,'MOL',1)",
                                "INSERT INTO alines (xid,line,country_id,numberofrecords) VALUES "
                                "(5,'KEEP',1,1),(997,'E2',1,77)"})
            support::execOrFail(*main, s(sql));
        auto block = support::createSpsDatabase(QDir(m_disk).filePath(s("2DSPS_00001_01000.db")), library);
        support::execOrFail(
            *block, s("INSERT INTO receivers (aproject_id,id,point_number) VALUES (0,5,1),(0,997,1)"));
    }
    makeApp(library);
    m_app->m_separated = 1;
    m_app->m_seismicDatabase = mainPath;
    m_app->SetDatabasePaths();
    ASSERT_EQ(m_app->OpenMainDatabase(mainPath, QString()), 1);
    // Lines far larger than the free space: the replaced one and a new one.
    QDir().mkpath(m_dir.file(s("in")));
    for (const char* line : {"E2", "NEW"})
        writeTriple(m_dir.file(s("in/") + QString::fromLatin1(line) + s(".")), QString(), 30000, 100, 100);
    sps::SpsImport2D import(*m_app);
    import.m_countryId = s("1");
    import.m_clientId = s("1");
    ASSERT_TRUE(import.BuildSpsFileTriples({m_dir.file(s("in/E2.R")), m_dir.file(s("in/NEW.R"))}));
    ASSERT_TRUE(import.CheckSpsFiles(nullptr));
    platform::NullProgress progress;
    const sps::SpsImport2D::RunResult result = import.InsertSpsFiles(progress, nullptr);
    QString told = result.message;
    for (const sps::SpsImport2D::Row& row : import.rows()) {
        // A full disk may end the run before the next line.
        EXPECT_NE(row.cell(sps::SpsImport2D::COL_STATUS), s("OK"));
        told += QLatin1Char('\n') + row.cell(sps::SpsImport2D::COL_CHECK);
    }
    EXPECT_TRUE(told.contains(s("database or disk is full"))) << told.toStdString();
    EXPECT_FALSE(told.contains(s("no transaction is active"))) << told.toStdString();
    m_app.reset();
    for (const char* name : {"main.db", "2DSPS_00001_01000.db"})
        EXPECT_EQ(ask(QDir(m_disk).filePath(QString::fromLatin1(name)), library, s("PRAGMA integrity_check")),
                  s("ok"));
    EXPECT_EQ(ask(mainPath, library, s("SELECT group_concat(line||':'||numberofrecords) FROM alines")),
              s("KEEP:1,E2:77"));
    EXPECT_EQ(ask(mainPath, library, s("SELECT count(*) FROM lines")), s("0"));
    EXPECT_EQ(ask(QDir(m_disk).filePath(s("2DSPS_00001_01000.db")), library,
                  s("SELECT group_concat(id) FROM (SELECT id FROM receivers ORDER BY rowid)")),
              s("5,997"));
}

// A keyed main database attaches its SPS files with an empty key: they stay plain for every reader.
TEST_P(SpsUnitDiskTest, AKeyedMainDatabaseKeepsItsSpsFilesPlain) {
    const QString library = QString::fromLatin1(GetParam());
    if (!library.contains(s("cipher"))) GTEST_SKIP() << "the plain library cannot key a database";
    makeApp(library);
    m_app->m_separated = 1;
    const QString path = makeMainFile(s("main.db"), s("secret"), library);
    m_app->m_seismicDatabase = path;
    m_app->SetDatabasePaths();
    ASSERT_EQ(m_app->OpenMainDatabase(path, s("secret")), 1);
    support::execOrFail(*m_app->m_mainDb, s("INSERT INTO alines (xid,line) VALUES (1000,'K')"));
    writeTriple(m_dir.file(s("K.")), QString(), 5, 2, 2);
    sps::CSpsImporter importer(*m_app);
    importer.m_dimension = s("2D");
    importer.m_lineId = s("1000");
    importer.m_spsVersion = sps::SPS_VERSION_REV21;
    importer.m_receiverFile = m_dir.file(s("K.R"));
    importer.m_sourceFile = m_dir.file(s("K.S"));
    importer.m_relationFile = m_dir.file(s("K.X"));
    platform::NullProgress progress;
    ASSERT_EQ(importer.InsertFiles(progress), sps::CSpsImporter::Outcome::Loaded)
        << importer.m_message.toStdString();
    QByteArray out;
    ASSERT_EQ(runTool(s("sqlite3"),
                      {m_dir.file(s("2DSPS_00001_01000.db")), s("SELECT count(*) FROM receivers")}, &out),
              0);
    EXPECT_EQ(out.trimmed(), QByteArray("5"));
    // The main file keeps its key, and the figures went into it.
    EXPECT_TRUE(ask(path, library, s("SELECT count(*) FROM alines")).startsWith(s("error")));
    Statement figures(*m_app->m_mainDb, s("SELECT numberofrecords FROM alines WHERE rowid=1000"));
    ASSERT_EQ(figures.step(), db::SQLITE_ROW);
    EXPECT_EQ(figures.columnText(0), s("2"));
}

INSTANTIATE_TEST_SUITE_P(Libraries, SpsUnitDiskTest,
                         ::testing::Values("libsqlcipher.so.0", "libsqlite3.so.0"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).find("cipher") != std::string::npos ? "sqlcipher"
                                                                                                : "sqlite3";
                         });

INSTANTIATE_TEST_SUITE_P(Libraries, SpsUnitTest, ::testing::Values("libsqlcipher.so.0", "libsqlite3.so.0"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).find("cipher") != std::string::npos ? "sqlcipher"
                                                                                                : "sqlite3";
                         });

} // namespace
