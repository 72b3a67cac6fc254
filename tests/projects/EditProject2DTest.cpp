/*
 * Drives the 2D project editor over a small SQLite database and checks its texts, its list and the
 * rows left behind. The first fixture stores one project with its lines and links; the second
 * derives from it and adds processing types for the tests that unlink, link or edit lines. Windows
 * the editor would open are answered through m_ui or app::Windows, so an answer has to be
 * registered before the call that needs it. The last tests run real nested modal loops instead,
 * where listed steps act on whichever dialog is active.
 */
#include "ProjectsFixture.h"

#include "app/Windows.h"
#include "controls/ColorStatic.h"
#include "controls/Datum.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListCtrlDefs.h"
#include "controls/SelectOne.h"
#include "projects/EditProject2D.h"
#include "projects/SelectLinesToProject.h"
#include "support/RealModalLoop.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <string>

using projectstest::ProjectsTest;

namespace {

// A 2D regional project 12 "Regio" with two component lines and a regional line of its own, and a
// regional line of project 2 that contains the first component line too.
class EditProject2DTest : public ProjectsTest {
protected:
    // The base fixture has to run first, because the inserts below need its database. Rows are
    // keyed by fixed numbers from 101 up, which the tests then use as rowids.
    void SetUp() override {
        ProjectsTest::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failure inside the base
        // SetUp still returns here. Without this check the inserts would run on a half-built
        // fixture.
        if (HasFatalFailure()) return;
        exec(QStringLiteral("INSERT INTO projects "
                            "(xid,project,projectnumber1,projectnumber2,country_id,client_id,processor_id,"
                            "projection_id,projecttype_id,startDate,comment) VALUES "
                            "(12,'Regio','2R','1201',1,1,2,1,1,0,'c')"));
        // The figures are chosen for their edge cases. mingfp and maxgfp are stored times 100,
        // 20050 and -150 do not divide evenly, 102 has no CDP values at all, and 103 has CDP
        // values but no gfp values. No client_id or country_id is given, so a later value in those
        // columns comes from the code under test.
        exec(QStringLiteral(
            "INSERT INTO lines (xid,line,project_id,numberofrecords,mingfp,maxgfp,gfpgap,firstcdp,lastcdp,"
            "cdpgap,cdpcoords,aline_id,processor_id,processingtype_id,comment) VALUES "
            "(101,'L1',12,10,10000,20050,25,1,1001,12.5,1001,7,3,NULL,'first line'),"
            "(102,'L2',12,5,-150,100,10,NULL,NULL,NULL,NULL,NULL,NULL,NULL,''),"
            "(103,'R1',12,0,NULL,NULL,NULL,1,11,25,NULL,NULL,NULL,NULL,''),"
            "(104,'R2',2,0,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,'')"));
        exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (7,'AL-7')"));
        exec(QStringLiteral("INSERT INTO rlLink2D (rline_id,line_id) VALUES (104,101),(103,101),(103,102)"));
    }

    std::unique_ptr<CEditProject2D> openEditor(const QString& projectId = QStringLiteral("12")) {
        return openEditor2D(projectId);
    }

    // Finds a line by its rowid and not by its position, so the expectations do not depend on how
    // the list is sorted. The cells come back in column order, ready to be compared as a whole or
    // indexed with an LC_ constant.
    static QStringList row(const CEditProject2D& dlg, const QString& rowid) {
        for (int r = 0; r < dlg.list()->GetItemCount(); ++r) {
            if (dlg.list()->GetCellText(r, CEditProject2D::LC_ROWID) != rowid) continue;
            QStringList cells;
            for (int c = 0; c < CEditProject2D::LC_COUNT; ++c)
                cells.append(dlg.list()->GetCellText(r, c));
            return cells;
        }
        // An unknown rowid gives an empty list. A whole-row comparison then fails cleanly, but a
        // caller that indexes a cell needs the row to be there.
        return {};
    }

    // Call this before the action to be measured and once per database, since a second call would
    // try to create the same table and trigger again.
    void countProjectUpdates() {
        exec(QStringLiteral("CREATE TABLE writes (n INT)"));
        // SQLite fires the trigger once for each updated row, so an UPDATE that stores the same
        // value again is counted too. That is how a needless write becomes visible.
        exec(QStringLiteral("CREATE TRIGGER count_writes AFTER UPDATE ON projects BEGIN INSERT INTO writes "
                            "VALUES (1); END"));
    }
    // Gives the number of counted updates as text, because dump returns query results as a string.
    QString writes() { return projectstest::dump(db(), QStringLiteral("SELECT count() FROM writes")); }
};

TEST_P(EditProject2DTest, ARegionalProjectShowsItsFieldsLinesAndStatistics) {
    auto dlg = openEditor();
    EXPECT_EQ(dlg->objectName(), QStringLiteral("309"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Regio 2D processing project"));
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_PROJECT), QStringLiteral("Regio"));
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_TYPECODE), QStringLiteral("2R"));
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_PROJECTNUMBER), QStringLiteral("1201"));
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_COUNTRY), QStringLiteral("Hungary"));
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_CLIENT), QStringLiteral("MOL"));
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_LEADER), QStringLiteral("Kovács"));
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_PROJECTTYPE), QStringLiteral("exploration"));
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_STARTDATE), QString());
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_COMMENT), QStringLiteral("c"));
    EXPECT_EQ(dlg->projectionCombo()->currentText(), QStringLiteral("EOV"));
    EXPECT_EQ(dlg->m_projectionId, QStringLiteral("1"));

    // The gfp values are divided by 100 and cut to whole numbers: 10000 gives 100 and 20050 gives
    // 200, so the length is (200 - 100) * 25 = 2,500. The CDP length is (1001 - 1) * 12.5 =
    // 12,500. The third cell names R1 alone, although the line is also linked to R2 of project 2.
    EXPECT_EQ(row(*dlg, "101"),
              QStringList({"101", "L1", "R1", "Nagy", "10", "100", "200", "25", "2,500", "1001", "1", "1001",
                           "12.50", "12,500", "7", "AL-7", "", "first line"}));
    // The cut goes towards zero, so -150 becomes -1 and not -2, and the length is (1 - (-1)) * 10
    // = 20. Missing CDP numbers stay blank, while the gap and the length computed from them show
    // as zero.
    EXPECT_EQ(row(*dlg, "102"), QStringList({"102", "L2", "R1", "", "5", "-1", "1", "10", "20", "", "", "",
                                             "0.00", "0", "", "", "", ""}));
    EXPECT_EQ(row(*dlg, "103")[CEditProject2D::LC_CDPLENGTH], QStringLiteral("250"));
    EXPECT_EQ(dlg->list()->GetItemCount(), 3);
    // The editor opens with its first row selected. Tests that run a command needing a selection
    // straight after opening rely on this.
    EXPECT_EQ(dlg->list()->GetSelectedRows(), std::vector<int>{0});
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_LINECOUNT), QStringLiteral("3"));
    // The records of the three lines add up as 10 + 5 + 0 = 15.
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_RECORDS), QStringLiteral("15"));
    // The "(km)" figures show the metre sums (2,520 m and 12,750 m) in kilometres.
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_GFPLENGTH), QStringLiteral("2.520"));
    // The CDP sum is 12,500 + 0 + 250 = 12,750 m and the gfp sum is 2,500 + 20 + 0 = 2,520 m, with
    // a line lacking its numbers adding nothing.
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_CDPLENGTH), QStringLiteral("12.750"));
    // The regional column is visible because the type code of project 12 is 2R. The aline column
    // is hidden, yet its cells are filled, as the row of 101 showed.
    EXPECT_FALSE(dlg->list()->GetColumnFlags(CEditProject2D::LC_RLINE) & LCX_COL_HIDDEN);
    EXPECT_TRUE(dlg->list()->GetColumnFlags(CEditProject2D::LC_ALINE) & LCX_COL_HIDDEN);
    // This has to be a fatal check, since back() on an empty container is undefined.
    ASSERT_FALSE(m_ui.progresses().empty());
    EXPECT_EQ(m_ui.progresses().back()->titles(), QStringList({"Reading project is progressing..."}));
    // The upper bound of the progress equals the number of lines read, one step for each line.
    EXPECT_EQ(m_ui.progresses().back()->upper(), 3);

    // The clickable labels carry the application's colour.
    auto* label = dlg->findChild<CColorStatic*>(QString::number(CEditProject2D::IDC_LABEL_CLIENT));
    // The pointer is dereferenced next, so a label that was not found has to end the test here.
    ASSERT_TRUE(label);
    EXPECT_EQ(label->m_textColor, app().m_colorclick);
}

