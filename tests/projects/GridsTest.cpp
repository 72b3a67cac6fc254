// The 3D grids table: cells in readable units, country filters, delete, export titles, the selection tools
// and the display through a map view that records what it was asked to load.
#include "ProjectsFixture.h"

#include "app/AppCommands.h"
#include "app/CommandTable.h"
#include "app/EditorRequests.h"
#include "app/View.h"
#include "app/Windows.h"
#include "controls/ColumnsList.h"
#include "controls/Filter.h"
#include "controls/SelectOne.h"
#include "controls/SelectTxtFile.h"
#include "db/SqliteDB.h"
#include "geo/Geometry.h"
#include "projects/GridsListing.h"
#include "projects/Registration.h"
#include "projects/TableGrids.h"
#include "support/DbFixture.h"
#include "support/MenuBarCheck.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <cmath>

using projectstest::ProjectsTest;

namespace {

// A map view that loads 3D projects (or not) and records the requests of each reload.
class RecordingView : public app::View {
public:
    QWidget* widget() override { return &m_widget; }
    app::DisplayRequests& requests() override { return m_requests; }
    // The ids are copied at the moment of the call, so a test still sees what each reload asked
    // for when m_requests changes afterwards. With reloadResult false the request is recorded all
    // the same, which lets a test tell a refused reload from one that did not happen.
    bool ReloadDisplayedObjects() override {
        reloads.push_back(m_requests.m_projectIdsToDisplay3D);
        return reloadResult;
    }
    void ListLineCrossings(const QString&) override {}
    // Just one kind is ever accepted, and only while loads3D is true; a test clears the flag
    // before it opens the window, so the window meets such a view from the start.
    bool canLoad(app::ObjectKind kind) const override {
        return loads3D && kind == app::ObjectKind::Projects3D;
    }

