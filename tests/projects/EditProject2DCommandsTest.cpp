// The 2D project editor's commands on new lines, acquired-line links, SPS files and tables, and the SEG-Y
// viewer, with the windows above this folder replaced by recording runners.
#include "ProjectsFixture.h"

#include "app/SpsTableCheckFields.h"
#include "app/Windows.h"
#include "controls/GetString.h"
#include "controls/SegyViewers.h"
#include "projects/EditProject2D.h"
#include "support/DbFixture.h"

#include <QDir>
#include <QFile>

#include <vector>

using projectstest::ProjectsTest;

namespace {

// Project 20 "Numbers" (number 2019123) and 21 "Short" (number 12); project 60 "Linker" whose lines have
// no, one and two acquired namesakes; project 80 "Sps" with lines on acquired lines 90 and 91 and one
// without.
class EditProject2DCommandsTest : public ProjectsTest {
protected:
    // Window providers are static and outlive a test, so they are cleared before the fixture
    // builds anything. A failed ASSERT in the base SetUp only leaves that function, hence the
    // HasFatalFailure check: without it the inserts below would run against a half-built database.
    void SetUp() override {
        app::Windows::reset();
        ProjectsTest::SetUp();
        if (HasFatalFailure()) return;
        exec(QStringLiteral(
            "INSERT INTO projects "
            "(xid,project,projectnumber1,projectnumber2,country_id,client_id,processor_id,"
            "projection_id) VALUES (20,'Numbers','2','2019123',1,1,2,1),(21,'Short','2','12',2,2,3,2),"
            "(60,'Linker','2','600',1,1,1,1),(80,'Sps','2','123',1,1,1,1)"));
        // Twice sits once in project 20 and once in project 1, Loose once without a project. These
        // rows give the counts 2 and 1 in the questions of the insert tests, which look for a name
        // in the whole database and not just in the open project.
        exec(QStringLiteral(
            "INSERT INTO lines (xid,line,project_id) VALUES (2001,'Twice',20),(2002,'Twice',1),"
            "(2003,'Loose',NULL),(2004,'Alone',21)"));
        // The names decide how linking goes: nothing is called N0, N1 has the single match 70, and
        // N2 has two, 71 and 72. Row 73 carries a name that no line of project 60 has, so a link
        // to it can only be an old one.
        exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (70,'N1'),(71,'N2'),(72,'N2'),(73,'Old'),"
                            "(90,'A90'),(91,'A91')"));
        // N0 starts with a link to 73 while N1 and N2 start without one, so in project 60 only N0
        // leads to a replacement question. S2 is the line of project 80 that has no acquired line.
        exec(QStringLiteral("INSERT INTO lines (xid,line,project_id,aline_id) VALUES (601,'N0',60,73),"
                            "(602,'N1',60,NULL),(603,'N2',60,NULL),(801,'S1',80,90),(802,'S2',80,NULL),"
                            "(803,'S3',80,91)"));
        ASSERT_EQ(app().LoadLookupCaches(), 1);
    }

    // Providers may hold the fixture's this pointer or references to a test's locals. They are
    // dropped before the base fixture goes down, so that none stays registered for a later test.
    void TearDown() override {
        app::Windows::reset();
        ProjectsTest::TearDown();
    }

    QString stored(const QString& sql) { return projectstest::dump(db(), sql); }

    // Scripts the answer to the name dialog. The handler runs later, inside RunCommand, so name
    // and code are captured by value. The text is filled in even when the code is IDCANCEL, which
    // lets a test show that a typed name is ignored after Cancel.
    void answerName(const QString& name, int code = platform::IDOK) {
        m_ui.onModal<CGetString>([name, code](CGetString& d) {
            EXPECT_EQ(d.m_caption, QStringLiteral("Give the name of the line to be processed!"));
            d.m_text = name;
            return code;
        });
    }
};

// Insert new line -----------------------------------------------------------------------------------

