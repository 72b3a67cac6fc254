// The 3D acquisition project editor and its coordinate operations: opening states, picks, the projects
// window's Insert and Update, SPS insert and delete, SPS files, records, checks, swath edits, the map
// commands, conversion, distances, the line and point swap and the envelope, on real files of both SQLite
// libraries in separated and united mode.
#ifndef ZELMOR_SPS_TEST_DATA
#define ZELMOR_SPS_TEST_DATA ""
#endif
#include "AcquisitionTestSupport.h"
#include "sps/SpsTestSupport.h"

#include "acquisition/EditSPS3D.h"
#include "acquisition/Project3DOps.h"
#include "acquisition/Sps3DListing.h"
#include "acquisition/TableSPS3D.h"
#include "controls/ColorStatic.h"
#include "controls/Comment.h"
#include "geo/Convert.h"
#include "reference/ConvertProjection.h"
#include "sps/CheckSPSTables.h"
#include "sps/EditSwath.h"
#include "sps/ReadSPS3D.h"
#include "sps/SPSParam1.h"
#include "sps/ShowFiles.h"
#include "sps/TablePointRecords.h"
#include "sps/TableRelations.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <cmath>

using namespace acquisition;
using platform::IDCANCEL;
using platform::IDOK;
using platform::IDYES;

namespace {

// A view that loads every kind and keeps what each reload was asked for.
struct MapView : app::View {
    // There is no real map window behind this view, so code that asks for its widget has to cope
    // with null.
    QWidget* widget() override { return nullptr; }
    app::DisplayRequests& requests() override { return m_requests; }
    // The requested lists are copied before ClearRequests empties them, so a test can look at them
    // after the command has returned. The result is m_loads, which lets a test play a map that
    // could show nothing.
    bool ReloadDisplayedObjects() override {
        ++reloads;
        swathes = m_requests.m_swathesToDisplay;
        envelopes = m_requests.m_envelopeProjectsToDisplay3D;
        m_requests.ClearRequests();
        return m_loads;
    }
    void ListLineCrossings(const QString&) override {}
    bool canLoad(app::ObjectKind) const override { return true; }

    // The display commands fill these requests and then call for a reload. The 3D project list is
    // not copied by the reload; the display test reads it from here afterwards.
    app::DisplayRequests m_requests;
    std::vector<app::SwathRequest> swathes;
    std::vector<app::SpsProjectRequest> envelopes;
    // Tests compare this count before and after an action to tell whether a display was started at
    // all.
    int reloads = 0;
    // The answer of a reload. canLoad stays true whatever this holds, so a test can separate a map
    // that takes the kind but shows nothing from one that does not take it.
    bool m_loads = true;
};

// Project 1 "PROJ" (France, CGG, L2) with swathes 11 "1", 12 "2", 13 "3", receivers on lines 100..300,
// one source, a relation, a header and an envelope of 7 vertices; project 2 "Empty" without swathes.
class EditSPS3DTest : public acqtest::AcqAppTest {
protected:
    void SetUp() override {
        acqtest::AcqAppTest::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function. Without this return the
        // inserts below would run on a database that was not set up.
        if (HasFatalFailure()) return;
        // In united mode one 3D file serves the projects and is opened here. In separated mode
        // sps3() below makes project 1's file from its path.
        if (!separated()) {
            ASSERT_EQ(
                m_app->OpenSps3DDatabase(m_dir.file(QStringLiteral("sps3D.db")), db::SpsOpening::Create), 1);
        }
        // This gives Austria its one projection, which the country pick test needs to see a combo
        // with a single entry.
        exec(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (7,3,'AT1')"));
        // The base fixture loaded the lookup caches before AT1 was inserted, so they are loaded
        // again to include it.
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
        exec(
            QStringLiteral("INSERT INTO aprojects3D (xid,project,country_id,contractor_id,projection_id,year,"
                           "comment) VALUES (1,'PROJ',2,1,3,2001,'c'),(2,'Empty',1,2,1,2002,'')"));
        // The figures are picked up by several tests: the records add up to 10 + 20 + 5 = 35, and
        // the gaps average (25 + 50 + 0) / 3 = 25.
        exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath,numberofffids,gfpgap,comment) VALUES "
                            "(11,1,'1',10,25,'a'),(12,1,'2',20,50,''),(13,1,'3',5,0,'')"));
        // Two links point at swathes of project 1 and the third at swath 99, which no project here
        // has. Deleting the SPS files of project 1 must therefore leave exactly the third.
        exec(QStringLiteral("INSERT INTO link3Dpps (project_id,swath_id) VALUES (5,11),(6,12),(7,99)"));
        // Seven vertices differ from the 11 and the 5 that the rebuilt envelopes have below, so a
        // count tells whether the old polygon was kept, replaced or removed.
        for (int i = 0; i < 7; ++i)
            exec(QStringLiteral("INSERT INTO contoures3D VALUES (1,%1,%1)").arg(i));
        // The SPS rows go in after the swathes are in the main database, the order for which
        // sps3() has its fallback.
        CSqliteDB& s = sps3();
        for (int line = 1; line <= 3; ++line)
            for (int p = 1; p <= 3; ++p)
                point(s, QStringLiteral("receivers"), 1, 11, line * 10000, p * 10000,
                      line * 100000 + p * 1000, 200000000 + line * 1000 + p, "G1");
        // The source's line and point numbers differ, so a swap of the two shows. The relation
        // below holds the same pair and has to follow it.
        point(s, QStringLiteral("sources"), 1, 11, 100100, 205000, 60000000, 250000000, "E1");
        support::execOrFail(s, QStringLiteral("INSERT INTO relations (aproject_id,id,source_line_name,"
                                              "source_point_number) VALUES (1,11,100100,205000)"));
        support::execOrFail(s, QStringLiteral("INSERT INTO headers VALUES (1,11,'H00 header of 1')"));
    }

    CSqliteDB& sps3() {
        // Made, where missing, by a full opening by its path (the cases store their figures first).
        if (!m_app->TrySwitchSps3DDatabase(QStringLiteral("1")).ok() && m_app->MakeSps3DPath(1) == 0)
            m_app->OpenSps3DDatabase(m_app->m_sps3DPath, db::SpsOpening::Create);
        // The reference is to the 3D SPS database the application holds after the switch. Call
        // this again rather than keep the reference over a step that closes or switches that
        // database.
        return *m_app->m_sps3DDb;
    }
    QString spsDump(const QString& sql) { return acqtest::dump(sps3(), sql); }
    // Adds one row to receivers or sources, which share this column order. The statement names no
    // columns, so a change of the table's layout must be followed here. Numbers and coordinates
    // are in hundredths; index tells apart points that have the same line and number.
    void point(CSqliteDB& db, const QString& table, std::int64_t project, std::int64_t swath,
               std::int64_t line, std::int64_t number, std::int64_t easting, std::int64_t northing,
               const char* code, int index = 1) {
        support::insertRow(
            db, QStringLiteral("INSERT INTO %1 VALUES (?,?,?,?,?,?,0,0,0,0,0,?,?,0,1,1)").arg(table),
            {project, swath, line, number, std::int64_t(index), QString::fromLatin1(code), easting,
             northing});
    }
    // The editor as the projects window opens it for project 1.
    std::unique_ptr<CEditSPS3D> openProject() {
        // The fields are given as fixed text and not read from the project's row. A test that
        // changes the row first must set the matching fields itself, as the L1 test does with the
        // projection.
        auto dlg = std::make_unique<CEditSPS3D>(app());
        dlg->m_rowid = QStringLiteral("1");
        dlg->m_project = QStringLiteral("PROJ");
        dlg->m_countryName = QStringLiteral("France");
        dlg->m_countryId = QStringLiteral("2");
        dlg->m_contractorName = QStringLiteral("CGG");
        dlg->m_contractorId = QStringLiteral("1");
        dlg->m_projectionName = QStringLiteral("L2");
        dlg->m_projectionId = QStringLiteral("3");
        dlg->m_year = QStringLiteral("2001");
        dlg->m_comment = QStringLiteral("c");
        // The controls and the swath list are filled from the members here, so the members have to
        // be set before this call.
        dlg->OnInitDialog();
        return dlg;
    }
    // The numbers are positions in the swath list, not rowids: row 0 is swath 11 and row 2 is
    // swath 13 as long as the list is in the order of the fixture.
    static void selectRows(CEditSPS3D& dlg, std::initializer_list<int> rows) {
        dlg.list()->clearSelection();
        for (const int r : rows)
            dlg.list()->SetItemSelected(r, true);
    }
    // Sets an empty file as the text editor, so that the configured path exists. The commands that
    // show a listing need this before they run; what they start is then read back through
    // shownFile.
    void useEditor() {
        const QString editor = m_dir.file(QStringLiteral("editor"));
        spstest::writeAll(editor, QByteArray());
        m_app->m_texteditor = editor;
        m_app->SetEditorPaths();
    }
    // The text of the file the editor was last started on.
    QString shownFile() {
        // EXPECT reports the failure but does not stop the test, and back() on an empty list is
        // undefined, hence the separate return below.
        EXPECT_FALSE(m_ui.startedPrograms().empty());
        if (m_ui.startedPrograms().empty()) return QString();
        const QStringList& arguments = m_ui.startedPrograms().back().second;
        // The listing's path is the first argument of the started program. A start without
        // arguments gives an empty text, which then fails the caller's checks on the contents.
        return arguments.isEmpty() ? QString() : QString::fromUtf8(spstest::readAll(arguments.front()));
    }
    // The window is initialized but not shown. A test that finds it visible later knows that a
    // command showed it.
    std::unique_ptr<CTableSPS3D> openTable() {
        auto window = std::make_unique<CTableSPS3D>(app());
        window->OnInitDialog();
        return window;
    }
    // The projects window's Insert through the editor: a Hungarian project in HD72.
    void insertProject(CTableSPS3D& w, const QString& name) {
        // The handler is registered before the command is run, because the command opens the
        // editor modally and returns after it has closed.
        m_ui.onModal<CEditSPS3D>([name](CEditSPS3D& d) {
            EXPECT_TRUE(d.m_rowid.isEmpty());
            d.edit(CEditSPS3D::IDC_PROJECT)->setText(name);
            d.m_countryName = QStringLiteral("Hungary");
            d.m_countryId = QStringLiteral("1");
            // The country is set through the members and not through OnCountry, so the projection
            // combo has to be filled by hand before HD72 can be found in it.
            d.FillProjections(d.m_countryId);
            d.projectionCombo()->setCurrentIndex(d.projectionCombo()->findText(QStringLiteral("HD72")));
            // OnOK takes the typed name and the picked projection into the editor's members, from
            // which the window writes the row.
            d.OnOK();
            return int(IDOK);
        });
        // ASSERT leaves this helper and not the test that called it, so callers check the stored
        // row themselves.
        ASSERT_TRUE(w.runCommand(CTableSPS3D::ID_EDIT_INSERT));
    }
    // Finds a project by the rowid in column 0 and gives -1 when it is not listed. It hides the
    // base fixture's function of the same name, which takes the 2D window.
    static int rowOf(const CTableSPS3D& w, const QString& rowid) {
        for (int r = 0; r < w.list()->GetItemCount(); ++r)
            if (w.list()->GetCellText(r, 0) == rowid) return r;
        return -1;
    }
};

} // namespace