// Checks where the rounding happens: each line's length is cut to whole metres first, and the sum
// is taken from the cut values.
TEST_P(EditProject2DTest, TheKilometreFiguresShowTheMetreSumsOfTheLinesInKilometres) {
    // Three lines of 400 CDPs 12.5 m apart and 200 geophones 25 m apart, as the demo lines are.
    exec(QStringLiteral("INSERT INTO projects (xid,project,projectnumber1,projectnumber2) VALUES "
                        "(13,'Known','2D','1301')"));
    exec(QStringLiteral(
        "INSERT INTO lines (xid,line,project_id,mingfp,maxgfp,gfpgap,firstcdp,lastcdp,cdpgap) VALUES "
        "(131,'K1',13,10100,30000,25,101,500,12.5),(132,'K2',13,10100,30000,25,1001,1400,12.5),"
        "(133,'K3',13,10100,30000,25,2001,2400,12.5)"));
    auto dlg = openEditor(QStringLiteral("13"));
    for (const char* line : {"131", "132", "133"}) {
        // Each line spans 399 gaps, for example 500 - 101, and 399 * 12.5 = 4,987.5 is shown cut
        // to 4,987. The gfp length is (300 - 101) * 25 = 4,975 and needs no cutting.
        EXPECT_EQ(row(*dlg, line)[CEditProject2D::LC_CDPLENGTH], QStringLiteral("4,987")) << line;
        EXPECT_EQ(row(*dlg, line)[CEditProject2D::LC_GFPLENGTH], QStringLiteral("4,975")) << line;
    }
    // Three times 4,987 is 14,961 m, shown as 14.961. Summing the uncut lengths would give
    // 14,962.5 m, so this figure fails if the cutting moves behind the sum.
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_CDPLENGTH), QStringLiteral("14.961"));
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_GFPLENGTH), QStringLiteral("14.925"));
    // Nothing stored changes.
    EXPECT_EQ(
        projectstest::dump(db(), QStringLiteral("SELECT cdpgap, firstcdp, lastcdp FROM lines WHERE xid=131")),
        QStringLiteral("12.5|101|500"));
}

TEST_P(EditProject2DTest, TheRegionalColumnShowsOnlyForTwoCapitalR) {
    // The near misses cover a lower case letter, a longer code that begins with 2R, and another
    // code of the same length. The match has to be exact and case sensitive.
    const struct {
        const char* code;
        bool visible;
    } cases[] = {{"2R", true}, {"2r", false}, {"2R1", false}, {"2D", false}};
    for (const auto& c : cases) {
        exec(QStringLiteral("UPDATE projects SET projectnumber1='%1' WHERE rowid=12")
                 .arg(QString::fromLatin1(c.code)));
        // A new editor is opened for each code, so every case starts from what the database holds
        // at that moment.
        auto dlg = openEditor();
        EXPECT_EQ(!(dlg->list()->GetColumnFlags(CEditProject2D::LC_RLINE) & LCX_COL_HIDDEN), c.visible)
            << c.code;
    }
}

TEST_P(EditProject2DTest, AProjectWithoutLinesShowsZeroStatisticsAndCancelKeepsTheRowsRead) {
    // Counts show a bare 0, while the kilometre figures keep their three decimals even when there
    // is nothing to add up.
    auto empty = openEditor(QStringLiteral("6"));
    EXPECT_EQ(empty->list()->GetItemCount(), 0);
    for (const int id : {CEditProject2D::IDC_LINECOUNT, CEditProject2D::IDC_RECORDS})
        EXPECT_EQ(empty->controlText(id), QStringLiteral("0")) << id;
    for (const int id : {CEditProject2D::IDC_GFPLENGTH, CEditProject2D::IDC_CDPLENGTH})
        EXPECT_EQ(empty->controlText(id), QStringLiteral("0.000")) << id;

    // Cancelling at the third of three steps leaves the two rows already read. The line count
    // follows the rows in the list and not the number stored in the database.
    m_ui.cancelProgressAtStep(3);
    auto partial = openEditor();
    EXPECT_EQ(partial->list()->GetItemCount(), 2);
    EXPECT_EQ(partial->controlText(CEditProject2D::IDC_LINECOUNT), QStringLiteral("2"));
}

// Picks the stored client first and another one after it, counting the updates in between. The
// second write has to be there without any OK in the project editor.
TEST_P(EditProject2DTest, TheClientPickerWritesOnlyAnotherClientAndAtOnce) {
    // The counter is installed before the editor opens, so an update made while opening would be
    // counted as well.
    countProjectUpdates();
    auto dlg = openEditor();
    m_ui.onModal<CSelectOne>([](CSelectOne& picker) {
        EXPECT_EQ(picker.m_caption, QStringLiteral("Select client!"));
        EXPECT_EQ(picker.m_table, QStringLiteral("clients"));
        EXPECT_EQ(picker.m_value, QStringLiteral("MOL"));
        // Rowid 1 is the client the project already has. Confirming it must store nothing, which
        // the count of 0 below proves.
        picker.m_rowid = QStringLiteral("1");
        return int(platform::IDOK);
    });
    dlg->OnPickClient();
    EXPECT_EQ(writes(), QStringLiteral("0"));

    m_ui.onModal<CSelectOne>([](CSelectOne& picker) {
        picker.m_value = QStringLiteral("OMV");
        picker.m_rowid = QStringLiteral("2");
        return int(platform::IDOK);
    });
    dlg->OnPickClient();
    // The count is a running total: 0 after the first pick and 1 now, so the second pick made
    // exactly one update.
    EXPECT_EQ(writes(), QStringLiteral("1"));
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT client_id FROM projects WHERE rowid=12")),
              QStringLiteral("2"));
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_CLIENT), QStringLiteral("OMV"));
    // The text field and the stored id have to change together, because the id is what is later
    // written into the lines.
    EXPECT_EQ(dlg->m_clientId, QStringLiteral("2"));
}

