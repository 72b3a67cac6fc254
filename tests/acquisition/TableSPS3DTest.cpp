// The 3D acquisition projects table: listing with counts, filters, delete with its two transactions, the
// envelope builder and the map requests, on real files of both SQLite libraries in separated and united
// mode.
#include "AcquisitionTestSupport.h"

#include "acquisition/GlobalTableSps3D.h"
#include "acquisition/Sps3DListing.h"
#include "acquisition/TableSPS3D.h"
#include "app/SpsTableCheckFields.h"
#include "controls/Filter.h"
#include "sps/Envelope3D.h"
#include "support/MenuBarCheck.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

using namespace acquisition;
using acqtest::RecordingView;
using platform::IDCANCEL;
using platform::IDOK;
using platform::IDYES;
using sps::BuildEnvelope;
using sps::EnvelopePolygon;
using sps::EnvelopeVertex;
using sps::ReadReceiverLineEnds;

namespace {

// Projects 1 Alpha (Hungary, CGG, EOV) with three swathes, three receiver lines and an envelope of 7
// vertices; 2 Beta (France, Geo, L2) with one swath and receivers only coded "KL"; 3 Gamma (no country,
// CGG, EOV) without swathes.
class TableSPS3DTest : public acqtest::AcqAppTest {
protected:
    void SetUp() override {
        acqtest::AcqAppTest::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function only. Without this
        // check the code below would go on with an application that was not fully set up.
        if (HasFatalFailure()) return;
        // In united mode all projects share one SPS file, which is created here. In separated mode
        // each project has a file of its own, made by sps3() when it is first asked for.
        if (!separated()) {
            ASSERT_EQ(
                m_app->OpenSps3DDatabase(m_dir.file(QStringLiteral("sps3D.db")), db::SpsOpening::Create), 1);
        }
        // Gamma's country is stored as an empty text and not as NULL. The case that filters with a
        // cleared country picker depends on this.
        exec(
            QStringLiteral("INSERT INTO aprojects3D (xid,project,country_id,contractor_id,projection_id,year,"
                           "comment) VALUES (1,'Alpha',1,1,1,2001,'a'),(2,'Beta',2,2,3,2002,''),"
                           "(3,'Gamma','',1,1,2003,'')"));
        exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath) VALUES (11,1,'S1'),(12,1,'S2'),"
                            "(13,1,'S3'),(21,2,'T1')"));
        // One link goes to a swath of Alpha and one to a swath of Beta, so the delete case can
        // tell that only Alpha's link is removed.
        exec(QStringLiteral("INSERT INTO link3Dpps (project_id,swath_id) VALUES (5,11),(5,21)"));
        // A placeholder envelope of the points (0,0) to (6,6). None of them lies on a receiver, so
        // an envelope that was kept can be told from one that was built anew.
        for (int i = 0; i < 7; ++i)
            exec(QStringLiteral("INSERT INTO contoures3D VALUES (1,%1,%1)").arg(i));
        CSqliteDB& s1 = sps3(QStringLiteral("1"));
        // Lines 1..3 with points 101..140, 101..150 and 105..145 (times 100), written in scrambled order.
        const struct { int line, from, to; } lines[] = {{3, 105, 145}, {1, 101, 140}, {2, 101, 150}};
        for (const auto& l : lines)
            for (int p = l.to; p >= l.from; --p)
                point(s1, 1, 11, l.line * 100, p * 100, l.line * 1000 + p, l.line * 10000 + p, "G1");
        support::execOrFail(s1, QStringLiteral("INSERT INTO sources (aproject_id,id) VALUES (1,11)"));
        support::execOrFail(s1, QStringLiteral("INSERT INTO relations (aproject_id,id) VALUES (1,11)"));
        support::execOrFail(s1, QStringLiteral("INSERT INTO headers VALUES (1,11,'H00')"));
        CSqliteDB& s2 = sps3(QStringLiteral("2"));
        // Beta's only receiver is coded "KL". Such points are no line ends, so Beta has receivers
        // but no envelope can be built for it.
        point(s2, 2, 21, 100, 100, 1, 1, "KL");
    }

    // Makes the SPS file of a project the current one and returns it. The reference is to the
    // application's current database, so finish with it before calling this for another project:
    // in separated mode that call switches files.
    CSqliteDB& sps3(const QString& projectId) {
        // Made, where missing, by a full opening by its path (the cases store their figures first).
        if (!m_app->TrySwitchSps3DDatabase(projectId).ok() && m_app->MakeSps3DPath(projectId.toInt()) == 0)
            m_app->OpenSps3DDatabase(m_app->m_sps3DPath, db::SpsOpening::Create);
        return *m_app->m_sps3DDb;
    }
    // The arguments are not in the order of the table: the code is bound before the coordinates,
    // which come last in the list. The remaining columns receive fixed values that are the same
    // for each point.
    void point(CSqliteDB& db, std::int64_t project, std::int64_t swath, std::int64_t line,
               std::int64_t number, std::int64_t easting, std::int64_t northing, const char* code) {
        support::insertRow(db,
                           QStringLiteral("INSERT INTO receivers VALUES (?,?,?,?,1,?,0,0,0,0,0,?,?,0,1,1)"),
                           {project, swath, line, number, QString::fromLatin1(code), easting, northing});
    }
    // OnInitDialog is called directly, so the list is filled without the window being shown. A
    // case that needs real geometry has to call show() itself.
    std::unique_ptr<CTableSPS3D> open3D() {
        auto window = std::make_unique<CTableSPS3D>(app());
        window->OnInitDialog();
        return window;
    }
    static QStringList column3(const CTableSPS3D& w, int c) {
        QStringList cells;
        for (int r = 0; r < w.list()->GetItemCount(); ++r)
            cells.append(w.list()->GetCellText(r, c));
        return cells;
    }
    // Gives -1 for a project that is not listed. select3 hands the result on unchecked, so name
    // only projects that the present filter shows.
    static int rowOf3(const CTableSPS3D& w, const QString& rowid) {
        for (int r = 0; r < w.list()->GetItemCount(); ++r)
            if (w.list()->GetCellText(r, 0) == rowid) return r;
        return -1;
    }
    // Replaces the selection instead of adding to it. The order of the arguments does not matter
    // for the commands, which go by the order of the list.
    static void select3(CTableSPS3D& w, std::initializer_list<const char*> rowids) {
        w.list()->clearSelection();
        for (const char* id : rowids)
            w.list()->SetItemSelected(rowOf3(w, QString::fromLatin1(id)), true);
    }
    // Ordered by rowid, that is, by the order in which the vertices were written. The order is
    // part of the result, because it decides how the polygon runs. Each line of the text is
    // "easting|northing".
    QString envelope(int project) {
        return query(
            QStringLiteral("SELECT easting,northing FROM contoures3D WHERE project_id=%1 ORDER BY rowid")
                .arg(project));
    }
};

} // namespace