// Opening and picks --------------------------------------------------------------------------------

TEST_P(EditSPS3DTest, ANewProjectHasNoSpsOrCoordinatesAndTakesItsProjectionFromTheCountry) {
    // No m_rowid is set, which is what makes this a new project. There is nothing yet that SPS
    // files or coordinates could belong to, so both menus are off and their commands report that
    // they did not run.
    CEditSPS3D dlg(app());
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Edit 3D acquisition project"));
    EXPECT_FALSE(dlg.popup(CEditSPS3D::MENU_SPS)->isEnabled());
    EXPECT_FALSE(dlg.popup(CEditSPS3D::MENU_COORDINATES)->isEnabled());
    EXPECT_FALSE(dlg.runCommand(CEditSPS3D::ID_SPS_INSERT));
    EXPECT_FALSE(dlg.runCommand(CEditSPS3D::ID_COORDINATES_SWAP));
    EXPECT_EQ(dlg.list()->GetItemCount(), 0);
    EXPECT_EQ(dlg.projectionCombo()->count(), 0);
    EXPECT_EQ(dlg.valueLabel(CEditSPS3D::IDC_RECORDS)->text(), QStringLiteral("0"));

    // Typed text survives a pick; a country with one projection fills and disables the combo.
    dlg.edit(CEditSPS3D::IDC_PROJECT)->setText(QStringLiteral("Typed"));
    dlg.edit(CEditSPS3D::IDC_YEAR)->setText(QStringLiteral("1999"));
    dlg.commentEdit()->setPlainText(QStringLiteral("two\nlines"));
    // The answer to the selection dialog is queued first, since OnCountry opens that dialog and
    // waits for it.
    pick("countries", "3", "Austria");
    dlg.OnCountry();
    // OnCountry has to read the controls into the members before it writes the members back.
    // Otherwise the empty project name of the opening would replace the typed one.
    EXPECT_EQ(dlg.m_project, QStringLiteral("Typed"));
    EXPECT_EQ(dlg.edit(CEditSPS3D::IDC_PROJECT)->text(), QStringLiteral("Typed"));
    EXPECT_EQ(dlg.m_year, QStringLiteral("1999"));
    EXPECT_EQ(dlg.m_comment, QStringLiteral("two\nlines"));
    EXPECT_EQ(dlg.valueLabel(CEditSPS3D::IDC_COUNTRY)->text(), QStringLiteral("Austria"));
    // Austria has the single projection AT1 with id 7, so there is nothing to choose. Name and id
    // are set without the person touching the combo.
    EXPECT_EQ(dlg.projectionCombo()->count(), 1);
    EXPECT_FALSE(dlg.projectionCombo()->isEnabled());
    EXPECT_EQ(dlg.m_projectionName, QStringLiteral("AT1"));
    EXPECT_EQ(dlg.m_projectionId, QStringLiteral("7"));

    pick("contractors", "2", "Geo");
    dlg.OnContractor();
    EXPECT_EQ(dlg.m_contractorId, QStringLiteral("2"));
    EXPECT_EQ(dlg.valueLabel(CEditSPS3D::IDC_CONTRACTOR)->text(), QStringLiteral("Geo"));
    // The caption is built from the name as typed, although the project is not stored yet.
    m_ui.onModal<CComment>([](CComment& d) {
        EXPECT_EQ(d.m_caption, QStringLiteral("Comment on Typed acquired 3D project"));
        d.m_comment = QStringLiteral("it's new");
        return int(IDOK);
    });
    dlg.OnComment();
    // The apostrophe has to come through unchanged: quoting for SQL is a matter for the writing,
    // not for the text in the control.
    EXPECT_EQ(dlg.commentEdit()->toPlainText(), QStringLiteral("it's new"));
}