TEST_P(EditProject2DCommandsTest, ANameInThisProjectIsNamedInTheQuestionAndTheYearIsTheNumbersStart) {
    auto dlg = openEditor2D(QStringLiteral("20"));
    // Project 20 owns only row 2001; row 2002 has the same name but belongs to project 1. The
    // question below still says 2 times.
    ASSERT_EQ(dlg->list()->GetItemCount(), 1);
    answerName(QStringLiteral("Twice"));
    m_ui.expectMessage(
        QStringLiteral("'Twice' line name already exists in database 2 times!\nThe existing line "
                       "belongs to project Numbers\nDo you want to create another line with the "
                       "same name?"),
        platform::IDYES);
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_INSERT_NEW_LINE));
    // The highest rowid among the lines called Twice is the one just inserted. Country 1,
    // projection 1, client 1 and processor 2 are copied from project 20, and the year 2019 is the
    // first four digits of its number 2019123.
    EXPECT_EQ(stored(QStringLiteral("SELECT line,project_id,country_id,projection_id,client_id,processor_id,"
                                    "year FROM lines WHERE line='Twice' ORDER BY rowid DESC LIMIT 1")),
              QStringLiteral("Twice|20|1|1|1|2|2019"));
    // The list was read again.
    EXPECT_EQ(dlg->list()->GetItemCount(), 2);
}

TEST_P(EditProject2DCommandsTest, ANameWithoutProjectAsksTheOtherQuestionAndNoInsertsNothing) {
    auto dlg = openEditor2D(QStringLiteral("20"));
    answerName(QStringLiteral("Loose"));
    m_ui.expectMessage(
        QStringLiteral("'Loose' line name already exists in database 1 times!\nThe existing line "
                       "does not belong to project.\nDo you want to create another line with the "
                       "same name?"),
        platform::IDNO);
    // RunCommand returns true although the answer is No: the result says that the command ran, not
    // that a line was stored. The row count shows the latter.
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_INSERT_NEW_LINE));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM lines WHERE line='Loose'")), QStringLiteral("1"));

    // Cancel in the name dialog asks nothing.
    answerName(QStringLiteral("Loose"), platform::IDCANCEL);
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_INSERT_NEW_LINE));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM lines WHERE line='Loose'")), QStringLiteral("1"));
    EXPECT_EQ(dlg->list()->GetItemCount(), 1);
}

TEST_P(EditProject2DCommandsTest, AShortProjectNumberIsTheWholeYearAndAnApostropheIsStoredAsTyped) {
    auto dlg = openEditor2D(QStringLiteral("21"));
    answerName(QStringLiteral("O'Hara 7"));
    // No stored line has this name, so no duplicate question is scripted. The apostrophe would end
    // an SQL string literal early if the name were pasted into the statement unescaped.
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_INSERT_NEW_LINE));
    // Alone was inserted with just a name and a project, so its other five columns come out empty
    // between the bars. The new line takes country 2, projection 2, client 2 and processor 3 from
    // project 21, and the number 12 is too short to cut, so it becomes the year as it is.
    EXPECT_EQ(
        stored(QStringLiteral("SELECT line,project_id,country_id,projection_id,client_id,processor_id,year "
                              "FROM lines WHERE project_id=21 ORDER BY rowid")),
        QStringLiteral("Alone|21|||||\nO'Hara 7|21|2|2|2|3|12"));
    EXPECT_EQ(dlg->list()->GetItemCount(), 2);
}

