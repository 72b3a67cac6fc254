#pragma once

#include "app/zelmorApp.h"
#include "controls/ReportFile.h"
#include "db/SpsUnit.h"
#include "maintenance/CheckHost.h"
#include "support/AppFixture.h"
#include "support/DbFixture.h"
#include "support/Printers.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace maintenancetest {

// A UTF-8 literal as a QString (the expected texts carry accented letters).
inline QString s(const char* text) {
    return QString::fromUtf8(text);
}

inline constexpr const char* kCipher = "libsqlcipher.so.0";
inline constexpr const char* kPlain = "libsqlite3.so.0";

inline std::string libraryName(const ::testing::TestParamInfo<const char*>& info) {
    return QString::fromLatin1(info.param).startsWith(QLatin1String("libsqlcipher")) ? "sqlcipher"
                                                                                     : "sqlite3";
}

// A progress window the checks can use, whose record stays with the host after the check dropped it.
class HeldProgress : public platform::Progress {
public:
    explicit HeldProgress(std::shared_ptr<support::RecordingProgress> record) : m_record(std::move(record)) {}
    void start(const QString& title, int lower, int upper) override { m_record->start(title, lower, upper); }
    void setPos(int pos) override { m_record->setPos(pos); }
    bool step() override { return m_record->step(); }
    void setMessage(const QString& text) override { m_record->setMessage(text); }
    bool cancelled() const override { return m_record->cancelled(); }
    void finish() override { m_record->finish(); }

private:
    std::shared_ptr<support::RecordingProgress> m_record;
};

// The window side of the checks in tests: recorded progress windows (the n-th one created may cancel at a
// step) and recorded error boxes.
class TestHost : public maintenance::CheckHost {
public:
    // The progress window created as number window (0-based) cancels at its step-th step.
    void cancelWindowAtStep(int window, int step) { m_cancels.push_back({window, step}); }

    std::unique_ptr<platform::Progress> createProgress() override {
        int cancelAt = -1;
        for (const auto& [window, step] : m_cancels)
            if (window == int(m_progresses.size())) cancelAt = step;
        auto record = std::make_shared<support::RecordingProgress>(cancelAt);
        m_progresses.push_back(record);
        return std::make_unique<HeldProgress>(record);
    }
    void showError(const QString& text) override { m_errors.append(text); }

    const std::vector<std::shared_ptr<support::RecordingProgress>>& progresses() const {
        return m_progresses;
    }
    const QStringList& errors() const { return m_errors; }

private:
    std::vector<std::pair<int, int>> m_cancels;
    std::vector<std::shared_ptr<support::RecordingProgress>> m_progresses;
    QStringList m_errors;
};

#ifdef ZELMOR_KILL_CHILD
// Runs the kill child with arguments until it says it stands where the test wants it, then kills it
// (SIGKILL).
inline void killWhenSaid(const QStringList& arguments, const char* where) {
    QProcess child;
    child.start(QStringLiteral(ZELMOR_KILL_CHILD), arguments);
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray said;
    while (!said.contains(where) && child.state() == QProcess::Running && child.waitForReadyRead(60000))
        said += child.readAllStandardOutput();
    ASSERT_TRUE(said.contains(where)) << said.constData() << child.readAllStandardError().constData();
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
}
#endif

// The report with its two changing values masked: the listing date and the elapsed time.
inline QString masked(QString text) {
    text.replace(
        QRegularExpression(QStringLiteral("^ *Listing date: .*$"), QRegularExpression::MultilineOption),
        QStringLiteral("<listing date>"));
    text.replace(
        QRegularExpression(QStringLiteral("^Elapsed time: .*$"), QRegularExpression::MultilineOption),
        QStringLiteral("Elapsed time: <elapsed>"));
    return text;
}