    bool loads3D = true;
    bool reloadResult = true;
    // One entry per reload, holding project ids and not grid rowids. An empty outer vector means
    // that the map was not asked at all.
    std::vector<std::vector<std::int64_t>> reloads;

private:
    QWidget m_widget;
    app::DisplayRequests m_requests;
};

// Replaces the seeded grids with five whose rows differ in one respect each from the plain case,
// and installs the recording view before a window can open. The tests address grids by rowid,
// because the display order follows the project name and changes with filters and deletes.
class GridsTest : public ProjectsTest {
protected:
    void SetUp() override {
        // The base fixture must run first: the statements below need its database with the seeded
        // projects, countries and projections.
        ProjectsTest::SetUp();
        exec(QStringLiteral("DELETE FROM grids3d"));
        // Projection 3 carries the same name as projection 1, EOV, but another id and country.
        // Grid 5 uses it, so code that compares projections by name would take the two for one.
        exec(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (3,2,'EOV')"));
        // Lengths and coordinates are stored as integers in hundredths and angles in millionths of
        // a radian: 2500 is shown as 25.00, 65000012 as 650000.12 and 1570796 as 1.570796.
        const QString insert = QStringLiteral(
            "INSERT INTO grids3d "
            "(xid,project_id,teruletnev,projection_id,nkm,numberofrecords,tracesperrecord,"
            "il_binsize,xl_binsize,origoeast,origonorth,il_easting,xl_easting,numberofbins,comment) VALUES ");
        // Grid 1 turns left and grid 2 right, grid 3 has angles more than half a turn apart, grid
        // 4 points to project 99, which has no row, and grid 5 uses the second EOV. The names
        // given here differ from those of the projects (Somogy against Somogy 3D), so the tests
        // can tell which of the two a cell shows.
        exec(insert +
             QStringLiteral("(1,3,'Zala',1,120,5000,2400,2500,1250,65000012,23000099,0,1570796,90000,''),"
                            "(2,11,'Somogy',2,80,100,50,2000,2000,10000,-500,0,-1570796,4000,''),"
                            "(3,4,'Hajdu',1,7,1,1,1000,3000,1,2,100000,-4612389,12,''),"
                            "(4,99,'Lost',1,5,1,1,2500,2500,100,100,500000,2070796,33,''),"
                            "(5,2,'Alfold',3,9,1,1,2500,2500,100,100,0,1570796,44,'')"));
        // The four corners of project 3 span inlines 10 to 200 and crosslines 5 to 80, which are
        // the ranges grid 1 must show together with the count 4.
        exec(QStringLiteral(
            "INSERT INTO poligons3d (project_id,inline,xline) VALUES (3,10,5),(3,200,5),(3,200,80),"
            "(3,10,80),(2,1,1)"));
        // Windows gets the bare pointer while the fixture keeps the ownership, so the view has to
        // outlive each window a test opens.
        m_view = std::make_unique<RecordingView>();
        app::Windows::setView(m_view.get());
    }
    void TearDown() override {
        // The pointer is taken back before m_view is destroyed with the fixture; otherwise Windows
        // would keep the address of a dead view into the next test.
        app::Windows::setView(nullptr);
        app::Windows::reset();
        ProjectsTest::TearDown();
    }

    // Calls OnInitDialog directly, so the list is filled on return without a modal loop and
    // without showing the window. A stored filter is applied here too, which the tests of the next
    // run rely on.
    std::unique_ptr<CTableGrids> openGrids() {
        auto window = std::make_unique<CTableGrids>(app());
        window->OnInitDialog();
        return window;
    }
    void pickCountry(const QString& rowid, const QString& name) {
        // Answers the country dialog that a later command opens, so it has to be called before
        // runCommand. The strings are captured by value because the handler runs after this
        // function has returned.
        m_ui.onModal<CSelectOne>([=](CSelectOne& dlg) {
            EXPECT_EQ(dlg.m_caption, QStringLiteral("Select country!"));
            EXPECT_EQ(dlg.m_table, QStringLiteral("countries"));
            dlg.m_rowid = rowid;
            dlg.m_value = name;
            return platform::IDOK;
        });
    }
    // Looks the grid up by its rowid cell and returns all its cells in column order, or an empty
    // list when the grid is not listed. The caller need not know where sorting has put the row.
    static QStringList gridRow(const CTableWindow& window, const QString& rowid) {
        for (int r = 0; r < window.list()->GetItemCount(); ++r) {
            if (window.list()->GetCellText(r, projects::GC_ROWID) != rowid) continue;
            QStringList cells;
            for (int c = 0; c < projects::GC_COUNT; ++c)
                cells.append(window.list()->GetCellText(r, c));
            return cells;
        }
        return {};
    }
    // The row number holds only until the list is next sorted, filled or shortened, so the tests
    // ask again after each such step. It is -1 for a grid that is not listed, which some tests
    // check for.
    static int gridDisplayRow(const CTableWindow& window, const QString& rowid) {
        for (int r = 0; r < window.list()->GetItemCount(); ++r)
            if (window.list()->GetCellText(r, projects::GC_ROWID) == rowid) return r;
        return -1;
    }

    std::unique_ptr<RecordingView> m_view;
};

TEST_P(GridsTest, EveryGridShowsItsCellsInReadableUnits) {
    auto window = openGrids();
    EXPECT_EQ(window->objectName(), QStringLiteral("308"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("3D grids  (5/5)"));
    // Sorted by project name, the marked column.
    EXPECT_EQ(window->sortColumn(), projects::GC_PROJECT);
    // The names come from the project rows and not from teruletnev: grid 2 was stored as Somogy
    // and shows Somogy 3D. Grid 4 has no project, so its empty name sorts first and gets the
    // initial selection.
    EXPECT_EQ(column(*window, projects::GC_PROJECT),
              QStringList({"", "Alföld", "Hajdú", "Somogy 3D", "Zala"}));
    EXPECT_EQ(window->list()->GetSelectedRows(), std::vector<int>{0});

    // The angle cells follow from the two stored angles. For grid 3 the difference is -4.612389 -
    // 0.1 = -4.712389 radians, about 270.000001 degrees in size, and less the half turn that
    // leaves 90.000001. Its hand is still LEFT, because turning 270 degrees to the right ends
    // where a quarter turn to the left does.
    const struct {
        const char* rowid;
        QStringList cells;
    } cases[] = {
        // A quarter turn to the left.
        {"1", {"1",         "Zala",     "1033",     "EOV",       "25.00",    "12.50", "650000.12",
               "230000.99", "0.000000", "1.570796", "89.999981", "1.570796", "LEFT",  "4",
               "10",        "200",      "5",        "80",        "90000",    "120",   "3"}},
        // A quarter turn to the right; no outline rows.
        {"2", {"2",     "Somogy 3D", "1113",      "GK",        "20.00",     "20.00", "100.00",
               "-5.00", "0.000000",  "-1.570796", "89.999981", "-1.570796", "RIGHT", "0",
               "",      "",          "",          "",          "4000",      "80",    "11"}},
        // Beyond half a turn the angle folds back.
        {"3", {"3",    "Hajdú",    "104X3",     "EOV",       "10.00",     "30.00", "0.01",
               "0.02", "0.100000", "-4.612389", "90.000001", "-4.712389", "LEFT",  "0",
               "",     "",         "",          "",          "12",        "7",     "4"}},
        // The project row is missing: only its name and number are empty.
        {"4", {"4",    "",         "",         "EOV",       "25.00",    "25.00", "1.00",
               "1.00", "0.500000", "2.070796", "89.999981", "1.570796", "LEFT",  "0",
               "",     "",         "",         "",          "33",       "5",     "99"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gridRow(*window, QString::fromLatin1(c.rowid)), c.cells) << c.rowid;
}

// The expected hand is worked out from the geometry function instead of being written down, so the
// label in the table and the placing of bins on the map cannot drift apart unnoticed.
TEST(GridHand, RightIsTheGridThatIlXlToEastNorthBuildsFromTheCrosslineAngle) {
    const std::pair<double, double> angles[] = {{0.0, 1.570796}, {0.0, -1.570796}, {0.1, -4.612389},
                                                {1.0, -0.5},     {-1.0, 3.5},      {0.3, 1.9}};
    for (const auto& [il, xl] : angles) {
        geo::BinGrid grid;
        grid.ilAngle = il;
        grid.xlAngle = xl;
        grid.ilBinSize = 25.0;
        grid.xlBinSize = 12.5;
        geo::RealPoint point;
        // One step of inline and none of crossline gives a point 12.5 away, the crossline bin
        // size. The comparison below takes it as an offset from zero, so the grid's origin has to
        // stay at zero.
        geo::IlXlToEastNorth(1, 0, point, grid);
        // Built from the inline angle, inline 1 lies at (-sin, cos) of it.
        const bool fromInlineAngle = std::fabs(point.x + 12.5 * std::sin(il)) < 1e-9 &&
                                     std::fabs(point.y - 12.5 * std::cos(il)) < 1e-9;
        EXPECT_EQ(projects::GridHand(il, xl),
                  fromInlineAngle ? QStringLiteral("LEFT") : QStringLiteral("RIGHT"))
            << il << " " << xl;
    }
    // Three quarters of a turn to the right is 270 degrees in size and must come out as 90, the
    // same folding that grid 3 shows in the table.
    EXPECT_NEAR(projects::GridAngleDegrees(0.0, -3.0 * M_PI / 2.0), 90.0, 1e-9);
}

TEST_P(GridsTest, TwoCountriesJoinedWithOrListBothAndTheNextRunStartsWithTheSecondAlone) {
    {
        // The block closes this window before the next one opens, so the second one can know of
        // the filter only through the saved settings.
        auto window = openGrids();
        pickCountry(QStringLiteral("2"), QStringLiteral("Austria"));
        // There is no condition in force yet, so the country alone is asked for. Austria has one
        // listed grid, number 5 through project 2.
        window->runCommand(CTableGrids::ID_FILTER_BYCOUNTRY);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("3D grids processed in Austria (1/5)"));
        pickCountry(QStringLiteral("1"), QStringLiteral("Hungary"));
        // With a condition in force the second country leads to a further dialog that asks how to
        // join the two. Its handler is queued after the country's, in the order in which the
        // command opens them.
        m_ui.onModal<CFilter>([](CFilter& dlg) {
            EXPECT_EQ(dlg.m_condition, QStringLiteral("processed in Austria"));
            EXPECT_EQ(dlg.m_newCondition, QStringLiteral("processed in Hungary"));
            return int(controls::FILTER_OR);
        });
        window->runCommand(CTableGrids::ID_FILTER_BYCOUNTRY);
        EXPECT_EQ(window->windowTitle(),
                  QStringLiteral("3D grids processed in Austria OR processed in Hungary (4/5)"));
        // Grid 4 stays out, since without a project row it belongs to no country. The rest is in
        // project-name order: Alföld, Hajdú, Somogy 3D, Zala.
        EXPECT_EQ(column(*window, projects::GC_ROWID), QStringList({"5", "3", "2", "1"}));
        // Only the newer of the two conditions is saved, not the joined one, which is why the next
        // window starts with Hungary and its three grids.
        EXPECT_EQ(platform::Profile::settingString(QStringLiteral("grids_condition_new")),
                  QStringLiteral("grids3d.project_id==projects.rowid AND projects.country_id='1'"));
        EXPECT_EQ(platform::Profile::settingInt(QStringLiteral("grids_filterix"), -1), 1);
    }
    auto next = openGrids();
    EXPECT_EQ(next->windowTitle(), QStringLiteral("3D grids processed in Hungary (3/5)"));

    // Unfiltered lists all, recounts and saves "Grids".
    exec(QStringLiteral("INSERT INTO grids3d (project_id) VALUES (6)"));
    // The new grid was stored after the window had opened with a total of 5, so a total of 6 shows
    // that the table was counted again.
    next->runCommand(CTableGrids::ID_FILTER_UNFILTERED);
    EXPECT_EQ(next->windowTitle(), QStringLiteral("3D grids  (6/6)"));
    EXPECT_EQ(platform::Profile::settingString(QStringLiteral("grids_conditionText_new")),
              QStringLiteral("Grids"));
}

TEST_P(GridsTest, AnEmptyTableListsNothingAndAStoredWritingConditionIsRefused) {
    exec(QStringLiteral("DELETE FROM grids3d"));
    auto empty = openGrids();
    EXPECT_EQ(empty->windowTitle(), QStringLiteral("3D grids  (0/0)"));
    EXPECT_TRUE(empty->list()->GetSelectedRows().empty());

    // Stores a condition that carries a second statement. Opening the window must report it and
    // must not run it, since a saved condition goes into the text of the query.
    projects::GridsFilter::keys().save(
        {QStringLiteral("1=1; DELETE FROM projects"), QStringLiteral("bad"), 1});
    m_ui.expectMessage(QStringLiteral("DELETE FROM projects"));
    auto window = openGrids();
    // The title lacks the text "bad": after the refusal the window goes on without a filter
    // instead of showing the name of one that is not applied.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("3D grids  (0/0)"));
    // The count of 11 seeded projects proves that the DELETE in the condition did not run.
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT count() FROM projects")), QStringLiteral("11"));
}

TEST_P(GridsTest, CancelInTheFillClosesTheWindowWithOk) {
    // Starts from an empty registry, so the window run below can only be the one that
    // registerProjects adds.
    app::Windows::reset();
    projects::registerProjects();
    ASSERT_TRUE(app::Windows::hasModal(app::ModalWindow::Grids));
    // The query's progress runs through, the fill's is cancelled at its second row.
    m_ui.cancelProgressAtStep(-1).cancelProgressAtStep(2);
    // The caller sees the same IDOK as after a display, so this result alone does not show that
    // grids were sent to the map.
    EXPECT_EQ(app::Windows::runModal(app::ModalWindow::Grids, nullptr), platform::IDOK);

    // Within a run, a cancelled refill ends the window too.
    auto window = openGrids();
    // The answers are used up in order, one per progress, so the pair has to be queued anew for
    // this refill. The -1 lets the query's progress pass; without it the cancel would hit the
    // query instead of the fill.
    m_ui.cancelProgressAtStep(-1).cancelProgressAtStep(2);
    window->runCommand(CTableGrids::ID_FILTER_UNFILTERED);
    EXPECT_EQ(window->result(), platform::IDOK);
}

TEST_P(GridsTest, TheGridsCommandRunsTheRegisteredWindow) {
    app::Windows::reset();
    app::CommandTable commands;
    app::AppCommands appCommands(nullptr);
    appCommands.registerIn(commands);
    // The command itself is known to the table, but with no window registered for it execute
    // returns false.
    EXPECT_FALSE(commands.execute(app::AppCommands::ID_GRIDS));
    projects::registerProjects();
    int runs = 0;
    m_ui.onModal<CTableGrids>([&runs](CTableGrids& window) {
        ++runs;
        // The list is checked inside the handler because the window exists only while it runs
        // modally; afterwards just the counter is left to look at.
        EXPECT_EQ(window.list()->GetItemCount(), 5);
        return int(platform::IDCANCEL);
    });
    // True means that the window ran, not that the person accepted it: the handler above returns
    // IDCANCEL.
    EXPECT_TRUE(commands.execute(app::AppCommands::ID_GRIDS));
    EXPECT_EQ(runs, 1);
}

TEST_P(GridsTest, DeleteRemovesOnlyTheGridAndSelectsTheRowAbove) {
    auto window = openGrids();
    CListCtrlEx& list = *window->list();
    // Row 0 is the grid of the missing project (4).
    ASSERT_EQ(list.GetCellText(0, projects::GC_ROWID), QStringLiteral("4"));
    // The question names the rowid and the project name, which is empty here because project 99
    // has no row. The row needs no selecting, as opening the window selected row 0.
    m_ui.expectMessage(QStringLiteral("Really want to delete 4 '' line?"), platform::IDYES);
    window->runCommand(CTableGrids::ID_EDIT_DELETE);
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT count() FROM grids3d WHERE rowid=4")),
              QStringLiteral("0"));
    EXPECT_EQ(list.GetItemCount(), 4);
    // There is no row above the first one, so the selection stays at 0, now on the grid that moved
    // up.
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{0});
    // The counts in the title are not renewed by a delete: they still say 5 of 5 while the list
    // holds four rows.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("3D grids  (5/5)"));

    // The grid of Zala goes; its outline stays; the row above it is selected.
    list.clearSelection();
    // Looked up after the first delete, because that one moved each row up. Zala is now row 3 and
    // row 2 must be selected once it is gone.
    const int zala = gridDisplayRow(*window, QStringLiteral("1"));
    list.SetItemSelected(zala, true);
    m_ui.expectMessage(QStringLiteral("Really want to delete 1 'Zala' line?"), platform::IDYES);
    window->runCommand(CTableGrids::ID_EDIT_DELETE);
    // The outline belongs to the project, not to the grid, so all four corner rows of project 3
    // have to survive.
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT count() FROM poligons3d WHERE project_id=3")),
              QStringLiteral("4"));
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{zala - 1});

