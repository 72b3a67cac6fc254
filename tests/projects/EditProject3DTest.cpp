/*
 * Drives the 3D project editor through its controls, menu commands and keys, then compares what it
 * shows with what the database holds. A test typically opens the projects window to obtain a row's
 * fields, hands them to an editor that is initialised but not run modally, and presses OK by a
 * direct call or a key. A result of 0 means the dialog did not close. Expected messages and modal
 * handlers are queued on the fixture before the action that raises them, because they are answered
 * while that action runs. Grid figures are stored scaled: lengths by 100 and angles by 1000000.
 */
#include "ProjectsFixture.h"

#include "app/EditorRequests.h"
#include "app/SpsTableCheckFields.h"
#include "app/View.h"
#include "app/Windows.h"
#include "controls/SelectOne.h"
#include "projects/EditProject3D.h"
#include "projects/Registration.h"
#include "projects/SelectSwathes.h"
#include "support/RealModalLoop.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>

using projects::ProjectEditors;
using projects::ProjectFields;
using projectstest::ProjectsTest;

namespace {

// A map view that records what it was asked to load.
class RecordingView : public app::View {
public:
    QWidget* widget() override { return &m_widget; }
    app::DisplayRequests& requests() override { return m_requests; }
    bool ReloadDisplayedObjects() override {
        // Counted before the result is returned, so a reload set to fail still shows up as an
        // attempt.
        ++reloads;
        return reloadResult;
    }
    void ListLineCrossings(const QString&) override {}
    // 3D projects are accepted unconditionally, swathes only while loadsSwathes is set, and every
    // other kind is refused.
    bool canLoad(app::ObjectKind kind) const override {
        return kind == app::ObjectKind::Projects3D || (loadsSwathes && kind == app::ObjectKind::Swathes);
    }

    bool loadsSwathes = true;
    bool reloadResult = true;
    int reloads = 0;
    app::DisplayRequests m_requests;

private:
    QWidget m_widget;
};

// The seeded 3D projects: Zala (3) with a grid and three linked swathes, Somogy 3D (11) with neither.
class EditProject3DTest : public ProjectsTest {
protected:
    // Gives the seeded rows figures that can be told apart in sums. Swathes 1, 2 and 3 get 1200,
    // 800 and 0 records, so a full sum is 2000, and their trace counts 480, 960 and 240 reveal
    // which swath a single value came from.
    void SetUp() override {
        ProjectsTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the statements below would run against a database that may not be open.
        if (HasFatalFailure()) return;
        exec(QStringLiteral("UPDATE swathes SET numberofffids=1200, tracesperrecord=480, numberofsources=10, "
                            "numberofreceivers=20, numberofrl=3 WHERE rowid=1"));
        exec(QStringLiteral("UPDATE swathes SET numberofffids=800, tracesperrecord=960 WHERE rowid=2"));
        exec(QStringLiteral("UPDATE swathes SET numberofffids=0, tracesperrecord=240 WHERE rowid=3"));
        // In stored units this is an origin of 0, an inline angle of 0, a crossline angle of
        // 1.570796 radians (a right angle) and bins of 25.00 by 25.00 metres.
        exec(QStringLiteral("UPDATE grids3d SET origoeast=0, origonorth=0, il_easting=0, xl_easting=1570796, "
                            "il_binsize=2500, xl_binsize=2500, projection_id=1 WHERE project_id=3"));
        // A closed square, its first vertex repeated at the end, spanning 100 inlines by 100
        // crosslines. That is 10000 bins, and with 25 metre bins a side is 2500 metres and the
        // area 6.25 square kilometres.
        exec(QStringLiteral("INSERT INTO poligons3d (project_id,inline,xline) VALUES (3,0,0),(3,0,100),"
                            "(3,100,100),(3,100,0),(3,0,0)"));
    }
    // The view and the providers registered by a test refer to its local objects, so the
    // registrations are dropped here and cannot reach the next test. The base fixture is taken
    // down last.
    void TearDown() override {
        ProjectEditors::reset();
        app::Windows::reset();
        ProjectsTest::TearDown();
    }