TEST_P(TableSPS3DTest, ListsProjectsWithTheirCounts) {
    auto w = open3D();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("3D acquisition projects  (3/3)"));
    QStringList cells;
    const int r = rowOf3(*w, QStringLiteral("1"));
    for (int c = 0; c < PC_COUNT; ++c)
        cells.append(w->list()->GetCellText(r, c));
    // The 3 is the number of Alpha's swathes and the 7 the number of its envelope vertices, both
    // counted from other tables.
    EXPECT_EQ(cells, QStringList({"1", "Alpha", "Hungary", "CGG", "2001", "3", "7", "EOV", "a"}));
    // A project without swathes or envelope shows "0" and not a blank cell. It must also not drop
    // out of the listing because the other tables hold nothing for it.
    EXPECT_EQ(w->list()->GetCellText(rowOf3(*w, QStringLiteral("3")), PC_SWATHES), QStringLiteral("0"));
    EXPECT_EQ(w->list()->GetCellText(rowOf3(*w, QStringLiteral("3")), PC_CONTOUR), QStringLiteral("0"));
    // Insert and Update open the project editor.
    EXPECT_TRUE(w->commandAction(CTableSPS3D::ID_EDIT_INSERT)->isEnabled());
    EXPECT_TRUE(w->commandAction(CTableSPS3D::ID_EDIT_UPDATE)->isEnabled());
}

