// The acquired-lines window's SPS checks, statistics recount, octal FFID repair and the developer's header
// commands, on real files of both SQLite libraries in separated and united mode.
#include "AcquisitionTestSupport.h"

#include "acquisition/AlinesHeaders.h"
#include "acquisition/AlinesNaturalia.h"
#include "acquisition/Sps2DListing.h"
#include "app/EnableRules.h"
#include "app/SpsTableCheckFields.h"
#include "controls/GetString.h"
#include "support/KillingUi.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace acquisition;

namespace {

// Drives the window's commands from end to end: a test writes rows straight into the main and SPS
// databases, opens a window on them, selects lines by rowid, queues the messages it expects and
// runs a command. It then reads the outcome back from the list cells, the databases and the report
// file. Rows have to be written before openWindow where the list should show them, and an
// expectation queued before runCommand, since the message comes up while the command runs. Reports
// of one test share a directory, so each is taken and deleted before the next command that writes
// one.
class TableSPS2DChecksTest : public acqtest::AcqAppTest {
protected:
    // The text of the one report matching pattern in the working directory, line ends as "\n"; the file is
    // removed so the next command's report is read alone.
    QString takeReport(const char* pattern) {
        // Exactly one match is demanded: a report left behind by an earlier command would make
        // two, and the wrong one could be read. The check is an EXPECT with a return of its own
        // because gtest's ASSERT macros cannot be used in a function that returns a value.
        const QStringList names = QDir(m_dir.path()).entryList({QString::fromLatin1(pattern)}, QDir::Files);
        EXPECT_EQ(names.size(), 1) << pattern;
        if (names.size() != 1) return QString();
        const QString path = QDir(m_dir.path()).filePath(names.front());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(f.readAll());
        f.close();
        QFile::remove(path);
        return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    // The report's text after its listing header: from the line that starts with first.
    static QString from(const QString& report, const QString& first) {
        // When the marker is absent the whole report is returned, so the comparison that then
        // fails prints everything the command wrote.
        const qsizetype at = report.indexOf(first);
        return at < 0 ? report : report.mid(at);
    }
    // The id only picks the database; it puts no condition on the SQL. A statement meant for one
    // line must name the line's id itself, and a DELETE without WHERE empties the table for every
    // line kept in that database.
    void spsExec(const char* alineId, const QString& sql) {
        support::execOrFail(sps(QString::fromLatin1(alineId)), sql);
    }
    // The row is looked up by rowid on each call, because list order is not rowid order: O'Neil,
    // rowid 4, is listed before PL-1, rowid 1.
    QString cell(const CTableSPS2D& w, const char* rowid, int column) {
        return w.list()->GetCellText(rowOf(w, QString::fromLatin1(rowid)), column);
    }
};

// Header records with the value field from 0-based column 32.
QString header(const char* label, const char* value) {
    // "H04" gets 29 spaces, so the value begins at index 32. leftJustified pads but does not cut,
    // so a label longer than 32 characters would push the value to the right.
    return QString::fromLatin1(label).leftJustified(32, QLatin1Char(' ')) + QString::fromUtf8(value);
}

} // namespace

// The parsing functions take plain strings, so this is an ordinary TEST that needs neither window
// nor database and runs once, not per library.
TEST(AlinesHeaders, LabelsValuesAndYears) {
    // A label passes on its beginning: H041 counts as H04 and H4001 as H400, while H40 is too
    // short to be H400.
    EXPECT_TRUE(PassesHeaderLabel(QStringLiteral("H041"), HeaderAttribute::Contractor));
    EXPECT_TRUE(PassesHeaderLabel(QStringLiteral("H021"), HeaderAttribute::Year));
    EXPECT_TRUE(PassesHeaderLabel(QStringLiteral("H4001"), HeaderAttribute::Instrument));
    EXPECT_FALSE(PassesHeaderLabel(QStringLiteral("H40"), HeaderAttribute::Instrument));
    EXPECT_FALSE(PassesHeaderLabel(QStringLiteral("H05"), HeaderAttribute::Contractor));
    // The value starts at published column 33: its first character is kept.
    EXPECT_EQ(HeaderValueField(header("H04", "Geo Ltd")), QStringLiteral("Geo Ltd"));
    // The contractor is the text before the first comma with the semicolon taken out: "AB;C, crew
    // 7" gives "ABC".
    EXPECT_EQ(ContractorFromHeader(header("H04", "AB;C, crew 7")), QStringLiteral("ABC"));
    // A blank value field comes back as its blanks, whereas a record that ends before the field
    // gives no value at all. Callers can tell the two apart.
    EXPECT_EQ(ContractorFromHeader(header("H04", "   ")), QStringLiteral("   "));
    EXPECT_EQ(ContractorFromHeader(QStringLiteral("H04")), std::nullopt);
    // The instrument is what stands after the first comma and before the next, trimmed. Without a
    // comma there is nothing to take, and the result is nullopt rather than the whole text.
    EXPECT_EQ(InstrumentFromHeader(header("H400", "Sercel, 428XL ,x")), QStringLiteral("428XL"));
    EXPECT_EQ(InstrumentFromHeader(header("H400", "Sercel 428XL")), std::nullopt);
    // The current year is passed in as the upper limit, so the cases near it are built from the
    // clock and do not go stale.
    const int now = QDate::currentDate().year();
    const struct {
        const char* date;
        std::optional<int> year;
    } years[] = {
        {"12/05/1998", 1998}, {"1998-05-12", 1998}, {"05.12.2016", std::nullopt}, {"1950", std::nullopt}};
    // Dates with slashes or dashes give their year whether it stands last or first; the dotted
    // date and the lone 1950 give none.
    for (const auto& c : years)
        EXPECT_EQ(YearFromHeader(header("H02", c.date), now), c.year) << c.date;
    // The limit is inclusive: this year is accepted and the next one refused. The temporary string
    // behind qPrintable lives until the end of the full expression, so the pointer is still valid
    // inside header().
    EXPECT_EQ(YearFromHeader(header("H02", qPrintable(QStringLiteral("01/02/%1").arg(now))), now), now);
    EXPECT_EQ(YearFromHeader(header("H02", qPrintable(QStringLiteral("01/02/%1").arg(now + 1))), now),
              std::nullopt);
}

TEST_P(TableSPS2DChecksTest, CheckSpsTablesHandsTheSelectedLinesOver) {
    {
        // This window is opened before a handler for the check is provided, and its command is
        // disabled. It is closed again at the end of the block, and a new window is opened once
        // the handler exists.
        auto w = openWindow();
        EXPECT_FALSE(w->commandAction(CTableSPS2D::ID_CHECK_TABLES)->isEnabled());
    }
    std::vector<app::SpsTableCheckFields> runs;
    // The handler stands in for the check window: it keeps a copy of the fields it is handed and
    // answers OK, so the test sees what would have been checked.
    app::Windows::provide<app::SpsTableCheckFields>([&runs](QWidget*, app::SpsTableCheckFields& fields) {
        runs.push_back(fields);
        return platform::IDOK;
    });
    auto w = openWindow();
    ASSERT_TRUE(w->commandAction(CTableSPS2D::ID_CHECK_TABLES)->isEnabled());
    w->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No selected line!"));
    // runCommand returns true even though no line is selected, so its result does not show that
    // anything was done. The message and the empty runs do.
    EXPECT_TRUE(w->runCommand(CTableSPS2D::ID_CHECK_TABLES));
    EXPECT_TRUE(runs.empty());
    selectOnly(*w, {"3", "1"});
    EXPECT_TRUE(w->runCommand(CTableSPS2D::ID_CHECK_TABLES));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].mode, 2);
    // The lines were selected as 3, 1 and arrive as 1, 3: the order of selecting is not kept.
    EXPECT_EQ(runs[0].rowids, QStringList({"1", "3"}));
}

