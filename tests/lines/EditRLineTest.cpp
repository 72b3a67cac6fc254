// The regional line editor and its component picker on real database files, through the scripted Ui.
#include "lines/EditRLine.h"

#include "EditRLineFixture.h"

#include "app/Windows.h"
#include "controls/ColorStatic.h"
#include "controls/Comment.h"
#include "controls/ListCtrlEx.h"
#include "controls/SelectOne.h"
#include "controls/SelectProject.h"
#include "controls/SelectYear.h"
#include "db/RowEdit.h"
#include "lines/EditLine.h"
#include "lines/GlobalTableLines.h"
#include "lines/RegionalLine.h"
#include "lines/SelectProcessedLines.h"
#include "support/DbFixture.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using linestest::controlText;
using linestest::EditRLineTest;
using linestest::listColumn;
using linestest::listRow;
using linestest::pressOk;

namespace {

lines::CdpPoint point(std::int64_t cdp, double e, double n) {
    return lines::CdpPoint{cdp, e, n};
}

} // namespace

// A table of point lists with the four texts expected for each. The texts are compared as they are
// shown, so the two decimals of the gap and the thousands separator of the length are part of what
// is checked.
TEST(CdpNaturalia, FiguresFromThePoints) {
    struct Case {
        const char* name;
        std::vector<lines::CdpPoint> points;
        const char* gap;
        const char* first;
        const char* last;
        const char* length;
    };
    // The gap is distance per CDP number: 75 over 13 - 10 gives 25.00. A step between equal
    // numbers does not count: from (0,0) to (3,4) is 5, yet only the next 20 over 12 - 10 remains,
    // giving 10.00. First and last are the smallest and largest number whatever the order, so 20
    // followed by 10 gives 1250 / -10 = -125.00 and, over the range of 10, a length of -1,250.
    const Case cases[] = {
        {"three points", {point(10, 0, 0), point(11, 25, 0), point(13, 75, 0)}, "25.00", "10", "13", "75"},
        {"one point", {point(7, 5, 5)}, "0.00", "7", "7", "0"},
        {"equal CDP numbers",
         {point(10, 0, 0), point(10, 3, 4), point(12, 23, 4)},
         "10.00",
         "10",
         "12",
         "20"},
        {"only equal numbers", {point(4, 0, 0), point(4, 3, 4)}, "0.00", "4", "4", "0"},
        {"unordered", {point(20, 0, 0), point(10, 1250, 0)}, "-125.00", "10", "20", "-1,250"},
        {"thousands", {point(101, 0, 0), point(1101, 12500, 0)}, "12.50", "101", "1101", "12,500"},
    };
    for (const Case& c : cases) {
        // Names the table row in a failure, as the expectations below are the same lines for each
        // case.
        SCOPED_TRACE(c.name);
        const lines::CdpNaturalia n = lines::computeCdpNaturalia(c.points);
        EXPECT_EQ(n.cdpGap, QString::fromLatin1(c.gap));
        EXPECT_EQ(n.firstCdp, QString::fromLatin1(c.first));
        EXPECT_EQ(n.lastCdp, QString::fromLatin1(c.last));
        EXPECT_EQ(n.cdpLength, QString::fromLatin1(c.length));
        // One point, or points with one number only, leave a CDP difference of zero to divide by;
        // those cases must give 0.00 and not the text of an infinite or undefined number.
        EXPECT_FALSE(n.cdpGap.contains(QStringLiteral("inf")) || n.cdpGap.contains(QStringLiteral("nan")));
    }
}

TEST_P(EditRLineTest, WithoutCoordinatesTheStoredFiguresStay) {
    auto dlg = open(QStringLiteral("10"));
    EXPECT_EQ(dlg->cdpGroup()->title(), QStringLiteral("CDP coordinates:"));
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_CDPGAP), QStringLiteral("9.5"));
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_FIRSTCDP), QStringLiteral("1"));
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_LASTCDP), QStringLiteral("9"));
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_CDPLENGTH), QStringLiteral("caller's"));
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_LINE), QStringLiteral("R"));
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_PROJECT), QStringLiteral("Region"));
    // The projection shown is the name the caller passed to the editor, not one looked up from the
    // projection_id 4 in the row.
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_PROJECTION), QStringLiteral("EOV"));
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_PROCESSINGTYPE), QStringLiteral("regional line"));
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_COMMENT), QStringLiteral("regional"));
    // Counts the two links (10,1) and (10,4) in rlLink2D.
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_COMPONENT_COUNT), QStringLiteral("2"));
    EXPECT_EQ(dlg->m_noProject, 0);
}

