// The 2D project editor's line statistics and the values it sets on the selected lines.
#include "ProjectsFixture.h"

#include "controls/Comment.h"
#include "controls/GetString.h"
#include "controls/SelectOne.h"
#include "db/SqliteDB.h"
#include "projects/EditProject2D.h"
#include "projects/LineFigures.h"
#include "support/DbFixture.h"

using projectstest::ProjectsTest;

namespace {

// Project 20 "Gfp" with lines on acquired lines, project 21 "Cdp" with lines and their CDP coordinates.
class EditProject2DFiguresTest : public ProjectsTest {
protected:
    // The inserts are skipped if the base fixture failed, since a fatal assertion there does not
    // stop this function.
    void SetUp() override {
        ProjectsTest::SetUp();
        if (HasFatalFailure()) return;
        exec(QStringLiteral(
            "INSERT INTO projects (xid,project,projectnumber1,projectnumber2,country_id,client_id,"
            "processor_id,projection_id) VALUES (20,'Gfp','2','2001',1,1,2,1),"
            "(21,'Cdp','2','2101',1,1,2,1)"));
        // Receiver numbers are stored times 100: 100100 is shown as 1001 and 300 as 3. The gaps
        // 24.6 and 12.5 have fractions on purpose, to show where rounding happens.
        exec(QStringLiteral("INSERT INTO alines (xid,line,numberofrecords,gfpgap,mingfp,maxgfp) VALUES "
                            "(30,'A30',40,24.6,100100,150100),(31,'A31',3,12.5,100,300)"));
        // G1 and G2 start without figures and must receive them. G3 and G4 start with old figures
        // and have no acquired line, once as 0 and once as NULL; both forms must lead to clearing.
        exec(QStringLiteral(
            "INSERT INTO lines (xid,line,project_id,aline_id,numberofrecords,gfpgap,mingfp,maxgfp,comment) "
            "VALUES "
            "(201,'G1',20,30,NULL,NULL,NULL,NULL,'A'),(202,'G2',20,31,NULL,NULL,NULL,NULL,''),"
            "(203,'G3',20,0,9,5,100,200,'C'),(204,'G4',20,NULL,9,5,100,200,'')"));
        // C2 gets no coordinates below, which makes it the case of a line with nothing to compute.
        exec(QStringLiteral("INSERT INTO lines (xid,line,project_id) VALUES (211,'C1',21),(212,'C2',21),"
                            "(213,'C3',21),(214,'C4',21),(215,'C5',21),(216,'C6',21)"));
        // C1: CDPs 10, 12, 14, 25 m apart; C3: one coordinate; C4: CDPs 10, 10, 12; C5: C1 stored backwards;
        // C6: one metre per CDP over 123,306 CDPs.
        exec(QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES "
                            "(211,10,0,0),(211,12,1500,2000),(211,14,3000,4000),(213,7,100,100),"
                            "(214,10,0,0),(214,10,0,0),(214,12,5000,0),"
                            "(215,14,3000,4000),(215,12,1500,2000),(215,10,0,0),"
                            "(216,0,0,0),(216,123306,12330600,0)"));
    }

    // Reads the cells of one line from column from to column to, both included. The row is looked
    // up by rowid, so the result does not depend on the sort order.
    static QStringList cells(const CEditProject2D& dlg, const QString& rowid, int from, int to) {
        QStringList out;
        const int r = rowOf(dlg, rowid);
        for (int c = from; c <= to; ++c)
            out.append(dlg.list()->GetCellText(r, c));
        return out;
    }

    // Reads from the database what cells() reads from the list; the tests compare both, as a
    // command has to change the two together. In SQL, joining with || gives NULL as soon as one
    // part is NULL, so where NULL is possible the callers wrap the column in quote().
    QString stored(const QString& columns, const QString& rowid) {
        return projectstest::dump(db(),
                                  QStringLiteral("SELECT %1 FROM lines WHERE rowid=%2").arg(columns, rowid));
    }
};