    // No: nothing. A failed delete keeps the list.
    m_ui.expectMessage(QStringLiteral("Really want to delete"), platform::IDNO);
    window->runCommand(CTableGrids::ID_EDIT_DELETE);
    EXPECT_EQ(list.GetItemCount(), 3);
    // The trigger makes the database refuse the delete after the person has agreed. The row must
    // stay listed then, or the list would show something that the table does not.
    exec(
        QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON grids3d BEGIN SELECT RAISE(ABORT,'kept'); END"));
    m_ui.expectMessage(QStringLiteral("Really want to delete"), platform::IDYES);
    m_ui.expectMessage(QStringLiteral("kept"));
    window->runCommand(CTableGrids::ID_EDIT_DELETE);
    EXPECT_EQ(list.GetItemCount(), 3);
}

// Another copy of the program deletes the listed grid while the question is open and stores a new grid,
// which takes its id: the new grid stays, the delete names the listed one, and the list shows the file.
TEST_P(GridsTest, ADeleteLeavesTheGridAnotherCopyStoredUnderTheListedId) {
    CSqliteDB other(QString::fromLatin1(GetParam()));
    // This flag is what sets the connection apart from the one in the next test, which keeps the
    // default and counts as the program's own.
    other.m_countsOwnCommits = false; // another copy of the program, in a process of its own
    ASSERT_EQ(other.Open(app().m_seismicDatabase, QString()), 0) << other.m_errorText.toStdString();
    auto window = openGrids();
    CListCtrlEx& list = *window->list();
    list.clearSelection();
    list.SetItemSelected(gridDisplayRow(*window, QStringLiteral("5")), true);
    // The callback runs while the question is open, after the row was chosen and before anything
    // is deleted. A delete by rowid alone would then hit Zala-new, so a second message has to say
    // that nothing was deleted.
    m_ui.expectMessage(
            QStringLiteral("Really want to delete 5 '"), platform::IDYES,
            [&] {
                support::execOrFail(other, QStringLiteral("DELETE FROM grids3d WHERE rowid=5"));
                support::execOrFail(
                    other, QStringLiteral(
                               "INSERT INTO grids3d (xid,project_id,teruletnev,projection_id,numberofbins) "
                               "VALUES (5,3,'Zala-new',1,7)"));
            })
        .expectMessage(QStringLiteral("Nothing is deleted:\nGrid 5 '"));
    window->runCommand(CTableGrids::ID_EDIT_DELETE);
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT teruletnev FROM grids3d WHERE rowid=5")),
              QStringLiteral("Zala-new"));
    // Grid 5 was listed with project 2. Project 3 in the row shows that the list was read again
    // from the file after the refusal.
    EXPECT_EQ(gridRow(*window, QStringLiteral("5")).value(projects::GC_PROJECT_ID), QStringLiteral("3"));