// Follows one line through a recount: differences listed against the old values, new values in the
// table and in the list, then a second recount that finds nothing to name.
TEST_P(TableSPS2DChecksTest, UpdateNaturaliaListsTheDifferencesAndWritesTheRecountedValues) {
    // Records 5, 5, 6, 5 are three runs; three receivers 25 m apart; two sources.
    spsExec("4", QStringLiteral("INSERT INTO relations (aproject_id,id,field_record_number,rpoints) VALUES "
                                "(0,4,5,10),(0,4,5,20),(0,4,6,5),(0,4,5,40)"));
    // Point numbers and coordinates are stored in hundredths: numbers 10000, 10100, 10200 are
    // points 100, 101, 102, and eastings 0, 2500, 5000 are 0, 25 and 50 m.
    for (const int i : {0, 1, 2})
        insertPoint(sps(QStringLiteral("4")), QStringLiteral("receivers"), 4, 10000 + 100 * i, 2500 * i, 0);
    insertPoint(sps(QStringLiteral("4")), QStringLiteral("sources"), 4, 10000, 0, 0);
    insertPoint(sps(QStringLiteral("4")), QStringLiteral("sources"), 4, 10100, 2500, 0);
    auto w = openWindow();
    w->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No selected line!"));
    EXPECT_TRUE(w->runCommand(CTableSPS2D::ID_NATURALIA_SELECTED));

    selectOnly(*w, {"4"});
    m_ui.expectMessage(QStringLiteral("Update is completed"));
    EXPECT_TRUE(w->runCommand(CTableSPS2D::ID_NATURALIA_SELECTED));
    // Each entry reads stored!=recounted and ends with a space, which is part of the exact text.
    // Records are 2, matching the distinct numbers 5 and 6 and not the three runs. Traces are 40,
    // the largest run: the runs hold 10+20=30, 5 and 40, while adding up all rows of record 5
    // would give 70. Point numbers are shown divided by 100, so 10200 appears as 102.
    EXPECT_EQ(cell(*w, "4", AC_CHECK),
              QStringLiteral("#rec:1!=2 trcnt:1!=40 #sp: 1!=2 gfpgap:1!=25 mingfp:0!=100 maxgfp:0!=102 "));
    // The table keeps point numbers undivided (10000 to 10200), unlike the check text. The lengths
    // are in metres: receivers span 5000/100 = 50, sources 2500/100 = 25.
    EXPECT_EQ(
        query(QStringLiteral("SELECT numberofrecords,tracesperrecord,numberofgfps,numberofsources,gfpgap,"
                             "mingfp,maxgfp,minsrp,maxsrp,gfplength,srplength FROM alines WHERE rowid=4")),
        QStringLiteral("2|40|3|2|25.0|10000|10200|10000|10100|50|25"));
    QStringList cells;
    // The loop relies on the column constants from AC_RECORDS to AC_SRPLENGTH being consecutive.
    // Their order differs from the query above: sources come before receivers, and the source
    // range before the receiver range. Source points show two decimals, receiver points none.
    for (int c = AC_RECORDS; c <= AC_SRPLENGTH; ++c)
        cells.append(cell(*w, "4", c));
    EXPECT_EQ(cells, QStringList({"2", "2", "3", "40", "100.00", "101.00", "100", "102", "25", "50", "25"}));
    // The values just written agree with themselves: an empty check; edited stored values are named.
    selectOnly(*w, {"4"});
    m_ui.expectMessage(QStringLiteral("Update is completed"));
    EXPECT_TRUE(w->runCommand(CTableSPS2D::ID_NATURALIA_SELECTED));
    EXPECT_EQ(cell(*w, "4", AC_CHECK), QString());
    // The table is changed behind the open window, so a second window is opened to list the edited
    // figures. Only the two edited columns may be named.
    exec(QStringLiteral("UPDATE alines SET numberofrecords=12, gfpgap=24 WHERE rowid=4"));
    auto again = openWindow();
    selectOnly(*again, {"4"});
    m_ui.expectMessage(QStringLiteral("Update is completed"));
    EXPECT_TRUE(again->runCommand(CTableSPS2D::ID_NATURALIA_SELECTED));
    EXPECT_EQ(cell(*again, "4", AC_CHECK), QStringLiteral("#rec:12!=2 gfpgap:24!=25 "));
}