    // Reads through the fixture's own connection, unlike cli, which looks at the database file
    // from outside.
    QString q(const QString& sql) { return projectstest::dump(db(), sql); }
    // Runs the sqlite3 command line tool, which must be on the path, as a separate process. It
    // sees committed data only, so a value found here has really reached the file and is not just
    // pending in the program's connection. Columns are joined by a bar and NULL prints as nothing.
    QString cli(const QString& sql) {
        QProcess process;
        process.start(QStringLiteral("sqlite3"), {app().m_seismicDatabase, sql});
        EXPECT_TRUE(process.waitForFinished(30000));
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
    // The eleven grid figures in a fixed order as one string, so that comparing it before and
    // after an action shows whether any of them moved. The tests spell out the bars, so a change
    // of the column order breaks their expected strings.
    QString grid(const char* project = "3") {
        return cli(QStringLiteral(
                       "SELECT numberofrecords, tracesperrecord, numberofbins, nkm, origoeast, origonorth, "
                       "il_easting, xl_easting, il_binsize, xl_binsize, projection_id FROM grids3d WHERE "
                       "project_id=%1")
                       .arg(QLatin1String(project)));
    }

    // The editor as the projects window opens it: the row's values from its list.
    ProjectFields fieldsOf(const char* rowid) {
        // Goes through the real list and LoadRowFields instead of filling the structure by hand,
        // so the editor receives what the window would give it. A rowid that is not listed yields
        // default fields and no failure.
        auto window = openWindow();
        ProjectFields f;
        for (int r = 0; r < window->list()->GetItemCount(); ++r)
            if (window->list()->GetCellText(r, projects::PC_ROWID) == QLatin1String(rowid))
                f = window->LoadRowFields(r);
        return f;
    }
    std::unique_ptr<CEditProject3D> openEditor(const char* rowid = "3") { return openWith(fieldsOf(rowid)); }
    // The fields must be set before OnInitDialog, which loads the grid and the swathes of the
    // project they name. The dialog is not executed, so the calling test keeps control and can
    // inspect it after OK.
    std::unique_ptr<CEditProject3D> openWith(const ProjectFields& f) {
        auto dlg = std::make_unique<CEditProject3D>(app());
        dlg->setFields(f);
        dlg->OnInitDialog();
        return dlg;
    }
    // setText emits textChanged but not editingFinished, so this does not imitate leaving a field
    // or pressing Enter. Tests of those paths move the focus or send keys. The id must belong to a
    // line edit, since the cast is not checked.
    static void setEdit(CEditProject3D& dlg, int id, const QString& text) {
        qobject_cast<QLineEdit*>(dlg.control(id))->setText(text);
    }
    static QStringList column(const CListCtrlEx& list, int c) {
        QStringList cells;
        for (int r = 0; r < list.GetItemCount(); ++r)
            cells.append(list.GetCellText(r, c));
        return cells;
    }
    static bool spsPopupEnabled(const CEditProject3D& dlg) {
        // The popup is found by its position, the sixth entry of the menu bar. Inserting or moving
        // a menu before it makes this helper look at a different one.
        return dlg.menuBar()->actions()[5]->isEnabled();
    }
};

// Project 11 starts without a grids3d row. Opening the editor is enough to insert one, before OK
// is pressed.
TEST_P(EditProject3DTest, OpeningWithoutAGridCreatesItsRowAndShowsZeros) {
    auto dlg = openEditor("11");
    // The project name here already ends in 3D, and the title adds its own suffix, hence the
    // doubled 3D.
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Somogy 3D 3D project"));
    // count(column) skips NULL, so 1|0|0|0 says that the row exists while the three columns looked
    // at are still NULL and not zero.
    EXPECT_EQ(q(QStringLiteral(
                  "SELECT count(), count(numberofrecords), count(origoeast), count(projection_id) FROM "
                  "grids3d WHERE project_id=11")),
              QStringLiteral("1|0|0|0"));
    // NULL coordinates, angles and bin sizes are displayed as zero with the decimals of their
    // field: two for metres, six for radians, four for the angle check. The record and trace
    // counts stay blank instead.
    const std::pair<int, const char*> shown[] = {
        {CEditProject3D::IDC_ORIGO_EASTING, "0.00"},
        {CEditProject3D::IDC_ORIGO_NORTHING, "0.00"},
        {CEditProject3D::IDC_IL_ANGLE, "0.000000"},
        {CEditProject3D::IDC_XL_ANGLE, "0.000000"},
        {CEditProject3D::IDC_IL_BINSIZE, "0.00"},
        {CEditProject3D::IDC_XL_BINSIZE, "0.00"},
        {CEditProject3D::IDC_ANGLE_CHECK, "0.0000"},
        // No swath to sum: the stored figures, none here.
        {CEditProject3D::IDC_RECORDS, ""},
        {CEditProject3D::IDC_TRACES, ""},
    };
    for (const auto& [id, text] : shown)
        EXPECT_EQ(dlg->controlText(id), QString::fromLatin1(text)) << id;
    // No vertex and no swath: the SPS popup is greyed.
    EXPECT_FALSE(spsPopupEnabled(*dlg));
    // The zeros on display must not be written back: after OK the row still has ten empty columns,
    // and the bars in the expected string stand between them.
    dlg->OnOkButton();
    EXPECT_EQ(dlg->result(), int(platform::IDOK));
    // An untouched grid keeps its empty figures; it takes the project's projection.
    EXPECT_EQ(grid("11"), QStringLiteral("||||||||||1"));
}

TEST_P(EditProject3DTest, SwathesSumTheirRecordsAndUnlinkingKeepsTheSpsPopup) {
    auto dlg = openEditor();
    // The list order is neither by rowid nor by link order; later tests that address rows by index
    // rely on 1, 3, 2.
    EXPECT_EQ(column(*dlg->swathList(), CEditProject3D::SW_ROWID), QStringList({"1", "3", "2"}));
    // 1200 + 0 + 800 from the three linked swathes. This sum takes the place of the stored figure,
    // which is 5000.
    EXPECT_EQ(dlg->controlText(CEditProject3D::IDC_RECORDS), QStringLiteral("2000"));
    // The traces of the swath listed last by the link order.
    EXPECT_EQ(dlg->controlText(CEditProject3D::IDC_TRACES), QStringLiteral("240"));
    EXPECT_EQ(dlg->swathList()->GetCellText(0, CEditProject3D::SW_RL), QStringLiteral("3"));
    EXPECT_EQ(dlg->m_lastAproject, QStringLiteral("Acq A"));
    EXPECT_TRUE(spsPopupEnabled(*dlg));

    // The unlinking takes place only after a confirmation, so the Yes has to be queued before the
    // command runs.
    m_ui.expectMessage(QStringLiteral("Do you really want to unlink all swathes from the project?"),
                       platform::IDYES);
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_UNLINK_ALL_SWATHES));
    EXPECT_EQ(dlg->swathList()->GetItemCount(), 0);
    // Without a swath to sum the stored figure is shown again.
    EXPECT_EQ(dlg->controlText(CEditProject3D::IDC_RECORDS), QStringLiteral("5000"));
    // Unlinking does not reset the state gathered from the swathes: the flag, the last acquisition
    // project and the enabled popup all outlive the emptied list, while the link rows themselves
    // are deleted at once.
    EXPECT_EQ(dlg->m_hasSwathes, 1);
    EXPECT_EQ(dlg->m_lastAproject, QStringLiteral("Acq A"));
    EXPECT_TRUE(spsPopupEnabled(*dlg));
    EXPECT_EQ(q(QStringLiteral("SELECT count() FROM link3Dpps WHERE project_id=3")), QStringLiteral("0"));