// Deletes the project under an open editor and then tries two pickers. Each pick has to give the
// message of its case and leave the editor's values as they were. The two cases differ in who
// deletes the row, the test's own connection or a second one opened as another program.
TEST_P(EditProject2DTest,
       APickerOverAProjectDeletedSinceStoresNothingAndNamesAnotherUserOnlyForAnotherProgram) {
    const struct {
        bool byOther;
        const char* said;
    } cases[] = {
        {false, "Project %1 was deleted since it was read; the list is refreshed"},
        {true, "Project %1 was deleted by another user; the list is refreshed"},
    };
    // The project comes back as it was for the next case.
    exec(QStringLiteral("CREATE TEMP TABLE kept AS SELECT * FROM projects WHERE rowid=12"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        if (projectstest::dump(db(), QStringLiteral("SELECT count() FROM projects WHERE rowid=12")) ==
            QStringLiteral("0")) {
            exec(QStringLiteral("INSERT INTO projects SELECT * FROM temp.kept"));
            // The copied row may get a different rowid on insert. It is set back to 12, since the
            // lines and the editor refer to the project by that number.
            exec(QStringLiteral("UPDATE projects SET rowid=12 WHERE rowid=last_insert_rowid()"));
        }
        auto dlg = openEditor();
        // The name is taken before the row is deleted, because the expected message contains it.
        const QString name = dlg->m_projectName;
        if (c.byOther)
            support::execOrFail(*support::openAsAnotherProgram(m_app->m_seismicDatabase, QString(),
                                                               QString::fromLatin1(GetParam())),
                                QStringLiteral("DELETE FROM projects WHERE rowid=12"));
        else
            exec(QStringLiteral("DELETE FROM projects WHERE rowid=12"));
        // Builds a picker answer from a name and a rowid. The two pointers are captured by value,
        // so the returned function stays usable after pick has returned.
        const auto pick = [](const char* value, const char* rowid) {
            return [value, rowid](CSelectOne& picker) {
                picker.m_value = QString::fromLatin1(value);
                picker.m_rowid = QString::fromLatin1(rowid);
                return int(platform::IDOK);
            };
        };
        const QString deleted = QString::fromLatin1(c.said).arg(name);
        m_ui.onModal<CSelectOne>(pick("OMV", "2"));
        m_ui.expectMessage(deleted);
        dlg->OnPickClient();
        // The refused pick must not leave the new name on the screen: the field still shows MOL
        // although OMV was chosen.
        EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_CLIENT), QStringLiteral("MOL"));
        m_ui.onModal<CSelectOne>(pick("Austria", "2"));
        m_ui.expectMessage(deleted);
        dlg->OnPickCountry();
        EXPECT_NE(dlg->m_countryId, QStringLiteral("2"));
        // A pick that stored nothing must not be reported to the caller as already written.
        EXPECT_TRUE(dlg->fields().writtenAtOnce.empty());
        // Checking inside the loop keeps an unanswered window of one case from being blamed on the
        // next.
        m_ui.verify();
    }
    exec(QStringLiteral("DROP TABLE temp.kept"));
}

TEST_P(EditProject2DTest, TheCountryPickerRefillsTheProjectionsOrSaysTheCountryHasNone) {
    // Poland is added without any projection, and Austria gets a second one beside its GK. The
    // test needs one country with a choice and one with none.
    exec(QStringLiteral("INSERT INTO countries (xid,country) VALUES (3,'Poland')"));
    exec(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (3,2,'UTM 33N')"));
    auto dlg = openEditor();
    m_ui.onModal<CSelectOne>([](CSelectOne& picker) {
        EXPECT_EQ(picker.m_caption, QStringLiteral("Select country!"));
        picker.m_value = QStringLiteral("Austria");
        picker.m_rowid = QStringLiteral("2");
        return int(platform::IDOK);
    });
    dlg->OnPickCountry();
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT country_id FROM projects WHERE rowid=12")),
              QStringLiteral("2"));
    // The combo now holds Austria's two projections, GK and the added UTM 33N. GK becomes the
    // current one, and the name and the id follow it.
    EXPECT_EQ(dlg->projectionCombo()->count(), 2);
    EXPECT_TRUE(dlg->projectionCombo()->isEnabled());
    EXPECT_EQ(dlg->m_projectionName, QStringLiteral("GK"));
    EXPECT_EQ(dlg->m_projectionId, QStringLiteral("2"));

    m_ui.onModal<CSelectOne>([](CSelectOne& picker) {
        picker.m_value = QStringLiteral("Poland");
        picker.m_rowid = QStringLiteral("3");
        return int(platform::IDOK);
    });
    // The message has to be expected before the handler is called, because it appears while
    // OnPickCountry is still running.
    m_ui.expectMessage(
        QStringLiteral("Poland country has no projection system!\nFirst set a projection system for Poland"));
    dlg->OnPickCountry();
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_COUNTRY), QStringLiteral("Poland"));
    // The country changes to Poland all the same, but with nothing to choose from the earlier
    // projection id 2 stays in place.
    EXPECT_EQ(dlg->m_projectionId, QStringLiteral("2"));
}

// A date is held as a number of seconds in text form, and 0 means no date. The test follows one
// date to 0 and another from 0 to a real day.
TEST_P(EditProject2DTest, ClearInADatePickerGivesZeroAndAnEmptyText) {
    exec(QStringLiteral("UPDATE projects SET planDate=%1 WHERE rowid=12").arg(projectstest::day(2020, 5, 4)));
    auto dlg = openEditor();
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_PLANDATE), QStringLiteral("2020.05.04"));
    m_ui.onModal<CDatum>([](CDatum& picker) {
        EXPECT_EQ(picker.m_caption, QStringLiteral("Planed deadline:"));
        EXPECT_EQ(picker.m_time, projectstest::day(2020, 5, 4));
        // Zero is what the date picker hands back for a cleared date. The editor keeps it as "0"
        // and shows an empty text, not a day in 1970.
        picker.m_time = 0;
        return int(platform::IDOK);
    });
    dlg->OnPickPlanDate();
    EXPECT_EQ(dlg->m_planDate, QStringLiteral("0"));
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_PLANDATE), QString());
    EXPECT_EQ(dlg->fields().plannedUnix, QStringLiteral("0"));

    m_ui.onModal<CDatum>([](CDatum& picker) {
        picker.m_time = projectstest::day(2021, 1, 2);
        return int(platform::IDOK);
    });
    dlg->OnPickStartDate();
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_STARTDATE), QStringLiteral("2021.01.02"));
    // The start date was 0 in the fixture. The returned fields carry the exact number the picker
    // gave and not the formatted text.
    EXPECT_EQ(dlg->fields().startUnix, QString::number(projectstest::day(2021, 1, 2)));
}