// With points stored, the computed figures replace those of the row in the controls. The row still
// holds 9.5, 1 and 9 until OK, so closing the editor in another way leaves it as it was.
TEST_P(EditRLineTest, CoordinatesGiveTheFigures) {
    coordinates(10, {{10, 0, 0}, {11, 2500, 0}, {13, 7500, 0}});
    auto dlg = open(QStringLiteral("10"));
    EXPECT_EQ(dlg->cdpGroup()->title(), QStringLiteral("Coordinates in  3 CDP points:"));
    // The first cell is compared with itself, so it is left unchecked; what counts is CDP 11 with
    // 2500 and 0 hundredths shown as 25.00 and 0.00.
    EXPECT_EQ(listRow(*dlg->cdpList(), 1),
              (QStringList{dlg->cdpList()->GetCellText(1, 0), "11", "25.00", "0.00"}));
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_CDPGAP), QStringLiteral("25.00"));
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_FIRSTCDP), QStringLiteral("10"));
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_LASTCDP), QStringLiteral("13"));
    // The points run from 0 to 7500 hundredths, which is 75, or 25.00 for each of the three CDP
    // steps.
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_CDPLENGTH), QStringLiteral("75"));
    // Shown only: OK stores them.
    EXPECT_EQ(query(QStringLiteral("SELECT cdpgap,firstcdp,lastcdp FROM lines WHERE rowid=10")),
              QStringLiteral("9.5|1|9"));
    ASSERT_EQ(pressOk(*dlg), platform::IDOK);
    // The column holds a number, so the text 25.00 from the control reads back as 25.0.
    EXPECT_EQ(query(QStringLiteral("SELECT cdpgap,firstcdp,lastcdp FROM lines WHERE rowid=10")),
              QStringLiteral("25.0|10|13"));
}

TEST_P(EditRLineTest, ComponentRowsShowTheLinesFigures) {
    coordinates(1, {{101, 0, 0}, {1101, 1250000, 0}});
    exec(QStringLiteral("UPDATE lines SET cdpgap=12.5,firstcdp=101,lastcdp=1101 WHERE rowid=1"));
    exec(QStringLiteral("UPDATE lines SET cdpgap=0.5,firstcdp=1,lastcdp=1801 WHERE rowid=4"));
    exec(QStringLiteral("INSERT INTO rlLink2D (rline_id,line_id) VALUES (10,99)"));
    auto dlg = open(QStringLiteral("10"));
    CListCtrlEx& list = *dlg->componentList();
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetColumnCount(), 15);
    // Both lengths are range times spacing: (1300 - 1001) * 25 = 7,475 and (1101 - 101) * 12.5 =
    // 12,500. The X marks a line that has rows in cdpcoords.
    EXPECT_EQ(listRow(list, 0), (QStringList{"1", "L1", "Geo", "120", "1001", "1300", "25", "7,475", "101",
                                             "1101", "12.50", "12,500", "X", "stack", "first"}));
    // L4 has no first and last number for the first range, which shows as 0 and a length of 0. Its
    // CDP length is (1801 - 1) * 0.5 = 900, and the mark stays blank without coordinates.
    EXPECT_EQ(listRow(list, 1), (QStringList{"4", "L4", "Geo", "", "0", "0", "", "0", "1", "1801", "0.50",
                                             "900", "", "stack", "four"}));
    // A link whose line is gone.
    EXPECT_EQ(listRow(list, 2), QStringList(15, QString()));
    // The dangling link is counted too, so the count agrees with the number of rows in the list.
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_COMPONENT_COUNT), QStringLiteral("3"));
    // The lengths sort by value.
    list.SetSortColumns({lines::CC_CDPLENGTH + 1});
    EXPECT_EQ(listColumn(list, lines::CC_CDPLENGTH), (QStringList{"", "900", "12,500"}));
}

TEST_P(EditRLineTest, ProjectPickersOnlyWithoutAProject) {
    auto withProject = open(QStringLiteral("10"));
    // No picker opens: the scripted Ui would fail on one.
    withProject->OnSelectProject();
    withProject->OnSelectCountry();
    withProject->OnSelectClient();
    withProject->OnSelectProjection();
    withProject->OnSelectYear();
    auto* countryLabel =
        withProject->findChild<CColorStatic*>(QString::number(CEditRLine::IDC_COUNTRY_LABEL));
    auto* processorLabel =
        withProject->findChild<CColorStatic*>(QString::number(CEditRLine::IDC_PROCESSOR_LABEL));
    // The click colour tells which labels react: with a project the processor label still does,
    // while the country label does not.
    EXPECT_EQ(processorLabel->m_textColor, app().m_colorclick);
    EXPECT_NE(countryLabel->m_textColor, app().m_colorclick);

    auto dlg = open(QStringLiteral("11"));
    EXPECT_EQ(dlg->m_noProject, 1);
    EXPECT_EQ(dlg->findChild<CColorStatic*>(QString::number(CEditRLine::IDC_YEAR_LABEL))->m_textColor,
              app().m_colorclick);
    // Each answer is scripted just before the handler that asks for it. The project is picked
    // first on purpose: the pickers after it still open, so choosing a project in this session
    // does not lock them.
    answerProject(QStringLiteral("2"), QStringLiteral("Alfold"));
    dlg->OnSelectProject();
    answerPicker(QStringLiteral("Select country!"), QStringLiteral("2"), QStringLiteral("Austria"));
    dlg->OnSelectCountry();
    answerPicker(QStringLiteral("Select client!"), QStringLiteral("2"), QStringLiteral("Other"));
    dlg->OnSelectClient();
    answerPicker(QStringLiteral("Select projection system!"), QStringLiteral("4"), QStringLiteral("EOV"));
    dlg->OnSelectProjection();
    answerYear(QStringLiteral("2001"));
    dlg->OnSelectYear();
    answerComment(QStringLiteral("Comment on R line"), QStringLiteral("it's new"));
    dlg->OnComment();
    // The quote here and the one in the comment must reach the row unchanged, which they would not
    // if the text were pasted into the SQL.
    dlg->findChild<QLineEdit*>(QString::number(CEditRLine::IDC_LINE))->setText(QStringLiteral("R'11"));
    ASSERT_EQ(pressOk(*dlg), platform::IDOK);
    // Each pick is stored by its id, in the order of the columns: project 2, country 2, client 2,
    // projection 4.
    EXPECT_EQ(query(QStringLiteral(
                  "SELECT line,project_id,country_id,client_id,projection_id,year,comment FROM lines "
                  "WHERE rowid=11")),
              QStringLiteral("R'11|2|2|2|4|2001|it's new"));
}