    // Without the edit right the command is refused silently.
    app().m_mayEdit = 0;
    // False means the command was not carried out. No picker handler is queued, because none
    // should open.
    EXPECT_FALSE(dlg->RunCommand(CEditProject3D::ID_LINK_SWATHES));
}

// Covers a link whose swath row does not exist. The editor has to show such a link and not lose it
// in a join.
TEST_P(EditProject3DTest, LinkingEnablesTheSpsPopupAndAGoneSwathShowsItsRowid) {
    auto dlg = openEditor("11");
    EXPECT_FALSE(spsPopupEnabled(*dlg));
    // Inserted after the editor was filled, so the list can show swath 99 only if it is read again
    // once the picker returns.
    exec(QStringLiteral("INSERT INTO link3Dpps (project_id,swath_id) VALUES (11,99)"));
    // The handler selects nothing and just answers OK; the link row inserted above plays the part
    // of the picker's work.
    m_ui.onModal<CSelectSwathes>([](CSelectSwathes& picker) {
        EXPECT_EQ(picker.windowTitle(),
                  QStringLiteral("Select acqusition swathes for Somogy 3D processing project!"));
        EXPECT_EQ(picker.m_projectId, QStringLiteral("11"));
        return int(platform::IDOK);
    });
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_LINK_SWATHES));
    EXPECT_TRUE(spsPopupEnabled(*dlg));
    ASSERT_EQ(dlg->swathList()->GetItemCount(), 1);
    EXPECT_EQ(dlg->swathList()->GetCellText(0, CEditProject3D::SW_ROWID), QStringLiteral("99"));
    // Without a swath row there are no numbers to read. The counts fall back to 0, the texts stay
    // empty, and the rowid comes from the link itself.
    for (const int c : {CEditProject3D::SW_SOURCES, CEditProject3D::SW_RECEIVERS, CEditProject3D::SW_RL})
        EXPECT_EQ(dlg->swathList()->GetCellText(0, c), QStringLiteral("0")) << c;
    EXPECT_EQ(dlg->swathList()->GetCellText(0, CEditProject3D::SW_AREA), QString());
    EXPECT_EQ(dlg->m_lastAproject, QString());
}

// Shows that the area is computed from the bin sizes on display and written to the grid row at
// once, without OK.
TEST_P(EditProject3DTest, ThePoligonAreaCountsBinsFromTheCurrentGrid) {
    struct Case {
        const char* vertices;
        const char* binSize;
        const char* nkm;
        const char* bins;
    };
    // The full square gives 10000 bins and 6.25 square kilometres, stored as 6. The triangle is
    // half of it: 5000 bins and 3.125, stored as 3. Leaving out the closing vertex changes
    // nothing, and a zero bin size makes both figures 0 although the polygon still encloses lines.
    const Case cases[] = {
        {"(0,0),(0,100),(100,100),(100,0),(0,0)", "25", "6", "10000"},
        {"(0,0),(0,100),(100,100)", "25", "3", "5000"},
        {"(0,0),(0,100),(100,100),(0,0)", "25", "3", "5000"},
        {"(0,0),(0,100),(100,100),(100,0),(0,0)", "0", "0", "0"},
    };
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM poligons3d"));
        // Each vertex pair gets the project id in front, turning (0,100) into (3,0,100).
        exec(QStringLiteral("INSERT INTO poligons3d (project_id,inline,xline) VALUES %1")
                 .arg(QString::fromLatin1(c.vertices).replace(QStringLiteral("("), QStringLiteral("(3,"))));
        auto dlg = openEditor();
        setEdit(*dlg, CEditProject3D::IDC_IL_BINSIZE, QString::fromLatin1(c.binSize));
        // Moves the typed texts into the dialog's members, which the computation works from.
        // Without it the zero entered in the last case would not count.
        dlg->UpdateData(true);
        dlg->ComputePoligonArea();
        EXPECT_EQ(dlg->controlText(CEditProject3D::IDC_NKM), QString::fromLatin1(c.nkm)) << c.vertices;
        EXPECT_EQ(dlg->controlText(CEditProject3D::IDC_BINS), QString::fromLatin1(c.bins)) << c.vertices;
        EXPECT_EQ(cli(QStringLiteral("SELECT nkm, numberofbins FROM grids3d WHERE project_id=3")),
                  QStringLiteral("%1|%2").arg(QLatin1String(c.nkm), QLatin1String(c.bins)))
            << c.vertices;
    }
    exec(QStringLiteral("DELETE FROM poligons3d"));
    // Two vertices enclose no area, so the computation reports the polygon and leaves the stored
    // figures as they were instead of writing zeros.
    exec(QStringLiteral("INSERT INTO poligons3d (project_id,inline,xline) VALUES (3,0,0),(3,1,1)"));
    const QString before = grid();
    auto dlg = openEditor();
    m_ui.expectMessage(QStringLiteral("A poligon hibás!"));
    dlg->ComputePoligonArea();
    EXPECT_EQ(grid(), before);
}