TEST_P(EditProject2DCommandsTest, ANewLineTakesNoIdThatLeftoverCoordinatesOrRegionalLinksReferTo) {
    // A deleted line's coordinates and regional-line link, left behind by another program.
    exec(QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES (5000,1,1,1)"));
    exec(QStringLiteral("INSERT INTO rlLink2D (rline_id,line_id) VALUES (5100,5001)"));
    auto dlg = openEditor2D(QStringLiteral("21"));
    answerName(QStringLiteral("Fresh"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_INSERT_NEW_LINE));
    // The id is one past the highest number found in the leftovers: 5000 in cdpcoords, 5001 as
    // line_id and 5100 as rline_id give 5101. One past the lines table alone, or past line_id
    // alone, would be lower. A new line with id 5000 or 5001 would take over the deleted line's
    // coordinates or link.
    EXPECT_EQ(stored(QStringLiteral("SELECT rowid FROM lines WHERE line='Fresh'")), QStringLiteral("5101"));
}

// Imports -------------------------------------------------------------------------------------------

TEST_P(EditProject2DCommandsTest, TheImportsGetTheProjectAndTheListIsReadAgainWhateverTheyGiveBack) {
    std::vector<app::LineNameImportFields> names;
    std::vector<app::CdpImportFields> cdps;
    app::Windows::provide<app::LineNameImportFields>([&](QWidget*, app::LineNameImportFields& fields) {
        names.push_back(fields);
        support::execOrFail(*app().m_mainDb,
                            QStringLiteral("INSERT INTO lines (line,project_id) VALUES ('T1',80)"));
        return int(platform::IDCANCEL);
    });
    app::Windows::provide<app::CdpImportFields>([&](QWidget*, app::CdpImportFields& fields) {
        cdps.push_back(fields);
        support::execOrFail(*app().m_mainDb,
                            QStringLiteral("INSERT INTO lines (line,project_id) VALUES ('U1',80)"));
        return int(platform::IDOK);
    });
    auto dlg = openEditor2D(QStringLiteral("80"));
    // Project 80 starts with S1, S2 and S3. Each import stores one line, so the count goes from 3
    // to 4 and then to 5.
    ASSERT_EQ(dlg->list()->GetItemCount(), 3);
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_INSERT_LINES_FROM_TEXTFILE));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].projectRowid, QStringLiteral("80"));
    EXPECT_EQ(dlg->list()->GetItemCount(), 4);

    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_READ_UKOOA));
    ASSERT_EQ(cdps.size(), 1u);
    EXPECT_EQ(cdps[0].projectRowid, QStringLiteral("80"));
    // The title is put together from the project's name, Sps, and its projectnumber2, 123.
    EXPECT_EQ(
        cdps[0].title,
        QStringLiteral("Insert\\update lines and cdp coordinates from UKOOA file in project Sps (123)"));
    EXPECT_EQ(dlg->list()->GetItemCount(), 5);

    // Reading CDP-coordinate files needs the edit right.
    app().m_mayEdit = 0;
    EXPECT_FALSE(dlg->RunCommand(CEditProject2D::ID_READ_UKOOA));
    EXPECT_EQ(cdps.size(), 1u);
}

TEST_P(EditProject2DCommandsTest, WithoutTheWindowsAboveTheCommandsStayGreyed) {
    // SetUp has just cleared the registry and this test registers nothing, so there is neither a
    // window to open nor a map view to display in.
    auto dlg = openEditor2D(QStringLiteral("80"));
    for (const int id : {CEditProject2D::ID_INSERT_LINES_FROM_TEXTFILE, CEditProject2D::ID_READ_UKOOA,
                         CEditProject2D::ID_LINK_SPS_TO_LINES, CEditProject2D::ID_CREATE_SPS_SELECTED,
                         CEditProject2D::ID_CREATE_SPS_ALL, CEditProject2D::ID_RECEIVER_TABLE,
                         CEditProject2D::ID_SOURCE_TABLE, CEditProject2D::ID_RELATION_TABLE,
                         CEditProject2D::ID_CHECK_SPS_TABLES, CEditProject2D::ID_DISPLAY_SELECTED,
                         CEditProject2D::ID_DISPLAY_ALL, CEditProject2D::ID_DISPLAY_ENVELOPE}) {
        EXPECT_FALSE(dlg->commandAction(id)->isEnabled()) << id;
        // RunCommand is called directly and does not pass through the greyed action, so it has to
        // refuse by itself.
        EXPECT_FALSE(dlg->RunCommand(id)) << id;
    }
    // These four commands need no registered window, so an empty registry must not grey them.
    for (const int id : {CEditProject2D::ID_INSERT_NEW_LINE, CEditProject2D::ID_SPS_HEADER,
                         CEditProject2D::ID_SEISEE, CEditProject2D::ID_CIRCE_TO_UKOOA})
        EXPECT_TRUE(dlg->commandAction(id)->isEnabled()) << id;
}

