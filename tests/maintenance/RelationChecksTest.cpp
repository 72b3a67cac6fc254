// The SPS relation checks: blanks inside FFIDs and source point numbers reported once per adjacent run,
// octal FFIDs listed in line-name order and converted line by line, texts that are not octal numbers left
// whole, and the question before a conversion; on both SQLite builds.
#include "MaintenanceTestSupport.h"

#include "acquisition/AlinesOctal.h"
#include "app/CommandTable.h"
#include "db/SpsOwner.h"
#include "maintenance/MaintenanceCommands.h"
#include "maintenance/Recompute.h"
#include "maintenance/RelationChecks.h"
#include "support/KillingUi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using maintenance::CheckEnd;
using maintenance::OctalLine;
using maintenance::RelationChecks;
using namespace maintenancetest;

namespace {

class RelationChecksTest : public ChecksFixture {
protected:
    void SetUp() override {
        ChecksFixture::SetUp();
        m_app->m_dbDirectory = m_dir.path();
        m_app->m_separated = 1;
        openMain(library());
        m_app->m_sps2DDb = std::make_unique<CSqliteDB>(library());
        m_app->m_sps3DDb = std::make_unique<CSqliteDB>(library());
    }
    QStringList rows(CSqliteDB& db, const char* sql) {
        QStringList out;
        Statement statement(db, QString::fromUtf8(sql));
        while (statement.step() == db::SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < statement.columnCount(); ++c)
                cells.append(statement.columnText(c));
            out.append(cells.join(QLatin1Char('|')));
        }
        return out;
    }
    std::unique_ptr<CSqliteDB> open(const char* name) {
        auto db = std::make_unique<CSqliteDB>(library());
        EXPECT_EQ(db->Open(m_dir.file(QString::fromLatin1(name)), QString()), 0);
        return db;
    }
    QString versionReport() {
        const QString path = m_dir.file(QStringLiteral("report-%1.txt").arg(++m_reports));
        {
            controls::ReportFile file(path);
            EXPECT_TRUE(file.open());
            RelationChecks(*m_app, m_host).CheckSpsVersion(file);
        }
        return readReport(path);
    }
    // The one report file of the working directory whose name starts with prefix.
    QString reportStartingWith(const QString& prefix) {
        const QStringList names = QDir(m_dir.path()).entryList({prefix + QLatin1Char('*')}, QDir::Files);
        EXPECT_EQ(names.size(), 1) << prefix.toStdString();
        return names.isEmpty() ? QString() : readReport(m_dir.file(names.first()));
    }
    // Octal candidates of every kind: A (1, 2, 17), B (an 18), C (no relations), D ("12.5"), E ("-7"),
    // F (100, "0127", an empty FFID).
    void octalLines() {
        exec(main(), "INSERT INTO alines (xid, line) VALUES (1,'F'),(2,'B'),(3,'A'),(4,'E'),(5,'D'),(6,'C')");
        spsFile("2DSPS_00001_01000.db",
                {"INSERT INTO relations (id, field_record_number) VALUES (3,1),(3,2),(3,17),(2,1),(2,18),"
                 "(5,'12.5'),(5,3),(4,'-7'),(1,100),(1,'0127'),(1,'')"});
    }
    app::CommandTable& commands() {
        if (!m_commands) {
            m_commands = std::make_unique<app::CommandTable>();
            m_commands->setRightsSource([] { return app::Rights{}; });
            maintenance::MaintenanceCommands::registerIn(*m_commands, nullptr);
        }
        return *m_commands;
    }
    static QByteArray readBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::unique_ptr<app::CommandTable> m_commands;
};