    // Deleted there without a new grid: the row leaves the list, and nothing else is deleted.
    list.clearSelection();
    list.SetItemSelected(gridDisplayRow(*window, QStringLiteral("1")), true);
    m_ui.expectMessage(
            QStringLiteral("Really want to delete 1 'Zala' line?"), platform::IDYES,
            [&] { support::execOrFail(other, QStringLiteral("DELETE FROM grids3d WHERE rowid=1")); })
        .expectMessage(QStringLiteral("Nothing is deleted:\nGrid 1 'Zala'"));
    window->runCommand(CTableGrids::ID_EDIT_DELETE);
    EXPECT_EQ(gridDisplayRow(*window, QStringLiteral("1")), -1);
    // Grids 2, 3, 4 and the new 5 remain. Had the window gone on to delete a neighbour of the
    // vanished row, the count would be lower.
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT count() FROM grids3d")), QStringLiteral("4"));
}

// The person's own program moves the listed grid to another project, or deletes it, from another window
// (a connection of its own) while the question is open: the moved grid is still the one chosen and is
// deleted; the grid the program deleted itself is named without blaming anybody.
TEST_P(GridsTest, TheProgramsOwnChangeSinceTheListingIsNeverAnotherCopysAndAMovedGridIsDeleted) {
    CSqliteDB elsewhere(QString::fromLatin1(GetParam()));
    ASSERT_EQ(elsewhere.Open(app().m_seismicDatabase, QString()), 0) << elsewhere.m_errorText.toStdString();
    auto window = openGrids();
    CListCtrlEx& list = *window->list();
    list.clearSelection();
    list.SetItemSelected(gridDisplayRow(*window, QStringLiteral("5")), true);
    // Only the project changes, from 2 to 3, while the rowid still means the same grid. No second
    // message is expected, so the delete has to go through without an objection.
    m_ui.expectMessage(QStringLiteral("Really want to delete 5 '"), platform::IDYES, [&] {
        support::execOrFail(elsewhere, QStringLiteral("UPDATE grids3d SET project_id=3 WHERE rowid=5"));
    });
    window->runCommand(CTableGrids::ID_EDIT_DELETE);
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT count() FROM grids3d WHERE rowid=5")),
              QStringLiteral("0"));
    EXPECT_EQ(gridDisplayRow(*window, QStringLiteral("5")), -1);

    list.clearSelection();
    list.SetItemSelected(gridDisplayRow(*window, QStringLiteral("1")), true);
    m_ui.expectMessage(
            QStringLiteral("Really want to delete 1 'Zala' line?"), platform::IDYES,
            [&] { support::execOrFail(elsewhere, QStringLiteral("DELETE FROM grids3d WHERE rowid=1")); })
        .expectMessage(QStringLiteral("Nothing is deleted:\nGrid 1 'Zala': deleted since it was listed."));
    window->runCommand(CTableGrids::ID_EDIT_DELETE);
    EXPECT_EQ(gridDisplayRow(*window, QStringLiteral("1")), -1);
    // Goes through the messages of the whole test, since the wording that blames another copy must
    // not turn up in any of them.
    for (const QString& text : m_ui.messageTexts())
        EXPECT_FALSE(text.contains(QStringLiteral("another"))) << text.toStdString();
}