// A file's bytes as text with its line ends turned back into "\n".
inline QString readReport(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return QString();
    }
    const QByteArray bytes = file.readAll();
    QString text = QString::fromUtf8(bytes);
    if (text.count(QLatin1Char('\n')) != text.count(QStringLiteral("\r\n")))
        ADD_FAILURE() << "a line of " << path.toStdString() << " does not end in CR LF";
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// A main database of the whole layout on the library of the test's parameter, in a temporary folder.
class MainDbTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        m_db = support::createMainDatabase(m_dir.file(QStringLiteral("main.db")), QString(),
                                           QString::fromLatin1(GetParam()));
        ASSERT_TRUE(m_db->IsOpen());
    }

    CSqliteDB& db() { return *m_db; }
    // Keeps the file as it is now; restore() brings it back.
    void keep() {
        m_db.reset();
        QFile::remove(m_dir.file(QStringLiteral("kept.db")));
        ASSERT_TRUE(
            QFile::copy(m_dir.file(QStringLiteral("main.db")), m_dir.file(QStringLiteral("kept.db"))));
        reopen();
    }
    void restore() {
        m_db.reset();
        QFile::remove(m_dir.file(QStringLiteral("main.db")));
        ASSERT_TRUE(
            QFile::copy(m_dir.file(QStringLiteral("kept.db")), m_dir.file(QStringLiteral("main.db"))));
        reopen();
    }
    void reopen() {
        m_db = std::make_unique<CSqliteDB>(QString::fromLatin1(GetParam()));
        ASSERT_EQ(m_db->Open(m_dir.file(QStringLiteral("main.db")), QString()), 0);
    }
    void exec(const QString& sql) { support::execOrFail(db(), sql); }
    void exec(const char* sql) { exec(QString::fromUtf8(sql)); }

    // One query's rows, each row's cells joined by '|' (NULL as "NULL", texts quoted).
    QStringList rows(const QString& sql) {
        QStringList out;
        Statement statement(db(), sql);
        EXPECT_TRUE(statement.ok()) << sql.toStdString() << ": " << statement.errorText().toStdString();
        while (statement.step() == db::SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < statement.columnCount(); ++c) {
                switch (statement.columnType(c)) {
                case db::SQLITE_NULL:
                    cells.append(QStringLiteral("NULL"));
                    break;
                case db::SQLITE_TEXT:
                    cells.append(QLatin1Char('\'') + statement.columnText(c) + QLatin1Char('\''));
                    break;
                default:
                    cells.append(statement.columnText(c));
                    break;
                }
            }
            out.append(cells.join(QLatin1Char('|')));
        }
        return out;
    }

    // Runs checks into a fresh report and returns its text.
    QString report(const std::function<void(controls::ReportFile&)>& run) {
        const QString path = m_dir.file(QStringLiteral("report-%1.txt").arg(++m_reports));
        {
            controls::ReportFile file(path);
            EXPECT_TRUE(file.open());
            run(file);
            EXPECT_TRUE(file.close());
        }
        return readReport(path);
    }

    // Whether the connection is outside any transaction: only then can a new one begin.
    bool outsideTransaction() {
        if (db().Execute(QStringLiteral("BEGIN")) != 0) return false;
        return db().Execute(QStringLiteral("ROLLBACK")) == 0;
    }

    support::TempDir m_dir;
    std::unique_ptr<CSqliteDB> m_db;
    int m_reports = 0;
};

// An application on one of the SQLite libraries whose checks run against a test host and write
// numbered reports into the temporary folder, which also holds the SPS block files.
class ChecksFixture : public support::AppFixtureOn<::testing::TestWithParam<const char*>> {
protected:
    QString library() const { return QString::fromLatin1(GetParam()); }
    CSqliteDB& main() { return *m_app->m_mainDb; }
    void exec(CSqliteDB& db, const char* sql) { support::execOrFail(db, QString::fromUtf8(sql)); }