TEST_P(RelationChecksTest, BlanksAreReportedOncePerAdjacentRunAndAgainAfterAnotherLine) {
    exec(main(), "INSERT INTO alines (xid, line) VALUES (1,'A1'),(2,'A2')");
    exec(main(), "INSERT INTO aprojects3D (xid, project) VALUES (1,'P1')");
    exec(main(), "INSERT INTO swathes (xid, aproject_id, swath) VALUES (4,1,'S4')");
    spsFile("2DSPS_00001_01000.db",
            {"INSERT INTO relations (id, field_record_number, source_point_number) VALUES "
             "(1,'1 2',10),(1,'1 3',10),(2,'7 7',10),(1,'1 4',10),(1,5,'10 1'),(1,6,'10 2'),(2,6,7)"});
    spsFile("2DSPS_02001_03000.db", {"INSERT INTO relations (id, field_record_number) VALUES (2001, 1)"});
    spsFile("3DSPS_00001_00010.db",
            {"INSERT INTO relations (aproject_id, id, field_record_number, source_point_number) VALUES "
             "(1,4,'3 3',1),(1,4,'3 4',1)"});
    spsFile("3DSPS_00011_00020.db", {"INSERT INTO relations (aproject_id, id) VALUES (11, 1)"});
    EXPECT_EQ(versionReport(), s("2DSPS_00001_01000.db \n"
                                 "A1 line probably SPS version was wrong during input!\n"
                                 "A2 line probably SPS version was wrong during input!\n"
                                 "A1 line probably SPS version was wrong during input!\n"
                                 "A1 line probably SPS version was wrong during input!\n"
                                 "2DSPS_02001_03000.db OK\n"
                                 "\n"
                                 "3DSPS_00001_00010.db \n"
                                 "3D project P1  swath S4 probably SPS version was wrong during input!\n"
                                 "3DSPS_00011_00020.db OK\n"));
    EXPECT_EQ(m_host.progresses().size(), 4u);
    EXPECT_EQ(m_host.progresses()[0]->titles(), QStringList{"Checking database 2DSPS_00001_01000.db..."});
    EXPECT_EQ(m_host.progresses()[0]->upper(), 7);
    EXPECT_TRUE(m_host.errors().isEmpty());

    m_app->m_separated = 0;
    EXPECT_EQ(versionReport(), s("\n"));
}

TEST_P(RelationChecksTest, TheVersionCommandWritesItsListingWithoutElapsedTime) {
    m_app->m_separated = 0;
    EXPECT_TRUE(commands().execute(34219));
    const QString header = controls::FormatListingHeader(
        s("Checking correctness of SPS version during input"), s("x"),
        QString::fromLatin1(CzelmorApp::kVersion), m_app->m_seismicDatabase, m_app->m_dbModificationTime);
    EXPECT_EQ(masked(reportStartingWith(s("spsversion_"))), masked(header + s("\n")));
}

TEST_P(RelationChecksTest, OctalLinesAreTheLinesWithoutEightOrNineInLineNameOrder) {
    octalLines();
    std::vector<OctalLine> lines;
    EXPECT_EQ(RelationChecks(*m_app, m_host).ScanOctalFfids(false, lines), CheckEnd::Completed);
    QStringList found;
    for (const OctalLine& line : lines)
        found.append(QStringLiteral("%1:%2:%3").arg(line.name).arg(line.ffids).arg(line.convertible));
    EXPECT_EQ(found, (QStringList{"A:3:1", "C:0:1", "D:2:0", "E:1:0", "F:2:1"}));
    EXPECT_EQ(RelationChecks::ConvertibleCount(lines), 2);
    EXPECT_EQ(m_host.progresses()[0]->titles().last(), s("Check existence of octal FFIDs..."));

    EXPECT_TRUE(commands().execute(34298));
    const QString header = controls::FormatListingHeader(
        s("Check octal FFIDs"), s("x"), QString::fromLatin1(CzelmorApp::kVersion), m_app->m_seismicDatabase,
        m_app->m_dbModificationTime);
    EXPECT_EQ(masked(reportStartingWith(s("Check octal FFIDs_"))),
              masked(header + s("The following lines have octal FFIDs:\n\nA\nC\nD\nE\nF\n")));
}