TEST_P(TableSPS3DTest, TheAcquiredLinesAndProjectsWindowsShowTheirMenuBarsWhole) {
    std::unique_ptr<CTableWindow> windows[] = {openWindow(), open3D()};
    for (const std::unique_ptr<CTableWindow>& window : windows) {
        SCOPED_TRACE(window->metaObject()->className());
        // The window has to be shown first: Qt settles the layout of the menu bar and the controls
        // only then, and the check compares their positions.
        window->show();
        support::ExpectMenuBarAboveControls(*window);
    }
}

TEST_P(TableSPS3DTest, AnEmptyTableListsNothing) {
    exec(QStringLiteral("DELETE FROM aprojects3D"));
    auto w = open3D();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("3D acquisition projects  (0/0)"));
}

TEST_P(TableSPS3DTest, FiltersJoinAsked) {
    // No clients at all: the filtered projects are still listed.
    exec(QStringLiteral("DELETE FROM clients"));
    // With the clients gone, no contractor name can be found for any project. The later filter by
    // contractor still works, because the picker's answer supplies both the id and the name.
    auto w = open3D();
    pick("countries", "1", "Hungary");
    w->OnFilterByCountry();
    EXPECT_EQ(column3(*w, PC_PROJECT), QStringList({"Alpha"}));
    // The second country takes the place of the first without a question, so Beta is listed and
    // not an empty intersection of the two.
    pick("countries", "2", "France");
    w->OnFilterByCountry();
    EXPECT_EQ(column3(*w, PC_PROJECT), QStringList({"Beta"}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("3D acquisition projects in France (1/3)"));

    pick("contractors", "2", "Geo");
    m_ui.onModal<CFilter>([](CFilter& dlg) {
        EXPECT_EQ(dlg.m_condition, QStringLiteral("in France projects"));
        EXPECT_EQ(dlg.m_newCondition, QStringLiteral("acquired by Geo projects"));
        return int(controls::FILTER_AND);
    });
    w->OnFilterByContractor();
    // Only the part that was there before is put in brackets. The question itself showed both
    // texts with "projects" added, which is not stored in the filter.
    EXPECT_EQ(w->filter().text, QStringLiteral("(in France) AND acquired by Geo"));
    EXPECT_EQ(column3(*w, PC_PROJECT), QStringList({"Beta"}));

    // Reload lists the same rows and asks nothing.
    EXPECT_TRUE(w->runCommand(CTableSPS3D::ID_RELOAD));
    // No dialog answer is queued for the reload, so a filter question would show up as an
    // unexpected dialog.
    EXPECT_EQ(w->filter().text, QStringLiteral("(in France) AND acquired by Geo"));
    EXPECT_EQ(column3(*w, PC_PROJECT), QStringList({"Beta"}));

    // The picker's Clear: the projects without a country.
    w->OnFilterUnfiltered();
    // An empty id and name stand for the picker's Clear. The filter then matches projects whose
    // country_id is the empty text, which is Gamma alone.
    pick("countries", "", "");
    w->OnFilterByCountry();
    EXPECT_EQ(w->filter().text, QStringLiteral("in "));
    EXPECT_EQ(column3(*w, PC_PROJECT), QStringList({"Gamma"}));
    // By projection and By year do nothing.
    EXPECT_TRUE(w->runCommand(CTableSPS3D::ID_FILTER_BYYEAR));
    // runCommand returns true, as the command is known, but the filter and the listed rows stay as
    // they are.
    EXPECT_TRUE(w->runCommand(CTableSPS3D::ID_FILTER_BYPROJECTION));
    EXPECT_EQ(column3(*w, PC_PROJECT), QStringList({"Gamma"}));
}

TEST_P(TableSPS3DTest, DeleteCascadesOverBothFiles) {
    auto w = open3D();
    select3(*w, {"1"});
    // Two questions must both be answered with yes, in this order, before anything is deleted. The
    // first names the project and its id.
    m_ui.expectMessage(QStringLiteral("Really want to delete Alpha '1' project?"), IDYES);
    m_ui.expectMessage(QStringLiteral("It is dengerous to delete SPS files!"), IDYES);
    w->OnDelete();
    EXPECT_EQ(column3(*w, PC_PROJECT), QStringList({"Beta", "Gamma"}));
    // Three counts are added up. None can be negative, so the sum is 0 only if the project, its
    // swathes and its envelope are all gone.
    EXPECT_EQ(
        query(QStringLiteral("SELECT (SELECT count() FROM aprojects3D WHERE rowid=1)+(SELECT count() FROM "
                             "swathes WHERE aproject_id=1)+(SELECT count() FROM contoures3D WHERE "
                             "project_id=1)")),
        QStringLiteral("0"));
    EXPECT_EQ(query(QStringLiteral("SELECT swath_id FROM link3Dpps")), QStringLiteral("21"));
    // The same check for the four SPS tables, which lie in another database file. It goes through
    // sps3() to be sure that Alpha's file is the current one.
    EXPECT_EQ(
        acqtest::dump(sps3(QStringLiteral("1")),
                      QStringLiteral("SELECT (SELECT count() FROM receivers WHERE aproject_id=1)+(SELECT "
                                     "count() FROM sources WHERE aproject_id=1)+(SELECT count() FROM "
                                     "relations WHERE aproject_id=1)+(SELECT count() FROM headers WHERE "
                                     "aproject_id=1)")),
        QStringLiteral("0"));

    // Without root rights the command stops at one message and asks no question. Beta stays, so
    // the list keeps its 2 rows.
    m_app->m_isRoot = 0;
    select3(*w, {"2"});
    m_ui.expectMessage(
        QStringLiteral("It is not adviced to delete SPS files. it can be deleted only by root.\nIf "
                       "it is wrong, you can replace it with the corrected SPS files."));
    w->OnDelete();
    EXPECT_EQ(w->list()->GetItemCount(), 2);
}

TEST_P(TableSPS3DTest, AFailingSwathDeleteKeepsTheMainAndTheSpsRows) {
    // The trigger makes the main database refuse the deletion of swathes, so the command fails
    // when part of its work may already be done. RAISE(ABORT) fails the statement, and undoing the
    // rest is left to the command.
    exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE DELETE ON swathes BEGIN SELECT RAISE(ABORT,'refused'); END"));
    auto w = open3D();
    select3(*w, {"1"});
    m_ui.expectMessage(QStringLiteral("Really want"), IDYES);
    m_ui.expectMessage(QStringLiteral("dengerous"), IDYES);
    m_ui.expectMessage(QStringLiteral("Nothing is deleted."));
    // The number of receivers is taken before the attempt. It is later checked not to be "0",
    // because comparing two empty tables would prove nothing.
    const QString spsRows = acqtest::dump(
        sps3(QStringLiteral("1")), QStringLiteral("SELECT count() FROM receivers WHERE aproject_id=1"));
    w->OnDelete();
    EXPECT_EQ(w->list()->GetItemCount(), 3);
    // The envelope and both links are still complete, so whatever was deleted before the refusal
    // has been rolled back.
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM contoures3D WHERE project_id=1")),
              QStringLiteral("7"));
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM link3Dpps")), QStringLiteral("2"));
    // The SPS rows and the project's main rows go together or not at all.
    EXPECT_NE(spsRows, QStringLiteral("0"));
    EXPECT_EQ(acqtest::dump(sps3(QStringLiteral("1")),
                            QStringLiteral("SELECT count() FROM receivers WHERE aproject_id=1")),
              spsRows);
}