// The non-zero figures are what sets this line apart from one that never had SPS: they show that
// rows were once counted, so a missing file must not be taken for an empty one and overwrite 50
// and 200 with zeros.
TEST_P(TableSPS2DChecksTest, ARecountOverAMissingSpsFileKeepsTheStoredFiguresAndNamesTheFile) {
    if (!separated()) GTEST_SKIP() << "only separated SPS files can be missing one by one";
    // Line 1001 belongs to a block whose file is not there (moved without it, a share not mounted).
    exec(QStringLiteral("INSERT INTO alines (xid,line,numberofrecords,numberofsources,numberofgfps,"
                        "tracesperrecord) VALUES (1001,'M-1001',50,50,200,200)"));
    const QString missingFile = m_dir.file(QStringLiteral("2DSPS_01001_02000.db"));
    ASSERT_FALSE(QFile::exists(missingFile));
    const QString figures = QStringLiteral(
        "SELECT numberofrecords,numberofsources,numberofgfps,tracesperrecord FROM alines WHERE rowid=1001");
    for (const int command : {int(CTableSPS2D::ID_NATURALIA_SELECTED), int(CTableSPS2D::ID_NATURALIA_ALL)}) {
        auto w = openWindow();
        w->OnFilterUnfiltered();
        selectOnly(*w, {"1001", "3"});
        m_ui.expectMessage(QStringLiteral(
            "Not updated, left as they were:\nM-1001: SPS file missing (2DSPS_01001_02000.db)"));
        EXPECT_TRUE(w->runCommand(command));
        EXPECT_EQ(query(figures), QStringLiteral("50|50|200|200")) << command;
        EXPECT_EQ(cell(*w, "1001", AC_RECORDS), QStringLiteral("50")) << command;
        // SQLite can create a database file on opening it. An empty file made here would hide from
        // the next command that the real one is missing.
        EXPECT_FALSE(QFile::exists(missingFile)) << command;
        // The line whose file is there is recounted all the same.
        EXPECT_EQ(query(QStringLiteral("SELECT numberofsources FROM alines WHERE rowid=3")),
                  QStringLiteral("1"))
            << command;
    }
}