TEST_P(EditProject2DFiguresTest, SetGfpDataTakesTheAcquiredLinesFiguresAndClearsLinesWithoutOne) {
    auto dlg = openEditor2D(QStringLiteral("20"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_SET_GFP_DATA));
    const QString columns = QStringLiteral("numberofrecords||'|'||gfpgap||'|'||mingfp||'|'||maxgfp");
    // For 201 the length is (1501 - 1001) * 25 = 12500.00: it uses the rounded gap, while the gap
    // cell shows 24.60. For 202 it is (3 - 1) * 13 = 26.00. The stored text "|||" means four empty
    // strings, since a single NULL would make the whole joined value NULL.
    const struct {
        const char* rowid;
        QStringList cells;
        const char* stored;
    } cases[] = {
        {"201", {"40", "1001", "1501", "24.60", "12500.00"}, "40|25|100100|150100"},
        {"202", {"3", "1", "3", "12.50", "26.00"}, "3|13|100|300"},
        {"203", {"", "", "", "", ""}, "|||"},
        {"204", {"", "", "", "", ""}, "|||"},
    };
    for (const auto& c : cases) {
        const QString rowid = QString::fromLatin1(c.rowid);
        EXPECT_EQ(cells(*dlg, rowid, CEditProject2D::LC_RECORDS, CEditProject2D::LC_GFPLENGTH), c.cells)
            << c.rowid;
        EXPECT_EQ(stored(columns, rowid), QString::fromLatin1(c.stored)) << c.rowid;
    }
    // The rounded gap must go in as a number, not as the text '25'.
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT typeof(gfpgap) FROM lines WHERE rowid=201")),
              QStringLiteral("integer"));
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(m_ui.progresses().empty());
    EXPECT_EQ(m_ui.progresses().back()->titles(), QStringList({"Calculating min-max for receivers..."}));
    // No line was selected here, and the progress still runs over all four lines of the project.
    EXPECT_EQ(m_ui.progresses().back()->upper(), 4);
}

TEST_P(EditProject2DFiguresTest, CancelledGfpDataKeepsTheLinesDone) {
    auto dlg = openEditor2D(QStringLiteral("20"));
    // The cancel comes at the second line, so 201 is finished and 202 is not. There is no
    // rollback: 201 keeps its new figures.
    m_ui.cancelProgressAtStep(2);
    dlg->OnSetGfpData();
    EXPECT_EQ(stored(QStringLiteral("gfpgap||'|'||mingfp"), QStringLiteral("201")),
              QStringLiteral("25|100100"));
    // quote() makes NULL readable as text and tells it apart from an empty string.
    EXPECT_EQ(stored(QStringLiteral("quote(gfpgap)||'|'||quote(mingfp)"), QStringLiteral("202")),
              QStringLiteral("NULL|NULL"));
    EXPECT_EQ(stored(QStringLiteral("gfpgap"), QStringLiteral("203")), QStringLiteral("5"));
}

TEST_P(EditProject2DFiguresTest, SetCdpDataComputesInCdpOrderWithoutDividingByZero) {
    auto dlg = openEditor2D(QStringLiteral("21"));
    // The six lines include C2, which has no coordinates: it counts because its figures were
    // reset.
    m_ui.expectMessage(QStringLiteral("CDP min-max-gap-length values of 6 line are recalculated."));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_SET_CDP_DATA));
    const QString columns = QStringLiteral("cdpcoords||'|'||cdpgap||'|'||firstcdp||'|'||lastcdp");
    // Coordinates are in hundredths of a metre. For 211 the way from CDP 10 to 14 is 25 m + 25 m =
    // 50 m, and 50 / 4 = 12.5 per CDP number. For 214 the repeated CDP 10 counts as a point but
    // adds no distance: 50 / 2 = 25.0. A single point has no span to divide by and gets gap 0.0
    // and length 0. 215 equals 211 only if the points are sorted by CDP number first.
    const struct {
        const char* rowid;
        QStringList cells;
        const char* stored;
    } cases[] = {
        {"211", {"10", "14", "12.5", "50"}, "3|12.5|10|14"},
        {"212", {"", "", "", ""}, "0|||"},
        {"213", {"7", "7", "0.0", "0"}, "1|0.0|7|7"},
        {"214", {"10", "12", "25.0", "50"}, "3|25.0|10|12"},
        {"215", {"10", "14", "12.5", "50"}, "3|12.5|10|14"},
        {"216", {"0", "123306", "1.0", "123306"}, "2|1.0|0|123306"},
    };
    for (const auto& c : cases) {
        const QString rowid = QString::fromLatin1(c.rowid);
        EXPECT_EQ(cells(*dlg, rowid, CEditProject2D::LC_MINCDP, CEditProject2D::LC_CDPLENGTH), c.cells)
            << c.rowid;
        EXPECT_EQ(stored(columns, rowid), QString::fromLatin1(c.stored)) << c.rowid;
    }
    // The project's length is the sum of the line lengths in kilometres: 50 + 0 + 50 + 50 + 123306
    // = 123456 m.
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_CDPLENGTH), QStringLiteral("123.456"));
    EXPECT_EQ(m_ui.progresses().back()->titles(), QStringList({"Calculating min-max for cdps..."}));
}