TEST_P(TableSPS3DTest, TheEnvelopeRunsAroundTheLineEnds) {
    const auto built = BuildEnvelope(db(), sps3(QStringLiteral("1")), 1);
    ASSERT_TRUE(built) << built.message().toStdString();
    // Three lines with two ends each make 6 vertices, and the first is repeated to close the
    // polygon: 3 * 2 + 1 = 7.
    EXPECT_EQ(built->vertices, 7);
    // 101, 101, 105 in line order, then 145, 150, 140 back, then the first again.
    EXPECT_EQ(envelope(1), QStringLiteral("1101|10101\n2101|20101\n3105|30105\n3145|30145\n2150|20150\n"
                                          "1140|10140\n1101|10101"));
}

TEST_P(TableSPS3DTest, LineEndsSkipKlOnlyAndCountOnePointTwice) {
    CSqliteDB& s = sps3(QStringLiteral("3"));
    // Line 1: the smallest point coded "KL" is no end, "KL " is; line 2: one point; line 3: only "KL".
    point(s, 3, 31, 100, 100, 1, 1, "KL");
    point(s, 3, 31, 100, 200, 2, 2, "KL ");
    point(s, 3, 31, 100, 300, 3, 3, "G1");
    point(s, 3, 31, 200, 500, 5, 5, "G1");
    point(s, 3, 31, 300, 700, 7, 7, "KL");
    const auto ends = ReadReceiverLineEnds(s, 3);
    ASSERT_TRUE(ends);
    ASSERT_EQ(ends->lines.size(), 2u);
    EXPECT_EQ(ends->lines[0].first, (EnvelopeVertex{2, 2}));
    EXPECT_EQ(ends->lines[0].last, (EnvelopeVertex{3, 3}));
    // A line with a single usable point gives that point as both its first and its last end.
    EXPECT_EQ(ends->lines[1].first, (EnvelopeVertex{5, 5}));
    EXPECT_EQ(ends->lines[1].last, (EnvelopeVertex{5, 5}));
    EXPECT_EQ(EnvelopePolygon(ends->lines).size(), 5u);
}