TEST_P(EditSPS3DTest, AnExistingProjectListsItsSwathesAndWithoutTheEditRightOnlyShows) {
    auto dlg = openProject();
    ASSERT_EQ(dlg->list()->GetItemCount(), 3);
    QStringList cells;
    for (int c = 0; c < CEditSPS3D::SW_COUNT; ++c)
        cells << dlg->list()->GetCellText(0, c);
    // The row is rowid, swath name and number of records, then four columns the fixture left NULL,
    // which show as empty cells, then the gap and the comment.
    EXPECT_EQ(cells, QStringList({"11", "1", "10", "", "", "", "", "25", "a"}));
    // The records label is the sum over the swathes, 10 + 20 + 5.
    EXPECT_EQ(dlg->valueLabel(CEditSPS3D::IDC_RECORDS)->text(), QStringLiteral("35"));
    EXPECT_EQ(dlg->projectionCombo()->currentText(), QStringLiteral("L2"));
    // The combo lists the projections of the project's country and no others: L2, L2E, L1 and L3
    // are the four of France.
    EXPECT_EQ(dlg->projectionCombo()->count(), 4);
    EXPECT_TRUE(dlg->projectionCombo()->isEnabled());
    EXPECT_TRUE(dlg->popup(CEditSPS3D::MENU_SPS)->isEnabled());

    // A second editor is opened after the right is taken away, because the controls are enabled or
    // disabled on opening.
    m_app->m_mayEdit = 0;
    auto readOnly = openProject();
    EXPECT_FALSE(readOnly->commandAction(CEditSPS3D::ID_SPS_INSERT)->isEnabled());
    EXPECT_FALSE(readOnly->commandAction(CEditSPS3D::ID_SPS_DELETE)->isEnabled());
    EXPECT_FALSE(readOnly->edit(CEditSPS3D::IDC_PROJECT)->isEnabled());
    EXPECT_FALSE(readOnly->commentEdit()->isEnabled());
    // A control without an accessor is found by its object name, which is its numeric id written
    // as text.
    EXPECT_FALSE(readOnly->findChild<QWidget*>(QString::number(CEditSPS3D::IDC_COUNTRY_LABEL))->isEnabled());
    // The envelope needs the edit right even though its item is not grey.
    EXPECT_FALSE(readOnly->runCommand(CEditSPS3D::ID_ENVELOPE_CREATE));
}

// The projects window -------------------------------------------------------------------------------

TEST_P(EditSPS3DTest, TheProjectsWindowInsertsAndUpdatesThroughTheEditor) {
    // Both halves go through the window's own commands, so they cover the way from the editor's
    // members to the stored row and back to the list.
    auto w = openTable();
    EXPECT_TRUE(w->commandAction(CTableSPS3D::ID_EDIT_INSERT)->isEnabled());
    EXPECT_TRUE(w->commandAction(CTableSPS3D::ID_EDIT_UPDATE)->isEnabled());
    insertProject(*w, QStringLiteral("O'Neil 3D"));
    // The fixture has projects 1 and 2, so the new one gets rowid 3. The apostrophe in its name
    // would end the SQL text early if it were put in unquoted.
    EXPECT_EQ(query(QStringLiteral("SELECT project,country_id,projection_id FROM aprojects3D WHERE rowid=3")),
              QStringLiteral("O'Neil 3D|1|2"));
    const int inserted = rowOf(*w, QStringLiteral("3"));
    ASSERT_GE(inserted, 0);
    EXPECT_EQ(w->list()->GetCellText(inserted, PC_PROJECT), QStringLiteral("O'Neil 3D"));
    // The new row is the one selected row after an insert, so a following Update or Delete acts on
    // it.
    EXPECT_EQ(w->list()->GetSelectedRows(), std::vector<int>{inserted});

    // Update: a combo change hands the new projection's id to the opener.
    w->list()->clearSelection();
    w->list()->SetItemSelected(rowOf(*w, QStringLiteral("1")), true);
    m_ui.onModal<CEditSPS3D>([this](CEditSPS3D& d) {
        EXPECT_EQ(d.m_rowid, QStringLiteral("1"));
        EXPECT_EQ(d.m_projectionId, QStringLiteral("3"));
        // The window passes on whether the project has swathes and an envelope; project 1 has
        // both.
        EXPECT_EQ(d.m_hasSwathes, 1);
        EXPECT_EQ(d.m_hasEnvelope, 1);
        // The flag is set before the editor opens. It stays 1 unless a display command clears it,
        // and the window shows itself again afterwards when it is still 1.
        EXPECT_EQ(m_app->m_reshowParent, 1);
        // The name alone is changed here. The id must follow it, since the row stores the id: L2E
        // is projection 4.
        d.projectionCombo()->setCurrentIndex(d.projectionCombo()->findText(QStringLiteral("L2E")));
        d.OnOK();
        return int(IDOK);
    });
    w->OnUpdate();
    EXPECT_EQ(query(QStringLiteral("SELECT projection_id FROM aprojects3D WHERE rowid=1")),
              QStringLiteral("4"));
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("1")), PC_PROJECTION), QStringLiteral("L2E"));
    // Nothing in this test shows the window, so it is OnUpdate that made it visible after the
    // editor closed.
    EXPECT_TRUE(w->isVisible());
}

// SPS ---------------------------------------------------------------------------------------------

TEST_P(EditSPS3DTest, AnSpsInsertRefillsTheListTheRecordsAndTheEnvelopeAtOnce) {
    QDir(m_dir.path()).mkpath(QStringLiteral("in"));
    const QString folder = m_dir.file(QStringLiteral("in"));
    std::string r;
    for (const char* line : {"10", "20"})
        for (const char* p : {"2001", "2002"})
            r += spstest::point21('R', line, p) + "\r\n";
    spstest::writeAll(QDir(folder).filePath(QStringLiteral("new.r9")), QByteArray::fromStdString(r));
    spstest::writeAll(QDir(folder).filePath(QStringLiteral("new.s9")),
                      QByteArray::fromStdString(spstest::point21('S', "10", "2001", "E1") + "\r\n"));
    spstest::writeAll(QDir(folder).filePath(QStringLiteral("new.x9")),
                      QByteArray::fromStdString(spstest::rel21("1", "2", "1", "2001", "2002") + "\r\n"));
    auto dlg = openProject();
    // The receiver file alone is named in the file dialog. The source and relation files have the
    // same stem and the same suffix digit, and that digit becomes the name of the swath, 9.
    m_ui.queueOpenFileNames({QDir(folder).filePath(QStringLiteral("new.r9"))});
    m_ui.onModal<CReadSPS3D>([](CReadSPS3D& d) {
        EXPECT_EQ(d.m_projectName, QStringLiteral("PROJ"));
        EXPECT_EQ(d.m_aprojectId, QStringLiteral("1"));
        // The steps are those of a person in the dialog. The status cell is read between the
        // import and the exit, while the list still exists.
        d.OnSelectFiles();
        d.InsertSpsFiles();
        EXPECT_EQ(d.list()->GetCellText(0, CReadSPS3D::COL_STATUS), QStringLiteral("inserted"));
        d.OnExit();
        return d.result();
    });
    ASSERT_TRUE(dlg->runCommand(CEditSPS3D::ID_SPS_INSERT));
    ASSERT_EQ(dlg->list()->GetItemCount(), 4);
    EXPECT_EQ(dlg->list()->GetCellText(3, CEditSPS3D::SW_SWATH), QStringLiteral("9"));
    // The new swath brings one source record, so the label goes from 35 to 36 without the editor
    // being opened again.
    EXPECT_EQ(dlg->valueLabel(CEditSPS3D::IDC_RECORDS)->text(), QStringLiteral("36"));
    EXPECT_EQ(dlg->m_hasSwathes, 1);
    EXPECT_EQ(dlg->m_hasEnvelope, 1);
    // The progress title proves that the envelope was computed anew as part of the insert, over
    // the 3 old and 2 new lines.
    EXPECT_EQ(m_ui.progresses().back()->titles(),
              QStringList{"Creating contoures of 5 receiver lines of project PROJ"});
    // Lines 100, 200, 300 of swath 11 and 10, 20 of the new swath: two ends each, and the first again.
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM contoures3D WHERE project_id=1")),
              QStringLiteral("11"));
}