// Link SPS to lines ---------------------------------------------------------------------------------

class LinkSpsTest : public EditProject2DCommandsTest {
protected:
    void SetUp() override {
        EditProject2DCommandsTest::SetUp();
        if (HasFatalFailure()) return;
        // The picker chooses 72, the second N2, so that a link made from the answer differs from
        // one that simply took the first match, 71. The answer code is read through this at each
        // call, which lets a test change m_pickerAnswer after SetUp.
        app::Windows::provide<app::MoreAlinesFields>([this](QWidget*, app::MoreAlinesFields& fields) {
            m_picked.append(fields.lineName);
            // On any other answer the handler returns before it writes alineRowid, as a cancelled
            // picker hands back no choice.
            if (m_pickerAnswer != platform::IDOK) return m_pickerAnswer;
            fields.alineRowid = QStringLiteral("72");
            return int(platform::IDOK);
        });
    }

    // The link of each line of project 60 as stored, to be compared with what the list shows. The
    // dash makes a NULL link visible.
    QString links() {
        return stored(QStringLiteral(
            "SELECT rowid, ifnull(aline_id,'-') FROM lines WHERE project_id=60 ORDER BY rowid"));
    }

    // The link as the list shows it, id first and then name. The row is found through the rowid,
    // so the result does not depend on how the list is sorted.
    static QStringList linkCells(const CEditProject2D& dlg, const char* rowid) {
        const int row = rowOf(dlg, QString::fromLatin1(rowid));
        return {dlg.list()->GetCellText(row, CEditProject2D::LC_ALINE_ID),
                dlg.list()->GetCellText(row, CEditProject2D::LC_ALINE)};
    }

    // Names of the lines the picker was opened for. A line with no match or a single match must
    // not appear here.
    QStringList m_picked;
    int m_pickerAnswer = platform::IDOK;
};

TEST_P(LinkSpsTest, ThreeLinesOfNoneOneAndTwoNamesakesMakeTwoLinksAndKeepTheUnreplacedOne) {
    auto dlg = openEditor2D(QStringLiteral("60"));
    select(*dlg, {"601", "602", "603"});
    // Only N0 has a link to replace, so it alone is asked about. N1 takes its single match 70
    // without the picker, and N2 gets 72 from the picker, which makes the 2 in the closing
    // message.
    m_ui.expectMessage(
        QStringLiteral("Old(73) acquired line already linked to N0 processed line,\nDo you want  to "
                       "replace it?"),
        platform::IDYES);
    m_ui.expectMessage(QStringLiteral("2 acquired lines are linked to processed lines"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_LINK_SPS_TO_LINES));
    EXPECT_EQ(m_picked, QStringList({"N2"}));
    // N0 has no namesake: "Yes" to replace did not lose its link.
    EXPECT_EQ(links(), QStringLiteral("601|73\n602|70\n603|72"));
    EXPECT_EQ(linkCells(*dlg, "601"), QStringList({"73", "Old"}));
    EXPECT_EQ(linkCells(*dlg, "602"), QStringList({"70", "N1"}));
    EXPECT_EQ(linkCells(*dlg, "603"), QStringList({"72", "N2"}));
}