TEST_P(GridsTest, ExportTitlesNameTheFilter) {
    auto window = openGrids();
    pickCountry(QStringLiteral("1"), QStringLiteral("Hungary"));
    window->runCommand(CTableGrids::ID_FILTER_BYCOUNTRY);
    // The fill may leave a row selected. Clearing first makes the export cover exactly the one row
    // chosen here.
    window->list()->clearSelection();
    window->list()->SetItemSelected(0, true);
    // Queues one answer that accepts the column dialog as it initialises itself. Each export opens
    // the dialog anew, so this is called before every export command.
    const auto chooseAllColumns = [this] {
        m_ui.onModal<CColumnsList>([](CColumnsList& d) {
            d.OnInitDialog();
            d.OnOK();
            return d.result();
        });
    };
    // Reads the directory again on each call. The file name has a changing part, so the reports
    // are found by pattern and counted.
    const auto reports = [this] {
        return QDir(m_dir.path()).entryList({QStringLiteral("List_of_3D_grids_*.txt")});
    };
    chooseAllColumns();
    window->runCommand(CTableGrids::ID_EXPORT_SELECTED);
    ASSERT_EQ(reports().size(), 1);
    const QString selected =
        QString::fromUtf8(projectstest::fileBytes(QDir(m_dir.path()).filePath(reports().front())));
    // The 3 is the number of grids listed under the filter, not the 5 in the table.
    EXPECT_TRUE(selected.contains(QStringLiteral("3D grids processed in Hungary (selected from 3 grids)")));
    // Without this the second export would leave two files, and front() could pick the first
    // report again.
    QFile::remove(QDir(m_dir.path()).filePath(reports().front()));
    chooseAllColumns();
    window->runCommand(CTableGrids::ID_EXPORT_ALL);
    ASSERT_EQ(reports().size(), 1);
    const QString all =
        QString::fromUtf8(projectstest::fileBytes(QDir(m_dir.path()).filePath(reports().front())));
    EXPECT_TRUE(all.contains(QStringLiteral("3D grids processed in Hungary")));
    EXPECT_FALSE(all.contains(QStringLiteral("selected from")));

    // "From text file" asks for a file of grids, then lists what it selected.
    const QString names = m_dir.file(QStringLiteral("grids.txt"));
    {
        // The inner block closes the file at its end, so the line is on disk before the command
        // reads it.
        QFile file(names);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Zala\n");
    }
    m_ui.onModal<CSelectTxtFile>([&](CSelectTxtFile& dlg) {
        EXPECT_EQ(dlg.m_caption, QStringLiteral("Select text file containing grids!"));
        dlg.m_path = names;
        return platform::IDOK;
    });
    chooseAllColumns();
    window->runCommand(CTableGrids::ID_EXPORT_FROMTEXTFILE);
    // The one name in the file matches one grid, and the command leaves that grid selected in
    // place of the earlier choice.
    EXPECT_EQ(window->list()->GetSelectedCount(), 1);

    // The selection button's search by list names the rows "Grids".
    m_ui.onModal<CSelectTxtFile>([](CSelectTxtFile& dlg) {
        EXPECT_EQ(dlg.m_caption, QStringLiteral("Select text file containing Grids!"));
        return platform::IDCANCEL;
    });
    window->OnSelectFromTextFile();
}