// A trigger makes the UPDATE fail, standing for a database that refuses the write. The error text
// has to reach the person, and the typed name has to stay in the box so that OK can be tried
// again.
TEST_P(EditRLineTest, FailingUpdateKeepsTheEditorOpen) {
    exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON lines BEGIN SELECT RAISE(ABORT,'locked'); END"));
    auto dlg = open(QStringLiteral("10"));
    dlg->findChild<QLineEdit*>(QString::number(CEditRLine::IDC_LINE))->setText(QStringLiteral("R-new"));
    m_ui.expectMessage(QStringLiteral("locked"));
    // Zero means the dialog has no result yet: it was neither accepted nor cancelled.
    EXPECT_EQ(pressOk(*dlg), 0);
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_LINE), QStringLiteral("R-new"));
    EXPECT_EQ(query(QStringLiteral("SELECT line FROM lines WHERE rowid=10")), QStringLiteral("R"));
}

TEST_P(EditRLineTest, OkWritesOnlyWhatThePersonChangedAndALineDeletedElsewhereIsSaid) {
    // A second connection to the same file, opened with the same library as the fixture. With the
    // flag off its commits are taken for those of another program, which decides whether messages
    // may speak of another user.
    CSqliteDB other(QString::fromLatin1(GetParam()));
    other.m_countsOwnCommits = false; // another copy of the program
    ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
    auto dlg = open(QStringLiteral("10"));
    // Another program changes the comment and the year while the editor is open; the person renames.
    support::execOrFail(other, QStringLiteral("UPDATE lines SET comment='theirs', year=2022 WHERE rowid=10"));
    dlg->findChild<QLineEdit*>(QString::number(CEditRLine::IDC_LINE))->setText(QStringLiteral("R-new"));
    ASSERT_EQ(pressOk(*dlg), platform::IDOK);
    // Only the name differs from what the editor was filled with, so only the name is written.
    // Writing the whole form would have put back the comment 'regional' and the year 2020.
    EXPECT_EQ(query(QStringLiteral("SELECT line,comment,year FROM lines WHERE rowid=10")),
              QStringLiteral("R-new|theirs|2022"));

    // A fresh editor, filled with the name R-new that was just saved. The message below uses that
    // name and not the R-newer typed afterwards, as R-newer was never stored.
    dlg = open(QStringLiteral("10"));
    support::execOrFail(other, QStringLiteral("DELETE FROM lines WHERE rowid=10"));
    dlg->findChild<QLineEdit*>(QString::number(CEditRLine::IDC_LINE))->setText(QStringLiteral("R-newer"));
    m_ui.expectMessage(db::DeletedByAnotherUserMessage(QStringLiteral("Regional line R-new")));
    // The result is IDCANCEL, so the caller does not take the typed values for saved ones;
    // rowDeleted() tells this case apart from a person who cancelled.
    EXPECT_EQ(pressOk(*dlg), platform::IDCANCEL);
    EXPECT_TRUE(dlg->rowDeleted());
    // OK must not bring the deleted row back.
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM lines WHERE rowid=10")), QStringLiteral("0"));
    // Found gone when it opens, the editor says so and OK writes nothing.
    m_ui.expectMessage(QStringLiteral("was deleted by another user"));
    // The message scripted above is used up while the editor opens, before OK is pressed.
    dlg = open(QStringLiteral("10"));
    EXPECT_TRUE(dlg->rowDeleted());
    EXPECT_EQ(pressOk(*dlg), platform::IDCANCEL);
    other.Close();
}