TEST_P(EditSPS3DTest, DeleteSpsEmptiesBothFilesAndKeepsTheProject) {
    auto dlg = openProject();
    // The editor is open already when the root right changes, so this checks that the right is
    // looked at when the command runs.
    m_app->m_isRoot = 0;
    m_ui.expectMessage(
        QStringLiteral("It is not adviced to delete SPS files. it can be deleted only by root.\n"
                       "If it is wrong, you can replace it with the corrected SPS files."));
    // A refused command still counts as run, and so the result is true; that nothing was deleted
    // is seen from the list.
    ASSERT_TRUE(dlg->runCommand(CEditSPS3D::ID_SPS_DELETE));
    EXPECT_EQ(dlg->list()->GetItemCount(), 3);

    m_app->m_isRoot = 1;
    m_ui.expectMessage(QStringLiteral("Really want to delete SPS files of PROJ ?"), IDYES);
    ASSERT_TRUE(dlg->runCommand(CEditSPS3D::ID_SPS_DELETE));
    // The four SPS tables are in another database than the swathes and the envelope, so both are
    // queried. The name in the failure text tells which table kept rows.
    for (const char* table : {"receivers", "sources", "relations", "headers"})
        EXPECT_EQ(
            spsDump(QStringLiteral("SELECT count(*) FROM %1 WHERE aproject_id=1").arg(QLatin1String(table))),
            QStringLiteral("0"))
            << table;
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM swathes WHERE aproject_id=1")), QStringLiteral("0"));
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM contoures3D WHERE project_id=1")),
              QStringLiteral("0"));
    // The links of swathes 11 and 12 go with their swathes. The link to 99 belongs to no swath of
    // this project and stays.
    EXPECT_EQ(query(QStringLiteral("SELECT swath_id FROM link3Dpps")), QStringLiteral("99"));
    EXPECT_EQ(query(QStringLiteral("SELECT project FROM aprojects3D WHERE rowid=1")), QStringLiteral("PROJ"));
    EXPECT_EQ(dlg->list()->GetItemCount(), 0);
    EXPECT_EQ(dlg->valueLabel(CEditSPS3D::IDC_RECORDS)->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg->m_hasSwathes, 0);
    EXPECT_EQ(dlg->m_hasEnvelope, 0);
    // The menus have to follow the new state at once, as they would if the editor were opened on
    // an empty project.
    EXPECT_FALSE(dlg->commandAction(CEditSPS3D::ID_SPS_DELETE)->isEnabled());
    EXPECT_FALSE(dlg->commandAction(CEditSPS3D::ID_COORDINATES_DISTANCES)->isEnabled());
    EXPECT_FALSE(dlg->popup(CEditSPS3D::MENU_ENVELOPE)->isEnabled());
    EXPECT_FALSE(dlg->popup(CEditSPS3D::MENU_PROJECTION)->isEnabled());
    EXPECT_FALSE(dlg->runCommand(CEditSPS3D::ID_DISPLAY_SPS));
}

TEST_P(EditSPS3DTest, ADeleteRefusedBySwathesKeepsTheMainRows) {
    // The trigger makes the delete of the swathes fail inside SQLite. The envelope and the links
    // are deleted by the same operation, so they must come back when this step fails, whichever of
    // them was removed first.
    exec(QStringLiteral(
        "CREATE TRIGGER keep BEFORE DELETE ON swathes BEGIN SELECT RAISE(ABORT,'swathes are kept'); END"));
    auto dlg = openProject();
    m_ui.expectMessage(QStringLiteral("Really want to delete SPS files of PROJ ?"), IDYES);
    // The failure message has wording around SQLite's own error text, so any message is let
    // through and the last one is searched for the trigger's words.
    m_ui.allowUnexpectedMessages();
    dlg->OnDeleteSps();
    const QStringList texts = m_ui.messageTexts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.back().contains(QStringLiteral("swathes are kept"))) << texts.back().toStdString();
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM swathes WHERE aproject_id=1")), QStringLiteral("3"));
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM contoures3D WHERE project_id=1")),
              QStringLiteral("7"));
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM link3Dpps")), QStringLiteral("3"));
    // After the failure the editor still shows the stored state, and the command stays enabled so
    // that the delete can be repeated.
    EXPECT_EQ(dlg->list()->GetItemCount(), 3);
    EXPECT_TRUE(dlg->commandAction(CEditSPS3D::ID_SPS_DELETE)->isEnabled());
}

TEST_P(EditSPS3DTest, CreateSpsFilesWritesEverySwathInOneRun) {
    const QString out = m_dir.file(QStringLiteral("out"));
    QDir(m_dir.path()).mkpath(QStringLiteral("out"));
    CSqliteDB& s = sps3();
    // Swath 11 has SPS rows from the fixture. The other two get a receiver, a source and a
    // relation each, so that there is something to write for every swath.
    for (const std::int64_t swath : {12, 13}) {
        point(s, QStringLiteral("receivers"), 1, swath, 40000, 10000, 100000, 200000, "G1");
        point(s, QStringLiteral("sources"), 1, swath, 40000, 10000, 100000, 200000, "E1");
        support::insertRow(
            s,
            QStringLiteral("INSERT INTO relations (aproject_id,id,source_line_name,source_point_number)"
                           " VALUES (1,?,40000,10000)"),
            {swath});
    }
    auto dlg = openProject();
    // Counts how often the parameters are asked for: one answer has to serve all three swathes.
    int asked = 0;
    m_ui.onModal<CSPSParam1>([&](CSPSParam1& d) {
        ++asked;
        d.folderText()->setText(out);
        d.versionCombo()->setCurrentIndex(1);
        d.OnOK();
        return int(IDOK);
    });
    m_ui.onModal<CShowFiles>([](CShowFiles&) { return int(IDOK); });
    ASSERT_TRUE(dlg->runCommand(CEditSPS3D::ID_SPS_CREATE_FILES));
    EXPECT_EQ(asked, 1);
    // A file is named after the project, the letter of its kind and the swath name, as in PROJ.R2
    // for the receivers of swath 2. The list is a sample of kinds and swathes.
    for (const char* name : {"PROJ.R1", "PROJ.R2", "PROJ.R3", "PROJ.S1", "PROJ.X3"})
        EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QLatin1String(name)))) << name;
}

TEST_P(EditSPS3DTest, HeaderRecordsChecksAndSwathEdits) {
    // The header listing opens the text editor, so one has to be set first.
    useEditor();
    auto dlg = openProject();
    dlg->list()->clearSelection();
    // With no row selected these commands ask for no dialog and start no editor; each ends in the
    // message.
    for (const int command : {int(CEditSPS3D::ID_SPS_HEADER), int(CEditSPS3D::ID_SPS_RECEIVERS),
                              int(CEditSPS3D::ID_SPS_SOURCES), int(CEditSPS3D::ID_SPS_RELATIONS)}) {
        m_ui.expectMessage(QStringLiteral("No selected line!"));
        dlg->runCommand(command);
    }
    m_ui.expectMessage(QStringLiteral("No selected swath!"));
    dlg->runCommand(CEditSPS3D::ID_SPS_CHECK);

    // Row 0 is swath 11, the one swath the fixture gave a header record.
    selectRows(*dlg, {0});
    dlg->runCommand(CEditSPS3D::ID_SPS_HEADER);
    const QString header = shownFile();
    EXPECT_TRUE(header.contains(QStringLiteral("headertable"))) << header.toStdString();
    EXPECT_TRUE(header.contains(QStringLiteral("H00 header of 1\r\n"))) << header.toStdString();
    EXPECT_TRUE(QFileInfo(m_ui.startedPrograms().back().second.front())
                    .fileName()
                    .startsWith(QStringLiteral("haedertable_")));

    // The point table is the same dialog for receivers and sources, told apart by m_table. The id
    // is the swath's rowid 11, while the name shown is "1".
    m_ui.onModal<CTablePointRecords>([](CTablePointRecords& d) {
        EXPECT_EQ(d.m_dimension, QStringLiteral("3D"));
        EXPECT_EQ(d.m_table, QStringLiteral("sources"));
        EXPECT_EQ(d.m_id, QStringLiteral("11"));
        EXPECT_EQ(d.m_aprojectId, QStringLiteral("1"));
        EXPECT_EQ(d.m_projectName, QStringLiteral("PROJ"));
        EXPECT_EQ(d.m_swathName, QStringLiteral("1"));
        return int(IDOK);
    });
    dlg->runCommand(CEditSPS3D::ID_SPS_SOURCES);
    m_ui.onModal<CTableRelations>([](CTableRelations& d) {
        EXPECT_EQ(d.m_id, QStringLiteral("11"));
        return int(IDOK);
    });
    dlg->runCommand(CEditSPS3D::ID_SPS_RELATIONS);

    // The check takes several swathes. Their rowids are handed over through the application's
    // shared strings and not through the dialog, so rows 0 and 2 must arrive there as 11 and 13.
    selectRows(*dlg, {0, 2});
    m_ui.onModal<CCheckSPSTables>([this](CCheckSPSTables& d) {
        EXPECT_EQ(d.m_checkMode, 3);
        EXPECT_EQ(m_app->m_sharedStrings, QStringList({"11", "13"}));
        return int(IDOK);
    });
    dlg->runCommand(CEditSPS3D::ID_SPS_CHECK);

    selectRows(*dlg, {1});
    m_ui.onModal<CEditSwath>([](CEditSwath& d) {
        EXPECT_EQ(d.m_projectName, QStringLiteral("PROJ"));
        EXPECT_EQ(d.m_swathName, QStringLiteral("2"));
        // Both texts have an apostrophe, so the update must quote or bind the two of them. Row 1
        // is swath 12, whose row is read back below.
        d.m_swathName = QStringLiteral("O'Brien");
        d.m_comment = QStringLiteral("it's");
        return int(IDOK);
    });
    dlg->OnEditSwath();
    EXPECT_EQ(query(QStringLiteral("SELECT swath,comment FROM swathes WHERE rowid=12")),
              QStringLiteral("O'Brien|it's"));
    // The list row is updated along with the database row, without a refill by the test.
    EXPECT_EQ(dlg->list()->GetCellText(1, CEditSPS3D::SW_SWATH), QStringLiteral("O'Brien"));
    EXPECT_EQ(dlg->list()->GetCellText(1, CEditSPS3D::SW_COMMENT), QStringLiteral("it's"));
    // Without a selected row the editor opens empty and writes nothing.
    dlg->list()->clearSelection();
    m_ui.onModal<CEditSwath>([](CEditSwath& d) {
        EXPECT_TRUE(d.m_swathName.isEmpty());
        d.m_swathName = QStringLiteral("x");
        return int(IDOK);
    });
    dlg->OnEditSwath();
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM swathes WHERE swath='x'")), QStringLiteral("0"));
}