TEST_P(EditProject2DFiguresTest, CancelledCdpDataCountsAndKeepsTheLinesDone) {
    auto dlg = openEditor2D(QStringLiteral("21"));
    // Cancelling at step 3 leaves C1 and C2 done, hence the 2 in the message.
    m_ui.cancelProgressAtStep(3);
    m_ui.expectMessage(QStringLiteral("CDP min-max-gap-length values of 2 line are recalculated.\n"
                                      "Cancelled: the lines after these are left as stored."));
    dlg->OnSetCdpData();
    EXPECT_EQ(stored(QStringLiteral("cdpcoords"), QStringLiteral("211")), QStringLiteral("3"));
    EXPECT_EQ(stored(QStringLiteral("cdpcoords"), QStringLiteral("212")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("quote(cdpcoords)"), QStringLiteral("213")), QStringLiteral("NULL"));
    // The total is renewed after a cancel as well: the 50 m of C1 are 0.050 km.
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_CDPLENGTH), QStringLiteral("0.050"));
}

// Another copy of the program deletes one of the listed lines before "Set CDP data": the count says what
// was recomputed, and the line is named, not counted.
TEST_P(EditProject2DFiguresTest, SetCdpDataCountsOnlyTheLinesItRecomputed) {
    auto dlg = openEditor2D(QStringLiteral("21"));
    // A second connection to the same database file, through the library under test, plays the
    // other copy of the program.
    CSqliteDB other(QString::fromLatin1(GetParam()));
    ASSERT_EQ(other.Open(app().m_seismicDatabase, QString()), 0) << other.m_errorText.toStdString();
    support::execOrFail(other, QStringLiteral("DELETE FROM lines WHERE rowid=212"));
    // The messages are expected in this order: first the count of five, then the line that was
    // passed over, with its name, rowid and reason.
    m_ui.expectMessage(QStringLiteral("CDP min-max-gap-length values of 5 line are recalculated."))
        .expectMessage(QStringLiteral("These lines are left as stored:\nLine C2 (212): deleted"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_SET_CDP_DATA));
    EXPECT_EQ(stored(QStringLiteral("cdpcoords"), QStringLiteral("211")), QStringLiteral("3"));
    // The command must not bring the deleted line back.
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT count() FROM lines WHERE rowid=212")),
              QStringLiteral("0"));
}

TEST(LineFigures, CdpFiguresOfFewOrRepeatedPoints) {
    using projects::CdpFigures;
    // No points give empty texts, not zeros, so the cells of such a line stay blank.
    const CdpFigures none = CdpFigures::compute({});
    EXPECT_EQ(none.count, 0);
    EXPECT_TRUE(none.first.isEmpty() && none.gap.isEmpty() && none.length.isEmpty());
    // Both points have CDP 5, so the span is 5 - 5 = 0 and a plain division for the gap would
    // fail. The result is "0.0", although the coordinates differ.
    const CdpFigures same = CdpFigures::compute({{5, 0, 0}, {5, 10, 0}});
    EXPECT_EQ(same.gap, QStringLiteral("0.0"));
    EXPECT_EQ(same.length, QStringLiteral("0"));
    // Empty text is accepted because it is how a gap is cleared; spaces around the number do no
    // harm.
    for (const char* text : {"", "12.5", " 3 ", "-1e2"})
        EXPECT_TRUE(projects::IsGapText(QString::fromLatin1(text))) << text;
    // nan and inf need a refusal of their own, since number parsers commonly accept them. A
    // decimal comma is refused too.
    for (const char* text : {"abc", "12,5", "1.2.3", "nan", "inf"})
        EXPECT_FALSE(projects::IsGapText(QString::fromLatin1(text))) << text;
}