TEST_P(EditProject2DTest, ProjectionsAreHeldByRowidEvenWhenTwoCountriesShareAName) {
    // Both new projections carry the same name, one in country 2 and one in country 1. A lookup by
    // name could not tell 3 from 4.
    exec(QStringLiteral(
        "INSERT INTO projections (xid,country_id,projection) VALUES (3,2,'UTM 34N'),(4,1,'UTM 34N')"));
    exec(QStringLiteral("UPDATE projects SET projection_id=4 WHERE rowid=12"));
    // The rows were inserted behind the application's back, so its own projection list has to be
    // loaded again before the editor opens.
    ASSERT_EQ(app().LoadProjections(), 1);
    auto dlg = openEditor();
    EXPECT_EQ(dlg->projectionCombo()->currentText(), QStringLiteral("UTM 34N"));
    EXPECT_EQ(dlg->m_projectionId, QStringLiteral("4"));
    dlg->projectionCombo()->setCurrentIndex(0);
    // The handler is called directly after the index is set, so the check does not depend on which
    // combo signal the editor listens to.
    dlg->OnProjectionChange();
    EXPECT_EQ(dlg->m_projectionId, QStringLiteral("1"));

    // A stored projection of another country is added and kept.
    exec(QStringLiteral("UPDATE projects SET projection_id=3 WHERE rowid=12"));
    auto other = openEditor();
    // Country 1 has two projections, ids 1 and 4, and the foreign id 3 is added to them. Two of
    // the three entries now read UTM 34N, and only their ids differ.
    EXPECT_EQ(other->projectionCombo()->count(), 3);
    EXPECT_EQ(other->m_projectionId, QStringLiteral("3"));
    EXPECT_TRUE(other->OnOkButton());
    // OK has to hand back id 3. Falling back to the entry of the same name in the project's own
    // country would give 4.
    EXPECT_EQ(other->fields().projectionId, QStringLiteral("3"));
    EXPECT_EQ(other->fields().projectionName, QStringLiteral("UTM 34N"));
}

// Goes through three OKs on the same editor: a number that is too long, a write that fails on the
// last line, and one that succeeds. Until the last one the result stays 0, which means the dialog
// has not ended.
TEST_P(EditProject2DTest, OkChecksTheNumberFirstThenWritesTheLinesInOneTransaction) {
    auto dlg = openEditor();
    auto* number = dlg->findChild<QLineEdit*>(QString::number(CEditProject2D::IDC_PROJECTNUMBER));
    // Eight characters are one more than the limit. The fixture stores no client in the lines, so
    // the count of 0 below shows that the check came before any write.
    number->setText(QStringLiteral("12345678"));
    m_ui.expectMessage(QStringLiteral("Enter no more than 7 characters."));
    EXPECT_FALSE(dlg->OnOkButton());
    EXPECT_EQ(
        projectstest::dump(db(), QStringLiteral("SELECT count() FROM lines WHERE client_id IS NOT NULL")),
        QStringLiteral("0"));
    EXPECT_EQ(dlg->result(), 0);

    number->setText(QStringLiteral("1234567"));
    // The id is set directly and not through the picker. The value 2 found in the lines later can
    // then come only from the OK.
    dlg->m_clientId = QStringLiteral("2");
    exec(QStringLiteral("CREATE TRIGGER third BEFORE UPDATE ON lines WHEN old.rowid=103 BEGIN "
                        "SELECT raise(ABORT,'third line refused'); END"));
    m_ui.expectMessage(QStringLiteral("third line refused"));
    EXPECT_FALSE(dlg->OnOkButton());
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT count() FROM lines WHERE client_id=2")),
              QStringLiteral("0"));
    EXPECT_EQ(dlg->result(), 0);
    // The transaction is over: the next one begins.
    exec(QStringLiteral("DROP TRIGGER third"));
    // SQLite refuses a BEGIN inside an open transaction, so this OK would fail if the earlier
    // failure had left one behind.
    EXPECT_TRUE(dlg->OnOkButton());
    EXPECT_EQ(dlg->result(), int(platform::IDOK));
    EXPECT_EQ(
        projectstest::dump(db(), QStringLiteral("SELECT rowid FROM lines WHERE client_id=2 AND country_id=1 "
                                                "ORDER BY rowid")),
        QStringLiteral("101\n102\n103"));
    EXPECT_EQ(dlg->m_projectNumber, QStringLiteral("1234567"));
}

// Escape is not a plain cancel here: the result is IDCANCEL, yet the project's client is still
// written into all three lines.
TEST_P(EditProject2DTest, EscWritesTheLinesAndEndsAsCancel) {
    auto dlg = openEditor();
    dlg->m_clientId = QStringLiteral("2");
    // The key goes to the list and not to the dialog, because the list has the focus in ordinary
    // use and has to let Escape through.
    QTest::keyClick(dlg->list(), Qt::Key_Escape);
    EXPECT_EQ(dlg->result(), int(platform::IDCANCEL));
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT count() FROM lines WHERE client_id=2")),
              QStringLiteral("3"));
}

// A project value that is NULL must not wipe out the value a line already has. The same table of
// cases is run once with OK and once with Escape, which have to write the same.
TEST_P(EditProject2DTest, AProjectWithoutClientOrCountryKeepsTheLinesOwnOnOkAndEscape) {
    // quote() turns NULL into the word NULL. Without it, joining a NULL with || would make the
    // whole row NULL and hide the other values.
    const QString lines = QStringLiteral(
        "SELECT rowid||':'||quote(country_id)||':'||quote(client_id) FROM lines WHERE project_id=12 "
        "ORDER BY rowid");
    struct Case {
        const char* name;
        const char* projectCountry;
        const char* projectClient;
        const char* expected;
    };
    // The lines' own values: 101 of Austria and OMV, 102 of Hungary and MOL, 103 without either.
    const Case cases[] = {
        {"no client", "1", "NULL", "101:1:2\n102:1:1\n103:1:NULL"},
        {"no country", "NULL", "2", "101:2:2\n102:1:2\n103:NULL:2"},
        {"neither", "NULL", "NULL", "101:2:2\n102:1:1\n103:NULL:NULL"},
    };
    for (const bool escape : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (escape ? " Escape" : " OK"));
            // The previous case has rewritten the lines, so their own values are put back before
            // every editor is opened.
            exec(QStringLiteral("UPDATE lines SET country_id=2,client_id=2 WHERE rowid=101"));
            exec(QStringLiteral("UPDATE lines SET country_id=1,client_id=1 WHERE rowid=102"));
            exec(QStringLiteral("UPDATE lines SET country_id=NULL,client_id=NULL WHERE rowid=103"));
            // The values go in without quotes, so the word NULL from the table becomes a real SQL
            // NULL and not a text.
            exec(QStringLiteral("UPDATE projects SET country_id=%1,client_id=%2 WHERE rowid=12")
                     .arg(QLatin1String(c.projectCountry), QLatin1String(c.projectClient)));
            auto dlg = openEditor();
            if (escape) {
                QTest::keyClick(dlg->list(), Qt::Key_Escape);
                EXPECT_EQ(dlg->result(), int(platform::IDCANCEL));
            } else {
                EXPECT_TRUE(dlg->OnOkButton());
                EXPECT_EQ(dlg->result(), int(platform::IDOK));
            }
            EXPECT_EQ(projectstest::dump(db(), lines), QString::fromLatin1(c.expected));
        }
    }
}