// Runs each command that needs the line's SPS rows against a missing file and expects the same
// result: a message naming line and file, and no change in the main database.
TEST_P(TableSPS2DChecksTest, CommandsOverAMissingSpsFileKeepWhatIsStoredAndNameTheFile) {
    if (!separated()) GTEST_SKIP() << "only separated SPS files can be missing one by one";
    // Line 1001 (L2, instrument 408, with a processed line, 12 records counted from its SPS rows) belongs
    // to a block whose file is not there.
    exec(
        QStringLiteral("INSERT INTO alines (xid,line,country_id,instrument_id,projection_id,numberofrecords) "
                       "VALUES (1001,'M-1001',2,2,3,12)"));
    exec(QStringLiteral("INSERT INTO lines (xid,line,aline_id) VALUES (5,'P-5',1001)"));
    // One of the cases is a developer's command, so the user name is set before the windows are
    // opened.
    m_app->m_userName = app::developerUserName();
    const QString missingFile = m_dir.file(QStringLiteral("2DSPS_01001_02000.db"));
    const QString named = QStringLiteral("M-1001: SPS file missing (2DSPS_01001_02000.db)");
    const QString left = QStringLiteral("Not updated, left as they were:\n") + named;
    // One query covers what the commands could touch: the line itself, its instrument and
    // projection, and the processed line's reference to it. If the line were deleted the query
    // would return no row, which also differs from before.
    const QString stored = QStringLiteral("SELECT line, instrument_id, projection_id, (SELECT aline_id FROM "
                                          "lines WHERE rowid=5) FROM alines WHERE rowid=1001");
    const QString before = query(stored);
    // Pins the starting values, so that the later comparisons with before cannot pass by comparing
    // two empty results.
    ASSERT_EQ(before, QStringLiteral("M-1001|2|3|1001"));
    const struct {
        const char* name;
        int command;
        QString message;
    } cases[] = {
        // A listing reads nothing and begins no report: an empty one would say the line has no headers.
        {"header listing", CTableSPS2D::ID_SPS_HEADER, named},
        {"delete", CTableSPS2D::ID_EDIT_DELETE, named + QStringLiteral("\nNothing is deleted.")},
        {"projection conversion", CTableSPS2D::ID_PROJECTION_CONVERT, left},
        {"instrument from the headers", CTableSPS2D::ID_PRIVATE_INSTRUMENT, left},
        {"octal FFID conversion", CTableSPS2D::ID_SPS_CONVERT_OCTAL, left},
    };
    // The cases share one database with no reset in between, which works because each must leave
    // it as it was. The window is new each time, so no selection or list state carries over.
    for (const auto& c : cases) {
        auto w = openWindow();
        w->OnFilterUnfiltered();
        selectOnly(*w, {"1001"});
        m_ui.expectMessage(c.message);
        EXPECT_TRUE(w->runCommand(c.command)) << c.name;
        EXPECT_EQ(query(stored), before) << c.name;
        // rowOf gives -1 for a line that is not listed, so this catches a delete that removed the
        // row from the list but not from the table.
        EXPECT_NE(rowOf(*w, QStringLiteral("1001")), -1) << c.name;
        EXPECT_FALSE(QFile::exists(missingFile)) << c.name;
        if (c.command == CTableSPS2D::ID_SPS_HEADER) {
            EXPECT_TRUE(m_ui.startedPrograms().empty());
        }
        // Verified inside the loop, so that a message that did not appear is charged to its own
        // case and not to a later one.
        m_ui.verify();
    }
}

// The counterpart of the missing-file tests: no figures are stored for this line, so the absent
// file means there is nothing to count or delete, and the commands go through. The test runs in
// united mode too, where no block files are used and the file checks hold by themselves.
TEST_P(TableSPS2DChecksTest, ALineThatNeverHadSpsIsDeletedAndRecountedWithoutMakingAFile) {
    // Line 1001 was inserted and never had SPS imported: its block file was never made.
    exec(QStringLiteral("INSERT INTO alines (xid,line,country_id,projection_id) VALUES (1001,'N-1001',2,3)"));
    exec(QStringLiteral("INSERT INTO lines (xid,line,aline_id) VALUES (5,'P-5',1001)"));
    const QString neverMade = m_dir.file(QStringLiteral("2DSPS_01001_02000.db"));
    ASSERT_FALSE(QFile::exists(neverMade));
    {
        // A recount finds nothing to count and names nothing.
        auto w = openWindow();
        w->OnFilterUnfiltered();
        selectOnly(*w, {"1001"});
        m_ui.expectMessage(QStringLiteral("Update is completed"));
        EXPECT_TRUE(w->runCommand(CTableSPS2D::ID_NATURALIA_SELECTED));
        EXPECT_FALSE(QFile::exists(neverMade));
    }
    auto w = openWindow();
    w->OnFilterUnfiltered();
    selectOnly(*w, {"1001"});
    // Two questions follow one another, first about deleting and then about the processed line P-5
    // that refers to this one. Both are answered yes here.
    m_ui.expectMessage(QStringLiteral("Really want to delete N-1001 '1001' SPS files?"), platform::IDYES);
    m_ui.expectMessage(QStringLiteral("referring to it"), platform::IDYES);
    EXPECT_TRUE(w->runCommand(CTableSPS2D::ID_EDIT_DELETE));
    // count(*) yields a row even when no line matches, so the subquery is still evaluated. The
    // empty text after the bar is NULL: no reference from P-5 to the deleted line remains.
    EXPECT_EQ(query(QStringLiteral("SELECT count(*), (SELECT aline_id FROM lines WHERE rowid=5) FROM alines "
                                   "WHERE rowid=1001")),
              QStringLiteral("0|"));
    EXPECT_EQ(rowOf(*w, QStringLiteral("1001")), -1);
    EXPECT_FALSE(QFile::exists(neverMade));
}