// Display and keys --------------------------------------------------------------------------------

TEST_P(EditSPS3DTest, DisplayCommandsAndTheCtrlThenEnterShortcut) {
    // The view is a local object known to the application by its address. It is taken out again at
    // the end of the test, before the object goes away.
    MapView view;
    app::Windows::setView(&view);
    {
        // Every block opens an editor of its own, because a display that succeeds closes the
        // editor.
        auto dlg = openProject();
        m_app->m_reshowParent = 1;
        ASSERT_TRUE(dlg->runCommand(CEditSPS3D::ID_DISPLAY_SPS));
        EXPECT_EQ(view.reloads, 1);
        ASSERT_EQ(view.swathes.size(), 3u);
        EXPECT_EQ(view.swathes[0].swath_id, QStringLiteral("11"));
        EXPECT_EQ(view.m_requests.m_spsProjects3D.back().project, QStringLiteral("PROJ"));
        // Clearing the flag tells the projects window to stay hidden, so that the map is not
        // covered.
        EXPECT_EQ(m_app->m_reshowParent, 0);
        EXPECT_EQ(dlg->result(), int(IDOK));
    }
    {
        auto dlg = openProject();
        m_app->m_reshowParent = 1;
        ASSERT_TRUE(dlg->runCommand(CEditSPS3D::ID_DISPLAY_ENVELOPE));
        ASSERT_EQ(view.envelopes.size(), 1u);
        EXPECT_EQ(view.envelopes[0].project_id, 1);
        // The envelope display leaves the flag set, which is the difference from the SPS display.
        // The last block follows it through to the projects window.
        EXPECT_EQ(m_app->m_reshowParent, 1);
        EXPECT_EQ(dlg->result(), int(IDOK));
    }
    {
        // A map that could show nothing keeps the editor open.
        view.m_loads = false;
        auto dlg = openProject();
        m_app->m_reshowParent = 1;
        dlg->OnDisplaySps();
        EXPECT_EQ(dlg->result(), 0);
        EXPECT_EQ(m_app->m_reshowParent, 1);
        view.m_loads = true;
    }
    {
        auto dlg = openProject();
        const int before = view.reloads;
        // keyClick presses and releases, so Ctrl is up again when Enter comes. The shortcut is the
        // two keys one after the other and not held together.
        QTest::keyClick(dlg->edit(CEditSPS3D::IDC_YEAR), Qt::Key_Control);
        QTest::keyClick(dlg->edit(CEditSPS3D::IDC_YEAR), Qt::Key_Return);
        EXPECT_EQ(view.reloads, before + 1);
        EXPECT_EQ(dlg->result(), int(IDOK));
    }
    {
        auto dlg = openProject();
        const int before = view.reloads;
        QTest::keyClick(dlg->edit(CEditSPS3D::IDC_YEAR), Qt::Key_Return);
        // Enter without Ctrl before it is plain OK: the editor closes with the same result but
        // asks the map for nothing.
        EXPECT_EQ(view.reloads, before);
        EXPECT_EQ(dlg->result(), int(IDOK));
    }
    {
        // Display from the projects window ends the window too; the envelope shows it again.
        auto w = openTable();
        w->show();
        w->list()->clearSelection();
        w->list()->SetItemSelected(rowOf(*w, QStringLiteral("1")), true);
        m_ui.onModal<CEditSPS3D>([](CEditSPS3D& d) {
            // The handler gives back the editor's own result, since the display command closes it
            // by itself.
            d.runCommand(CEditSPS3D::ID_DISPLAY_SPS);
            return d.result();
        });
        w->OnUpdate();
        EXPECT_FALSE(w->isVisible());
        // The window was hidden by the first display and is shown again, so that the second half
        // starts from the same state.
        w->show();
        m_ui.onModal<CEditSPS3D>([](CEditSPS3D& d) {
            d.runCommand(CEditSPS3D::ID_DISPLAY_ENVELOPE);
            return d.result();
        });
        w->OnUpdate();
        EXPECT_TRUE(w->isVisible());
    }
    app::Windows::setView(nullptr);
}

// Coordinate operations -----------------------------------------------------------------------------