TEST_P(TableSPS3DTest, CreatingEnvelopesMarksOnlyWrittenPolygons) {
    // Gamma gets a swath but no receivers, so it fails to give an envelope for another reason than
    // Beta, whose receivers are all coded "KL".
    exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath) VALUES (31,3,'G')"));
    // The 4th insert of Alpha's polygon fails: its old polygon stays and gets no "YES".
    exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON contoures3D WHEN (SELECT count() FROM contoures3D "
        "WHERE project_id=1)=3 BEGIN SELECT RAISE(ABORT,'refused'); END"));
    auto w = open3D();
    w->list()->selectAll();
    m_ui.expectMessage(QStringLiteral("refused"));
    m_ui.expectMessage(QStringLiteral("Creating envelop of 3D acquisition projects is finished!"));
    // The three projects fail in three ways: a refused insert, only "KL" points, and no receivers.
    // One failure does not stop the others, and the closing message names them all.
    m_ui.expectMessage(QStringLiteral("No envelope for 3 projects: Alpha, Beta, Gamma"));
    w->OnCreateEnvelopes();
    // The trigger fires when exactly 3 vertices are stored, so the 7 old ones had already been
    // removed by then. That they are back shows that removing and writing belong to one
    // transaction.
    EXPECT_EQ(envelope(1), QStringLiteral("0|0\n1|1\n2|2\n3|3\n4|4\n5|5\n6|6"));
    EXPECT_EQ(column3(*w, PC_CONTOUR), QStringList({"7", "0", "0"}));
    ASSERT_FALSE(m_ui.progresses().empty());
    EXPECT_EQ(m_ui.progresses().back()->titles(),
              QStringList({"Creating envelop of 3 3D acquisition projects"}));

    // With the trigger gone the same project succeeds, and neither a refusal nor a list of
    // projects without an envelope is expected.
    exec(QStringLiteral("DROP TRIGGER refuse"));
    select3(*w, {"1"});
    m_ui.expectMessage(QStringLiteral("Creating envelop of 3D acquisition projects is finished!"));
    EXPECT_TRUE(w->runCommand(CTableSPS3D::ID_ENVELOPE_SELECTED));
    EXPECT_EQ(w->list()->GetCellText(rowOf3(*w, QStringLiteral("1")), PC_CONTOUR), QStringLiteral("7"));
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM contoures3D WHERE project_id=1")),
              QStringLiteral("7"));
}