TEST_P(EditProject2DFiguresTest, APickedProcessingTypeOrItsClearIsStoredOnTheSelectedLines) {
    exec(QStringLiteral("INSERT INTO processingtypes (xid,processingtype) VALUES (2,'migration')"));
    auto dlg = openEditor2D(QStringLiteral("20"));
    select(*dlg, {"201", "203"});
    // The handler first checks how the editor prepared the picker, then sets both results: the
    // rowid is what gets stored on the lines, the value is what the list shows.
    m_ui.onModal<CSelectOne>([](CSelectOne& picker) {
        EXPECT_EQ(picker.m_caption, QStringLiteral("Select line type!"));
        EXPECT_EQ(picker.m_table, QStringLiteral("processingtypes"));
        EXPECT_EQ(picker.m_column, QStringLiteral("processingtype"));
        EXPECT_TRUE(picker.m_value.isEmpty());
        picker.m_value = QStringLiteral("migration");
        picker.m_rowid = QStringLiteral("2");
        return int(platform::IDOK);
    });
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_SET_PROCESSING_TYPE));
    EXPECT_EQ(
        projectstest::dump(db(), QStringLiteral("SELECT rowid||':'||ifnull(processingtype_id,'-') FROM lines "
                                                "WHERE project_id=20 ORDER BY rowid")),
        QStringLiteral("201:2\n202:-\n203:2\n204:-"));
    EXPECT_EQ(dlg->list()->GetCellText(rowOf(*dlg, "203"), CEditProject2D::LC_TYPE),
              QStringLiteral("migration"));

    // OK with nothing picked is a valid answer and removes the type; it differs from Cancel, which
    // is tested last.
    m_ui.onModal<CSelectOne>([](CSelectOne& picker) {
        picker.m_value.clear();
        picker.m_rowid.clear();
        return int(platform::IDOK);
    });
    dlg->OnSetProcessingType();
    // A cleared type is stored as an empty string, not as NULL.
    EXPECT_EQ(stored(QStringLiteral("quote(processingtype_id)"), QStringLiteral("201")),
              QStringLiteral("''"));
    EXPECT_EQ(dlg->list()->GetCellText(rowOf(*dlg, "201"), CEditProject2D::LC_TYPE), QString());

    // Cancel changes nothing.
    m_ui.onModal<CSelectOne>([](CSelectOne&) { return int(platform::IDCANCEL); });
    dlg->OnSetProcessingType();
    EXPECT_EQ(stored(QStringLiteral("quote(processingtype_id)"), QStringLiteral("201")),
              QStringLiteral("''"));
}

TEST_P(EditProject2DFiguresTest, SetProcessorsGoesOnWithTheCurrentLeaderAfterACancelledChoice) {
    auto dlg = openEditor2D(QStringLiteral("20"));
    select(*dlg, {"202"});
    m_ui.onModal<CSelectOne>([](CSelectOne& picker) {
        EXPECT_EQ(picker.m_caption, QStringLiteral("Select project leader!"));
        // The picker opens on the project's present leader, processor 2.
        EXPECT_EQ(picker.m_value, QStringLiteral("Kovács"));
        return int(platform::IDCANCEL);
    });
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_SET_PROCESSORS));
    EXPECT_EQ(stored(QStringLiteral("processor_id"), QStringLiteral("202")), QStringLiteral("2"));
    EXPECT_EQ(dlg->list()->GetCellText(rowOf(*dlg, "202"), CEditProject2D::LC_PROCESSOR),
              QStringLiteral("Kovács"));

    m_ui.onModal<CSelectOne>([](CSelectOne& picker) {
        picker.m_value = QStringLiteral("Nagy");
        picker.m_rowid = QStringLiteral("3");
        return int(platform::IDOK);
    });
    dlg->OnSetProcessors();
    EXPECT_EQ(stored(QStringLiteral("processor_id"), QStringLiteral("202")), QStringLiteral("3"));
    // A new choice changes the leader shown for the project as well as the processor of the
    // selected line.
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_LEADER), QStringLiteral("Nagy"));
    EXPECT_EQ(dlg->list()->GetCellText(rowOf(*dlg, "202"), CEditProject2D::LC_PROCESSOR),
              QStringLiteral("Nagy"));
}