TEST_P(EditProject2DTest, TheMenuHoldsEveryCommandAndWithoutTheEditRightGreysItsPopupsAndFields) {
    auto dlg = openEditor();
    EXPECT_EQ(dlg->menuBar()->objectName(), QStringLiteral("310"));
    QStringList titles;
    for (QAction* action : dlg->menuBar()->actions())
        titles.append(action->text());
    EXPECT_EQ(titles, QStringList({"Edit", "Link-Unlink", "SPS", "UKOOA", "Circé", "SEGY", "Listings",
                                   "Set gfp-cdp", "On selected lines", "Used by", "Display"}));
    // Collects the entries of one popup by its title. The title is decoded as UTF-8 because of the
    // accent in Circé; read as Latin-1, that letter would become two characters and the popup
    // would not be found.
    auto labels = [&](const char* title) {
        QStringList out;
        for (QAction* action : dlg->popup(QString::fromUtf8(title))->actions())
            out.append(action->text());
        return out;
    };
    EXPECT_EQ(labels("Edit"), QStringList({"Insert new line", "Insert lines from text file"}));
    EXPECT_EQ(labels("Link-Unlink"),
              QStringList({"Lines to project", "Unlink all lines from project", "Unlink selected line"}));
    EXPECT_EQ(labels("SPS").size(), 10);
    EXPECT_EQ(labels("Circé"), QStringList({"Convert to UKOOA", "Create Circé file of selected lines",
                                            "Cretae Circé file of all lines"}));
    EXPECT_EQ(labels("On selected lines").size(), 7);
    EXPECT_EQ(labels("Display"),
              QStringList({"CDP (SPS) coordinates of selected lines", "CDP (SPS) coordinates of all lines",
                           "SPS envelop of the project"}));
    // Commands without their handlers stay disabled, and Ctrl+Enter runs nothing.
    EXPECT_FALSE(dlg->commandAction(CEditProject2D::ID_DISPLAY_ALL)->isEnabled());
    EXPECT_FALSE(dlg->RunCommand(CEditProject2D::ID_DISPLAY_ALL));
    QTest::keyClick(dlg->list(), Qt::Key_Return, Qt::ControlModifier);

    // The rules: a selected line and the edit right.
    int ran = 0;
    dlg->setCommandHandler(CEditProject2D::ID_CLEAR_COMMENTS, [&ran] { ++ran; });
    // The command runs now that it has a handler, the first row is selected since opening and the
    // edit right is still there. Taking the selection away is enough to refuse it again, so the
    // handler has run once.
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CLEAR_COMMENTS));
    dlg->list()->clearSelection();
    EXPECT_FALSE(dlg->RunCommand(CEditProject2D::ID_CLEAR_COMMENTS));
    EXPECT_EQ(ran, 1);

    // The right is withdrawn before the second editor is opened, and the checks below look at that
    // editor alone.
    app().m_mayEdit = 0;
    auto readOnly = openEditor();
    const QList<QAction*> bar = readOnly->menuBar()->actions();
    // The positions follow the title list above: Edit, Link-Unlink, Circé and SEGY are greyed,
    // while SPS at position 2 stays usable.
    for (const int position : {0, 1, 4, 5})
        EXPECT_FALSE(bar[position]->isEnabled()) << position;
    EXPECT_TRUE(bar[2]->isEnabled());
    for (const int id :
         {CEditProject2D::IDC_LABEL_CLIENT, CEditProject2D::IDC_PROJECT, CEditProject2D::IDC_COMMENT,
          CEditProject2D::IDC_PROJECTNUMBER, CEditProject2D::IDC_LABEL_PROJECTION})
        EXPECT_FALSE(readOnly->control(id)->isEnabled()) << id;
    // The client's label, which opens the picker, is disabled, but the field showing the name
    // stays enabled.
    EXPECT_TRUE(readOnly->control(CEditProject2D::IDC_CLIENT)->isEnabled());
}

// TEST_P bodies run only through an instantiation of their suite. This one runs the tests above
// once for each library.
INSTANTIATE_ON_BOTH_LIBRARIES(EditProject2DTest);

// ----- the project's lines

class EditProject2DLinesTest : public EditProject2DTest {
protected:
    // Gives the lines their types: 103 and 104 are regional, 101 is of another type and 102 keeps
    // none. These are the three situations in which the editor has to choose a window.
    void SetUp() override {
        EditProject2DTest::SetUp();
        if (HasFatalFailure()) return;
        exec(QStringLiteral(
            "INSERT INTO processingtypes (xid,processingtype) VALUES (1,'stack'),(5,'regional line')"));
        exec(QStringLiteral("UPDATE lines SET processingtype_id=5 WHERE rowid IN (103,104)"));
        exec(QStringLiteral("UPDATE lines SET processingtype_id=1 WHERE rowid=101"));
        // The types were inserted directly into the table, so the application has to read them
        // again before an editor can match an id to its name.
        ASSERT_EQ(app().LoadProcessingTypes(), 1);
        app().m_reshowParent = 1;
    }
    void TearDown() override {
        // The runners are held outside the fixture and capture locals of the test body by
        // reference. They have to go before the next test, or a call would reach variables that no
        // longer exist.
        app::Windows::reset();
        EditProject2DTest::TearDown();
    }
    // Makes the line the only selected one. A rowid that is not in the list leaves nothing
    // selected.
    static void selectRowid(CEditProject2D& dlg, const char* rowid) {
        dlg.list()->clearSelection();
        for (int r = 0; r < dlg.list()->GetItemCount(); ++r)
            if (dlg.list()->GetCellText(r, CEditProject2D::LC_ROWID) == QLatin1String(rowid))
                dlg.list()->SetItemSelected(r, true);
    }
};

// With no runner registered, neither the double click nor Enter may open a window or end the
// editor. A result of 0 shows that it is still undecided.
TEST_P(EditProject2DLinesTest, WithoutRunnersADoubleClickDoesNothing) {
    auto dlg = openEditor();
    selectRowid(*dlg, "101");
    dlg->OnLineDoubleClick();
    QTest::keyClick(dlg->list(), Qt::Key_Return);
    EXPECT_EQ(dlg->result(), 0);
}