TEST_P(EditProject3DTest, GridEditsTakeCommasRoundTheirScaleAndSurviveOpenAndOk) {
    auto dlg = openEditor();
    dlg->show();
    // Moving the focus has an effect only in a window that is really on screen, and the next steps
    // depend on the field losing it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    auto* binSize = qobject_cast<QLineEdit*>(dlg->control(CEditProject3D::IDC_XL_BINSIZE));
    binSize->setFocus();
    binSize->setText(QStringLiteral("12,5"));
    // Taking the focus away ends the edit of the bin size: the comma becomes a point, 12.5 is
    // stored as 1250 and the bin count is refreshed, all before OK.
    dlg->control(CEditProject3D::IDC_ORIGO_EASTING)->setFocus();
    EXPECT_EQ(binSize->text(), QStringLiteral("12.5"));
    // Leaving a bin size stored the grid with the new area.
    EXPECT_EQ(cli(QStringLiteral("SELECT xl_binsize, numberofbins FROM grids3d WHERE project_id=3")),
              QStringLiteral("1250|10000"));
    dlg->hide();

    // In binary floating point 4.35 * 100 comes out just below 435, so cutting off the fraction
    // would store 434. The expected 435 requires rounding.
    setEdit(*dlg, CEditProject3D::IDC_IL_BINSIZE, QStringLiteral("4.35"));
    dlg->OnOkButton();
    EXPECT_EQ(dlg->result(), int(platform::IDOK));
    EXPECT_EQ(cli(QStringLiteral("SELECT il_binsize FROM grids3d WHERE project_id=3")),
              QStringLiteral("435"));

    // The angle check, whichever direction comes first.
    struct Angles {
        const char* il;
        const char* xl;
    };
    // The first two pairs differ by 1.570796 radians in either direction. In the third the
    // difference is 4.712389, or 270 degrees, which also counts as perpendicular and must read
    // 90.0000. The check follows the text directly, without a focus change.
    for (const Angles& a :
         {Angles{"0.5", "2.070796"}, Angles{"2.070796", "0.5"}, Angles{"0.5", "5.212389"}}) {
        setEdit(*dlg, CEditProject3D::IDC_IL_ANGLE, QString::fromLatin1(a.il));
        setEdit(*dlg, CEditProject3D::IDC_XL_ANGLE, QString::fromLatin1(a.xl));
        EXPECT_EQ(dlg->controlText(CEditProject3D::IDC_ANGLE_CHECK), QStringLiteral("90.0000")) << a.il;
    }

    exec(QStringLiteral("UPDATE grids3d SET origoeast=222356005, il_easting=2059430 WHERE project_id=3"));
    // Opening and pressing OK turns the stored integers into text and back. Repeating it three
    // times makes a loss of even one unit per round visible.
    for (int cycle = 0; cycle < 3; ++cycle) {
        auto again = openEditor();
        again->OnOkButton();
        EXPECT_EQ(again->result(), int(platform::IDOK));
    }
    EXPECT_EQ(cli(QStringLiteral("SELECT origoeast, il_easting FROM grids3d WHERE project_id=3")),
              QStringLiteral("222356005|2059430"));
}

// Types into the fields with real key events, so that the Enter key has to finish the edit and
// press OK in one go.
TEST_P(EditProject3DTest, AGridFieldTakesItsCommaAtEnterAndRefusesLettersNamingTheField) {
    struct Case {
        int id;
        const char* typed;
        const char* column;
        const char* stored; // nullptr: refused with message, nothing written
        const char* message;
    };
    // The rejected inputs contain a capital letter O in place of zeros, a small letter l in place
    // of a one, and too many separators. Commas are replaced before the number is parsed, which is
    // why the last message quotes 1.2.3 and not 1,2,3.
    const Case cases[] = {
        {CEditProject3D::IDC_IL_BINSIZE, "12,5", "il_binsize", "1250", nullptr},
        {CEditProject3D::IDC_ORIGO_NORTHING, "650000,75", "origonorth", "65000075", nullptr},
        {CEditProject3D::IDC_ORIGO_EASTING, "2OOOOO.5", "origoeast", nullptr,
         "origo easting coordinates: '2OOOOO.5' is not a number, the grid is not stored!"},
        {CEditProject3D::IDC_XL_BINSIZE, "l2.5", "xl_binsize", nullptr,
         "gap between xlines in meters: 'l2.5' is not a number, the grid is not stored!"},
        {CEditProject3D::IDC_IL_ANGLE, "1,2,3", "il_easting", nullptr,
         "inline-easting angle in radian: '1.2.3' is not a number, the grid is not stored!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString before = grid();
        auto dlg = openEditor();
        auto* edit = qobject_cast<QLineEdit*>(dlg->control(c.id));
        // keyClicks inserts into the text already there, so the stored value has to be removed
        // first.
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        if (c.message) m_ui.expectMessage(QString::fromLatin1(c.message));
        QTest::keyClick(edit, Qt::Key_Return);
        m_ui.verify();
        if (!c.stored) {
            ASSERT_FALSE(m_ui.messages().empty());
            // The expectation may be met by part of a message, as other tests here use it. This
            // comparison pins down the whole wording, including the name of the field.
            EXPECT_EQ(m_ui.messages().back().text, QString::fromLatin1(c.message));
            EXPECT_EQ(dlg->result(), 0);
            // One unreadable field holds back the whole grid, not just its own column.
            EXPECT_EQ(grid(), before);
            continue;
        }
        EXPECT_EQ(dlg->result(), int(platform::IDOK));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed).replace(QLatin1Char(','), QLatin1Char('.')));
        EXPECT_EQ(
            cli(QStringLiteral("SELECT %1 FROM grids3d WHERE project_id=3").arg(QLatin1String(c.column))),
            QString::fromLatin1(c.stored));
    }
}