TEST_P(TableSPS2DChecksTest, MissingRelationsOrFirstIndexReceiversAreNamed) {
    // Line 2: a receiver but no relation; line 4: relations and receivers of index 2 only.
    insertPoint(sps(QStringLiteral("2")), QStringLiteral("receivers"), 2, 10000, 0, 0);
    spsExec("4", QStringLiteral("INSERT INTO relations (aproject_id,id,field_record_number,rpoints) VALUES "
                                "(0,4,1,10)"));
    // Without a column list the values must follow the table's column order and fill every column.
    // The fifth one is the index, 2 here, so the line has a receiver row but none of index 1.
    support::execOrFail(
        sps(QStringLiteral("4")),
        QStringLiteral("INSERT INTO receivers VALUES (0,4,100,10000,2,'G1',0,0,0,0,0,0,0,1,1,1)"));
    auto w = openWindow();
    selectOnly(*w, {"2", "4"});
    // Lines without the needed rows do not stop the command: it still reports completion, and the
    // reason goes into each line's check cell.
    m_ui.expectMessage(QStringLiteral("Update is completed"));
    EXPECT_TRUE(w->runCommand(CTableSPS2D::ID_NATURALIA_SELECTED));
    EXPECT_TRUE(cell(*w, "2", AC_CHECK).startsWith(QStringLiteral("No relation records")))
        << cell(*w, "2", AC_CHECK).toStdString();
    EXPECT_EQ(cell(*w, "4", AC_CHECK), QStringLiteral(" no receiver records"));
}

// Checks where a recount of all lines stops when one is refused, and what is kept.
TEST_P(TableSPS2DChecksTest, AFailingLineKeepsTheLinesBeforeItAndLeavesNoTransactionOpen) {
    // Z-5 comes last in the list, so its 77 is still there only if the run stops at the refused
    // line.
    exec(QStringLiteral("INSERT INTO alines (xid,line,numberofgfps) VALUES (5,'Z-5',77)"));
    // The trigger fires on any UPDATE that names numberofrecords, even with an equal value.
    // RAISE(ABORT) undoes the failing statement but leaves a surrounding transaction open, so the
    // command has to end that itself.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF numberofrecords ON alines WHEN old.rowid=2 "
                        "BEGIN SELECT RAISE(ABORT, 'line 2 refused'); END"));
    auto w = openWindow();
    // List order: O'Neil (4), PL-1 (1), PL-2 (2), X-3 (3), Z-5 (5).
    m_ui.expectMessage(QStringLiteral("line 2 refused"));
    EXPECT_TRUE(w->runCommand(CTableSPS2D::ID_NATURALIA_ALL));
    EXPECT_EQ(query(QStringLiteral("SELECT rowid, numberofgfps FROM alines ORDER BY rowid")),
              QStringLiteral("1|1\n2|\n3|30\n4|0\n5|77"));
    // SQLite refuses BEGIN inside an open transaction, so its success shows that the command left
    // none. The COMMIT closes the one opened here.
    exec(QStringLiteral("BEGIN"));
    exec(QStringLiteral("COMMIT"));
}