TEST_P(EditProject2DLinesTest, TheProcessingTypePicksTheEditorAndItsValuesComeBackIntoTheRow) {
    QStringList opened;
    // A runner is registered for a type of fields, and the editor's choice of that type decides
    // which of the two runs. The list named opened records the order of the calls for the check at
    // the end.
    app::Windows::provide<app::LineEditorFields>([&](QWidget*, app::LineEditorFields& f) {
        opened.append(QStringLiteral("line ") + f.rowid);
        EXPECT_EQ(f.caption, QStringLiteral("Edit processed line"));
        EXPECT_EQ(f.countryName, QStringLiteral("Hungary"));
        EXPECT_EQ(f.clientName, QStringLiteral("MOL"));
        EXPECT_EQ(f.projectionName, QStringLiteral("EOV"));
        EXPECT_EQ(f.projectionId, QStringLiteral("1"));
        if (f.rowid == QStringLiteral("101")) {
            // The length goes out as formatted text with a thousands separator, while cdpLength
            // comes back below as the plain number 99.
            EXPECT_EQ(f.cdpLengthText, QStringLiteral("12,500"));
        }
        f.lineName = QStringLiteral("L1-new");
        f.cdpLength = QStringLiteral("99");
        f.comment = QStringLiteral("edited");
        return int(platform::IDOK);
    });
    app::Windows::provide<app::RegionalLineEditorFields>([&](QWidget*, app::RegionalLineEditorFields& f) {
        opened.append(QStringLiteral("regional ") + f.rowid);
        EXPECT_EQ(f.caption, QStringLiteral("Edit regional line"));
        // The editor writes what the person changed; another program comments meanwhile.
        exec(QStringLiteral("UPDATE lines SET line='R1''x', projection_id=2 WHERE rowid=103"));
        exec(QStringLiteral("UPDATE lines SET comment='theirs' WHERE rowid=103"));
        f.lineName = QStringLiteral("R1'x");
        f.projectId = QStringLiteral("12");
        f.processingTypeId = QStringLiteral("5");
        f.processingTypeName = QStringLiteral("regional line");
        f.resultProjectionId = QStringLiteral("2");
        f.cdpLength = QStringLiteral("77");
        return int(platform::IDOK);
    });
    auto dlg = openEditor();
    selectRowid(*dlg, "103");
    dlg->OnLineDoubleClick();
    // Nothing of the editor's fields is written again over the other program's comment.
    EXPECT_EQ(projectstest::dump(
                  db(), QStringLiteral("SELECT line, projection_id, comment FROM lines WHERE rowid=103")),
              QStringLiteral("R1'x|2|theirs"));
    EXPECT_EQ(row(*dlg, "103")[CEditProject2D::LC_LINE], QStringLiteral("R1'x"));

    // A plain Enter and a double click on a line of another or no type open the line editor.
    selectRowid(*dlg, "101");
    QTest::keyClick(dlg->list(), Qt::Key_Return);
    EXPECT_EQ(row(*dlg, "101")[CEditProject2D::LC_LINE], QStringLiteral("L1-new"));
    EXPECT_EQ(row(*dlg, "101")[CEditProject2D::LC_CDPLENGTH], QStringLiteral("99"));
    EXPECT_EQ(row(*dlg, "101")[CEditProject2D::LC_COMMENT], QStringLiteral("edited"));
    // The regional line keeps its stored figures (250 m) beside the edited line's new length.
    EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_CDPLENGTH), QStringLiteral("0.349"));
    selectRowid(*dlg, "102");
    dlg->OnLineDoubleClick();
    EXPECT_EQ(opened, QStringList({"regional 103", "line 101", "line 102"}));
    EXPECT_EQ(dlg->result(), 0);
}

// Clearing m_reshowParent2 inside the line editor makes the project editor end as well. Its result
// is IDOK, but the lines stay unwritten, unlike after its own OK.
TEST_P(EditProject2DLinesTest, ALineEditorThatEndsTheChainClosesTheProjectEditorWithoutWritingTheLines) {
    app::Windows::provide<app::LineEditorFields>([this](QWidget*, app::LineEditorFields&) {
        app().m_reshowParent2 = 0;
        return int(platform::IDOK);
    });
    auto dlg = openEditor();
    // The changed id serves as a marker: if the closing editor wrote its lines, they would carry
    // client 2 and the count below would be 3.
    dlg->m_clientId = QStringLiteral("2");
    selectRowid(*dlg, "102");
    dlg->OnLineDoubleClick();
    EXPECT_EQ(dlg->result(), int(platform::IDOK));
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT count() FROM lines WHERE client_id=2")),
              QStringLiteral("0"));
}

TEST_P(EditProject2DLinesTest, UnlinkSelectedRemovesThePairsWithTheProjectsRegionalLinesOnly) {
    auto dlg = openEditor();
    selectRowid(*dlg, "101");
    m_ui.expectMessage(QStringLiteral("Do you really want to unlink 1 lines from the project?"),
                       platform::IDYES);
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_UNLINK_SELECTED));
    // A null QString equals an empty one, so this holds whether the column was set to NULL or to
    // an empty text.
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT project_id FROM lines WHERE rowid=101")),
              QString());
    // The pair 103-101 is gone because 103 belongs to this project. The pair 104-101 stays, since
    // 104 is a regional line of project 2.
    EXPECT_EQ(projectstest::dump(
                  db(), QStringLiteral("SELECT rline_id||'-'||line_id FROM rlLink2D ORDER BY rowid")),
              QStringLiteral("104-101\n103-102"));
    EXPECT_EQ(dlg->list()->GetItemCount(), 2);

    // Nothing selected: the question says 0 and Yes only reloads; the rule refuses the command itself.
    dlg->list()->clearSelection();
    EXPECT_FALSE(dlg->RunCommand(CEditProject2D::ID_UNLINK_SELECTED));
    m_ui.expectMessage(QStringLiteral("Do you really want to unlink 0 lines from the project?"),
                       platform::IDYES);
    // Calling the handler directly goes round the command rule, so the question about 0 lines does
    // appear. Answering Yes leaves both remaining lines in the list.
    dlg->OnUnlinkSelectedLines();
    EXPECT_EQ(dlg->list()->GetItemCount(), 2);
}

// Tries three ways to stop an unlink: a refused update with the lines selected, the same with all
// lines, and a cancelled progress. Lines and pairs have to be as before after each.
TEST_P(EditProject2DLinesTest, AFailingUnlinkChangesNothing) {
    // A line without a project gives NULL in the concatenation and group_concat skips it. A lost
    // project number therefore shows as a missing entry in the text.
    const QString state = QStringLiteral("SELECT (SELECT group_concat(rowid||':'||project_id) FROM lines), "
                                         "(SELECT count() FROM rlLink2D)");
    const QString before = projectstest::dump(db(), state);
    auto dlg = openEditor();
    dlg->list()->selectAll();
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON lines WHEN old.rowid=103 BEGIN "
                        "SELECT raise(ABORT,'refused'); END"));
    // Two windows are expected in this order: the question, answered with Yes, and then the text
    // of the trigger's error.
    m_ui.expectMessage(QStringLiteral("unlink 3 lines"), platform::IDYES);
    m_ui.expectMessage(QStringLiteral("refused"));
    dlg->OnUnlinkSelectedLines();
    EXPECT_EQ(projectstest::dump(db(), state), before);

    m_ui.expectMessage(QStringLiteral("Do you really want to delete all lines from the project?"),
                       platform::IDYES);
    m_ui.expectMessage(QStringLiteral("refused"));
    dlg->OnUnlinkAllLines();
    EXPECT_EQ(projectstest::dump(db(), state), before);
    exec(QStringLiteral("DROP TRIGGER refuse"));

    m_ui.expectMessage(QStringLiteral("delete all lines"), platform::IDYES);
    // The cancel comes at the second line, after work on the first has begun, so that one has to
    // be taken back too.
    m_ui.cancelProgressAtStep(2);
    dlg->OnUnlinkAllLines();
    EXPECT_EQ(projectstest::dump(db(), state), before);
}