TEST_P(EditProject3DTest, OkWithoutAChangeKeepsEveryStoredFigure) {
    // Somogy 3D has no linked swath; its origin is stored below the centimetre shown.
    exec(QStringLiteral("INSERT INTO grids3d (project_id,nkm,numberofrecords,tracesperrecord,numberofbins,"
                        "origoeast,origonorth,il_easting,xl_easting,il_binsize,xl_binsize,projection_id) "
                        "VALUES (11,120,5000,240,90000,65000123.4,20000050,1234567,2805363,1250,2500,1)"));
    exec(QStringLiteral("CREATE TABLE writes (n INT)"));
    // The trigger fires for each updated row even when the values stay the same, so the empty
    // table proves that no UPDATE touched the grid, which comparing the figures alone could not.
    exec(QStringLiteral(
        "CREATE TRIGGER count_writes AFTER UPDATE ON grids3d BEGIN INSERT INTO writes VALUES (1); END"));
    const QString before = grid("11");
    auto dlg = openEditor("11");
    EXPECT_EQ(dlg->controlText(CEditProject3D::IDC_RECORDS), QStringLiteral("5000"));
    EXPECT_EQ(dlg->controlText(CEditProject3D::IDC_TRACES), QStringLiteral("240"));
    EXPECT_EQ(dlg->controlText(CEditProject3D::IDC_ORIGO_EASTING), QStringLiteral("650001.23"));
    QTest::keyClick(dlg->control(CEditProject3D::IDC_ORIGO_EASTING), Qt::Key_Return);
    EXPECT_EQ(dlg->result(), int(platform::IDOK));
    EXPECT_EQ(grid("11"), before);
    EXPECT_EQ(q(QStringLiteral("SELECT count() FROM writes")), QStringLiteral("0"));

    // The area computed from the polygon replaces its stored figures; the records stay.
    exec(QStringLiteral("INSERT INTO poligons3d (project_id,inline,xline) VALUES (11,0,0),(11,0,100),"
                        "(11,100,100),(11,100,0),(11,0,0)"));
    auto again = openEditor("11");
    auto* binSize = qobject_cast<QLineEdit*>(again->control(CEditProject3D::IDC_XL_BINSIZE));
    // The same value as the stored 2500, only written without decimals.
    binSize->setText(QStringLiteral("25"));
    again->UpdateData(true);
    again->ComputePoligonArea();
    // Storing the computed area must leave its neighbours alone: the origin keeps its fraction
    // below the centimetre, and the record and trace counts remain.
    EXPECT_EQ(
        cli(QStringLiteral("SELECT numberofrecords, tracesperrecord, origoeast, xl_binsize FROM grids3d "
                           "WHERE project_id=11")),
        QStringLiteral("5000|240|65000123.4|2500"));
}

TEST_P(EditProject3DTest, TheGridWritesOnlyTheFieldsChangedAndSaysWhenAnotherUserChangedOrDeletedIt) {
    // A second connection to the same file, opened with the library under test. Changes made
    // through it count as another user's, while those made with exec count as the program's own.
    const auto other =
        support::openAsAnotherProgram(m_app->m_seismicDatabase, QString(), QString::fromLatin1(GetParam()));
    auto dlg = openEditor();
    // Another program changes the origin and the area after the editor was filled.
    support::execOrFail(*other,
                        QStringLiteral("UPDATE grids3d SET origoeast=777, nkm=55 WHERE project_id=3"));
    // Only the inline bin size differs from what the editor read, so only that column is written,
    // and the foreign 777 and 55 survive.
    setEdit(*dlg, CEditProject3D::IDC_IL_BINSIZE, QStringLiteral("30"));
    dlg->OnOkButton();
    EXPECT_EQ(dlg->result(), int(platform::IDOK));
    EXPECT_EQ(cli(QStringLiteral("SELECT origoeast, nkm, il_binsize FROM grids3d WHERE project_id=3")),
              QStringLiteral("777|55|3000"));

    // A field the person changed too is not overwritten unseen.
    auto both = openEditor();
    // Now both sides change the same column. The editor compares the stored value with the one it
    // read, names the column with its present raw value, writes nothing and stays open.
    support::execOrFail(*other, QStringLiteral("UPDATE grids3d SET xl_binsize=3333 WHERE project_id=3"));
    setEdit(*both, CEditProject3D::IDC_XL_BINSIZE, QStringLiteral("40"));
    m_ui.expectMessage(
        QStringLiteral("Another user changed the 3D grid of Zala since it was read: xl_binsize "
                       "is now 3333."));
    both->OnOkButton();
    EXPECT_EQ(both->result(), 0);
    EXPECT_EQ(cli(QStringLiteral("SELECT xl_binsize FROM grids3d WHERE project_id=3")),
              QStringLiteral("3333"));

    // The program's own change from another window is said without blame.
    auto own = openEditor();
    exec(QStringLiteral("UPDATE grids3d SET xl_binsize=3434 WHERE project_id=3"));
    setEdit(*own, CEditProject3D::IDC_XL_BINSIZE, QStringLiteral("41"));
    m_ui.expectMessage(
        QStringLiteral("The 3D grid of Zala changed since it was read: xl_binsize is now 3434."));
    own->OnOkButton();
    EXPECT_EQ(own->result(), 0);
    m_ui.verify();

    const struct {
        bool byOther;
        const char* said;
    } deletes[] = {
        {false, "The 3D grid of Zala was deleted since it was read; the list is refreshed"},
        {true, "The 3D grid of Zala was deleted by another user; the list is refreshed"},
    };
    for (const auto& d : deletes) {
        SCOPED_TRACE(d.said);
        exec(QStringLiteral("DELETE FROM grids3d WHERE project_id=3"));
        // Each round needs a fresh grid row, because the previous one ended with it deleted.
        exec(QStringLiteral("INSERT INTO grids3d (project_id, xl_binsize) VALUES (3, 2500)"));
        auto gone = openEditor();
        const QString del = QStringLiteral("DELETE FROM grids3d WHERE project_id=3");
        if (d.byOther)
            support::execOrFail(*other, del);
        else
            exec(del);
        setEdit(*gone, CEditProject3D::IDC_XL_BINSIZE, QStringLiteral("40"));
        m_ui.expectMessage(QString::fromLatin1(d.said));
        gone->OnOkButton();
        EXPECT_EQ(gone->result(), 0);
        m_ui.verify();
        // OK must not bring the deleted row back by inserting it again.
        EXPECT_EQ(q(QStringLiteral("SELECT count() FROM grids3d WHERE project_id=3")), QStringLiteral("0"));
    }
}