    // The key of the main database: SQLCipher files are keyed, plain ones cannot be.
    QString mainKey() const {
        return library().startsWith(QLatin1String("libsqlcipher")) ? QStringLiteral("k3y-of-the-test")
                                                                   : QString();
    }
    // The main database of the whole layout as the application's, keyed where the library can.
    void openMainDatabase(const char* name = "main.db") {
        const QString path = m_dir.file(QString::fromLatin1(name));
        support::createMainDatabase(path, mainKey(), library())->Close();
        m_app->m_seismicDatabase = path;
        m_app->m_dbPass = mainKey();
        m_app->SetDatabasePaths();
        m_app->m_mainDb = std::make_unique<CSqliteDB>(library());
        ASSERT_EQ(m_app->OpenMainDatabase(path, m_app->m_dbPass), 1);
    }
    // Whether the file can be read without a key (a keyed file cannot).
    bool readsWithoutKey(const QString& path) {
        CSqliteDB db(library());
        if (db.Open(path, QString()) != 0) return false;
        Statement statement(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        return statement.ok() && statement.step() == db::SQLITE_ROW;
    }

    // An SPS block file with its four tables and the given rows.
    void spsFile(const char* name, std::initializer_list<const char*> statements) {
        auto db = support::createSpsDatabase(m_dir.file(QString::fromLatin1(name)), library());
        for (const char* sql : statements)
            exec(*db, sql);
    }

    // The lines (id, aproject_id) of the SPS file name marked by the main database as its writes mark them;
    // then differing written again after a copy of the file was taken, and the copy put back: the two files
    // hold different marks of it, as after a backup put back.
    void markWithOneDiffering(const char* name, db::SpsKind kind,
                              std::initializer_list<std::pair<std::int64_t, std::int64_t>> lines,
                              std::pair<std::int64_t, std::int64_t> differing) {
        const QString path = m_dir.file(QString::fromLatin1(name));
        const auto mark = [&](const std::vector<std::pair<std::int64_t, std::int64_t>>& marked) {
            db::SpsUnit unit(main(), path);
            ASSERT_TRUE(unit.ok()) << unit.errorText().toStdString();
            for (const auto& [id, aprojectId] : marked) {
                const platform::Status done = unit.mark({kind, id, aprojectId, {}});
                ASSERT_TRUE(done) << done.message().toStdString();
            }
            const platform::Status committed = unit.commit();
            ASSERT_TRUE(committed) << committed.message().toStdString();
        };
        mark(lines);
        const QString backup = m_dir.file(QStringLiteral("backup-%1").arg(QString::fromLatin1(name)));
        QFile::remove(backup);
        ASSERT_TRUE(QFile::copy(path, backup));
        mark({differing});
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::rename(backup, path));
    }
    // The line id of the SPS file name as another main database marked it last, one that lies in the folder
    // (anothers()).
    void markAsAnothers(const char* name, std::int64_t id) {
        if (!QFileInfo::exists(anothers()))
            support::createMainDatabaseOf(anothers(), QStringLiteral("0123456789abcdef"), library());
        CSqliteDB db(library());
        ASSERT_EQ(db.Open(m_dir.file(QString::fromLatin1(name)), QString()), 0);
        Statement update(db, QStringLiteral("UPDATE sps_marks SET mark = '0123456789abcdef 00000000000000a1 "
                                            "2025-01-02T03:04:05Z', main_file = ? WHERE id = ?"));
        update.bindAll({anothers(), id});
        ASSERT_EQ(update.exec(), 0) << update.errorText().toStdString();
        ASSERT_EQ(db.Changes(), 1);
    }

    // The other main database of the folder that markAsAnothers makes.
    QString anothers() const { return m_dir.file(QStringLiteral("seismic_2025.db")); }

    // A file of the folder that holds no database, only bytes.
    void garbage(const char* name) {
        QFile file(m_dir.file(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, '\x5a').prepend("not a database at all\n"));
    }

    // Runs check on a fresh set of Checks writing a new report; the report's text.
    template <class Checks>
    QString runChecks(const std::function<maintenance::CheckEnd(Checks&)>& check, bool repair,
                      maintenance::CheckEnd expected) {
        const QString path = m_dir.file(QStringLiteral("report-%1.txt").arg(++m_reports));
        {
            controls::ReportFile file(path);
            EXPECT_TRUE(file.open());
            Checks checks(*m_app, file, m_host, repair);
            EXPECT_EQ(check(checks), expected);
        }
        return readReport(path);
    }

    TestHost m_host;
    int m_reports = 0;
};

} // namespace maintenancetest