TEST_P(GridsTest, FilterSelectedReadsEveryGridAndTheStepButtonCycles) {
    auto window = openGrids();
    pickCountry(QStringLiteral("1"), QStringLiteral("Hungary"));
    window->runCommand(CTableGrids::ID_FILTER_BYCOUNTRY);
    CListCtrlEx& list = *window->list();
    EXPECT_EQ(window->button(CTableWindow::IDC_SHOW_SELECTED)->text(),
              QStringLiteral("Click for selected rows!"));
    list.clearSelection();
    for (const char* rowid : {"5", "1"})
        list.SetItemSelected(gridDisplayRow(*window, QString::fromLatin1(rowid)), true);
    QPushButton* step = window->button(CTableWindow::IDC_SHOW_SELECTED);
    // The button visits the selected rows in display order and wraps round: with two rows the
    // third click is at the first again.
    for (const char* text : {"Alföld (1/2)", "Zala (2/2)", "Alföld (1/2)"}) {
        step->click();
        EXPECT_EQ(step->text(), QString::fromUtf8(text));
    }
    window->OnFilterSelected();
    // The rows now come by rowid, Zala before Alföld, and no longer by project name.
    EXPECT_EQ(column(*window, projects::GC_ROWID), QStringList({"1", "5"}));
    // The total is 5, although only three grids were listed under the country filter before: the
    // count is taken over the whole table.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("3D grids selected (2/5)"));
    // Each listed row is one of the chosen grids now, so the old selection is dropped and the
    // button falls back to its text for none.
    EXPECT_TRUE(list.GetSelectedRows().empty());
    EXPECT_EQ(step->text(), QStringLiteral("No selected items"));
}