TEST_P(TableSPS2DChecksTest, OctalFfidsAreFoundAndConvertedLineByLine) {
    // The DELETE has no WHERE and clears every line's relations in that database, so it has to run
    // before the inserts below.
    for (const char* id : {"1", "3"})
        spsExec(id, QStringLiteral("DELETE FROM relations"));
    spsExec("1",
            QStringLiteral("INSERT INTO relations (aproject_id,id,field_record_number) VALUES (0,1,'1017'),"
                           "(0,1,'1020')"));
    spsExec("2",
            QStringLiteral("INSERT INTO relations (aproject_id,id,field_record_number) VALUES (0,2,'12'),"
                           "(0,2,'13')"));
    // 1018 cannot be octal, and this one value makes the whole line decimal, although 1017 alone
    // would pass.
    spsExec("3",
            QStringLiteral("INSERT INTO relations (aproject_id,id,field_record_number) VALUES (0,3,'1017'),"
                           "(0,3,'1018')"));
    auto w = openWindow();
    selectOnly(*w, {"4", "1", "2", "3"});
    EXPECT_TRUE(w->runCommand(CTableSPS2D::ID_CHECK_OCTAL));
    // A name in the left column marks a decimal line, an indented one a line whose FFIDs hold no 8
    // or 9. O'Neil, given no relations in this test, is listed with the latter.
    EXPECT_EQ(from(takeReport("Check octal FFIDs in selected lines_*.txt"), QStringLiteral("decimal")),
              QStringLiteral("decimal   octal\n          O'Neil\n          PL-1\n          PL-2\nX-3    \n"));
    selectOnly(*w, {"1", "2", "3"});
    EXPECT_TRUE(w->runCommand(CTableSPS2D::ID_SPS_CONVERT_OCTAL));
    // Octal 1017 is 512+8+7 = 527 and 1020 is 512+16 = 528. PL-2 appears by name only although it
    // is converted as well, which the query for 10 and 11 further down confirms. X-3 is decimal
    // and is not mentioned.
    EXPECT_EQ(from(takeReport("Check octal FFIDs in selected lines_*.txt"), QStringLiteral("decimal")),
              QStringLiteral("decimal   octal\nPL-1\n      1017        527\n      1020        528\nPL-2\n"));
    EXPECT_EQ(
        spsQuery(QStringLiteral("1"), QStringLiteral("SELECT field_record_number FROM relations WHERE id=1 "
                                                     "ORDER BY rowid")),
        QStringLiteral("527\n528"));
    EXPECT_EQ(
        spsQuery(QStringLiteral("3"), QStringLiteral("SELECT field_record_number FROM relations WHERE id=3 "
                                                     "ORDER BY rowid")),
        QStringLiteral("1017\n1018"));
    // A second run knows the lines it converted, though their FFIDs still hold no 8 or 9.
    EXPECT_TRUE(w->runCommand(CTableSPS2D::ID_SPS_CONVERT_OCTAL));
    // PL-2 is the telling case: its 10 and 11 still look octal, and converting them again would
    // give 8 and 9. PL-1 now holds 528, so its digits alone would already mark it as decimal.
    EXPECT_EQ(from(takeReport("Check octal FFIDs in selected lines_*.txt"), QStringLiteral("decimal")),
              QStringLiteral("decimal   octal\nPL-1 was converted before: left as it is\n"
                             "PL-2 was converted before: left as it is\n"));
    EXPECT_EQ(
        spsQuery(QStringLiteral("2"), QStringLiteral("SELECT field_record_number FROM relations WHERE id=2 "
                                                     "ORDER BY rowid")),
        QStringLiteral("10\n11"));
    EXPECT_EQ(
        spsQuery(QStringLiteral("1"), QStringLiteral("SELECT field_record_number FROM relations WHERE id=1 "
                                                     "ORDER BY rowid")),
        QStringLiteral("527\n528"));
}