TEST_P(LinkSpsTest, CancelInThePickerEndsTheCommandKeepingTheOldLinkAndNoRefusesTheReplacement) {
    // Here both chosen lines are linked beforehand, N1 to 70 and N2 to 71, so each of them is
    // asked about before anything is looked up.
    exec(QStringLiteral("UPDATE lines SET aline_id=71 WHERE rowid=603"));
    exec(QStringLiteral("UPDATE lines SET aline_id=70 WHERE rowid=602"));
    auto dlg = openEditor2D(QStringLiteral("60"));
    select(*dlg, {"602", "603"});
    m_pickerAnswer = platform::IDCANCEL;
    // No leaves N1 on 70 and the command goes on to the next line. Yes for N2 opens the picker,
    // and the Cancel there ends the whole command with 71 still stored, so consent to replace does
    // not clear the old link in advance.
    m_ui.expectMessage(QStringLiteral("N1(70) acquired line already linked to N1 processed line"),
                       platform::IDNO);
    m_ui.expectMessage(QStringLiteral("N2(71) acquired line already linked to N2 processed line"),
                       platform::IDYES);
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_LINK_SPS_TO_LINES));
    // No count message after the Cancel.
    EXPECT_EQ(m_ui.messages().size(), 2u);
    EXPECT_EQ(m_picked, QStringList({"N2"}));
    EXPECT_EQ(links(), QStringLiteral("601|73\n602|70\n603|71"));
    EXPECT_EQ(linkCells(*dlg, "603"), QStringList({"71", "N2"}));
}

TEST_P(LinkSpsTest, ALinkAnotherCopyMadeIsAskedAboutAsStoredAndALineItDeletedIsNotCounted) {
    CSqliteDB other(QString::fromLatin1(GetParam()));
    // A second connection in this process stands for another copy of the program. With this flag
    // off, its commits are not counted as this program's own, so the editor can notice them as
    // changes from elsewhere.
    other.m_countsOwnCommits = false; // another copy of the program, in a process of its own
    ASSERT_EQ(other.Open(app().m_seismicDatabase, QString()), 0);
    // One step of the other copy per case and what must follow. The list was read while N1 had no
    // link, so a question that names N2(71) can only come from the stored row. No leaves 71 and
    // counts 0; Yes goes on to N1's own match 70 and counts 1. For a deleted line there is no
    // question, and the closing message reports it instead of counting it.
    const struct {
        const char* name;
        const char* other; // the other copy's step between the listing and the command
        const char* question;
        int answer;
        const char* told;
        const char* links;
        QStringList cells; // N1's link cells afterwards
    } cases[] = {
        {"the other copy's link kept",
         "UPDATE lines SET aline_id=71 WHERE rowid=602",
         "N2(71) acquired line already linked to N1 processed line",
         platform::IDNO,
         "0 acquired lines are linked to processed lines",
         "601|73\n602|71\n603|-",
         {"71", "N2"}},
        {"the other copy's link replaced after the question",
         "UPDATE lines SET aline_id=71 WHERE rowid=602",
         "N2(71) acquired line already linked to N1 processed line",
         platform::IDYES,
         "1 acquired lines are linked to processed lines",
         "601|73\n602|70\n603|-",
         {"70", "N1"}},
        {"a line the other copy deleted",
         "DELETE FROM lines WHERE rowid=602",
         "",
         0,
         "0 acquired lines are linked to processed lines\n\nNot linked, another program changed them since "
         "the "
         "list was read:\nN1: deleted by another program",
         "601|73\n603|-",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral(
            "INSERT OR REPLACE INTO lines (xid,line,project_id,aline_id) VALUES (602,'N1',60,NULL)"));
        // The order matters: the editor reads its list first and the other copy writes afterwards,
        // so the list is out of date when the command starts.
        auto dlg = openEditor2D(QStringLiteral("60"));
        select(*dlg, {"602"});
        support::execOrFail(other, QString::fromLatin1(c.other));
        // An empty question text means that none is expected, and the answer 0 of that case is
        // then not used.
        if (*c.question) m_ui.expectMessage(QString::fromLatin1(c.question), c.answer);
        m_ui.expectMessage(QString::fromLatin1(c.told));
        EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_LINK_SPS_TO_LINES));
        // Checked inside the loop, so that an expected message that did not come is reported under
        // the name of its own case.
        m_ui.verify();
        EXPECT_EQ(links(), QString::fromLatin1(c.links));
        if (!c.cells.isEmpty()) {
            EXPECT_EQ(linkCells(*dlg, "602"), c.cells);
        }
    }
    other.Close();
}

// SPS -----------------------------------------------------------------------------------------------