// A text control can hand back other characters than it was given. If OK compared its text
// directly with the stored one, opening the editor and pressing OK would overwrite a comment
// nobody touched.
TEST_P(EditRLineTest, InvisibleCharactersTheCommentBoxChangesAreNoEdit) {
    // The text boxes give back a no-break space as a blank and the line and paragraph separators as line
    // feeds (or keep them): either way, what they give back counts as the text they were filled with.
    const QString comment = QStringLiteral("2\u00A0km\u2028 12\u00A0500 m\u2029end");
    QPlainTextEdit plain;
    plain.setPlainText(comment);
    QLineEdit single;
    single.setText(comment);
    // Checks that the assumption about the controls holds for both kinds of box: the text comes
    // back either unchanged or exactly as AsTextControlGivesBack() predicts, which is what a
    // comparison can then rely on.
    for (const QString& given : {plain.toPlainText(), single.text()})
        EXPECT_TRUE(given == comment || given == db::AsTextControlGivesBack(comment)) << given.toStdString();

    // The editor opens with the projection the line has (the caller's, which OK would store otherwise).
    support::insertRow(db(), QStringLiteral("UPDATE lines SET comment=?, projection_id=1 WHERE rowid=10"),
                       {comment});
    // The trigger adds one row for each updated line, so a write that stores equal values is
    // noticed as well. Table and trigger have to exist before the file is read below, or they
    // would count as a difference.
    exec(QStringLiteral("CREATE TABLE writes (n INT)"));
    exec(QStringLiteral(
        "CREATE TRIGGER count_writes AFTER UPDATE ON lines BEGIN INSERT INTO writes VALUES (1); END"));
    const QByteArray bytes = linestest::fileBytes(m_app->m_seismicDatabase);
    auto dlg = open(QStringLiteral("10"));
    // Makes sure the case is a real one: the box does hold a text other than the stored comment.
    ASSERT_NE(controlText(*dlg, CEditRLine::IDC_COMMENT), comment);
    // OK without an edit writes nothing: the file keeps every byte.
    ASSERT_EQ(pressOk(*dlg), platform::IDOK);
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM writes")), QStringLiteral("0"));
    EXPECT_TRUE(linestest::fileBytes(m_app->m_seismicDatabase) == bytes);

    // Another program's comment, written while the editor is open, survives two OKs; nothing is named.
    CSqliteDB other(QString::fromLatin1(GetParam()));
    other.m_countsOwnCommits = false; // another copy of the program
    ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
    dlg = open(QStringLiteral("10"));
    support::execOrFail(other, QStringLiteral("UPDATE lines SET comment='theirs' WHERE rowid=10"));
    EXPECT_EQ(pressOk(*dlg), platform::IDOK);
    // The second OK is there to catch an editor that, after the first one, takes its own old text
    // for a change and writes it over 'theirs'.
    EXPECT_EQ(pressOk(*dlg), platform::IDOK);
    EXPECT_EQ(query(QStringLiteral("SELECT comment FROM lines WHERE rowid=10")), QStringLiteral("theirs"));
    // The trigger is stored in the file and fires for each connection, so the one write counted is
    // the other program's own UPDATE; neither OK added to it.
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM writes")), QStringLiteral("1"));
    // A comment the person did change is written.
    dlg = open(QStringLiteral("10"));
    // The counterpart of the cases above: a real edit has to be seen as one, even though the box
    // had altered the text it was filled with.
    dlg->findChild<QPlainTextEdit*>(QString::number(CEditRLine::IDC_COMMENT))
        ->setPlainText(QStringLiteral("mine"));
    EXPECT_EQ(pressOk(*dlg), platform::IDOK);
    EXPECT_EQ(query(QStringLiteral("SELECT comment FROM lines WHERE rowid=10")), QStringLiteral("mine"));
    other.Close();
}

// Goes through the three ways a double click can end: nothing selected, the line editor cancelled,
// and the line editor saved.
TEST_P(EditRLineTest, DoubleClickEditsTheComponent) {
    auto dlg = open(QStringLiteral("10"));
    CListCtrlEx& list = *dlg->componentList();
    m_ui.expectMessage(QStringLiteral("No selected line!"));
    dlg->OnComponentDblClk();

    list.SetItemSelected(0, true);
    const QStringList before = listRow(list, 0);
    // The handler plays the person in the modal editor, and its return value becomes the result of
    // the dialog. Here it checks that the right line was opened and then cancels, after which the
    // row in the list must be as before.
    m_ui.onModal<CEditLine>([](CEditLine& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Modify processed line"));
        EXPECT_EQ(e.m_rowid, QStringLiteral("1"));
        e.reject();
        return e.result();
    });
    dlg->OnComponentDblClk();
    EXPECT_EQ(listRow(list, 0), before);

    // This time the handler types a name and a comment and saves. OnOK() writes to the database
    // itself, so the list row has to be brought up to date afterwards.
    m_ui.onModal<CEditLine>([](CEditLine& e) {
        e.findChild<QLineEdit*>(QString::number(CEditLine::IDC_LINE))->setText(QStringLiteral("L1-renamed"));
        e.findChild<QPlainTextEdit*>(QString::number(CEditLine::IDC_COMMENT))
            ->setPlainText(QStringLiteral("edited"));
        e.OnOK();
        return e.result();
    });
    dlg->OnComponentDblClk();
    const QStringList after = listRow(list, 0);
    EXPECT_EQ(after[lines::CC_ROWID], QStringLiteral("1"));
    EXPECT_EQ(after[lines::CC_LINE], QStringLiteral("L1-renamed"));
    EXPECT_EQ(after[lines::CC_COMMENT], QStringLiteral("edited"));
    // Cells that the line editor did not change must come through the refresh of the row, such as
    // the coordinate mark here and the number 1001 below.
    EXPECT_EQ(after[lines::CC_CDPXY], before[lines::CC_CDPXY]);
    EXPECT_EQ(after[lines::CC_MINGFP], QStringLiteral("1001"));
    EXPECT_EQ(query(QStringLiteral("SELECT line,comment FROM lines WHERE rowid=1")),
              QStringLiteral("L1-renamed|edited"));
}