TEST_P(EditSPS3DTest, ConvertingL2ToL2EMovesEveryNorthingByTheZonesDifference) {
    // Receivers and sources are read in one list of 9 + 1 rows, in hundredths. The conversion has
    // to move both tables, so one comparison covers them.
    const QString before = spsDump(QStringLiteral("SELECT easting,northing FROM receivers UNION ALL SELECT "
                                                  "easting,northing FROM sources"));
    auto dlg = openProject();
    // Cancel at the third point: nothing moves and the projection stays.
    m_ui.onModal<CConvertProjection>([](CConvertProjection& d) {
        d.m_outputZone = geo::LZ_L2E;
        return int(IDOK);
    });
    // By the third step two points have been converted, so the unchanged coordinates below show
    // that their updates were rolled back.
    m_ui.cancelProgressAtStep(3);
    dlg->ConvertProjectProjection();
    EXPECT_EQ(spsDump(QStringLiteral(
                  "SELECT easting,northing FROM receivers UNION ALL SELECT easting,northing FROM "
                  "sources")),
              before);
    // The name in the editor and the stored id must stay with the points, or a second attempt
    // would start from the wrong zone.
    EXPECT_EQ(dlg->m_projectionName, QStringLiteral("L2"));
    EXPECT_EQ(query(QStringLiteral("SELECT projection_id FROM aprojects3D WHERE rowid=1")),
              QStringLiteral("3"));

    m_ui.onModal<CConvertProjection>([](CConvertProjection& d) {
        EXPECT_EQ(d.m_lineName, QStringLiteral("PROJ"));
        EXPECT_EQ(d.m_currentProjection, QStringLiteral("L2"));
        // The dialog opens with the current zone as its output zone. OK without a choice is
        // therefore a conversion from L2 to L2, which the end of this test relies on.
        EXPECT_EQ(d.m_outputZone, geo::LZ_L2);
        d.m_outputZone = geo::LZ_L2E;
        return int(IDOK);
    });
    ASSERT_TRUE(dlg->runCommand(CEditSPS3D::ID_PROJECTION_CONVERT));
    EXPECT_EQ(
        spsDump(QStringLiteral("SELECT count(*) FROM (SELECT rowid,easting,northing FROM receivers UNION ALL "
                               "SELECT rowid,easting,northing FROM sources)")),
        QStringLiteral("10"));
    const QStringList old = before.split(QLatin1Char('\n'));
    const QStringList now = spsDump(QStringLiteral("SELECT easting,northing FROM receivers UNION ALL SELECT "
                                                   "easting,northing FROM sources"))
                                .split(QLatin1Char('\n'));
    ASSERT_EQ(old.size(), now.size());
    // Rows are paired by position, as both queries read the tables in the same order. The zones
    // differ by 2,000,000 m in northing, which is 200000000 in hundredths: the source goes from
    // 250000000 to 450000000. Eastings stay the same.
    for (int i = 0; i < old.size(); ++i) {
        EXPECT_EQ(now[i].section(QLatin1Char('|'), 0, 0), old[i].section(QLatin1Char('|'), 0, 0)) << i;
        EXPECT_EQ(now[i].section(QLatin1Char('|'), 1, 1).toLongLong() -
                      old[i].section(QLatin1Char('|'), 1, 1).toLongLong(),
                  200000000)
            << i;
    }
    EXPECT_EQ(dlg->m_projectionName, QStringLiteral("L2E"));
    EXPECT_EQ(dlg->m_projectionId, QStringLiteral("4"));
    EXPECT_EQ(query(QStringLiteral("SELECT projection_id FROM aprojects3D WHERE rowid=1")),
              QStringLiteral("4"));
    // The combo has to follow the conversion too, since OK takes the projection from it.
    EXPECT_EQ(dlg->projectionCombo()->currentText(), QStringLiteral("L2E"));

    // The same zone again changes nothing.
    const QString converted = spsDump(QStringLiteral("SELECT northing FROM receivers"));
    // The dialog is accepted as it opens, now with L2E on both sides. A second shift by 200000000
    // would show in the northings.
    m_ui.onModal<CConvertProjection>([](CConvertProjection&) { return int(IDOK); });
    dlg->ConvertProjectProjection();
    EXPECT_EQ(spsDump(QStringLiteral("SELECT northing FROM receivers")), converted);
}