class SpsCommandsTest : public EditProject2DCommandsTest {
protected:
    void SetUp() override {
        EditProject2DCommandsTest::SetUp();
        if (HasFatalFailure()) return;
        // The three windows are replaced by recorders that keep a copy of the fields they were
        // handed and answer OK. No SPS file is written and no table is opened; the tests judge the
        // commands by these copies.
        app::Windows::provide<app::SpsExportFields>([this](QWidget*, app::SpsExportFields& fields) {
            m_exports.push_back(fields);
            return int(platform::IDOK);
        });
        app::Windows::provide<app::SpsRecordTableFields>([this](QWidget*, app::SpsRecordTableFields& fields) {
            m_tables.push_back(fields);
            return int(platform::IDOK);
        });
        app::Windows::provide<app::SpsTableCheckFields>([this](QWidget*, app::SpsTableCheckFields& fields) {
            m_checks.push_back(fields);
            // Copied while the check window is running, since the shared list might hold something
            // else once the command has returned.
            m_sharedAtCheck = app().m_sharedStrings;
            return int(platform::IDOK);
        });
    }

    std::vector<app::SpsExportFields> m_exports;
    std::vector<app::SpsRecordTableFields> m_tables;
    std::vector<app::SpsTableCheckFields> m_checks;
    QStringList m_sharedAtCheck;
};

TEST_P(SpsCommandsTest, AllLinesGoToTheWriterInListOrderWithTheRangeOfAllRowsSkippingTheUnlinked) {
    auto dlg = openEditor2D(QStringLiteral("80"));
    m_ui.expectMessage(QStringLiteral("No acquired line is linked to line S2"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CREATE_SPS_ALL));
    // The command selects all the rows itself; the test has not selected any.
    EXPECT_EQ(dlg->list()->GetSelectedCount(), 3);
    ASSERT_EQ(m_exports.size(), 1u);
    const app::SpsExportFields& run = m_exports[0];
    ASSERT_EQ(run.items.size(), 2u);
    // The writer gets the acquired line's name and rowid, A90 and 90, not those of the processed
    // line S1 with rowid 801.
    EXPECT_EQ(run.items[0].lineName, QStringLiteral("A90"));
    EXPECT_EQ(run.items[0].lineRowid, 90);
    EXPECT_EQ(run.items[1].lineName, QStringLiteral("A91"));
    EXPECT_EQ(run.items[1].lineRowid, 91);
    EXPECT_FALSE(run.items[0].swath);
    EXPECT_EQ(run.offerConversion, 0);
    EXPECT_EQ(run.progressTitle, QStringLiteral("Creating SPS files..."));
    // The range counts every row of the list, S2 included, although S2 is skipped and only two
    // items are handed over.
    EXPECT_EQ(run.progressRange, 3);

    // One selected line: the range stays the whole list.
    select(*dlg, {"803"});
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CREATE_SPS_SELECTED));
    ASSERT_EQ(m_exports.size(), 2u);
    ASSERT_EQ(m_exports[1].items.size(), 1u);
    EXPECT_EQ(m_exports[1].items[0].lineRowid, 91);
    EXPECT_EQ(m_exports[1].progressRange, 3);

    // Only an unlinked line: nothing to write.
    select(*dlg, {"802"});
    m_ui.expectMessage(QStringLiteral("No acquired line is linked to line S2"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CREATE_SPS_SELECTED));
    // The size stays 2 because the writer is not opened at all when no item is left, neither here
    // nor with an empty selection below.
    EXPECT_EQ(m_exports.size(), 2u);

    dlg->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No line is selected!"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CREATE_SPS_SELECTED));
    EXPECT_EQ(m_exports.size(), 2u);
}