// The line disappears between filling the list and the double click. Two connections do the
// deleting in turn, as the wording depends on who wrote: another copy is called another user,
// while another window of this program is not.
TEST_P(EditRLineTest, AComponentFoundDeletedAtTheOpeningNamesAnotherUserOnlyAfterItsWrite) {
    const std::unique_ptr<CSqliteDB> otherCopy =
        support::openAsAnotherProgram(m_app->m_seismicDatabase, QString(), QString::fromLatin1(GetParam()));
    CSqliteDB otherWindow(QString::fromLatin1(GetParam())); // another window of this program
    ASSERT_EQ(otherWindow.Open(m_app->m_seismicDatabase, QString()), 0);
    const struct {
        const char* name;
        CSqliteDB* writer;
        const char* rowid;
        const char* message;
    } cases[] = {
        {"another copy", otherCopy.get(), "1", "Line L1 was deleted by another user; the list is refreshed"},
        {"another window", &otherWindow, "4",
         "Line L4 was deleted since it was listed; the list is refreshed"},
    };
    // Both cases use one database and each deletes its line for good, so they need different
    // lines, L1 and then L4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dlg = open(QStringLiteral("10"));
        CListCtrlEx& list = *dlg->componentList();
        const QString line = QStringLiteral("L") + QString::fromLatin1(c.rowid);
        ASSERT_TRUE(listColumn(list, lines::CC_LINE).contains(line));
        // Selects by row id and clears the other rows, since the position of L4 may differ once L1
        // is gone.
        for (int r = 0; r < list.GetItemCount(); ++r)
            list.SetItemSelected(r, list.GetCellText(r, lines::CC_ROWID) == QLatin1String(c.rowid));
        support::execOrFail(*c.writer,
                            QStringLiteral("DELETE FROM lines WHERE rowid=%1").arg(QLatin1String(c.rowid)));
        // Said at the opening; the editor is not run on a line that is gone, and the list shows what is
        // stored.
        m_ui.expectMessage(QString::fromLatin1(c.message));
        dlg->OnComponentDblClk();
        // Checked within the loop, so that a message that never came is reported under its own
        // case and not carried into the next one.
        m_ui.verify();
        EXPECT_FALSE(listColumn(list, lines::CC_LINE).contains(line));
    }
    otherWindow.Close();
}

TEST_P(EditRLineTest, AddDeleteLinesRefillsButKeepsTheCount) {
    auto dlg = open(QStringLiteral("10"));
    // The handler plays the person in the picker: it moves L7 to the right and saves, with L1 and
    // L4 already there as the current components.
    m_ui.onModal<CSelectProcessedLines>([](CSelectProcessedLines& p) {
        EXPECT_EQ(p.windowTitle(),
                  QStringLiteral("Select component lines of R regional lines from Region project"));
        // Offered: the project's lines with a type other than 5, the current components left out.
        EXPECT_EQ(listColumn(*p.availableList(), 1), (QStringList{"L7"}));
        EXPECT_EQ(listColumn(*p.selectedList(), 1), (QStringList{"L1", "L4"}));
        p.availableList()->SetItemSelected(0, true);
        p.OnAdd();
        p.OnOK();
        return p.result();
    });
    // Runs the command as the menu does, so the refill of the component list after the picker is
    // part of the test.
    dlg->RunCommand(CEditRLine::ID_COMPONENT_LINES);
    EXPECT_EQ(dlg->componentList()->GetItemCount(), 3);
    // The list is filled again and has three rows, but the count box keeps the two it was given
    // when the editor opened.
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_COMPONENT_COUNT), QStringLiteral("2"));
    // L7 now belongs to both regional lines.
    EXPECT_EQ(query(QStringLiteral("SELECT rline_id||':'||line_id FROM rlLink2D ORDER BY rline_id,line_id")),
              QStringLiteral("6:7\n10:1\n10:4\n10:7"));
}

