// The united sps2D.db stays open for the whole run: the maintenance commands that write through it take it
// up first, so that what they write is what the file's rights now allow, into the file now at its path. Run
// as a user whom file modes stop, on both SQLite builds.
#include "MaintenanceTestSupport.h"

#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/RelationChecks.h"
#include "maintenance/SpsChecks.h"
#include "support/UserWhomModesStop.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using maintenance::CheckEnd;
using maintenance::OctalLine;
using maintenance::RelationChecks;
using maintenance::SpsChecks;
using namespace maintenancetest;

namespace {

class KeptUnitedFile : public ChecksFixture {
protected:
    void SetUp() override {
        ChecksFixture::SetUp();
        openMain(library());
        m_app->m_separated = 0;
        m_app->m_sps2DDb = std::make_unique<CSqliteDB>(library());
        m_app->m_sps3DDb = std::make_unique<CSqliteDB>(library());
        // A has octal FFIDs; id 9 belongs to no acquired line.
        exec(main(), "INSERT INTO alines (xid, line) VALUES (1,'A')");
        m_folder = m_dir.file(QStringLiteral("united"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        if (::geteuid() == 0) {
            // The folders and the main database are that user's own: a write of a line's SPS rows also
            // records the line's mark in the main database.
            ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
            for (const QString& path : {m_dir.path(), m_folder, m_app->m_seismicDatabase})
                ASSERT_EQ(::chown(QFile::encodeName(path).constData(), support::kNobody, support::kNobody), 0)
                    << qPrintable(path);
        }
        m_app->m_dbDirectory = m_folder;
        m_path = QDir(m_folder).filePath(QStringLiteral("sps2D.db"));
    }

    // The relations of the file now at path, "id:ffid" in stored order; empty when it cannot be read.
    QString relations(const QString& path) {
        CSqliteDB db(library());
        if (db.Open(path, QString(), db::SQLITE_OPEN_READONLY) != 0) return QString();
        QStringList out;
        Statement statement(db,
                            QStringLiteral("SELECT id, field_record_number FROM relations ORDER BY rowid"));
        while (statement.step() == db::SQLITE_ROW)
            out.append(statement.columnText(0) + QLatin1Char(':') + statement.columnText(1));
        return out.join(QLatin1Char(' '));
    }

    // "Convert octal FFIDs" as the command runs it once answered Yes: the scan, then the conversion.
    CheckEnd convertOctalFfids() {
        std::vector<OctalLine> lines;
        RelationChecks checks(*m_app, m_host);
        if (const CheckEnd scanned = checks.ScanOctalFfids(true, lines); scanned != CheckEnd::Completed)
            return scanned;
        controls::ReportFile report(QDir(m_folder).filePath(QStringLiteral("octal-%1.txt").arg(++m_reports)));
        if (!report.open()) return CheckEnd::Failed;
        return checks.ConvertOctalFfids(report, lines);
    }

    // The reference check of the 2D SPS rows with repair, as the integrity dialog runs it.
    void checkReferencesAndRepair() {
        controls::ReportFile report(QDir(m_folder).filePath(QStringLiteral("check-%1.txt").arg(++m_reports)));
        if (!report.open()) return;
        SpsChecks(*m_app, report, m_host, true).CheckSps2DBelongToALines();
    }

    // Whether an error box since the count given said that the file is read-only.
    bool refusedAsReadOnly(int since) const {
        for (int i = since; i < m_host.errors().size(); ++i)
            if (m_host.errors()[i].contains(QLatin1String("readonly"))) return true;
        return false;
    }

    QString m_folder;
    QString m_path;
};

// The file made read-only while kept open refuses both commands; opened read-only and made writable it
// takes both; replaced by a rename (a backup put back) both read and change the file now on disk.
TEST_P(KeptUnitedFile, TheCommandsWriteWhatTheRightsAllowIntoTheFileNowOnDisk) {
    const QString backup = QDir(m_folder).filePath(QStringLiteral("backup.db"));
    const auto mode = [](const QString& path, mode_t m) {
        return ::chmod(QFile::encodeName(path).constData(), m) == 0;
    };
    const int result = support::asAUserWhomModesStop([&] {
        CSqliteDB& sps = *m_app->m_sps2DDb;
        // The start opens the united file (made here) and keeps it.
        if (m_app->OpenSps2DDatabase(m_path, db::SpsOpening::Create) != 1) return 1;
        if (sps.Execute(QStringLiteral(
                "INSERT INTO relations (id, field_record_number) VALUES (1,1),(1,2),(1,17),(9,5)")) != 0)
            return 2;
        if (!mode(m_path, 0644)) return 3;
        // The backup holds one more row of each line.
        if (!QFile::copy(m_path, backup)) return 4;
        {
            CSqliteDB other(library());
            if (other.Open(backup, QString()) != 0 ||
                other.Execute(QStringLiteral(
                    "INSERT INTO relations (id, field_record_number) VALUES (1,21),(9,6)")) != 0)
                return 5;
        }
        const QString original = QStringLiteral("1:1 1:2 1:17 9:5");
        if (relations(m_path) != original) return 6;

        // Made read-only while kept open for writing: nothing is written.
        if (!mode(m_path, 0444)) return 10;
        int errors = int(m_host.errors().size());
        if (convertOctalFfids() != CheckEnd::Failed) return 11;
        if (!refusedAsReadOnly(errors)) return 12;
        errors = int(m_host.errors().size());
        checkReferencesAndRepair();
        if (!refusedAsReadOnly(errors)) return 13;
        if (relations(m_path) != original) return 14;

        // Read-only when the program opened it, made writable since: both commands write.
        if (m_app->OpenSps2DDatabase(m_path) != 1) return 20;
        if (!mode(m_path, 0644)) return 21;
        errors = int(m_host.errors().size());
        if (convertOctalFfids() != CheckEnd::Completed) return 22;
        if (relations(m_path) != QStringLiteral("1:1 1:2 1:15 9:5")) return 23;
        checkReferencesAndRepair();
        if (relations(m_path) != QStringLiteral("1:1 1:2 1:15")) return 24;
        if (int(m_host.errors().size()) != errors) return 25;

        // A backup put back by a rename: the file now at the path is read and changed, not the one kept.
        if (std::rename(QFile::encodeName(backup).constData(), QFile::encodeName(m_path).constData()) != 0)
            return 30;
        if (convertOctalFfids() != CheckEnd::Completed) return 31;
        if (relations(m_path) != QStringLiteral("1:1 1:2 1:15 9:5 1:17 9:6")) return 32;
        checkReferencesAndRepair();
        if (relations(m_path) != QStringLiteral("1:1 1:2 1:15 1:17")) return 33;
        if (int(m_host.errors().size()) != errors) return 34;
        sps.Close();
        return 0;
    });
    if (result == support::kCannotDropRights)
        GTEST_SKIP() << "the test could not become a user whom file modes stop";
    ASSERT_EQ(result, 0) << "step " << result;
    EXPECT_EQ(relations(m_path), QStringLiteral("1:1 1:2 1:15 1:17"));
}

INSTANTIATE_TEST_SUITE_P(Libraries, KeptUnitedFile, ::testing::Values(kCipher, kPlain), libraryName);

} // namespace