// A line whose SPS file was not read is named as such and never taken for a line without relations (which
// would list it as octal): the united file that stayed closed at the start because it belongs to another
// main database in the folder, and a block file that is gone while the main database holds the figures
// of the line's rows. A line that never had SPS imported is still listed, as before. The conversion
// leaves the unread lines alone and the listing names them.
TEST_P(RelationChecksTest, LinesWhoseSpsFileWasNotReadAreNamedAndNeverListedAsOctal) {
    // A (1, 2, 17) could be octal; B (1238) is decimal; C (block 1001) never had SPS imported.
    exec(main(), "INSERT INTO alines (xid, line, numberofrecords) VALUES (1,'A',3),(2,'B',1)");
    exec(main(), "INSERT INTO alines (xid, line) VALUES (1001,'C')");
    const char* relations =
        "INSERT INTO relations (id, field_record_number) VALUES (1,1),(1,2),(1,17),(2,1238)";
    const QString header = s("The following lines have octal FFIDs:\n\n");
    for (const bool united : {false, true}) {
        SCOPED_TRACE(united ? "united file of another main database" : "block file gone");
        const QString file = m_dir.file(s(united ? "sps2D.db" : "2DSPS_00001_01000.db"));
        QString why;
        if (united) {
            m_app->m_separated = 0;
            spsFile("sps2D.db", {relations});
            // The file was made beside another main database of the folder, which it belongs to.
            auto other = support::createMainDatabase(m_dir.file(s("other.db")), QString(), library());
            auto sps = open("sps2D.db");
            ASSERT_EQ(db::spsOwner::RecordWriter(*sps, db::spsOwner::OwnerOf(*other)), QString());
            sps->Close();
            other->Close();
            // The start's opening refuses it, and the file stays closed.
            m_ui.expectMessage(s("other.db"));
            EXPECT_EQ(m_app->OpenSps2DDatabase(file), 0);
            why = m_ui.messageTexts().last();
            why.replace(QLatin1Char('\n'), QLatin1Char(' '));
        } else {
            m_app->m_separated = 1;
            why = s("SPS file missing (2DSPS_00001_01000.db)");
        }
        const QByteArray before = united ? readBytes(file) : QByteArray();
        // In the united file that was not read, C might have rows too.
        const QString notRead = s("\nNot checked, their SPS file was not read: %1\nA\nB\n%2")
                                    .arg(why, united ? s("C\n") : QString());
        const QString neverHad = united ? QString() : s("C\n");
        EXPECT_TRUE(commands().execute(34298));
        const QString checked = reportStartingWith(s("Check octal FFIDs_"));
        EXPECT_TRUE(checked.endsWith(header + neverHad + notRead)) << checked.toStdString();
        m_ui.expectMessage(
            s("Convert the FFIDs of 0 lines from octal to decimal? %1 lines whose SPS file was "
              "not read are left as they are; the listing names them.")
                .arg(united ? 3 : 2),
            platform::IDYES);
        EXPECT_TRUE(commands().execute(34313));
        const QString converted = reportStartingWith(s("Convert octal FFIDs_"));
        EXPECT_TRUE(converted.endsWith(
            s("The octal FFIDs of the following lines are converted to decimal:\n\n") + neverHad + notRead))
            << converted.toStdString();
        EXPECT_TRUE(m_host.errors().isEmpty()) << m_host.errors().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(QFileInfo::exists(m_dir.file(s("2DSPS_00001_01000.db"))));
        if (united) {
            EXPECT_EQ(readBytes(file), before);
            // The recount of the lines' figures says why the file was not read, never that it is missing,
            // and keeps the figures stored.
            const maintenance::RecomputeOutcome recount =
                maintenance::Recompute(*m_app, m_host).CalculateAlinesGfps();
            EXPECT_EQ(recount.end, CheckEnd::Failed);
            ASSERT_EQ(m_host.errors().size(), 1);
            QString said = m_host.errors().first();
            EXPECT_EQ(said.replace(QLatin1Char('\n'), QLatin1Char(' ')), why);
            EXPECT_EQ(rows(main(), "SELECT line, numberofrecords FROM alines ORDER BY line"),
                      (QStringList{"A|3", "B|1", "C|"}));
            EXPECT_EQ(readBytes(file), before);
        }
        for (const QString& name : QDir(m_dir.path()).entryList({s("*FFIDs_*")}, QDir::Files))
            QFile::remove(m_dir.file(name));
        QFile::remove(file);
    }
}