TEST_P(EditProject2DFiguresTest, CommentsAreAddedOnANewLineStoredLiterallyAndClearedAfterTheQuestion) {
    auto dlg = openEditor2D(QStringLiteral("20"));
    select(*dlg, {"201", "202"});
    m_ui.onModal<CComment>([](CComment& d) {
        EXPECT_EQ(d.m_caption, QStringLiteral("Add comment of selected lines"));
        EXPECT_TRUE(d.m_comment.isEmpty());
        d.m_comment = QStringLiteral("B");
        return int(platform::IDOK);
    });
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_ADD_COMMENT));
    // The line break is put between old and new text only where there is old text: "A" becomes
    // "A\r\nB", while the empty comment of 202 becomes plain "B".
    EXPECT_EQ(stored(QStringLiteral("comment"), QStringLiteral("201")), QStringLiteral("A\r\nB"));
    EXPECT_EQ(stored(QStringLiteral("comment"), QStringLiteral("202")), QStringLiteral("B"));
    EXPECT_EQ(dlg->list()->GetCellText(rowOf(*dlg, "201"), CEditProject2D::LC_COMMENT),
              QStringLiteral("A\r\nB"));

    // The quote would end a string literal if the text were pasted into the statement. It must
    // arrive in the column character for character, and the reads from lines further down need the
    // table to be there still.
    const QString injection = QStringLiteral("x'); DROP TABLE lines; --");
    select(*dlg, {"204"});
    m_ui.onModal<CComment>([&](CComment& d) {
        d.m_comment = injection;
        return int(platform::IDOK);
    });
    dlg->OnAddComment();
    EXPECT_EQ(stored(QStringLiteral("comment"), QStringLiteral("204")), injection);

    select(*dlg, {"201", "203"});
    // The number in the question is that of the selected lines, whether or not they have a
    // comment.
    m_ui.expectMessage(QStringLiteral("Do you really want to clear comments of the 2 selected lines?"),
                       platform::IDNO);
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CLEAR_COMMENTS));
    EXPECT_EQ(stored(QStringLiteral("comment"), QStringLiteral("203")), QStringLiteral("C"));
    m_ui.expectMessage(QStringLiteral("Do you really want to clear comments of the 2 selected lines?"),
                       platform::IDYES);
    dlg->OnClearComments();
    EXPECT_EQ(stored(QStringLiteral("quote(comment)"), QStringLiteral("201")), QStringLiteral("''"));
    EXPECT_EQ(stored(QStringLiteral("quote(comment)"), QStringLiteral("203")), QStringLiteral("''"));
    EXPECT_EQ(dlg->list()->GetCellText(rowOf(*dlg, "203"), CEditProject2D::LC_COMMENT), QString());
    EXPECT_EQ(stored(QStringLiteral("comment"), QStringLiteral("202")), QStringLiteral("B"));
}