// Between the editor's reading and the person's OK the project is deleted or given another projection, by
// another copy of the program or by this program from another window: nothing is converted, and only the
// other copy is named.
TEST_P(EditSPS3DTest, AConversionOfAProjectChangedSinceItWasReadNamesAnotherProgramOnlyForItsWrite) {
    // Each of the two changes, a delete and a new projection, is made once as another program and
    // once as this one. The messages differ just in whom they name.
    const struct {
        bool byOther;
        const char* write;
        const char* said;
    } cases[] = {
        {true, "DELETE FROM aprojects3D WHERE rowid=1",
         "Project PROJ was deleted by another program: nothing is converted."},
        {false, "DELETE FROM aprojects3D WHERE rowid=1",
         "Project PROJ was deleted since it was read: nothing is "
         "converted."},
        {true, "UPDATE aprojects3D SET projection_id=4 WHERE rowid=1",
         "Project PROJ is in L2E projection system now, not in L2: another program changed it since it was "
         "read. Its points are not converted."},
        {false, "UPDATE aprojects3D SET projection_id=4 WHERE rowid=1",
         "Project PROJ is in L2E projection system now, not in L2: it changed since it was read. Its points "
         "are not converted."},
    };
    // Kept to prove that each case starts from the same row, after the case before it deleted or
    // changed it.
    const QString stored = query(QStringLiteral("SELECT * FROM aprojects3D WHERE rowid=1"));
    const QString before = spsDump(QStringLiteral("SELECT easting,northing FROM receivers UNION ALL SELECT "
                                                  "easting,northing FROM sources"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        // Replaces the row if it is there and makes it anew with rowid 1 if it was deleted, so the
        // cases do not depend on their order.
        exec(QStringLiteral("INSERT OR REPLACE INTO aprojects3D (rowid,xid,project,country_id,contractor_id,"
                            "projection_id,year,comment) VALUES (1,1,'PROJ',2,1,3,2001,'c')"));
        ASSERT_EQ(query(QStringLiteral("SELECT * FROM aprojects3D WHERE rowid=1")), stored);
        // As the projects window opens it: marked before the project's row is read.
        const db::ListingMark readAt = db::MarkListing(db());
        auto dlg = openProject();
        // The mark tells the conversion from when on changes count. Without it the editor would
        // have no moment of reading to compare with.
        dlg->m_readAt = readAt;
        m_ui.onModal<CConvertProjection>([&](CConvertProjection& d) {
            // Another copy of the program, or another window of this one, on a connection of its own.
            CSqliteDB elsewhere(QString::fromLatin1(std::get<0>(GetParam())));
            // A connection that counts its own commits lets them be recognized as this program's.
            // With the flag off, the same write looks like that of another copy.
            elsewhere.m_countsOwnCommits = !c.byOther;
            EXPECT_EQ(elsewhere.Open(m_app->m_seismicDatabase, QString()), 0);
            // The write happens while the dialog is open, so it falls after the project was read
            // and before OK.
            support::execOrFail(elsewhere, QString::fromLatin1(c.write));
            d.m_outputZone = geo::LZ_L2E;
            return int(IDOK);
        });
        m_ui.expectMessage(QString::fromLatin1(c.said));
        dlg->ConvertProjectProjection();
        // Checked within the loop, so that a missing message is reported under the case it belongs
        // to.
        m_ui.verify();
        EXPECT_EQ(spsDump(QStringLiteral("SELECT easting,northing FROM receivers UNION ALL SELECT "
                                         "easting,northing FROM sources")),
                  before);
    }
}

TEST_P(EditSPS3DTest, AConversionIsPartOfTheEditAndAProjectionPickedAfterItIsStored) {
    auto w = openTable();
    w->list()->clearSelection();
    w->list()->SetItemSelected(rowOf(*w, QStringLiteral("1")), true);
    // The second handler is registered inside the first, because the conversion dialog opens while
    // the editor is still running.
    m_ui.onModal<CEditSPS3D>([this](CEditSPS3D& d) {
        // The conversion writes the project's projection (L2E) at once.
        m_ui.onModal<CConvertProjection>([](CConvertProjection& c) {
            c.m_outputZone = geo::LZ_L2E;
            return int(IDOK);
        });
        d.ConvertProjectProjection();
        EXPECT_EQ(query(QStringLiteral("SELECT projection_id FROM aprojects3D WHERE rowid=1")),
                  QStringLiteral("4"));
        // Then the person picks the projection the project had when the editor opened.
        d.projectionCombo()->setCurrentIndex(d.projectionCombo()->findText(QStringLiteral("L2")));
        // The id stored now is 4, but the editor was opened with 3. If the update compared the
        // pick with the value at opening, it would find L2 both times, write nothing and leave L2E
        // on the project.
        d.OnOK();
        return int(IDOK);
    });
    w->OnUpdate();
    EXPECT_EQ(query(QStringLiteral("SELECT projection_id FROM aprojects3D WHERE rowid=1")),
              QStringLiteral("3"));
}

TEST_P(EditSPS3DTest, AnL1ToL3PointAgreesWithProjAndOtherProjectionsAreRefused) {
    // PROJ 9.1.1: echo "780000 180000" | cs2cs -f %.4f EPSG:27561 EPSG:27563 gives 780767.1739 780793.6407.
    exec(QStringLiteral("UPDATE aprojects3D SET projection_id=5 WHERE rowid=1"));
    // The point of the reference run, 780000 m and 180000 m, in hundredths. All nine receivers get
    // it, so each of them must give the same answer.
    support::execOrFail(sps3(), QStringLiteral("UPDATE receivers SET easting=78000000, northing=18000000"));
    auto dlg = openProject();
    // openProject fills in L2, but the row was just set to L1. The editor has to agree with the
    // row, or the conversion would take the project for changed since it was read.
    dlg->m_projectionName = QStringLiteral("L1");
    dlg->m_projectionId = QStringLiteral("5");
    m_ui.onModal<CConvertProjection>([](CConvertProjection& d) {
        d.m_outputZone = geo::LZ_L3;
        return int(IDOK);
    });
    dlg->ConvertProjectProjection();
    const QStringList points =
        spsDump(QStringLiteral("SELECT easting,northing FROM receivers")).split(QLatin1Char('\n'));
    ASSERT_EQ(points.size(), 9);
    for (const QString& p : points) {
        // The reference easting 780767.1739 m is 78076717.39 in hundredths, stored as 78076717. A
        // difference of 1, one centimetre, is allowed for rounding.
        EXPECT_LE(std::llabs(p.section(QLatin1Char('|'), 0, 0).toLongLong() - 78076717), 1)
            << p.toStdString();
        // In the same way 780793.6407 m gives the northing 78079364.
        EXPECT_LE(std::llabs(p.section(QLatin1Char('|'), 1, 1).toLongLong() - 78079364), 1)
            << p.toStdString();
    }
    EXPECT_EQ(query(QStringLiteral("SELECT projection_id FROM aprojects3D WHERE rowid=1")),
              QStringLiteral("6"));

    // EOV is refused before a target zone is asked for, so no answer to the conversion dialog is
    // prepared here.
    dlg->m_projectionName = QStringLiteral("EOV");
    m_ui.expectMessage(QStringLiteral("'EOV' projection system can not be converted"));
    dlg->ConvertProjectProjection();
    // A target zone without a projections row is refused before a point moves.
    dlg->m_projectionName = QStringLiteral("L3");
    const QString kept = spsDump(QStringLiteral("SELECT easting,northing FROM receivers"));
    m_ui.onModal<CConvertProjection>([](CConvertProjection& d) {
        // The fixture's projections have no L4, so the project could not be given an id to match
        // its converted points.
        d.m_outputZone = geo::LZ_L4;
        return int(IDOK);
    });
    m_ui.expectMessage(QStringLiteral("'L4' projection system is not in the projections table!"));
    dlg->ConvertProjectProjection();
    EXPECT_EQ(spsDump(QStringLiteral("SELECT easting,northing FROM receivers")), kept);
}

TEST_P(EditSPS3DTest, DistancesBetweenIndexedPoints) {
    useEditor();
    CSqliteDB& s = sps3();
    // The receivers of the fixture have one index each and would form no pairs; the listing is to
    // hold just the points below.
    support::execOrFail(s, QStringLiteral("DELETE FROM receivers"));
    point(s, QStringLiteral("receivers"), 1, 11, 1230000, 12300, 100000, 200000, "G1", 1);
    point(s, QStringLiteral("receivers"), 1, 11, 1230000, 12300, 100300, 200400, "G1", 2);
    // Point 124 has a single index, so it has nothing to be measured against and gives no row.
    point(s, QStringLiteral("receivers"), 1, 11, 1230000, 12400, 100000, 200000, "G1", 1);
    // The stored numbers 12301 and 12399 are 123.01 and 123.99. They pair up because the whole
    // part is what counts, and the row shows 123. The distance is that of 6 m and 8 m, 10.
    point(s, QStringLiteral("receivers"), 1, 11, 4500000, 12301, 0, 0, "G1", 1);
    point(s, QStringLiteral("receivers"), 1, 11, 4500000, 12399, 600, 800, "G1", 2);
    auto dlg = openProject();
    ASSERT_TRUE(dlg->runCommand(CEditSPS3D::ID_COORDINATES_DISTANCES));
    const QString text = shownFile();
    EXPECT_TRUE(text.contains(QStringLiteral("Distances between indexed receiver points of project PROJ")));
    // The gap is the mean over the three swathes with the zero included: (25 + 50 + 0) / 3 = 25.
    EXPECT_TRUE(text.contains(QStringLiteral("calculated receiver gap: 25\r\n\r\n"))) << text.toStdString();
    EXPECT_TRUE(
        text.contains(QString::asprintf("%10s %10s %s %s %12s %12s %12s %12s %10s\r\n", "line", "point", "x",
                                        "x", "easting1", "northing1", "easting2", "northing2", "distance")));
    // The expected row is printed with the listing's own column widths, so the alignment is
    // checked along with the values. A blank line after it closes the line's group.
    EXPECT_TRUE(text.contains(QString::asprintf("%10d %10d %d %d %12.2f %12.2f %12.2f %12.2f %10d\r\n\r\n",
                                                12300, 123, 1, 2, 1000.0, 2000.0, 1003.0, 2004.0, 5)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::asprintf("%10d %10d %d %d %12.2f %12.2f %12.2f %12.2f %10d\r\n", 45000,
                                                123, 1, 2, 0.0, 0.0, 6.0, 8.0, 10)))
        << text.toStdString();
    // The title counts receiver lines, here 12300 and 45000, and not points or pairs.
    EXPECT_EQ(m_ui.progresses().back()->titles(), QStringList{"Processing 2 receiver lines..."});
    EXPECT_FALSE(text.contains(QStringLiteral("Elapsed time")));

    // A project without swathes has no gap to average.
    platform::NullProgress quiet;
    // The listing is called directly for project 2, without the editor. Its text has bare line
    // feeds, whereas the file shown above has CR and LF.
    const platform::Result<DistanceListing> none = IndexedPointDistances(db(), s, 2, 100, quiet);
    ASSERT_TRUE(none) << none.message().toStdString();
    EXPECT_TRUE(none->text.startsWith(QStringLiteral("calculated receiver gap: 0\n\n")));
}

TEST_P(EditSPS3DTest, SwappingSourceLineAndPointNumbersAndBack) {
    // Reads the pair from both tables in one list, so a swap that reached just one of them gives
    // two unlike rows.
    const QString sql = QStringLiteral("SELECT line_name,point_number FROM sources UNION ALL SELECT "
                                       "source_line_name,source_point_number FROM relations");
    const QString start = spsDump(sql);
    EXPECT_EQ(start, QStringLiteral("100100|205000\n100100|205000"));
    auto dlg = openProject();
    // Cancel in the relations pass: the sources swapped so far go back too.
    m_ui.cancelProgressAtStep(2);
    dlg->SwapSourceLinePoint();
    EXPECT_EQ(spsDump(sql), start);
    ASSERT_TRUE(dlg->runCommand(CEditSPS3D::ID_COORDINATES_SWAP));
    EXPECT_EQ(m_ui.progresses().back()->titles().front(),
              QStringLiteral("Replace line and point numbers..."));
    EXPECT_EQ(spsDump(sql), QStringLiteral("205000|100100\n205000|100100"));
    // Receiver lines keep their numbers; the swap is for sources and for the source side of the
    // relations.
    EXPECT_EQ(spsDump(QStringLiteral("SELECT DISTINCT line_name FROM receivers ORDER BY 1")),
              QStringLiteral("10000\n20000\n30000"));
    // A swap is its own inverse, so a second one gives back the starting numbers.
    dlg->SwapSourceLinePoint();
    EXPECT_EQ(spsDump(sql), start);
}

TEST_P(EditSPS3DTest, TheEnvelopeStartsAtTheFirstLineWithAPointNotCodedKL) {
    CSqliteDB& s = sps3();
    support::execOrFail(s, QStringLiteral("UPDATE receivers SET point_code='KL' WHERE line_name=10000"));
    auto dlg = openProject();
    ASSERT_TRUE(dlg->runCommand(CEditSPS3D::ID_ENVELOPE_CREATE));
    EXPECT_EQ(
        query(QStringLiteral("SELECT easting,northing FROM contoures3D WHERE project_id=1 ORDER BY rowid")),
        QStringLiteral("201000|200002001\n301000|200003001\n303000|200003003\n203000|200002003\n"
                       "201000|200002001"));
    EXPECT_EQ(dlg->m_hasEnvelope, 1);

    // Cancel while reading lines keeps the polygon; a project without a usable line loses it and is told.
    m_ui.cancelProgressAtStep(1);
    // The code is changed before the cancelled run, so that the run would have removed the polygon
    // had it gone on. The five vertices that remain show that the cancel came first.
    support::execOrFail(s, QStringLiteral("UPDATE receivers SET point_code='KL'"));
    dlg->CreateEnvelope3D();
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM contoures3D WHERE project_id=1")),
              QStringLiteral("5"));
    m_ui.expectMessage(QStringLiteral(
        "Project PROJ has no receiver line with a point not coded KL, so it has no envelope."));
    dlg->CreateEnvelope3D();
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM contoures3D WHERE project_id=1")),
              QStringLiteral("0"));
    // With the polygon gone the flag has to go as well, since the display of an envelope depends
    // on there being one.
    EXPECT_EQ(dlg->m_hasEnvelope, 0);
}