TEST(OctalFfid, OnlyTextsOfAtMostTenOctalDigitsConvert) {
    const std::pair<const char*, long long> good[] = {
        {"17", 15}, {"100", 64}, {"0127", 87}, {" 7 ", 7}, {"7777777777", 1073741823}};
    for (const auto& [text, value] : good) {
        std::int64_t converted = -1;
        EXPECT_TRUE(acquisition::OctalFfidValue(QString::fromLatin1(text), converted)) << text;
        EXPECT_EQ(converted, value) << text;
    }
    for (const char* text : {"12.5", "-7", "1a", "18", "1 2", "", "17777777777"}) {
        std::int64_t converted = -1;
        EXPECT_FALSE(acquisition::OctalFfidValue(QString::fromLatin1(text), converted)) << text;
    }
}

TEST_P(RelationChecksTest, ConversionAsksFirstAndLeavesLinesWithOtherCharactersWhole) {
    octalLines();
    const QStringList before =
        rows(*open("2DSPS_00001_01000.db"), "SELECT id, field_record_number FROM relations ORDER BY rowid");
    const QString question = s("Convert the FFIDs of 2 lines from octal to decimal? A converted line is "
                               "recorded in its SPS file and never converted again.");
    m_ui.expectMessage(question, platform::IDNO);
    EXPECT_TRUE(commands().execute(34313));
    EXPECT_EQ(
        rows(*open("2DSPS_00001_01000.db"), "SELECT id, field_record_number FROM relations ORDER BY rowid"),
        before);
    EXPECT_TRUE(QDir(m_dir.path()).entryList({s("Convert octal FFIDs_*")}, QDir::Files).isEmpty());

    m_ui.expectMessage(question, platform::IDYES);
    EXPECT_TRUE(commands().execute(34313));
    EXPECT_EQ(
        rows(*open("2DSPS_00001_01000.db"),
             "SELECT id, field_record_number, typeof(field_record_number) FROM relations ORDER BY rowid"),
        (QStringList{"3|1|integer", "3|2|integer", "3|15|integer", "2|1|integer", "2|18|integer",
                     "5|12.5|real", "5|3|integer", "4|-7|integer", "1|64|integer", "1|87|integer",
                     "1||text"}));
    const QString header = controls::FormatListingHeader(
        s("Convert octal FFIDs"), s("x"), QString::fromLatin1(CzelmorApp::kVersion), m_app->m_seismicDatabase,
        m_app->m_dbModificationTime);
    EXPECT_EQ(masked(reportStartingWith(s("Convert octal FFIDs_"))),
              masked(header + s("The octal FFIDs of the following lines are converted to decimal:\n\n"
                                "A\nC\nD not converted\nE not converted\nF\n")));
    EXPECT_TRUE(m_ui.messageTexts().size() == 2);
}