TEST_P(TableSPS3DTest, TheContourCellShowsTheVerticesStoredAfterEnvelopSelected) {
    // Beta's receivers are all coded KL: its old 4-vertex envelope goes and none is written.
    for (int i = 0; i < 4; ++i)
        exec(QStringLiteral("INSERT INTO contoures3D VALUES (2,%1,%1)").arg(i));
    auto w = open3D();
    // The 4 proves that the cell starts from the old envelope, so the "0" at the end has to come
    // from the command.
    ASSERT_EQ(w->list()->GetCellText(rowOf3(*w, QStringLiteral("2")), PC_CONTOUR), QStringLiteral("4"));
    select3(*w, {"2"});
    m_ui.expectMessage(QStringLiteral("Creating envelop of 3D acquisition projects is finished!"));
    m_ui.expectMessage(QStringLiteral("No envelope for 1 projects: Beta"));
    EXPECT_TRUE(w->runCommand(CTableSPS3D::ID_ENVELOPE_SELECTED));
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM contoures3D WHERE project_id=2")),
              QStringLiteral("0"));
    // The old envelope is removed even though no new one can be written. The cell must show the
    // stored number, not the one it had before.
    EXPECT_EQ(w->list()->GetCellText(rowOf3(*w, QStringLiteral("2")), PC_CONTOUR), QStringLiteral("0"));
    // The cell is what a fresh listing shows.
    auto fresh = open3D();
    EXPECT_EQ(column3(*w, PC_CONTOUR), column3(*fresh, PC_CONTOUR));
}

TEST_P(TableSPS3DTest, DisplaySpsRequestsTheSwathesOfAcceptedProjects) {
    RecordingView view;
    app::Windows::setView(&view);
    auto w = open3D();
    m_app->m_currentProjectionId = QStringLiteral("1");
    app::Windows::provide<app::ProjectionQuestionFields>([](QWidget*, app::ProjectionQuestionFields& fields) {
        // With this answer Beta, stored in projection 3, is accepted although the current
        // projection is 1. The program's current projection changes to 3 as well, which is checked
        // below.
        fields.choice = 2;
        return IDOK;
    });
    select3(*w, {"1", "2"});
    w->OnDisplaySps();
    EXPECT_EQ(view.reloads, 1);
    ASSERT_EQ(view.m_requests.m_spsProjects3D.size(), 2u);
    EXPECT_EQ(view.m_requests.m_spsProjects3D[1].project, QStringLiteral("Beta"));
    EXPECT_EQ(view.m_requests.m_spsProjects3D[1].project_id, 2);
    EXPECT_EQ(m_app->m_currentProjectionId, QStringLiteral("3"));
    EXPECT_TRUE(w->isHidden());
}