TEST_P(EditProject2DFiguresTest, AGapMustBeANumberOrEmpty) {
    auto dlg = openEditor2D(QStringLiteral("20"));
    select(*dlg, {"201", "202"});
    // Queues one answer for the next text dialog, so it is called before each command. The dialog
    // must open without text or caption.
    const auto answer = [this](const char* text) {
        m_ui.onModal<CGetString>([text](CGetString& d) {
            EXPECT_TRUE(d.m_text.isEmpty());
            EXPECT_TRUE(d.m_caption.isEmpty());
            d.m_text = QString::fromLatin1(text);
            return int(platform::IDOK);
        });
    };
    answer("abc");
    m_ui.expectMessage(QStringLiteral("Wrong gap: 'abc'!"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_SET_GFP_GAP));
    // The refused text is reported and nothing is written.
    EXPECT_EQ(stored(QStringLiteral("quote(gfpgap)"), QStringLiteral("201")), QStringLiteral("NULL"));

    answer("12.5");
    dlg->OnSetGfpGap();
    // A typed gap keeps its fraction, unlike the one taken over by OnSetGfpData, which rounds 12.5
    // to 13.
    EXPECT_EQ(stored(QStringLiteral("gfpgap"), QStringLiteral("202")), QStringLiteral("12.5"));
    EXPECT_EQ(dlg->list()->GetCellText(rowOf(*dlg, "202"), CEditProject2D::LC_GFPGAP),
              QStringLiteral("12.5"));

    answer("25");
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_SET_CDP_GAP));
    // The database gives the value back as a real number, 25.0, while the cell shows the text as
    // it was typed.
    EXPECT_EQ(stored(QStringLiteral("cdpgap"), QStringLiteral("201")), QStringLiteral("25.0"));
    EXPECT_EQ(dlg->list()->GetCellText(rowOf(*dlg, "201"), CEditProject2D::LC_CDPGAP), QStringLiteral("25"));

    answer("");
    dlg->OnSetCdpGap();
    // Empty input clears the gap to an empty string, without any message.
    EXPECT_EQ(stored(QStringLiteral("quote(cdpgap)"), QStringLiteral("201")), QStringLiteral("''"));
}

TEST_P(EditProject2DFiguresTest, AFailureOnTheSecondLineLeavesEveryLineAndCellAsBefore) {
    auto dlg = openEditor2D(QStringLiteral("20"));
    dlg->list()->selectAll();
    // Joins all comments of the project into one text, so a change on any of the four lines shows
    // in a single comparison.
    const QString state =
        QStringLiteral("SELECT group_concat(rowid||':'||comment, ',') FROM lines WHERE project_id=20");
    const QString before = projectstest::dump(db(), state);
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON lines WHEN old.rowid=202 BEGIN "
                        "SELECT raise(ABORT,'refused'); END"));
    m_ui.onModal<CComment>([](CComment& d) {
        d.m_comment = QStringLiteral("new");
        return int(platform::IDOK);
    });
    m_ui.expectMessage(QStringLiteral("refused"));
    dlg->OnAddComment();
    EXPECT_EQ(projectstest::dump(db(), state), before);
    // The cells must not run ahead of the database: the first line's cell still shows the old
    // comment, although its own update had succeeded.
    EXPECT_EQ(dlg->list()->GetCellText(rowOf(*dlg, "201"), CEditProject2D::LC_COMMENT), QStringLiteral("A"));
    // The transaction ended: the next command writes.
    exec(QStringLiteral("DROP TRIGGER refuse"));
    m_ui.onModal<CComment>([](CComment& d) {
        d.m_comment = QStringLiteral("new");
        return int(platform::IDOK);
    });
    dlg->OnAddComment();
    EXPECT_EQ(stored(QStringLiteral("comment"), QStringLiteral("202")), QStringLiteral("new"));
}

TEST_P(EditProject2DFiguresTest, TheStatisticsNeedTheEditRight) {
    // Set before the editor is opened, so the right is missing from the start.
    app().m_mayEdit = 0;
    auto dlg = openEditor2D(QStringLiteral("20"));
    EXPECT_FALSE(dlg->CommandRuleHolds(CEditProject2D::ID_SET_GFP_DATA));
    EXPECT_FALSE(dlg->CommandRuleHolds(CEditProject2D::ID_SET_CDP_DATA));
    // Setting a gap by hand does not depend on this right; the two commands above, which compute
    // figures, do.
    EXPECT_TRUE(dlg->CommandRuleHolds(CEditProject2D::ID_SET_GFP_GAP));
}

// Supplies the library names that GetParam() returns, once for each of the two database libraries.
INSTANTIATE_ON_BOTH_LIBRARIES(EditProject2DFiguresTest);

} // namespace
