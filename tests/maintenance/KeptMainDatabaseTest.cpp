// The main database's connection stays open for the whole run: before each statement it is taken up as the
// file now on disk is, so that a repair writes what the file's rights now allow, into the file now at its
// path, plain and keyed. Run as a user whom file modes stop, on both SQLite builds.
#include "MaintenanceTestSupport.h"

#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/MainChecks.h"
#include "support/UserWhomModesStop.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using maintenance::CheckEnd;
using maintenance::MainChecks;
using namespace maintenancetest;

namespace {

class KeptMainDatabase : public ChecksFixture {
protected:
    void SetUp() override {
        ChecksFixture::SetUp();
        m_path = m_dir.file(QStringLiteral("main.db"));
        m_backup = m_dir.file(QStringLiteral("backup.db"));
        // Project 1 refers to processor 9, which does not exist; the backup also holds project 2, which
        // refers to processor 8.
        {
            auto made = support::createMainDatabase(m_path, mainKey(), library());
            support::execOrFail(*made, QStringLiteral("INSERT INTO projects (xid, project, processor_id) "
                                                      "VALUES (1, 'P1', 9)"));
        }
        ASSERT_TRUE(QFile::copy(m_path, m_backup));
        {
            CSqliteDB backup(library());
            ASSERT_EQ(backup.Open(m_backup, mainKey()), 0);
            support::execOrFail(backup, QStringLiteral("INSERT INTO projects (xid, project, processor_id) "
                                                       "VALUES (2, 'P2', 8)"));
        }
        m_app->m_seismicDatabase = m_path;
        m_app->m_dbPass = mainKey();
        m_app->SetDatabasePaths();
        m_app->m_mainDb = std::make_unique<CSqliteDB>(library());
        if (::geteuid() == 0) {
            // The folder and the files are that user's own, so that only their modes stop a write.
            ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
            for (const QString& path : {m_dir.path(), m_path, m_backup})
                ASSERT_EQ(::chown(QFile::encodeName(path).constData(), support::kNobody, support::kNobody), 0)
                    << qPrintable(path);
        }
    }

    // "xid:processor_id" of the projects of the file now at path; empty when it cannot be read.
    QString projects(const QString& path) {
        CSqliteDB db(library());
        if (db.Open(path, mainKey(), db::SQLITE_OPEN_READONLY) != 0) return QString();
        QStringList out;
        Statement statement(db, QStringLiteral("SELECT xid, processor_id FROM projects ORDER BY xid"));
        while (statement.step() == db::SQLITE_ROW)
            out.append(statement.columnText(0) + QLatin1Char(':') + statement.columnText(1));
        return out.join(QLatin1Char(' '));
    }

    // "Check database references" of the projects with repair, on the program's main connection.
    CheckEnd repair() {
        controls::ReportFile report(m_dir.file(QStringLiteral("check-%1.txt").arg(++m_reports)));
        if (!report.open()) return CheckEnd::Failed;
        return MainChecks(main(), report, m_host, true).CheckProjectsReferences();
    }

    // Whether an error box since the count given said that the main database file is read-only.
    bool refusedAsReadOnly(int since) const {
        for (int i = since; i < m_host.errors().size(); ++i)
            if (m_host.errors()[i].contains(m_path + QStringLiteral(" is read-only: nothing is written.")))
                return true;
        return false;
    }

    QString m_path;
    QString m_backup;
};

// Made read-only while the program runs, the file is never written (the repair and a compression are
// refused as read-only); read-only when the program opened it and made writable since, it is written
// without a restart; replaced by a rename (a backup put back), the file now at the path is read and
// repaired, with its key where it has one.
TEST_P(KeptMainDatabase, RepairsWriteWhatTheRightsAllowIntoTheFileNowOnDisk) {
    const auto mode = [](const QString& path, mode_t m) {
        return ::chmod(QFile::encodeName(path).constData(), m) == 0;
    };
    const int result = support::asAUserWhomModesStop([&] {
        if (m_app->OpenMainDatabase(m_path, m_app->m_dbPass) != 1) return 1;
        if (projects(m_path) != QStringLiteral("1:9")) return 2;

        // Made read-only while kept open for writing: nothing is written, and the refusal says why.
        if (!mode(m_path, 0444)) return 10;
        int errors = int(m_host.errors().size());
        repair();
        if (!refusedAsReadOnly(errors)) return 11;
        if (projects(m_path) != QStringLiteral("1:9")) return 12;
        if (main().Execute(QStringLiteral("VACUUM")) == 0) return 13;
        if (!main().m_errorText.startsWith(m_path + QStringLiteral(" is read-only: nothing is written.")))
            return 14;

        // Read-only when the program opened it, made writable since: the repair writes, without a restart.
        if (m_app->OpenMainDatabase(m_path, m_app->m_dbPass) != 1) return 20;
        if (!mode(m_path, 0644)) return 21;
        errors = int(m_host.errors().size());
        if (repair() != CheckEnd::Completed) return 22;
        if (int(m_host.errors().size()) != errors) return 23;
        if (projects(m_path) != QStringLiteral("1:")) return 24;

        // A backup put back by a rename: the file now at the path is read and repaired, not the one kept.
        if (std::rename(QFile::encodeName(m_backup).constData(), QFile::encodeName(m_path).constData()) != 0)
            return 30;
        if (repair() != CheckEnd::Completed) return 31;
        if (int(m_host.errors().size()) != errors) return 32;
        if (projects(m_path) != QStringLiteral("1: 2:")) return 33;
        main().Close();
        return 0;
    });
    if (result == support::kCannotDropRights)
        GTEST_SKIP() << "the test could not become a user whom file modes stop";
    ASSERT_EQ(result, 0) << "step " << result;
    EXPECT_EQ(projects(m_path), QStringLiteral("1: 2:"));
}

INSTANTIATE_TEST_SUITE_P(Libraries, KeptMainDatabase, ::testing::Values(kCipher, kPlain), libraryName);

} // namespace