TEST_P(TableSPS3DTest, DisplaySpsCollectsBeforeHandingOver) {
    struct Keeping : RecordingView {
        // The swathes are copied during the call, so the checks see what the window had ready when
        // it asked for the reload, whatever becomes of the list afterwards.
        bool ReloadDisplayedObjects() override {
            ++reloads;
            swathes = m_requests.m_swathesToDisplay;
            return true;
        }
        std::vector<app::SwathRequest> swathes;
    } view;
    app::Windows::setView(&view);
    auto w = open3D();
    m_app->m_currentProjectionId = QStringLiteral("1");
    select3(*w, {"1", "3"});
    w->OnDisplaySps();
    // All three swathes are Alpha's, as Gamma has none. project_index 0 refers to the first entry
    // in the list of requested projects, so the two lists must be built together.
    ASSERT_EQ(view.swathes.size(), 3u);
    EXPECT_EQ(view.swathes[0].project_index, 0);
    EXPECT_EQ(view.swathes[2].swath_id, QStringLiteral("13"));
    EXPECT_EQ(view.swathes[2].swath, QStringLiteral("S3"));

    // A cancelled question leaves every list as it was.
    view.m_requests.m_spsProjects3D.clear();
    view.m_requests.m_swathesToDisplay.clear();
    // A leftover request for swath 99 shows whether the cancelled command touches the list. Beta's
    // other projection is what brings up the question.
    view.m_requests.m_swathesToDisplay.push_back({0, QStringLiteral("99"), QStringLiteral("X"), 1});
    app::Windows::provide<app::ProjectionQuestionFields>(
        [](QWidget*, app::ProjectionQuestionFields&) { return IDCANCEL; });
    select3(*w, {"1", "2"});
    w->OnDisplaySps();
    EXPECT_TRUE(view.m_requests.m_spsProjects3D.empty());
    ASSERT_EQ(view.m_requests.m_swathesToDisplay.size(), 1u);
    EXPECT_EQ(view.reloads, 1);

    // Gamma alone has nothing to display: the user gets a message, and the view is not asked to
    // reload again.
    select3(*w, {"3"});
    m_ui.expectMessage(QStringLiteral("The selected projects have no SPS!"));
    w->OnDisplaySps();
    EXPECT_EQ(view.reloads, 1);
}

TEST_P(TableSPS3DTest, EnvelopesWithoutRowsAreStillRequested) {
    struct Keeping : RecordingView {
        bool ReloadDisplayedObjects() override {
            ++reloads;
            // As with the swathes, the requested envelopes are copied at the moment of the reload.
            envelopes = m_requests.m_envelopeProjectsToDisplay3D;
            return true;
        }
        std::vector<app::SpsProjectRequest> envelopes;
    } view;
    app::Windows::setView(&view);
    auto w = open3D();
    m_app->m_currentProjectionId = QStringLiteral("1");
    // Gamma has no stored vertices and is still requested. An envelope, unlike a display of SPS
    // points, is not held back for lack of rows.
    select3(*w, {"3", "1"});
    w->OnDisplayEnvelopes();
    EXPECT_EQ(view.reloads, 1);
    ASSERT_EQ(view.envelopes.size(), 2u);
    // Sorted by project name first.
    EXPECT_EQ(view.envelopes[0].project, QStringLiteral("Alpha"));
    EXPECT_EQ(view.envelopes[1].project_id, 3);

    w->list()->clearSelection();
    // With nothing selected the command may be disabled and return false, or run and do nothing.
    // The check accepts both and fails only if it ran and the view was reloaded.
    EXPECT_FALSE(w->runCommand(CTableSPS3D::ID_DISPLAY_ENVELOPE_SELECTED) && view.reloads != 1);
    EXPECT_EQ(view.reloads, 1);
}

