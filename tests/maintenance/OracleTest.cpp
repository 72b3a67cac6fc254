// The set-based checks against their row-by-row form on random databases: the same report byte for byte
// and the same tables afterwards, listing and repairing, on both SQLite builds.
#include "AllChecks.h"
#include "MaintenanceTestSupport.h"
#include "PerRowChecks.h"
#include "RandomFixture.h"

#include "maintenance/MainChecks.h"

using namespace maintenancetest;

namespace {

// Every table the checks read or change, row by row with each value quoted as stored.
QStringList dump(CSqliteDB& db) {
    QStringList out;
    for (const char* table :
         {"countries", "processors", "clients",    "contractors", "projections", "processingtypes",
          "projects",  "lines",      "alines",     "aprojects3D", "swathes",     "avsp",
          "wells",     "grids3d",    "poligons3d", "contoures2D", "cdpcoords",   "ppLink",
          "link3Dpps", "ppLinkVSP",  "rlLink2D"}) {
        Statement statement(
            db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QString::fromLatin1(table)));
        const int columns = statement.columnCount();
        QString quoted = QStringLiteral("SELECT ");
        for (int c = 0; c < columns; ++c)
            quoted += QStringLiteral("%1quote(\"%2\")")
                          .arg(c ? QStringLiteral(",") : QString(),
                               QString::fromUtf16(static_cast<const char16_t*>(
                                   db.Api()->column_name16(statement.handle(), c))));
        quoted += QStringLiteral(" FROM %1 ORDER BY rowid").arg(QString::fromLatin1(table));
        Statement rows(db, quoted);
        while (rows.step() == db::SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < columns; ++c)
                cells.append(rows.columnText(c));
            out.append(QString::fromLatin1(table) + QLatin1Char(':') + cells.join(QLatin1Char('|')));
        }
    }
    return out;
}

class OracleTest : public ::testing::TestWithParam<const char*> {
protected:
    // A copy of the random database of seed, made once per seed.
    std::unique_ptr<CSqliteDB> database(const QString& name, unsigned seed) {
        const QString made = m_dir.file(QStringLiteral("seed-%1.db").arg(seed));
        if (!QFile::exists(made)) {
            auto db = support::createMainDatabase(made, QString(), QString::fromLatin1(GetParam()));
            RandomFixture(seed).fill(*db);
            // Odd seeds get the indexes a main database gets when the program opens it, so that grouped
            // rows are read both through the index and through a sort.
            if (seed % 2) {
                for (const char* statement : schema::MainExtraStatements())
                    EXPECT_EQ(db->Execute(QString::fromLatin1(statement)), 0);
            }
        }
        QFile::remove(m_dir.file(name));
        EXPECT_TRUE(QFile::copy(made, m_dir.file(name)));
        auto db = std::make_unique<CSqliteDB>(QString::fromLatin1(GetParam()));
        EXPECT_EQ(db->Open(m_dir.file(name), QString()), 0);
        // Every repair commits by itself; the copies need not wait for the disk.
        EXPECT_EQ(db->Execute(QStringLiteral("PRAGMA synchronous=OFF")), 0);
        return db;
    }

    QString run(CSqliteDB& db, const QString& name, bool setBased, bool repair, TestHost& host) {
        const QString path = m_dir.file(name);
        {
            controls::ReportFile file(path);
            EXPECT_TRUE(file.open());
            if (setBased) {
                maintenance::MainChecks checks(db, file, host, repair);
                runAllChecks(checks);
            } else {
                PerRowChecks checks(db, file, host, repair);
                runAllChecks(checks);
            }
        }
        return readReport(path);
    }

    support::TempDir m_dir;
};

TEST_P(OracleTest, SetBasedReportEqualsTheRowByRowReportOnRandomDatabases) {
    for (unsigned seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u}) {
        for (bool repair : {false, true}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (repair ? " repair" : " list"));
            const QString tag = QStringLiteral("%1-%2").arg(seed).arg(repair);
            auto setDb = database(QStringLiteral("set-%1.db").arg(tag), seed);
            auto rowDb = database(QStringLiteral("row-%1.db").arg(tag), seed);
            ASSERT_EQ(dump(*setDb), dump(*rowDb));

            TestHost setHost, rowHost;
            const QString setReport =
                run(*setDb, QStringLiteral("set-%1.txt").arg(tag), true, repair, setHost);
            const QString rowReport =
                run(*rowDb, QStringLiteral("row-%1.txt").arg(tag), false, repair, rowHost);
            // The random rows hold findings of every family.
            EXPECT_TRUE(setReport.contains(QLatin1String("does not exists in 'projects' table!")));
            EXPECT_TRUE(setReport.contains(QLatin1String("database table. ")));
            EXPECT_EQ(setReport.toStdString(), rowReport.toStdString());
            EXPECT_EQ(dump(*setDb), dump(*rowDb));
            EXPECT_EQ(setHost.errors(), rowHost.errors());
            ASSERT_EQ(setHost.progresses().size(), rowHost.progresses().size());
            for (size_t k = 0; k < setHost.progresses().size(); ++k) {
                EXPECT_EQ(setHost.progresses()[k]->titles(), rowHost.progresses()[k]->titles());
                EXPECT_EQ(setHost.progresses()[k]->steps(), rowHost.progresses()[k]->steps());
            }
        }
    }
}

TEST_P(OracleTest, CancelAtTheSameRowLeavesTheSameReportAndTables) {
    auto setDb = database(QStringLiteral("set.db"), 99);
    auto rowDb = database(QStringLiteral("row.db"), 99);
    TestHost setHost, rowHost;
    // The lines window and a link window cancel part-way.
    for (TestHost* host : {&setHost, &rowHost}) {
        host->cancelWindowAtStep(1, 4);
        host->cancelWindowAtStep(4, 5);
    }
    const QString setReport = run(*setDb, QStringLiteral("set.txt"), true, true, setHost);
    const QString rowReport = run(*rowDb, QStringLiteral("row.txt"), false, true, rowHost);
    EXPECT_EQ(setReport.toStdString(), rowReport.toStdString());
    EXPECT_EQ(dump(*setDb), dump(*rowDb));
}

INSTANTIATE_TEST_SUITE_P(Libraries, OracleTest, ::testing::Values(kCipher, kPlain), libraryName);

} // namespace