// Shows that each line's conversion is stored together with the note that it was done: a process
// killed midway leaves finished lines converted and recognised, and the others untouched.
TEST_P(TableSPS2DChecksTest, AKilledConversionLeavesTheLinesItConvertedAloneOnTheRerun) {
    for (const char* id : {"1", "3"})
        spsExec(id, QStringLiteral("DELETE FROM relations"));
    // These values stay octal-looking after conversion: 1001 becomes 513 and 1002 becomes 514,
    // with no 8 or 9 in either. Only a stored record can keep a second run from turning 513 into
    // 5*64+8+3 = 331.
    spsExec("1",
            QStringLiteral("INSERT INTO relations (aproject_id,id,field_record_number) VALUES (0,1,'1001'),"
                           "(0,1,'1002')"));
    spsExec("2",
            QStringLiteral("INSERT INTO relations (aproject_id,id,field_record_number) VALUES (0,2,'12'),"
                           "(0,2,'13')"));
    spsExec("3",
            QStringLiteral("INSERT INTO relations (aproject_id,id,field_record_number) VALUES (0,3,'1017'),"
                           "(0,3,'1020')"));
    const auto ffids = [this](const char* id) {
        return spsQuery(QString::fromLatin1(id),
                        QStringLiteral("SELECT field_record_number FROM relations WHERE id=%1 ORDER BY rowid")
                            .arg(QString::fromLatin1(id)));
    };
    // Window and selection are made before the fork, so the child works on its inherited copy and
    // the parent can use its own for the rerun.
    auto w = openWindow();
    selectOnly(*w, {"1", "2", "3"});
    // The process is killed after its second line, its listing still in its buffer.
    const pid_t pid = ::fork();
    if (pid == 0) {
        support::KillingUi killing(2);
        w->runCommand(CTableSPS2D::ID_SPS_CONVERT_OCTAL);
        // Reached only if the kill did not happen. _exit leaves without running the destructors
        // and exit handlers inherited from the test process, and its normal status makes the check
        // for SIGKILL below fail.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    // The child added the table of records: this process's connection reads the file's layout again, as
    // after any other program's change to it.
    for (const char* id : {"1", "2", "3"})
        EXPECT_EQ(
            Statement(sps(QString::fromLatin1(id)), QStringLiteral("SELECT count(*) FROM sqlite_master"))
                .step(),
            db::SQLITE_ROW);
    EXPECT_EQ(ffids("1"), QStringLiteral("513\n514"));
    EXPECT_EQ(ffids("2"), QStringLiteral("10\n11"));
    EXPECT_EQ(ffids("3"), QStringLiteral("1017\n1020"));
    // The killed child may have left a report of its own. It is removed because takeReport accepts
    // just one matching file.
    for (const QString& name :
         QDir(m_dir.path()).entryList({QStringLiteral("Check octal FFIDs in selected lines_*.txt")}))
        QFile::remove(QDir(m_dir.path()).filePath(name));

    // The re-run converts only the line the kill did not reach: 513 never becomes 331.
    EXPECT_TRUE(w->runCommand(CTableSPS2D::ID_SPS_CONVERT_OCTAL));
    EXPECT_EQ(from(takeReport("Check octal FFIDs in selected lines_*.txt"), QStringLiteral("decimal")),
              QStringLiteral("decimal   octal\nPL-1 was converted before: left as it is\n"
                             "PL-2 was converted before: left as it is\nX-3\n      1017        527\n"
                             "      1020        528\n"));
    EXPECT_EQ(ffids("1"), QStringLiteral("513\n514"));
    EXPECT_EQ(ffids("2"), QStringLiteral("10\n11"));
    EXPECT_EQ(ffids("3"), QStringLiteral("527\n528"));
}

TEST_P(TableSPS2DChecksTest, StrangeNaturaliaChecksEveryLineAndIntegerReceiversTheSelectedOnes) {
    exec(QStringLiteral("UPDATE alines SET numberofrecords=100, numberofsources=111 WHERE rowid=1"));
    exec(QStringLiteral("UPDATE alines SET numberofrecords=100, numberofsources=110, tracesperrecord=120, "
                        "gfpgap=25, gfplength=12000, srplength=11000 WHERE rowid=3"));
    auto w = openWindow();
    // Filtering on "X" leaves X-3 alone in the list, yet the report below names PL-1: this check
    // goes through all lines in the table, not just those listed.
    m_ui.onModal<CGetString>([](CGetString& dlg) {
        dlg.m_text = QStringLiteral("X");
        return platform::IDOK;
    });
    w->OnFilterInLineName();
    ASSERT_EQ(w->listedCount(), 1);
    EXPECT_TRUE(w->runCommand(CTableSPS2D::ID_CHECK_NATURALIA));
    const QString strange = takeReport("Check point numbers_*.txt");
    EXPECT_TRUE(strange.contains(QStringLiteral("the difference between number of records")));
    EXPECT_EQ(from(strange, QStringLiteral(" rowid")),
              QString::asprintf("%6s  %-20s%-15s%10s%10s%10s%10s%10s%10s\n", "rowid", "line name", "country",
                                "#ffid", "#sourcep", "diff", "gfplength", "srplength", "dif") +
                  QString::asprintf("%6s  %-20s%-15s%10d%10d%10d%10d%10d%10d\n", "1", "PL-1", "Hungary", 100,
                                    111, 11, 3000, 2990, 10));

    insertPoint(sps(QStringLiteral("1")), QStringLiteral("receivers"), 1, 10150, 0, 0);
    auto all = openWindow();
    all->OnFilterUnfiltered();
    selectOnly(*all, {"1", "3"});
    EXPECT_TRUE(all->runCommand(CTableSPS2D::ID_CHECK_INTEGER));
    EXPECT_EQ(from(takeReport("Check integer receiverpoints_*.txt"), QStringLiteral("line ")),
              QStringLiteral("line            rowid country\nPL-1                1 Hungary\n"));
}

TEST_P(TableSPS2DChecksTest, HeaderCommandsTakeContractorInstrumentAndYearOfTheSelectedLines) {
    // The line's own headers are removed first, so that the three records inserted next are the
    // only source for its contractor, instrument and year.
    spsExec("3", QStringLiteral("DELETE FROM headers WHERE id=3"));
    support::insertRow(
        sps(QStringLiteral("3")), QStringLiteral("INSERT INTO headers VALUES (0,3,?),(0,3,?),(0,3,?)"),
        {header("H041", "AB;C, crew 7"), header("H400", "Sercel, 428XL"), header("H021", "12/05/1999")});
    exec(QStringLiteral("INSERT INTO alines (xid,line,instrument_id) VALUES (5,'Z-5',1)"));
    m_app->m_userName = app::developerUserName();
    auto w = openWindow();
    EXPECT_TRUE(w->menu(QStringLiteral("Private"))->menuAction()->isEnabled());
    selectOnly(*w, {"1", "3"});
    EXPECT_TRUE(w->runCommand(CTableSPS2D::ID_PRIVATE_CONTRACTOR));
    EXPECT_EQ(from(takeReport("CONTRACTORFROMHAEDER_*.txt"), QStringLiteral("X-3")),
              QStringLiteral("X-3                  ABC\nContractor of 1 lines are updated from 2 lines."));
    EXPECT_EQ(query(QStringLiteral("SELECT a.rowid, c.contractor FROM alines a JOIN contractors c ON "
                                   "c.rowid=a.contractor_id WHERE a.rowid IN (1,3) ORDER BY a.rowid")),
              QStringLiteral("1|CGG\n3|ABC"));

    EXPECT_TRUE(w->runCommand(CTableSPS2D::ID_PRIVATE_INSTRUMENT));
    EXPECT_EQ(from(takeReport("INSTRUMENTSFROMHAEDER_*.txt"), QStringLiteral("X-3")),
              QStringLiteral("X-3                  428XL\nInstrument of 1 lines are found from 2 lines."));
    EXPECT_EQ(
        query(QStringLiteral("SELECT a.rowid, quote(a.instrument_id), i.instrument FROM alines a LEFT JOIN "
                             "instruments i ON i.rowid=a.instrument_id ORDER BY a.rowid")),
        QStringLiteral("1|''|\n2|2|408\n3|3|428XL\n4|1|SN\n5|1|SN"));
    EXPECT_EQ(query(QStringLiteral("SELECT instrument FROM instruments ORDER BY rowid")),
              QStringLiteral("SN\n408\n428XL"));

    EXPECT_TRUE(w->runCommand(CTableSPS2D::ID_PRIVATE_YEAR));
    // The report gives old and new year: 1998 was stored, and the header's 12/05/1999 yields 1999.
    EXPECT_EQ(
        from(takeReport("YEARFROMHAEDER_*.txt"), QStringLiteral("The following")),
        QStringLiteral("The following lines had different year then in the header:\nX-3                  "
                       "1998->1999\nYear of 1 lines are updated from 2 lines."));
    EXPECT_EQ(query(QStringLiteral("SELECT year FROM alines WHERE rowid IN (1,3) ORDER BY rowid")),
              QStringLiteral("1998\n1999"));
}

// The corrections form a chain, 17 to 13 and 13 to 5, so applying them one after another to the
// same rows would carry a line through both steps.
TEST_P(TableSPS2DChecksTest, CorrectionsMapOnceAndKeepWhatOtherTablesName) {
    exec(QStringLiteral("INSERT INTO contractors (xid,contractor) VALUES (5,'Five'),(13,'Thirteen'),"
                        "(17,'Seventeen')"));
    exec(QStringLiteral("UPDATE alines SET contractor_id=17 WHERE rowid=1"));
    exec(QStringLiteral("UPDATE alines SET contractor_id=13 WHERE rowid=3"));
    exec(QStringLiteral("INSERT INTO aprojects3D (xid,project,contractor_id) VALUES (1,'A',1)"));
    auto w = openWindow();
    m_ui.expectMessage(QStringLiteral("completed"));
    EXPECT_TRUE(w->runCommand(CTableSPS2D::ID_PRIVATE_CORRECT_CONTRACTORS));
    EXPECT_EQ(query(QStringLiteral("SELECT rowid, contractor_id FROM alines ORDER BY rowid")),
              QStringLiteral("1|13\n2|2\n3|5\n4|2"));
    // CGG lives on through the 3D project; Seventeen is named by nobody any more.
    EXPECT_EQ(query(QStringLiteral("SELECT rowid FROM contractors ORDER BY rowid")),
              QStringLiteral("1\n2\n5\n13"));
    m_ui.expectMessage(QStringLiteral("completed"));
    EXPECT_TRUE(w->runCommand(CTableSPS2D::ID_PRIVATE_CORRECT_CONTRACTORS));
    EXPECT_EQ(query(QStringLiteral("SELECT contractor_id FROM alines WHERE rowid=1")), QStringLiteral("5"));
}

// gtest runs a TEST_P only when its suite is instantiated, so the parameterised tests above depend
// on this line; the plain AlinesHeaders test does not.
INSTANTIATE_ACQ_ON_BOTH_LIBRARIES(TableSPS2DChecksTest);