TEST_P(EditProject3DTest, AFailedGridWriteKeepsTheDialogOpenAndAFailedReadStoresNothing) {
    auto dlg = openEditor();
    // Aborts every update of the grid with a known text, which the editor has to pass on to the
    // user. No control was edited, but the editor shows 2000 summed records against a stored 5000,
    // and OK does attempt a write.
    exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON grids3d BEGIN SELECT raise(ABORT,'grid refused'); END"));
    m_ui.expectMessage(QStringLiteral("grid refused"));
    dlg->OnOkButton();
    EXPECT_EQ(dlg->result(), 0);
    exec(QStringLiteral("DROP TRIGGER refuse"));

    // A number that is too long is named once; the grid is stored and the dialog stays open.
    setEdit(*dlg, CEditProject3D::IDC_PROJECTNUMBER, QStringLiteral("123456789"));
    setEdit(*dlg, CEditProject3D::IDC_ORIGO_NORTHING, QStringLiteral("7.5"));
    m_ui.expectMessage(QStringLiteral("Enter no more than 7 characters."));
    dlg->OnOkButton();
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_EQ(cli(QStringLiteral("SELECT origonorth FROM grids3d WHERE project_id=3")),
              QStringLiteral("750"));
    // A valid number again, so that the next refusal can come only from the easting.
    setEdit(*dlg, CEditProject3D::IDC_PROJECTNUMBER, QStringLiteral("103"));

    // A value beyond 32 bits is refused.
    setEdit(*dlg, CEditProject3D::IDC_ORIGO_EASTING, QStringLiteral("99999999999"));
    m_ui.expectMessage(QStringLiteral("origo easting coordinates: 99999999999 does not fit"));
    dlg->OnOkButton();
    EXPECT_EQ(dlg->result(), 0);

    const QString before = grid();
    // Fetched while the link table still has its name, so that the rename affects just the
    // editor's own loading.
    const ProjectFields fields = fieldsOf("3");
    exec(QStringLiteral("ALTER TABLE link3Dpps RENAME TO links_away"));
    m_ui.expectMessage(QStringLiteral("link3Dpps"));
    auto broken = openWith(fields);
    // After a failed read the editor has no reliable figures. OK still closes it, but the grid row
    // has to stay exactly as it was and not receive blanks or zeros.
    broken->OnOkButton();
    EXPECT_EQ(broken->result(), int(platform::IDOK));
    EXPECT_EQ(grid(), before);
    exec(QStringLiteral("ALTER TABLE links_away RENAME TO link3Dpps"));
}

TEST_P(EditProject3DTest, TheProjectionListKeepsRowidsAndFollowsTheCountry) {
    // One projection: shown and disabled.
    auto one = openEditor();
    EXPECT_EQ(one->projectionCombo()->count(), 1);
    EXPECT_FALSE(one->projectionCombo()->isEnabled());

    // The name UTM 34N now exists in two countries, under ids 5 and 7, so a projection cannot be
    // identified by its name. Country 1 has three entries, and those are what the combo should
    // offer.
    exec(QStringLiteral(
        "INSERT INTO projections (xid,country_id,projection) VALUES (5,1,'UTM 34N'),(6,1,'Stereo'),"
        "(7,2,'UTM 34N')"));
    exec(QStringLiteral("UPDATE projects SET projection_id=5 WHERE rowid=3"));
    // The editor takes its projections from the list held by the application, so the new rows have
    // to be loaded before another editor is opened.
    ASSERT_EQ(app().LoadProjections(), 1);
    auto three = openEditor();
    EXPECT_EQ(three->projectionCombo()->count(), 3);
    EXPECT_TRUE(three->projectionCombo()->isEnabled());
    EXPECT_EQ(three->m_projectionName, QStringLiteral("UTM 34N"));
    EXPECT_EQ(three->m_projectionId, QStringLiteral("5"));
    three->OnOkButton();
    EXPECT_EQ(cli(QStringLiteral("SELECT projection_id FROM grids3d WHERE project_id=3")),
              QStringLiteral("5"));

    // Another country's projection handed in is kept by an untouched OK.
    exec(QStringLiteral("UPDATE projects SET projection_id=7 WHERE rowid=3"));
    auto other = openEditor();
    // Resolving by name within the project's country would give 5 here.
    EXPECT_EQ(other->m_projectionId, QStringLiteral("7"));
    other->OnOkButton();
    EXPECT_EQ(other->fields(ProjectFields{}).projectionId, QStringLiteral("7"));
    EXPECT_EQ(cli(QStringLiteral("SELECT projection_id FROM grids3d WHERE project_id=3")),
              QStringLiteral("7"));

    // A country picked brings its first projection.
    m_ui.onModal<CSelectOne>([](CSelectOne& picker) {
        EXPECT_EQ(picker.m_caption, QStringLiteral("Select country!"));
        picker.m_value = QStringLiteral("Austria");
        // This is the rowid of the country. The 2 expected further down is the id of the
        // projection GK, which comes before the country's other entry, 7.
        picker.m_rowid = QStringLiteral("2");
        return int(platform::IDOK);
    });
    other->OnCountry();
    EXPECT_EQ(other->m_projectionName, QStringLiteral("GK"));
    EXPECT_EQ(other->m_projectionId, QStringLiteral("2"));
}