// The right is taken away before the editor is opened. The edit controls and the labels that lead
// to pickers must then be disabled, and so must the menus that change data.
TEST_P(EditRLineTest, WithoutEditRightControlsAndPopupsAreOff) {
    app().m_mayEdit = 0;
    auto dlg = open(QStringLiteral("10"));
    for (int id : {int(CEditRLine::IDC_LINE), int(CEditRLine::IDC_CDPGAP), int(CEditRLine::IDC_COMMENT),
                   int(CEditRLine::IDC_CDP_LIST), int(CEditRLine::IDC_PROJECTION_LABEL),
                   int(CEditRLine::IDC_PROJECT_LABEL), int(CEditRLine::IDC_COUNTRY_LABEL),
                   int(CEditRLine::IDC_CLIENT_LABEL), int(CEditRLine::IDC_YEAR_LABEL),
                   int(CEditRLine::IDC_PROCESSINGTYPE_LABEL), int(CEditRLine::IDC_PROCESSOR_LABEL)})
        EXPECT_FALSE(dlg->findChild<QWidget*>(QString::number(id))->isEnabled()) << id;
    EXPECT_FALSE(dlg->popup(QStringLiteral("Component lines"))->menuAction()->isEnabled());
    EXPECT_FALSE(dlg->popup(QStringLiteral("Neareas"))->menuAction()->isEnabled());
    // The UKOOA menu stays open because the right is checked for its commands one by one; the read
    // command below is the one that is off.
    EXPECT_TRUE(dlg->popup(QStringLiteral("UKOOA"))->menuAction()->isEnabled());
    EXPECT_FALSE(dlg->commandAction(CEditRLine::ID_UKOOA_READ)->isEnabled());
    // The gate holds in the handler as well: no picker opens.
    dlg->RunCommand(CEditRLine::ID_COMPONENT_LINES);
    EXPECT_FALSE(dlg->CommandAllowed(CEditRLine::ID_UKOOA_READ));
    // CommandAllowed() lets this command through even without the right, although its menu is
    // disabled above. The two checks are separate, and a change to one does not carry over to the
    // other.
    EXPECT_TRUE(dlg->CommandAllowed(CEditRLine::ID_NEAREAS_CROSSINGS));
}

// Opens the editor the way other windows do, through the registry: registerTableLines() makes it
// known, run() creates it from the fields, and the same fields carry the results back. The reset
// at the start ensures that the editor is found because of this registration.
TEST_P(EditRLineTest, RegistryRunsTheRegionalEditor) {
    app::Windows::reset();
    lines::registerTableLines();
    ASSERT_TRUE(app::Windows::has<app::RegionalLineEditorFields>());
    app::RegionalLineEditorFields fields;
    fields.rowid = QStringLiteral("10");
    fields.countryName = QStringLiteral("Hungary");
    fields.clientName = QStringLiteral("MOL");
    fields.projectionName = QStringLiteral("HD72");
    fields.projectionId = QStringLiteral("2");
    coordinates(10, {{10, 0, 0}, {11, 2500, 0}, {13, 7500, 0}});
    // Changes the comment alone, so the other values returned in the fields come from the row, the
    // points or the caller.
    m_ui.onModal<CEditRLine>([](CEditRLine& e) {
        e.findChild<QPlainTextEdit*>(QString::number(CEditRLine::IDC_COMMENT))
            ->setPlainText(QStringLiteral("via"));
        e.OnOK();
        return e.result();
    });
    EXPECT_EQ(app::Windows::run(nullptr, fields), platform::IDOK);
    EXPECT_EQ(fields.lineName, QStringLiteral("R"));
    EXPECT_EQ(fields.comment, QStringLiteral("via"));
    // Computed from the three points stored above, and not the 9.5, 1 and 9 of the row.
    EXPECT_EQ(fields.cdpGap, QStringLiteral("25.00"));
    EXPECT_EQ(fields.firstCdp, QStringLiteral("10"));
    EXPECT_EQ(fields.lastCdp, QStringLiteral("13"));
    EXPECT_EQ(fields.cdpLength, QStringLiteral("75"));
    EXPECT_EQ(fields.projectId, QStringLiteral("3"));
    EXPECT_EQ(fields.processingTypeId, QStringLiteral("5"));
    EXPECT_EQ(fields.processingTypeName, QStringLiteral("regional line"));
    // The caller passed projection 2 while the row held 4; the caller's is returned, and the query
    // below shows that OK stored it.
    EXPECT_EQ(fields.resultProjectionId, QStringLiteral("2"));
    EXPECT_EQ(fields.resultProjectionName, QStringLiteral("HD72"));
    EXPECT_EQ(query(QStringLiteral("SELECT projection_id,comment FROM lines WHERE rowid=10")),
              QStringLiteral("2|via"));
    // The registry is shared by the whole process, so it is emptied again for the tests that
    // follow.
    app::Windows::reset();
}

// Tests the component picker by itself on the same rows, without the editor around it. picker()
// opens it for a regional line of project 3 and links() reads back what is stored, so a test can
// compare the two lists with the table.
class SelectProcessedLinesTest : public EditRLineTest {
protected:
    // The client passed is 2, "Other", which differs from the client 1 of L7; the tests use this
    // to see which of the two a row shows.
    std::unique_ptr<CSelectProcessedLines> picker(const QString& rline = QStringLiteral("10"),
                                                  const QString& name = QStringLiteral("R")) {
        auto p = std::make_unique<CSelectProcessedLines>(app());
        p->m_rlineId = rline;
        p->m_rlineName = name;
        p->m_projectId = QStringLiteral("3");
        p->m_clientId = QStringLiteral("2");
        p->OnInitDialog();
        return p;
    }
    // A regional line without links gives an empty text, because group_concat over no rows is
    // NULL.
    QString links(const QString& rline) {
        return query(
            QStringLiteral("SELECT group_concat(line_id,',') FROM rlLink2D WHERE rline_id=%1").arg(rline));
    }
};