TEST_P(EditSPS3DTest, CommandsOverAMissingSpsFileKeepWhatIsStoredAndNameTheFile) {
    // In united mode all projects share one file, so the case of one project's file being away
    // does not arise.
    if (!separated()) GTEST_SKIP() << "only separated SPS files can be missing one by one";
    // The main database is used without its SPS folder: project 1's block file is not where it belongs.
    const QString blockFile = m_dir.file(QStringLiteral("3DSPS_00001_00010.db"));
    // The file is moved and not deleted, so that its rows can be counted again at the end of the
    // test.
    ASSERT_TRUE(QFile::rename(blockFile, blockFile + QStringLiteral(".away")));
    // One row holds all a refused command could have changed in the main database: the name, the
    // projection and the counts of swathes, vertices and links.
    const QString stored = QStringLiteral(
        "SELECT project, projection_id, (SELECT count(*) FROM swathes WHERE aproject_id=1), (SELECT count(*) "
        "FROM contoures3D WHERE project_id=1), (SELECT count(*) FROM link3Dpps) FROM aprojects3D WHERE "
        "rowid=1");
    const QString before = query(stored);
    ASSERT_EQ(before, QStringLiteral("PROJ|3|3|7|3"));
    const QString named = QStringLiteral("PROJ: SPS file missing (3DSPS_00001_00010.db)");
    // A command that updates begins with what was left alone, a delete ends with "Nothing is
    // deleted.", and a listing just names the file.
    const QString left = QStringLiteral("Not updated, left as they were:\n") + named;
    const QString notDeleted = named + QStringLiteral("\nNothing is deleted.");
    const struct {
        const char* name;
        int command;
        QString message;
    } cases[] = {
        // Listings read nothing and begin no report: an empty one would say the project has no records.
        {"distances between indexed points", CEditSPS3D::ID_COORDINATES_DISTANCES, named},
        {"header listing", CEditSPS3D::ID_SPS_HEADER, named},
        {"delete SPS", CEditSPS3D::ID_SPS_DELETE, notDeleted},
        {"envelope", CEditSPS3D::ID_ENVELOPE_CREATE, left},
        {"projection conversion", CEditSPS3D::ID_PROJECTION_CONVERT, left},
        {"source line and point swap", CEditSPS3D::ID_COORDINATES_SWAP, left},
    };
    for (const auto& c : cases) {
        // Opening the editor creates no file either.
        auto dlg = openProject();
        EXPECT_FALSE(QFile::exists(blockFile)) << c.name;
        // The header listing needs a selected row, or it would end in "No selected line!" before
        // it got to the file.
        selectRows(*dlg, {0});
        // This is the one message of the case. No question about deleting and no conversion dialog
        // is prepared, so the missing file has to be noticed before either is opened.
        m_ui.expectMessage(c.message);
        EXPECT_TRUE(dlg->runCommand(c.command)) << c.name;
        EXPECT_EQ(query(stored), before) << c.name;
        EXPECT_EQ(dlg->list()->GetItemCount(), 3) << c.name;
        EXPECT_FALSE(QFile::exists(blockFile)) << c.name;
        // No editor is started, so no report was shown. That is also why no text editor is set in
        // this test.
        EXPECT_TRUE(m_ui.startedPrograms().empty()) << c.name;
        m_ui.verify();
    }
    // The projects window's delete is refused the same way.
    auto w = openTable();
    w->list()->clearSelection();
    w->list()->SetItemSelected(rowOf(*w, QStringLiteral("1")), true);
    // The window would otherwise ask for a confirmation first. Here the refusal takes its place
    // and the project stays listed.
    m_ui.expectMessage(notDeleted);
    w->OnDelete();
    EXPECT_EQ(query(stored), before);
    EXPECT_NE(rowOf(*w, QStringLiteral("1")), -1);
    EXPECT_FALSE(QFile::exists(blockFile));
    // The rows stay in the real block file.
    ASSERT_TRUE(QFile::rename(blockFile + QStringLiteral(".away"), blockFile));
    // All 3 * 3 receivers are still there, which shows that the commands did not reach the rows by
    // some other way.
    EXPECT_EQ(spsDump(QStringLiteral("SELECT count(*) FROM receivers WHERE aproject_id=1")),
              QStringLiteral("9"));
}

TEST_P(EditSPS3DTest, AProjectInsertedInAFreshDatabaseIsDeletedAtOnceWithoutMakingAnSpsFile) {
    // A fresh database: no 3D project, and no 3D SPS file was ever made.
    const QString spsFile =
        m_dir.file(separated() ? QStringLiteral("3DSPS_00001_00010.db") : QStringLiteral("sps3D.db"));
    // The connection is closed before its file is removed. Otherwise SQLite would go on with an
    // open file that no longer has a name.
    m_app->m_sps3DDb->Close();
    ASSERT_TRUE(QFile::remove(spsFile));
    // SetUp has filled these tables. They are emptied so that no stored row suggests that SPS data
    // should exist.
    for (const char* table : {"aprojects3D", "swathes", "contoures3D", "link3Dpps"})
        exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    auto w = openTable();
    insertProject(*w, QStringLiteral("Typo 3D"));
    // The rowid is looked up by name, as it is SQLite that chooses it in the emptied table.
    const QString rowid = query(QStringLiteral("SELECT rowid FROM aprojects3D WHERE project='Typo 3D'"));
    ASSERT_FALSE(rowid.isEmpty());
    // Opening the editor on it makes no file either.
    m_ui.onModal<CEditSPS3D>([](CEditSPS3D& d) { return d.m_rowid.isEmpty() ? int(IDOK) : int(IDCANCEL); });
    // Update works on the row that the insert left selected. The editor is cancelled, so this step
    // tests the opening alone.
    w->OnUpdate();
    EXPECT_FALSE(QFile::exists(spsFile));

    w->list()->clearSelection();
    w->list()->SetItemSelected(rowOf(*w, rowid), true);
    // Both questions need a yes, in this order. A missing SPS file is no obstacle here, unlike in
    // the test before, because the project has no swathes whose rows could be left behind.
    m_ui.expectMessage(QStringLiteral("Really want to delete Typo 3D '%1' project?").arg(rowid), IDYES);
    m_ui.expectMessage(QStringLiteral("It is dengerous to delete SPS files!"), IDYES);
    w->OnDelete();
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM aprojects3D")), QStringLiteral("0"));
    EXPECT_EQ(rowOf(*w, rowid), -1);
    // The delete must not create the file just to find it empty.
    EXPECT_FALSE(QFile::exists(spsFile));
}

// Each test runs four times, for both libraries in united and in separated mode, with names ending
// such as sqlcipher_united. The test on a missing file skips its two united runs.
INSTANTIATE_ACQ_ON_BOTH_LIBRARIES(EditSPS3DTest);