TEST_P(SpsCommandsTest, TheRecordTablesGetTheFirstSelectedLinesAcquiredLine) {
    auto dlg = openEditor2D(QStringLiteral("80"));
    // Lines on 90 and 91 are both selected, yet all three tables must get 90. The record tables
    // work on one acquired line, that of the topmost selected row.
    select(*dlg, {"801", "803"});
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_RECEIVER_TABLE));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_SOURCE_TABLE));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_RELATION_TABLE));
    ASSERT_EQ(m_tables.size(), 3u);
    // Receivers and sources share one kind of window and differ by table name. The relations have
    // a kind of their own, and nullptr here means that the table name is not compared.
    const struct {
        app::SpsRecordTableFields::Kind kind;
        const char* table;
    } expected[] = {{app::SpsRecordTableFields::Kind::PointRecords, "receivers"},
                    {app::SpsRecordTableFields::Kind::PointRecords, "sources"},
                    {app::SpsRecordTableFields::Kind::Relations, nullptr}};
    for (int i = 0; i < 3; ++i) {
        const app::SpsRecordTableFields& f = m_tables[std::size_t(i)];
        EXPECT_EQ(f.kind, expected[i].kind) << i;
        if (expected[i].table) {
            EXPECT_EQ(f.table, QString::fromLatin1(expected[i].table)) << i;
        }
        EXPECT_EQ(f.dimension, QStringLiteral("2D"));
        EXPECT_EQ(f.aprojectId, QStringLiteral("0"));
        EXPECT_EQ(f.id, 90);
        EXPECT_EQ(f.lineName, QStringLiteral("A90"));
        EXPECT_TRUE(f.projectName.isEmpty());
    }

    select(*dlg, {"802"});
    m_ui.expectMessage(QStringLiteral("No acquired line is linked to line S2"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_SOURCE_TABLE));
    dlg->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No selected line!"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_RELATION_TABLE));
    EXPECT_EQ(m_tables.size(), 3u);
}

TEST_P(SpsCommandsTest, TheCheckOfTwoLinesOneWithoutAcquiredLineTellsOfItAndChecksTheOther) {
    auto dlg = openEditor2D(QStringLiteral("80"));
    select(*dlg, {"801", "802", "803"});
    m_ui.expectMessage(QStringLiteral("S2 processed line do not have SPS files!"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CHECK_SPS_TABLES));
    ASSERT_EQ(m_checks.size(), 1u);
    EXPECT_EQ(m_checks[0].mode, 2);
    // The check is given the rowids of the acquired lines, 90 and 91, and the same list stands in
    // the shared strings while it runs. S2 is told about and left out without stopping the other
    // two.
    EXPECT_EQ(m_checks[0].rowids, QStringList({"90", "91"}));
    EXPECT_EQ(m_sharedAtCheck, QStringList({"90", "91"}));

    select(*dlg, {"802"});
    // With S2 alone two messages follow each other: first the one about the line, then the one
    // saying that nothing remains to check. The check window is not opened.
    m_ui.expectMessage(QStringLiteral("S2 processed line do not have SPS files!"));
    m_ui.expectMessage(QStringLiteral("No SPS files of the seletced lines!"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CHECK_SPS_TABLES));
    dlg->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No selected lines!"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CHECK_SPS_TABLES));
    EXPECT_EQ(m_checks.size(), 1u);
}

// Header and SEG-Y ----------------------------------------------------------------------------------