// Unlinking all lines clears their project but leaves the regional pairs alone, all 3 of them,
// while unlinking selected lines also removes pairs.
TEST_P(EditProject2DLinesTest, UnlinkAllKeepsEveryPair) {
    auto dlg = openEditor();
    m_ui.expectMessage(QStringLiteral("Do you really want to delete all lines from the project?"),
                       platform::IDYES);
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_UNLINK_ALL));
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT count() FROM lines WHERE project_id=12")),
              QStringLiteral("0"));
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT count() FROM rlLink2D")), QStringLiteral("3"));
    EXPECT_EQ(dlg->list()->GetItemCount(), 0);
    // The size is unsigned, so with fewer than two entries the subtraction below would wrap round
    // to a huge index.
    ASSERT_GE(m_ui.progresses().size(), 2u);
    // The last progress belongs to the reading of the list afterwards, so the one for the
    // unlinking is the last but one.
    EXPECT_EQ(m_ui.progresses()[m_ui.progresses().size() - 2]->titles(),
              QStringList({"Deleting lines from database..."}));
    // Without lines the rule refuses the command.
    EXPECT_FALSE(dlg->RunCommand(CEditProject2D::ID_UNLINK_ALL));
}

TEST_P(EditProject2DLinesTest, LinesToProjectOffersFreeLinesOfTheProjectionAndOkWritesExactlyTheProjectList) {
    // A line counts as free with either NULL or an empty text as its project. F3 is free as well
    // but has projection 2, so it must not be offered. F0 is inserted last, which lets the sorting
    // by name show.
    exec(QStringLiteral(
        "INSERT INTO lines (xid,line,project_id,projection_id,year) VALUES "
        "(201,'F1',NULL,1,1999),(202,'F2','',1,2001),(203,'F3','',2,2002),(204,'F0','',1,2003)"));
    auto dlg = openEditor();
    QStringList available;
    m_ui.onModal<CSelectLinesToProject>([&](CSelectLinesToProject& picker) {
        EXPECT_EQ(picker.m_projectId, QStringLiteral("12"));
        EXPECT_EQ(picker.m_projectionId, QStringLiteral("1"));
        EXPECT_EQ(picker.windowTitle(),
                  QStringLiteral("Select lines to project Regio! The available lines do not "
                                 "belong to any project and have the same projection system "
                                 "as the project."));
        for (int r = 0; r < picker.availableList()->GetItemCount(); ++r)
            available.append(picker.availableList()->GetCellText(r, 0));
        EXPECT_EQ(picker.projectList()->GetItemCount(), 3);
        // F0 and F1 to the top of the project list, in their order; L2 back to the available lines.
        picker.availableList()->clearSelection();
        // The available lines are sorted by name, so rows 0 and 1 are F0 and F1.
        picker.availableList()->SetItemSelected(0, true);
        picker.availableList()->SetItemSelected(1, true);
        picker.MoveToProject();
        EXPECT_EQ(picker.projectList()->GetCellText(0, 0), QStringLiteral("F0"));
        EXPECT_EQ(picker.projectList()->GetCellText(1, 0), QStringLiteral("F1"));
        // F1 is the line sent back. It is found by its name, and the selection is cleared first so
        // that nothing else moves with it.
        picker.projectList()->clearSelection();
        for (int r = 0; r < picker.projectList()->GetItemCount(); ++r)
            if (picker.projectList()->GetCellText(r, 0) == QStringLiteral("F1"))
                picker.projectList()->SetItemSelected(r, true);
        picker.MoveToAvailable();
        // Moved there and back, the line keeps its year.
        bool found = false;
        for (int r = 0; r < picker.availableList()->GetItemCount(); ++r)
            if (picker.availableList()->GetCellText(r, 0) == QStringLiteral("F1")) {
                EXPECT_EQ(picker.availableList()->GetCellText(r, 2), QStringLiteral("1999"));
                found = true;
            }
        // Without this flag the loop would end quietly if F1 were missing from the list, and the
        // year would never be checked.
        EXPECT_TRUE(found);
        picker.OnOkButton();
        return picker.result();
    });
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_LINES_TO_PROJECT));
    EXPECT_EQ(available, QStringList({"F0", "F1", "F2"}));
    // The three lines the project had and F0 with rowid 204 remain. F1 was moved in and out again
    // before OK, so it leaves no trace in the database.
    EXPECT_EQ(projectstest::dump(
                  db(), QStringLiteral("SELECT rowid FROM lines WHERE project_id=12 ORDER BY rowid")),
              QStringLiteral("101\n102\n103\n204"));
    EXPECT_EQ(dlg->list()->GetItemCount(), 4);
}

TEST_P(EditProject2DLinesTest, LinesToProjectRollsBackAFailureAndAnEmptyListLeavesTheProjectWithoutLines) {
    auto dlg = openEditor();
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON lines WHEN old.rowid=102 BEGIN "
                        "SELECT raise(ABORT,'second refused'); END"));
    m_ui.onModal<CSelectLinesToProject>([&](CSelectLinesToProject& picker) {
        // Every line out: the second one's refusal takes the first one's back too.
        picker.projectList()->selectAll();
        picker.MoveToAvailable();
        // The message is registered inside the handler, just before the OK that causes it, because
        // the picker is already open by then.
        m_ui.expectMessage(QStringLiteral("second refused"));
        picker.OnOkButton();
        // After the failure the picker has not ended, so the person could correct the list. The
        // test leaves it with IDCANCEL.
        EXPECT_EQ(picker.result(), 0);
        return int(platform::IDCANCEL);
    });
    dlg->OnLinkLines();
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT count() FROM lines WHERE project_id=12")),
              QStringLiteral("3"));
    exec(QStringLiteral("DROP TRIGGER refuse"));

    m_ui.onModal<CSelectLinesToProject>([&](CSelectLinesToProject& picker) {
        picker.projectList()->selectAll();
        picker.MoveToAvailable();
        picker.OnOkButton();
        return picker.result();
    });
    dlg->OnLinkLines();
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT count() FROM lines WHERE project_id=12")),
              QStringLiteral("0"));
    EXPECT_EQ(dlg->list()->GetItemCount(), 0);
}

// ----- the line editors under the program's own modal loop

// A line editor in the person's hands: a dialog the runner runs through the person's door, ended from
// inside its loop by the step that finds it; its OK stores the new name, as the line editors store their own
// writes, and gives back the line's type.
template <class Fields>
void provideLineEditor(CSqliteDB& db, const QString& name, const QString& newLine, const QString& type) {
    // The runner is called long after this function has returned, so the texts are copied into it.
    // The database is held by reference and has to outlive the registration.
    app::Windows::provide<Fields>([&db, name, newLine, type](QWidget* parent, Fields& fields) {
        QDialog editor(parent);
        editor.setObjectName(name);
        editor.setWindowTitle(fields.caption);
        // Blocks until a step ends the dialog and gives back the code passed to done(). With any
        // code but IDOK nothing is stored and the fields return unchanged.
        const int code = platform::ui().runModal(editor);
        if (code == platform::IDOK) {
            support::execOrFail(db, QStringLiteral("UPDATE lines SET line='%1' WHERE rowid=%2")
                                        .arg(newLine)
                                        .arg(fields.rowid.toLongLong()));
            fields.lineName = newLine;
            fields.processingTypeName = type;
        }
        return code;
    });
}