// R3 exists twice: 12 is the regional line and 13 an ordinary line with the same name. L5 is
// missing from the offer because it has no processing type, and the regional lines because theirs
// is 5.
TEST_P(SelectProcessedLinesTest, WithoutComponentsEveryTypedLineIsOffered) {
    exec(QStringLiteral(
        "INSERT INTO lines (xid,line,project_id,processingtype_id) VALUES (12,'R3',3,5),(13,'R3',3,2)"));
    coordinates(13, {{1, 0, 0}});
    auto p = picker(QStringLiteral("12"), QStringLiteral("R3"));
    EXPECT_EQ(p->selectedList()->GetItemCount(), 0);
    EXPECT_EQ(listColumn(*p->availableList(), 1), (QStringList{"L1", "L4", "L7", "R3"}));
    // The regional line's client on every row; its namesake preselected.
    EXPECT_EQ(listColumn(*p->availableList(), 2), (QStringList{"Other", "Other", "Other", "Other"}));
    EXPECT_EQ(listRow(*p->availableList(), 3), (QStringList{"13", "R3", "Other", "X", ""}));
    EXPECT_EQ(p->availableList()->GetSelectedRows(), std::vector<int>{3});
    ASSERT_FALSE(m_ui.progresses().empty());
    EXPECT_TRUE(
        m_ui.progresses().back()->titles().contains(QStringLiteral("Creating table of processed lines...")));
}

// Moves L7 in and L1 out, then saves. The moves change only the lists; the table is compared after
// OK.
TEST_P(SelectProcessedLinesTest, ArrowsMoveOneRowAndOkRewritesTheLinks) {
    auto p = picker();
    EXPECT_EQ(listColumn(*p->selectedList(), 1), (QStringList{"L1", "L4"}));
    EXPECT_EQ(listColumn(*p->selectedList(), 2), (QStringList{"MOL", "Other"}));
    p->availableList()->SetItemSelected(0, true);
    p->OnAdd();
    EXPECT_EQ(listColumn(*p->selectedList(), 1), (QStringList{"L1", "L4", "L7"}));
    // L7 was the one line on offer, so the left list is empty until L1 comes back into it.
    EXPECT_EQ(p->availableList()->GetItemCount(), 0);
    p->selectedList()->SetItemSelected(0, true);
    p->OnRemove();
    EXPECT_EQ(listColumn(*p->availableList(), 1), (QStringList{"L1"}));
    // A moved row keeps the client it had.
    EXPECT_EQ(listColumn(*p->availableList(), 2), (QStringList{"MOL"}));
    // Searching selects the first row that matches, here the only one left.
    p->OnSearchChange(QStringLiteral("L"));
    EXPECT_EQ(p->availableList()->GetSelectedRows(), std::vector<int>{0});
    p->OnOK();
    EXPECT_EQ(p->result(), platform::IDOK);
    EXPECT_EQ(links(QStringLiteral("10")), QStringLiteral("4,7"));
    EXPECT_EQ(links(QStringLiteral("6")), QStringLiteral("7"));
    // Components get type 3; a line moved back keeps what it had.
    EXPECT_EQ(
        query(QStringLiteral("SELECT processingtype_id FROM lines WHERE rowid IN (1,4,7) ORDER BY rowid")),
        QStringLiteral("1\n3\n3"));
}

TEST_P(SelectProcessedLinesTest, EmptyRightListRemovesEveryLink) {
    auto p = picker();
    // Takes the first row each time, as the list gets shorter with each removal.
    while (p->selectedList()->GetItemCount() > 0) {
        p->selectedList()->SetItemSelected(0, true);
        p->OnRemove();
    }
    p->OnOK();
    EXPECT_EQ(p->result(), platform::IDOK);
    EXPECT_EQ(links(QStringLiteral("10")), QString());
}

TEST_P(SelectProcessedLinesTest, FailureRollsEverythingBack) {
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON rlLink2D WHEN new.line_id=7 "
                        "BEGIN SELECT RAISE(ABORT,'third link refused'); END"));
    auto p = picker();
    // L1 out, then L7 in: the refused link comes after L1's went, which comes back with it.
    p->selectedList()->SetItemSelected(0, true);
    p->OnRemove();
    // Moving L1 back may have left a selection in this list; it is cleared so that only L7 is
    // moved in.
    p->availableList()->clearSelection();
    // Looks for L7 by name, because L1 is now in the same list and the position is not fixed.
    for (int r = 0; r < p->availableList()->GetItemCount(); ++r)
        if (p->availableList()->GetCellText(r, 1) == QStringLiteral("L7"))
            p->availableList()->SetItemSelected(r, true);
    p->OnAdd();
    // Taken after the moves and before OK, so the comparison covers the whole database and not
    // just the link table.
    const QString before = cliDump();
    m_ui.expectMessage(QStringLiteral("third link refused"));
    p->OnOK();
    // No result is set after the failure, so the picker stays open with the person's choice.
    EXPECT_EQ(p->result(), 0);
    EXPECT_EQ(cliDump(), before);
    EXPECT_EQ(links(QStringLiteral("10")), QStringLiteral("1,4"));
    // The connection is usable again.
    Transaction next(db());
    EXPECT_TRUE(next.ok());
}