TEST_P(EditProject2DCommandsTest, TheHeaderListsTheAcquiredLinesHeaderRowsFromItsBlockFile) {
    app().SetDatabasePaths();
    // In this mode the SPS data of each acquired line lies in a block of its own, here 90 and 91,
    // which must be opened before its tables can be read.
    app().m_separated = 1;
    ASSERT_TRUE(app().TrySwitchSps2DDatabase(QStringLiteral("90"), db::SpsOpening::Create).ok());
    // Two of the four rows have both aproject_id 0 and id 90. One of the others differs only in
    // the project and one only in the line, so a query that leaves out either condition would let
    // the word other into the text.
    support::execOrFail(
        *app().m_sps2DDb,
        QStringLiteral("INSERT INTO headers (aproject_id,id,line) VALUES (0,90,'H00SPS format'),"
                       "(0,90,'H01 Győr survey'),(5,90,'other project'),(0,89,'other line')"));
    // Another block is open when the command starts.
    ASSERT_TRUE(app().TrySwitchSps2DDatabase(QStringLiteral("91"), db::SpsOpening::Create).ok());
    auto dlg = openEditor2D(QStringLiteral("80"));
    select(*dlg, {"801"});
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_SPS_HEADER));
    const QStringList written = QDir(m_dir.path()).entryList({QStringLiteral("headertable_*.txt")});
    ASSERT_EQ(written.size(), 1);
    const QString path = QDir(m_dir.path()).filePath(written.front());
    const QString text = QString::fromUtf8(projectstest::fileBytes(path));
    EXPECT_TRUE(text.contains(QStringLiteral("haedertable")));
    // The rows follow each other in the order of insertion with CRLF ends, and the accented letter
    // shows that the file is written as UTF-8.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nH00SPS format\r\nH01 Győr survey\r\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("other")));
    ASSERT_FALSE(m_ui.startedPrograms().empty());
    EXPECT_EQ(m_ui.startedPrograms().back().second, QStringList({path}));

    select(*dlg, {"802"});
    m_ui.expectMessage(QStringLiteral("No acquired line is linked to line S2"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_SPS_HEADER));
    dlg->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No selected line!"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_SPS_HEADER));
    // Still one file: the two refused runs above wrote nothing.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("headertable_*.txt")}).size(), 1);
}

TEST_P(EditProject2DCommandsTest, SeiseeGetsTheFirstSelectedLinesSegyPathAsOneArgument) {
    // Both the viewer's path and the SEG-Y folder contain a space. A command line split at spaces
    // would break them, so the test shows that the path travels as one argument.
    const QString viewer = m_dir.file(QStringLiteral("fake seisee.sh"));
    {
        // The inner block closes the script before it is made executable and started; a file still
        // open for writing may be refused by the system.
        QFile script(viewer);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 0\n");
    }
    QFile::setPermissions(viewer, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    platform::Profile::writeSettingString(QString::fromLatin1(controls::kSeiseeProgramKey), viewer);
    const QString segyFolder = m_dir.file(QStringLiteral("segy folder"));
    ASSERT_TRUE(QDir().mkpath(segyFolder));
    app().m_segyDirectory = segyFolder;
    {
        // An empty file will do, as the command only needs S3.segy to exist. The name is the
        // processed line's name with .segy added.
        QFile segy(QDir(segyFolder).filePath(QStringLiteral("S3.segy")));
        ASSERT_TRUE(segy.open(QIODevice::WriteOnly));
    }
    auto dlg = openEditor2D(QStringLiteral("80"));
    // The first selected row from the top: S1, which has no file.
    select(*dlg, {"803", "801"});
    m_ui.expectMessage(QDir(segyFolder).filePath(QStringLiteral("S1.segy")) +
                       QStringLiteral(" file not found!"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_SEISEE));
    EXPECT_TRUE(m_ui.startedPrograms().empty());
    select(*dlg, {"803"});
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_SEISEE));
    ASSERT_EQ(m_ui.startedPrograms().size(), 1u);
    EXPECT_EQ(m_ui.startedPrograms()[0].first, viewer);
    EXPECT_EQ(m_ui.startedPrograms()[0].second,
              QStringList({QDir(segyFolder).filePath(QStringLiteral("S3.segy"))}));
    // The editor is still running.
    EXPECT_EQ(dlg->result(), 0);

    dlg->list()->clearSelection();
    // Without a selection this command refuses to run, whereas the SPS commands run and tell that
    // no line is selected.
    EXPECT_FALSE(dlg->RunCommand(CEditProject2D::ID_SEISEE));
}

// A parameterized suite runs only where it is instantiated, and the derived fixtures are suites of
// their own, so each class needs its line. The parameter names the database library, as the second
// connection in LinkSpsTest shows.
INSTANTIATE_ON_BOTH_LIBRARIES(EditProject2DCommandsTest);
INSTANTIATE_ON_BOTH_LIBRARIES(LinkSpsTest);
INSTANTIATE_ON_BOTH_LIBRARIES(SpsCommandsTest);

} // namespace