// Opens the same line twice from one running project editor, answered with OK or Cancel, and then
// confirms the project editor itself. What was typed before the first line editor has to survive
// both of them.
TEST_P(EditProject2DLinesTest, UnderTheRealLoopTheEditorRunsOnAfterItsLineEditorsWithWhatWasTyped) {
    struct Case {
        const char* rowid;
        const char* editor;
        int answer;
    };
    const Case cases[] = {
        {"101", "line editor", platform::IDOK},
        {"102", "line editor", platform::IDCANCEL},
        {"103", "regional line editor", platform::IDOK},
        {"103", "regional line editor", platform::IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rowid) + " " + c.editor + " answers " + std::to_string(c.answer));
        // Both runners are registered in every case, so opening the wrong kind of editor shows as
        // a dialog with the wrong name and not as no dialog at all.
        provideLineEditor<app::LineEditorFields>(db(), QStringLiteral("line editor"), QStringLiteral("L1-new"),
                                                 QStringLiteral("stack"));
        provideLineEditor<app::RegionalLineEditorFields>(db(), QStringLiteral("regional line editor"),
                                                         QStringLiteral("R1-new"), QStringLiteral("regional line"));
        auto dlg = openEditor();
        auto* report = qobject_cast<QLineEdit*>(dlg->control(CEditProject2D::IDC_REPORTNUMBER));
        ASSERT_NE(report, nullptr);
        support::RealModalLoop loop;
        using Loop = support::RealModalLoop;
        // A line by Enter, a regional line by a double click (Enter opens the line editor).
        const auto open = [&] {
            // The row is chosen by rowid on each opening, since an OK may have renamed the line in
            // the meantime.
            selectRowid(*dlg, c.rowid);
            if (c.editor == std::string("line editor")) {
                QTest::keyClick(dlg->list(), Qt::Key_Return);
                return;
            }
            CListCtrlEx& list = *dlg->list();
            const int row = list.GetSelectedRows().front();
            // The signal is sent from the list with a real index, so the connection between list
            // and editor is tested too, not just the handler.
            emit list.doubleClicked(list.model()->index(row, CEditProject2D::LC_LINE));
        };
        const auto openLine = [&](QWidget*) {
            // Selecting all first makes the typed 77 replace whatever the field held.
            report->selectAll();
            QTest::keyClicks(report, QStringLiteral("77"));
            open();
        };
        // Ends only the inner loop. Control then goes back through the runner to the project
        // editor, which was waiting in open().
        const auto answer = [&](QWidget* editor) { qobject_cast<QDialog*>(editor)->done(c.answer); };
        // The same line opened twice, then the project editor's own OK.
        loop.step(QStringLiteral("type and open the line"), Loop::is(dlg.get()), openLine)
            .step(QStringLiteral("answer the line editor"), Loop::named(QLatin1String(c.editor)), answer)
            .step(QStringLiteral("open the line again"), Loop::is(dlg.get()),
                  [&](QWidget*) { open(); })
            .step(QStringLiteral("answer it again"), Loop::named(QLatin1String(c.editor)), answer)
            .step(QStringLiteral("OK in the project editor"), Loop::is(dlg.get()), [&](QWidget*) {
                EXPECT_TRUE(dlg->isVisible());
                EXPECT_EQ(report->text(), QStringLiteral("77"));
                QTest::mouseClick(dlg->control(CEditProject2D::IDC_OK), Qt::LeftButton);
            });
        EXPECT_EQ(loop.run(*dlg), int(platform::IDOK));
        // All five steps have to have run; a line editor that never opened would leave the trace
        // shorter.
        EXPECT_EQ(loop.trace().size(), 5);
        EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_REPORTNUMBER), QStringLiteral("77"));
        // No dialog may stay modal after the outer loop ends, or it would keep blocking the
        // windows of the next case.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Drops this case's runners before the next pass registers its own.
        app::Windows::reset();
    }
}

TEST_P(EditProject2DLinesTest, UnderTheRealLoopALineEditorThatEndsTheChainEndsTheEditorOnce) {
    app::Windows::provide<app::LineEditorFields>([this](QWidget* parent, app::LineEditorFields&) {
        QDialog editor(parent);
        editor.setObjectName(QStringLiteral("line editor"));
        const int code = platform::ui().runModal(editor);
        // The flag is cleared after the inner loop has ended but before the runner returns, so the
        // project editor finds it as soon as control comes back.
        app().m_reshowParent2 = 0;
        return code;
    });
    auto dlg = openEditor();
    support::RealModalLoop loop;
    using Loop = support::RealModalLoop;
    // There are only two steps and none of them closes the project editor. That run() returns at
    // all shows that the editor ended by itself.
    loop.step(QStringLiteral("open the line"), Loop::is(dlg.get()),
              [&](QWidget*) {
                  selectRowid(*dlg, "101");
                  QTest::keyClick(dlg->list(), Qt::Key_Return);
              })
        .step(QStringLiteral("send it to the map"), Loop::named(QStringLiteral("line editor")),
              [](QWidget* editor) { qobject_cast<QDialog*>(editor)->done(platform::IDOK); });
    EXPECT_EQ(loop.run(*dlg), int(platform::IDOK));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_P(EditProject2DLinesTest, UnderTheRealLoopAPickerComesBackToTheRunningEditor) {
    auto dlg = openEditor();
    support::RealModalLoop loop;
    using Loop = support::RealModalLoop;
    // OnPickClient does not return until the picker closes, so the next step runs inside this one,
    // in the nested loop.
    loop.step(QStringLiteral("pick the client"), Loop::is(dlg.get()), [&](QWidget*) { dlg->OnPickClient(); })
        .step(QStringLiteral("choose OMV"), Loop::ofClass<CSelectOne>(),
              [](QWidget* active) {
                  auto* picker = dynamic_cast<CSelectOne*>(active);
                  CListCtrlEx& list = *picker->list();
                  // Every row is set, not just the wanted one, so a selection the picker opened
                  // with is removed. The name is accepted in either of the first two columns.
                  for (int r = 0; r < list.GetItemCount(); ++r)
                      list.SetItemSelected(r, list.GetCellText(r, 0) == QStringLiteral("OMV") ||
                                                  list.GetCellText(r, 1) == QStringLiteral("OMV"));
                  picker->OnOK();
              })
        .step(QStringLiteral("Cancel in the editor"), Loop::is(dlg.get()), [&](QWidget*) {
            // The chosen client is already on the screen while the editor is still running, before
            // it is cancelled.
            EXPECT_EQ(dlg->controlText(CEditProject2D::IDC_CLIENT), QStringLiteral("OMV"));
            dlg->reject();
        });
    EXPECT_EQ(loop.run(*dlg), int(platform::IDCANCEL));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A derived fixture forms a suite of its own, so it needs its own instantiation. The base suite's
// tests are not repeated under it.
INSTANTIATE_ON_BOTH_LIBRARIES(EditProject2DLinesTest);

} // namespace