TEST_P(TableSPS3DTest, WithAViewThatCannotLoadThemTheDisplaysAreDisabled) {
    RecordingView view(false);
    app::Windows::setView(&view);
    auto w = open3D();
    // The commands for the selected and for all projects are both covered, because each of the
    // four has its own action to disable.
    for (int id : {CTableSPS3D::ID_DISPLAY_SPS_SELECTED, CTableSPS3D::ID_DISPLAY_SPS_ALL,
                   CTableSPS3D::ID_DISPLAY_ENVELOPE_SELECTED, CTableSPS3D::ID_DISPLAY_ENVELOPE_ALL})
        EXPECT_FALSE(w->commandAction(id)->isEnabled()) << id;
}

TEST_P(TableSPS3DTest, WalkAndFilterSelectedLeaveSettings) {
    auto w = open3D();
    select3(*w, {"1", "2", "3"});
    QStringList shown;
    for (int i = 0; i < 4; ++i) {
        w->OnShowNextSelected();
        shown.append(w->button(CTableWindow::IDC_SHOW_SELECTED)->text());
    }
    EXPECT_EQ(shown, QStringList({"Alpha (1/3)", "Beta (2/3)", "Gamma (3/3)", "Alpha (1/3)"}));
    // The saved filter is read before and after. Narrowing the list to selected projects must not
    // change it, although the title counts 2 of 3.
    const controls::TableFilter before = Sps3DFilter::keys().load();
    select3(*w, {"1", "3"});
    w->OnFilterSelected();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("3D acquisition projects selected (2/3)"));
    EXPECT_EQ(Sps3DFilter::keys().load(), before);
}

TEST_P(TableSPS3DTest, TheGlobalWindowIsRegistered) {
    acquisition::GlobalTableSps3D::registerAs(app::GlobalTable::Sps3D);
    ASSERT_TRUE(app::Windows::open(app::GlobalTable::Sps3D, nullptr));
    EXPECT_EQ(m_app->m_sps3DCreated, 1);
    ASSERT_NE(acquisition::GlobalTableSps3D::instance().window(), nullptr);
    EXPECT_EQ(acquisition::GlobalTableSps3D::instance().window()->listedCount(), 3);
    // The shared instance outlives this case, so the window is destroyed before the database goes,
    // and the created flag is set back after it.
    acquisition::GlobalTableSps3D::instance().DestroyWindow();
    m_app->m_sps3DCreated = 0;
}

TEST_P(TableSPS3DTest, CheckSpsTablesHandsOverTheSwathesOfTheSelectedProjects) {
    {
        auto w = open3D();
        // Nothing provides the check yet, so the command is disabled. This window is closed at the
        // end of the block, and a new one is opened once the provider is there.
        EXPECT_FALSE(w->commandAction(CTableSPS3D::ID_SPS_CHECK)->isEnabled());
    }
    std::vector<app::SpsTableCheckFields> runs;
    // The provider stands in for the check dialog and keeps a copy of the fields of each run, so
    // the handed-over values can be looked at after the command has returned.
    app::Windows::provide<app::SpsTableCheckFields>([&runs](QWidget*, app::SpsTableCheckFields& fields) {
        runs.push_back(fields);
        return IDOK;
    });
    auto w = open3D();
    ASSERT_TRUE(w->commandAction(CTableSPS3D::ID_SPS_CHECK)->isEnabled());
    w->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No selected 3D acqusition project!"));
    EXPECT_TRUE(w->runCommand(CTableSPS3D::ID_SPS_CHECK));
    // Without a selection the command must stop at the message and never reach the provider.
    EXPECT_TRUE(runs.empty());

    // The projects are selected in the order 2, 1, 3, but the swathes come in the order of the
    // list, and a project without swathes adds nothing and raises no message.
    select3(*w, {"2", "1", "3"});
    EXPECT_TRUE(w->runCommand(CTableSPS3D::ID_SPS_CHECK));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].mode, 3);
    // Alpha's three swathes, then Beta's; Gamma has none.
    EXPECT_EQ(runs[0].rowids, QStringList({"11", "12", "13", "21"}));
}

INSTANTIATE_ACQ_ON_BOTH_LIBRARIES(TableSPS3DTest);