// The picker saves the difference between the lists as read and as left, not the right list as a
// whole, and checks it against what is stored at that moment. Each case lets a second connection
// change something between the listing and OK.
TEST_P(SelectProcessedLinesTest, OkWritesWhatThePersonMovedAgainstTheLinksAnotherCopyLeft) {
    CSqliteDB other(QString::fromLatin1(GetParam()));
    other.m_countsOwnCommits = false; // another copy of the program
    ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
    CSqliteDB own(QString::fromLatin1(GetParam())); // another window of this program
    ASSERT_EQ(own.Open(m_app->m_seismicDatabase, QString()), 0);
    // In the second case the other copy takes the link to L4 and the person takes L1 out: the
    // result is no links, as L4, though still in the right list, is not written back. In the last
    // two, a rename by another program stops the move of that line, while a rename by a window of
    // this program lets it through.
    const struct {
        const char* name;
        const char* other; // the other copy's step between the listing and OK
        const char* moveIn;
        const char* moveOut;
        const char* links;
        const char* message;
        // The same step made by another window of the program: the links and what is told then (null: as
        // above).
        const char* ownLinks = nullptr;
        // Null means the same message as for another copy, whereas an empty text means that no
        // message is expected; the two must not be mixed up when a case is added.
        const char* ownMessage = nullptr;
    } cases[] = {
        {"a link the other copy made too is not doubled",
         "INSERT INTO rlLink2D (rline_id,line_id) VALUES (10,7)", "L7", "", "1,4,7", ""},
        {"a link the other copy took stays taken", "DELETE FROM rlLink2D WHERE rline_id=10 AND line_id=4", "",
         "L1", "", ""},
        {"a line the other copy deleted is not linked", "DELETE FROM lines WHERE rowid=7", "L7", "", "1,4",
         "line L7: deleted by another program.", nullptr, "line L7: deleted since the list was read."},
        {"a line the other copy renamed is not linked", "UPDATE lines SET line='L7b' WHERE rowid=7", "L7", "",
         "1,4", "line L7: changed by another program, now stored as L7b.", "1,4,7", ""},
        {"a component renamed meanwhile is unlinked only where the program renamed it",
         "UPDATE lines SET line='L1b' WHERE rowid=1", "", "L1", "1,4",
         "line L1: changed by another program, now stored as L1b.", "4", ""},
    };
    for (const auto& c : cases)
        for (const bool byOwn : {false, true}) {
            // Each case runs twice, so the name also says which connection made the change.
            SCOPED_TRACE(std::string(c.name) + (byOwn ? ", by another window" : ", by another copy"));
            const char* message = byOwn && c.ownMessage ? c.ownMessage : c.message;
            // The rows each case starts from.
            exec(QStringLiteral("DELETE FROM rlLink2D"));
            exec(QStringLiteral("INSERT INTO rlLink2D (rline_id,line_id) VALUES (10,1),(10,4),(6,7)"));
            exec(QStringLiteral("UPDATE lines SET line='L1' WHERE rowid=1"));
            exec(QStringLiteral(
                "INSERT OR REPLACE INTO lines (xid,line,project_id,processingtype_id,client_id,"
                "country_id,processor_id,year,projection_id) VALUES (7,'L7',3,2,1,1,1,2013,1)"));
            auto p = picker();
            // Has to come after the picker has read its lists, so that they are out of date when
            // OK is pressed.
            support::execOrFail(byOwn ? own : other, QString::fromLatin1(c.other));
            // Left list first, then right. An empty name selects nothing, and the arrow then moves
            // nothing. L7 may have just arrived on the right, but the selection there is cleared
            // and made again from moveOut, so it is not sent back.
            for (CListCtrlEx* list : {p->availableList(), p->selectedList()}) {
                const QString name = QString::fromLatin1(list == p->availableList() ? c.moveIn : c.moveOut);
                list->clearSelection();
                for (int r = 0; r < list->GetItemCount(); ++r)
                    if (!name.isEmpty() && list->GetCellText(r, 1) == name) list->SetItemSelected(r, true);
                if (list == p->availableList())
                    p->OnAdd();
                else
                    p->OnRemove();
            }
            // Another program is named only after its own write.
            if (*message)
                m_ui.expectMessage(
                    QStringLiteral("not made: %1 since the list was read. The lists show what is "
                                   "stored now.\n\n%2")
                        .arg(byOwn ? QStringLiteral("what it depended on changed")
                                   : QStringLiteral("another program changed what it depended on"),
                             QString::fromLatin1(message)));
            p->OnOK();
            m_ui.verify();
            // A move that was not made is told in the message; the picker still ends with IDOK, as
            // the rest of the choice has been saved.
            EXPECT_EQ(p->result(), platform::IDOK);
            EXPECT_EQ(links(QStringLiteral("10")),
                      QString::fromLatin1(byOwn && c.ownLinks ? c.ownLinks : c.links));
        }
    other.Close();
    own.Close();
}

// Runs each test once per database library. The library's name is what GetParam() returns, and the
// tests pass it on to the extra connections they open, so both sides use the same one.
INSTANTIATE_ON_BOTH_LIBRARIES(EditRLineTest);
INSTANTIATE_ON_BOTH_LIBRARIES(SelectProcessedLinesTest);