TEST_P(GridsTest, CtrlEnterDisplaysTheSelectedGridsAndEnterAloneDoesNothing) {
    auto window = openGrids();
    ASSERT_TRUE(window->commandAction(CTableGrids::ID_DISPLAY_SELECTED)->isEnabled());
    CListCtrlEx& list = *window->list();
    list.clearSelection();
    for (const char* rowid : {"1", "3"})
        list.SetItemSelected(gridDisplayRow(*window, QString::fromLatin1(rowid)), true);
    // Enter alone must not reach the map. It is sent first, so that the single reload counted
    // below can only come from Ctrl+Enter.
    QTest::keyClick(window->list(), Qt::Key_Return);
    EXPECT_TRUE(m_view->reloads.empty());
    QTest::keyClick(window->list(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(m_view->reloads.size(), 1u);
    // In project-name order: Hajdú (4), Zala (3).
    EXPECT_EQ(m_view->reloads.front(), (std::vector<std::int64_t>{4, 3}));
    // A successful reload ends the window with IDOK; the refused reload in a later test leaves the
    // result at 0.
    EXPECT_EQ(window->result(), platform::IDOK);
}

TEST_P(GridsTest, TheProjectsAndGridsWindowsShowTheirMenuBarsWholeAboveTheControls) {
    // Both windows are held and destroyed through the base pointer, which relies on its virtual
    // destructor.
    std::unique_ptr<CTableWindow> windows[] = {openWindow(), openGrids()};
    for (const std::unique_ptr<CTableWindow>& window : windows) {
        window->show();
        support::ExpectMenuBarAboveControls(*window);
    }
}

TEST_P(GridsTest, ACancelledQuestionOrARefusedReloadKeepsTheWindowOpen) {
    auto window = openGrids();
    CListCtrlEx& list = *window->list();
    // The map shows GK: the EOV grid asks, and the question is cancelled.
    app().m_currentProjectionId = QStringLiteral("2");
    int asked = 0;
    // Stands in for the projection dialog. It counts its calls, so the test can tell a cancelled
    // question from a display that did not ask.
    app::Windows::provide<app::ProjectionQuestionFields>(
        [&asked](QWidget*, app::ProjectionQuestionFields& fields) {
            ++asked;
            EXPECT_EQ(fields.objectName, QStringLiteral("Zala"));
            return int(platform::IDCANCEL);
        });
    list.clearSelection();
    list.SetItemSelected(gridDisplayRow(*window, QStringLiteral("1")), true);
    window->runCommand(CTableGrids::ID_DISPLAY_SELECTED);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(m_view->reloads.empty());
    // The requests must stay empty too: an id left there by the cancelled command would be loaded
    // by the next reload made for another reason.
    EXPECT_TRUE(m_view->requests().m_projectIdsToDisplay3D.empty());
    // A result of 0 means that the window has not been ended.
    EXPECT_EQ(window->result(), 0);

    // Accepted but the map refuses: still open.
    app().m_currentProjectionId = QStringLiteral("1");
    // The map now shows projection 1, Zala's own, so the command gets as far as the reload and it
    // is the map that refuses.
    m_view->reloadResult = false;
    window->runCommand(CTableGrids::ID_DISPLAY_SELECTED);
    ASSERT_EQ(m_view->reloads.size(), 1u);
    EXPECT_EQ(window->result(), 0);

    // Nothing selected.
    list.clearSelection();
    m_ui.expectMessage(QStringLiteral("No grid is selected to display!"));
    window->runCommand(CTableGrids::ID_DISPLAY_SELECTED);
}

TEST_P(GridsTest, AGridIsCheckedWithItsOwnProjectionId) {
    auto window = openGrids();
    // The map shows the Austrian EOV (3); the grid of Alföld uses it, not the Hungarian EOV (1).
    app().m_currentProjectionId = QStringLiteral("3");
    window->list()->clearSelection();
    window->list()->SetItemSelected(gridDisplayRow(*window, QStringLiteral("5")), true);
    // No projection question is provided in this test, and the reload must come about without one.
    // Reading the id of the wrong EOV, 1 instead of 3, would make the grid look foreign to the
    // map.
    window->runCommand(CTableGrids::ID_DISPLAY_SELECTED);
    ASSERT_EQ(m_view->reloads.size(), 1u);
    EXPECT_EQ(m_view->reloads.front(), (std::vector<std::int64_t>{2}));
}

TEST_P(GridsTest, WithAViewThatCannotLoad3DProjectsTheDisplayCommandsAreDisabled) {
    m_view->loads3D = false;
    auto window = openGrids();
    EXPECT_FALSE(window->commandAction(CTableGrids::ID_DISPLAY_SELECTED)->isEnabled());
    EXPECT_FALSE(window->commandAction(CTableGrids::ID_DISPLAY_ALL)->isEnabled());
    // The shortcut has to obey the disabled command as well, or the keyboard would get round the
    // greyed menu.
    QTest::keyClick(window->list(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(m_view->reloads.empty());
    // The menus: the inert item, and Edit greyed without the edit right.
    EXPECT_TRUE(window->commandAction(CTableGrids::ID_FILTER_EMPTY)->text().isEmpty());
    EXPECT_EQ(window->menuBar()->objectName(), QStringLiteral("33400"));
    // Withdrawn before the second window is built, so this one opens without the edit right while
    // the first was opened with it.
    app().m_mayEdit = 0;
    auto readOnly = openGrids();
    EXPECT_FALSE(readOnly->menu(QStringLiteral("Edit"))->menuAction()->isEnabled());
    // Greying the menu is not enough: running the command by its id must be turned down too, and
    // false says that it did not run.
    EXPECT_FALSE(readOnly->runCommand(CTableGrids::ID_EDIT_DELETE));
}

// Runs each TEST_P above once per SQLite library; GetParam hands the library to the extra
// connections. The GridHand test needs no database and is a plain TEST that runs once.
INSTANTIATE_ON_BOTH_LIBRARIES(GridsTest);

} // namespace