// Swathes are grouped by consecutive links of the same acquisition project, and each swath refers
// to its group by index.
TEST_P(EditProject3DTest, TheDisplayRequestsTheProjectAndItsSwathesByAcquisitionRuns) {
    RecordingView view;
    app::Windows::setView(&view);
    // Links A1, A2, B1 in this order: two runs.
    exec(QStringLiteral("DELETE FROM link3Dpps WHERE project_id=3"));
    exec(QStringLiteral("INSERT INTO link3Dpps (project_id,swath_id) VALUES (3,1),(3,3),(3,2)"));
    auto dlg = openEditor();
    ASSERT_TRUE(dlg->commandAction(CEditProject3D::ID_DISPLAY)->isEnabled());
    m_ui.expectMessage(QStringLiteral("Zala 3D projects have SPS coordinates. Do you want to display them?"),
                       platform::IDYES);
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_DISPLAY));
    EXPECT_EQ(dlg->result(), int(platform::IDOK));
    EXPECT_EQ(app().m_reshowParent, 0);
    EXPECT_EQ(view.m_requests.m_projectIdsToDisplay3D, std::vector<std::int64_t>({3}));
    ASSERT_EQ(view.m_requests.m_spsProjects3D.size(), 2u);
    EXPECT_EQ(view.m_requests.m_spsProjects3D[0].project, QStringLiteral("Acq A"));
    EXPECT_EQ(view.m_requests.m_spsProjects3D[1].project, QStringLiteral("Acq B"));
    ASSERT_EQ(view.m_requests.m_swathesToDisplay.size(), 3u);
    // The third swath, B1, points at the second run, whose index is 1.
    EXPECT_EQ(view.m_requests.m_swathesToDisplay[2].project_index, 1);

    // A1, B1, A2: three runs.
    view.m_requests = app::DisplayRequests{};
    exec(QStringLiteral("DELETE FROM link3Dpps WHERE project_id=3"));
    exec(QStringLiteral("INSERT INTO link3Dpps (project_id,swath_id) VALUES (3,1),(3,2),(3,3)"));
    auto second = openEditor();
    m_ui.expectMessage(QStringLiteral("Do you want to display them?"), platform::IDYES);
    second->OnDisplayPoligonSps();
    // Acq A appears twice because B1 separates its swathes. Runs are counted, not distinct
    // projects.
    EXPECT_EQ(view.m_requests.m_spsProjects3D.size(), 3u);

    // No: only the project.
    view.m_requests = app::DisplayRequests{};
    auto third = openEditor();
    m_ui.expectMessage(QStringLiteral("Do you want to display them?"), platform::IDNO);
    third->OnDisplayPoligonSps();
    EXPECT_EQ(view.m_requests.m_projectIdsToDisplay3D, std::vector<std::int64_t>({3}));
    EXPECT_TRUE(view.m_requests.m_swathesToDisplay.empty());
    EXPECT_TRUE(view.m_requests.m_spsProjects3D.empty());
}

// A display that cannot be completed must neither reload the map nor leave half-filled requests in
// it.
TEST_P(EditProject3DTest, TheDisplayNeedsAProjectionAndLeavesTheViewAloneAfterAFailure) {
    RecordingView view;
    app::Windows::setView(&view);
    auto dlg = openEditor();
    dlg->m_projectionId.clear();
    m_ui.expectMessage(QStringLiteral("Projection is not defined!"));
    dlg->OnDisplayPoligonSps();
    EXPECT_EQ(view.reloads, 0);

    auto failing = openEditor();
    // Renamed after the editor has loaded, so the failure occurs while the display collects its
    // swathes. The requests must still be empty afterwards, and the dialog stays open.
    exec(QStringLiteral("ALTER TABLE swathes RENAME TO swathes_away"));
    m_ui.expectMessage(QStringLiteral("no such table"));
    failing->OnDisplayPoligonSps();
    EXPECT_TRUE(view.m_requests.m_projectIdsToDisplay3D.empty());
    EXPECT_EQ(view.reloads, 0);
    EXPECT_EQ(failing->result(), 0);
    exec(QStringLiteral("ALTER TABLE swathes_away RENAME TO swathes"));
}

TEST_P(EditProject3DTest, KeysEnterPressesOkAndCtrlEnterDisplays) {
    // Without a map the display is inert.
    auto dlg = openEditor();
    EXPECT_FALSE(dlg->commandAction(CEditProject3D::ID_DISPLAY)->isEnabled());
    auto* edit = dlg->control(CEditProject3D::IDC_ORIGO_EASTING);
    // With the display disabled, Ctrl+Enter does nothing. In particular it must not count as a
    // plain Enter and press OK.
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dlg->result(), 0);
    // Ctrl+V, then a plain Enter: OK with the grid stored.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // Replaces whatever the paste put into the field, so the result does not depend on the
    // clipboard.
    setEdit(*dlg, CEditProject3D::IDC_ORIGO_EASTING, QStringLiteral("10.5"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dlg->result(), int(platform::IDOK));
    EXPECT_EQ(cli(QStringLiteral("SELECT origoeast FROM grids3d WHERE project_id=3")),
              QStringLiteral("1050"));

    RecordingView view;
    app::Windows::setView(&view);
    auto mapped = openEditor();
    m_ui.expectMessage(QStringLiteral("Do you want to display them?"), platform::IDNO);
    QTest::keyClick(mapped->control(CEditProject3D::IDC_ORIGO_EASTING), Qt::Key_Return, Qt::ControlModifier);
    // Answering No leaves out the SPS coordinates only; the project itself is still displayed and
    // the editor closes with OK.
    EXPECT_EQ(view.reloads, 1);
    EXPECT_EQ(mapped->result(), int(platform::IDOK));
}