TEST_P(RelationChecksTest, AKilledConversionLeavesTheLinesItConvertedAloneOnTheRerun) {
    // A (1001, 1002) and B (12, 13) become 513, 514 and 10, 11: FFIDs without an 8 or a 9, which a
    // conversion without a record would take for octal again.
    exec(main(), "INSERT INTO alines (xid, line) VALUES (1,'A'),(2,'B'),(3,'C')");
    spsFile(
        "2DSPS_00001_01000.db",
        {"INSERT INTO relations (id, field_record_number) VALUES (1,1001),(1,1002),(2,12),(3,1017),(2,13),"
         "(3,1020),(1,'')"});
    const auto ffids = [this] {
        return rows(*open("2DSPS_00001_01000.db"),
                    "SELECT id, field_record_number FROM relations ORDER BY id, "
                    "rowid");
    };
    // The child is killed in the conversion (its second progress window) after its second line.
    const pid_t pid = ::fork();
    if (pid == 0) {
        support::KillingUi killing(2, 2);
        killing.expectMessage(s("Convert the FFIDs of 3 lines"), platform::IDYES);
        commands().execute(34313);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(ffids(), (QStringList{"1|513", "1|514", "1|", "2|10", "2|11", "3|1017", "3|1020"}));
    // The listing of the killed run was never given its name.
    EXPECT_TRUE(QDir(m_dir.path()).entryList({s("Convert octal FFIDs_*")}, QDir::Files).isEmpty());

    // The re-run says what it leaves alone and converts only the line the kill did not reach.
    m_ui.expectMessage(s("Convert the FFIDs of 1 lines from octal to decimal? 2 lines converted before are "
                         "left as they are. A converted line is recorded in its SPS file and never converted "
                         "again."),
                       platform::IDYES);
    EXPECT_TRUE(commands().execute(34313));
    EXPECT_EQ(ffids(), (QStringList{"1|513", "1|514", "1|", "2|10", "2|11", "3|527", "3|528"}));
    const QString report = reportStartingWith(s("Convert octal FFIDs_"));
    EXPECT_TRUE(report.endsWith(s("The octal FFIDs of the following lines are converted to decimal:\n\n"
                                  "A was converted before: left as it is\n"
                                  "B was converted before: left as it is\nC\n")))
        << report.toStdString();

    // The check lists no converted line as octal, and the acquired-lines window's repair knows them too.
    EXPECT_TRUE(commands().execute(34298));
    EXPECT_TRUE(
        reportStartingWith(s("Check octal FFIDs_")).endsWith(s("The following lines have octal FFIDs:\n\n")));
    auto sps = open("2DSPS_00001_01000.db");
    for (const std::int64_t id : {1, 2, 3}) {
        const platform::Result<acquisition::OctalConversion> again =
            acquisition::ConvertLineFfids(*sps, *m_app->m_mainDb, id);
        ASSERT_TRUE(again) << again.message().toStdString();
        EXPECT_TRUE(again->convertedBefore) << id;
    }
    EXPECT_EQ(ffids(), (QStringList{"1|513", "1|514", "1|", "2|10", "2|11", "3|527", "3|528"}));
}

// The conversion over three lines whose middle one's SPS file was put back from a backup (the two files' marks
// differ): the other two are converted, and the middle one is left as it is and listed with what to do.
TEST_P(RelationChecksTest, TheConversionLeavesAndListsALineWhoseMarksDifferAndConvertsTheOthers) {
    exec(main(), "INSERT INTO alines (xid, line) VALUES (1,'A'),(2,'B'),(3,'C')");
    spsFile("2DSPS_00001_01000.db",
            {"INSERT INTO relations (id, field_record_number) VALUES (1,1001),(2,12),(3,1017)"});
    markWithOneDiffering("2DSPS_00001_01000.db", db::SpsKind::TwoD, {{1, 0}, {2, 0}, {3, 0}}, {2, 0});
    const QString file = m_dir.file(s("2DSPS_00001_01000.db"));
    const QByteArray middle = rows(*open("2DSPS_00001_01000.db"), "SELECT * FROM relations WHERE id = 2")
                                  .join(QLatin1Char('\n'))
                                  .toUtf8();
    m_ui.expectMessage(s("Convert the FFIDs of 3 lines"), platform::IDYES);
    EXPECT_TRUE(commands().execute(34313));
    EXPECT_EQ(rows(*open("2DSPS_00001_01000.db"), "SELECT id, field_record_number FROM relations ORDER BY id"),
              (QStringList{"1|513", "2|12", "3|527"}));
    EXPECT_EQ(rows(*open("2DSPS_00001_01000.db"), "SELECT * FROM relations WHERE id = 2")
                  .join(QLatin1Char('\n'))
                  .toUtf8(),
              middle);
    const QString report = reportStartingWith(s("Convert octal FFIDs_"));
    EXPECT_TRUE(report.contains(s("converted to decimal:\n\nA\nB left as it is: %1 holds line B (id 2) as "
                                  "written on ")
                                    .arg(QDir::toNativeSeparators(file))))
        << report.toStdString();
    EXPECT_TRUE(report.endsWith(s("to choose which to keep; then run this again for it.\nC\n")))
        << report.toStdString();
    EXPECT_TRUE(m_host.errors().isEmpty()) << m_host.errors().join(s("\n")).toStdString();
}

// What another program does to a converted line between two conversions, and what the second one finds:
// A's records 65 (source point 1001) and 66 (1002) became 53 and 54.
struct ChangedSinceCase {
    const char* name;
    const char* change;     // the other program's statement on the SPS file
    bool convertedBefore;   // the second conversion leaves the line as it is
    const char* ffids;      // the line's FFIDs after it, in source point order
};

TEST_P(RelationChecksTest, AConvertedLineStaysConvertedWhateverElseChangesInItsRecords) {
    const ChangedSinceCase cases[] = {
        // A record added: the line is converted; the new record is left as it is with the rest.
        {"record added", "INSERT INTO relations (id, field_record_number, source_point_number) VALUES (1,67,1003)",
         true, "53,54,67"},
        // One converted record changed: the other still speaks for the line.
        {"record changed", "UPDATE relations SET field_record_number=70 WHERE source_point_number=1002", true,
         "53,70"},
        // The SPS numbers turned into real numbers since: the records are still the converted ones.
        {"numbers made real", "UPDATE relations SET source_point_number=printf('%.2f', source_point_number/100.0)",
         true, "53,54"},
        // The relations imported again: the records the conversion wrote are gone, so the line is octal.
        {"imported again",
         "DELETE FROM relations; INSERT INTO relations (id, field_record_number, source_point_number) VALUES "
         "(1,65,1001),(1,66,1002)",
         false, "53,54"},
    };
    const auto ffids = [this] {
        QStringList out;
        auto sps = open("2DSPS_00001_01000.db");
        for (const QString& row : rows(*sps, "SELECT field_record_number FROM relations WHERE id=1 ORDER BY "
                                             "CAST(source_point_number AS REAL), rowid"))
            out.append(row);
        return out.join(QLatin1Char(','));
    };
    exec(main(), "INSERT INTO alines (xid, line) VALUES (1,'A')");
    for (const acquisition::OctalRule rule : {acquisition::OctalRule::EveryFfid, acquisition::OctalRule::OctalDigitsOnly})
        for (const ChangedSinceCase& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(int(rule));
            QFile::remove(m_dir.file(s("2DSPS_00001_01000.db")));
            spsFile("2DSPS_00001_01000.db",
                    {"INSERT INTO relations (id, field_record_number, source_point_number) VALUES (1,65,1001),"
                     "(1,66,1002)"});
            {
                auto sps = open("2DSPS_00001_01000.db");
                const platform::Result<acquisition::OctalConversion> first =
                    acquisition::ConvertLineFfids(*sps, main(), 1, rule);
                ASSERT_TRUE(first) << first.message().toStdString();
                EXPECT_TRUE(first->converted);
            }
            EXPECT_EQ(ffids(), s("53,54"));
            {
                auto other = open("2DSPS_00001_01000.db");
                ASSERT_EQ(other->Execute(QString::fromUtf8(c.change)), 0) << other->m_errorText.toStdString();
            }
            auto sps = open("2DSPS_00001_01000.db");
            const platform::Result<bool> before = acquisition::LineConvertedBefore(*sps, 1);
            ASSERT_TRUE(before) << before.message().toStdString();
            EXPECT_EQ(*before, c.convertedBefore);
            const platform::Result<bool> octal = acquisition::LineMayBeOctal(*sps, 1);
            ASSERT_TRUE(octal) << octal.message().toStdString();
            EXPECT_EQ(*octal, !c.convertedBefore);
            const platform::Result<acquisition::OctalConversion> again =
                acquisition::ConvertLineFfids(*sps, main(), 1, rule);
            ASSERT_TRUE(again) << again.message().toStdString();
            EXPECT_EQ(again->convertedBefore, c.convertedBefore);
            EXPECT_EQ(again->converted, !c.convertedBefore);
            sps.reset();
            EXPECT_EQ(ffids(), s(c.ffids));
            // Whatever the second run did, a third leaves the line alone.
            auto third = open("2DSPS_00001_01000.db");
            const platform::Result<acquisition::OctalConversion> last =
                acquisition::ConvertLineFfids(*third, main(), 1, rule);
            ASSERT_TRUE(last) << last.message().toStdString();
            EXPECT_TRUE(last->convertedBefore);
            third.reset();
            EXPECT_EQ(ffids(), s(c.ffids));
        }
}

INSTANTIATE_TEST_SUITE_P(Libraries, RelationChecksTest, ::testing::Values(kCipher, kPlain), libraryName);

} // namespace