TEST_P(EditProject3DTest, TheSpsCommandsHandTheSelectedSwathesOver) {
    std::vector<app::SpsExportFields> exports;
    std::vector<app::SpsTableCheckFields> checks;
    // Takes the place of the export window and keeps a copy of the fields it is given. The vectors
    // are captured by reference and therefore have to outlive the commands below.
    app::Windows::provide<app::SpsExportFields>([&](QWidget*, app::SpsExportFields& f) {
        exports.push_back(f);
        return int(platform::IDOK);
    });
    app::Windows::provide<app::SpsTableCheckFields>([&](QWidget*, app::SpsTableCheckFields& f) {
        checks.push_back(f);
        return int(platform::IDOK);
    });
    auto dlg = openEditor();
    dlg->swathList()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No swath is selected!"));
    // True says that the command was handled, not that it achieved anything: with an empty
    // selection a message appears and no window is called.
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_CREATE_SPS_SELECTED));
    m_ui.expectMessage(QStringLiteral("No selected swath!"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_CHECK_SPS_TABLES));
    EXPECT_TRUE(exports.empty());
    EXPECT_TRUE(checks.empty());

    // The selection is still empty, and this command takes every listed swath in list order, hence
    // S1, S3, S2.
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_CREATE_SPS_ALL));
    ASSERT_EQ(exports.size(), 1u);
    // Refers into the vector, so it holds only until another export is pushed.
    const app::SpsExportFields& f = exports[0];
    EXPECT_EQ(f.offerConversion, 1);
    EXPECT_EQ(f.progressTitle, QStringLiteral("Creating SPS files..."));
    ASSERT_EQ(f.items.size(), 3u);
    const char* const swathes[] = {"S1", "S3", "S2"};
    const std::int64_t rowids[] = {1, 3, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(f.items[i].swath);
        EXPECT_EQ(f.items[i].swathName, QString::fromLatin1(swathes[i]));
        EXPECT_EQ(f.items[i].swathRowid, rowids[i]);
    }
    EXPECT_EQ(f.items[0].projectName, QStringLiteral("Acq A"));
    EXPECT_EQ(f.items[0].projectRowid, 5);

    dlg->swathList()->clearSelection();
    // These are row positions, not rowids: rows 1 and 2 of the order 1, 3, 2 hold swathes 3 and 2.
    dlg->swathList()->SetItemSelected(1, true);
    dlg->swathList()->SetItemSelected(2, true);
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_CHECK_SPS_TABLES));
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].mode, 3);
    EXPECT_EQ(checks[0].rowids, QStringList({"3", "2"}));
}

TEST_P(EditProject3DTest, TheProjectsWindowOpensTheEditorForThreeAndStoresItsValues) {
    // Registers the editors the projects window looks up; TearDown removes them again.
    projects::registerProjects();
    auto window = openWindow();
    window->list()->clearSelection();
    for (int r = 0; r < window->list()->GetItemCount(); ++r)
        if (window->list()->GetCellText(r, projects::PC_ROWID) == "3")
            window->list()->SetItemSelected(r, true);
    m_ui.onModal<CEditProject3D>([](CEditProject3D& d) {
        EXPECT_EQ(d.m_rowid, QStringLiteral("3"));
        qobject_cast<QLineEdit*>(d.control(CEditProject3D::IDC_PROJECT))->setText(QStringLiteral("Zala new"));
        d.OnOkButton();
        // Passing the editor's own result on means that a refused OK would reach the window as a
        // refusal and not be taken for success.
        return d.result();
    });
    EXPECT_TRUE(window->runCommand(CTableProjects::ID_EDIT_UPDATE));
    EXPECT_EQ(cli(QStringLiteral("SELECT project FROM projects WHERE rowid=3")), QStringLiteral("Zala new"));
}

// Uses nested modal loops instead of the fixture's handlers, to check that closing the picker
// hands control back to an editor that is still running.
TEST_P(EditProject3DTest, UnderTheRealLoopTheSwathPickerComesBackToTheRunningEditor) {
    auto dlg = openEditor();
    // The steps are queued first and carried out by run, each when the window it names is there.
    // The link step opens the picker and does not return until the following step has closed it,
    // so the two alternate across nested loops.
    support::RealModalLoop loop;
    using Loop = support::RealModalLoop;
    // Opened, closed and opened again, then the editor's Cancel.
    for (int time = 1; time <= 2; ++time)
        loop.step(QStringLiteral("link swathes"), Loop::is(dlg.get()), [&](QWidget*) { dlg->OnLinkSwathes(); })
            .step(QStringLiteral("close the picker"), Loop::ofClass<CSelectSwathes>(),
                  [](QWidget* picker) { qobject_cast<QDialog*>(picker)->done(platform::IDCANCEL); });
    loop.step(QStringLiteral("Cancel in the editor"), Loop::is(dlg.get()), [&](QWidget*) {
        // Closing the picker must not have hidden or ended the editor.
        EXPECT_TRUE(dlg->isVisible());
        dlg->done(platform::IDCANCEL);
    });
    EXPECT_EQ(loop.run(*dlg), int(platform::IDCANCEL));
    // No modal window may be left over, since it would block input to the rest of the application.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A TEST_P body does not run without an instantiation. Here each one is repeated per database
// library, and the parameter also selects the library for the second connection in the test with
// another user.
INSTANTIATE_ON_BOTH_LIBRARIES(EditProject3DTest);

} // namespace
