// The crossing report asked for from the processed-lines table: the hand-over file, the lines the view
// loads in place of the shown ones, the report file and the text editor, Cancel and the failures, on both
// SQLite builds.
#include "MapviewTestSupport.h"
#include "ViewTestSupport.h"

#include "app/EmptyView.h"
#include "app/MainFrame.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ReportFile.h"
#include "lines/GlobalTableLines.h"
#include "lines/LinesListing.h"
#include "lines/TableLines.h"
#include "mapview/Registration.h"
#include "mapview/zelmorView.h"
#include "support/AppFixture.h"
#include "support/SystemText.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include <cerrno>
#include <set>

using namespace mapview;
using mapviewtest::Cdp;

namespace {

// Runs the real table, view and database together; m_ui stands in for messages, progress windows
// and started programs and records them. The parameter is handed to openMain() to choose the
// library, so each test runs on both.
class Crossings : public support::AppFixtureOn<::testing::TestWithParam<const char*>> {
protected:
    Crossings() : AppFixtureOn({.windows = true}) {}

    // The order matters: the database is opened and seeded before the lookup caches are read, and
    // the view is fetched after the frame is made. A failed ASSERT here leaves m_view null.
    void SetUp() override {
        AppFixtureOn::SetUp();
        m_app->m_mayEdit = 1;
        m_app->m_isRoot = 1;
        // The test program's own path serves as the editor; the tests compare it with the recorded
        // program start.
        m_app->m_texteditor = QCoreApplication::applicationFilePath();
        openMain(QString::fromLatin1(GetParam()));
        ASSERT_TRUE(db().IsOpen());
        seed();
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
        mapviewtest::registerViews();
        makeFrame();
        m_view = mapviewtest::mapView();
        ASSERT_NE(m_view, nullptr);
    }

    // The table window is closed first, while the application and frame it was opened on still
    // exist.
    void TearDown() override {
        mapviewtest::closeLinesTable();
        AppFixtureOn::TearDown();
    }

    // Usable once openMain() has set the main database.
    CSqliteDB& db() { return *m_app->m_mainDb; }
    void exec(const QString& sql) { support::execOrFail(db(), sql); }

    // Lines 10 "EAST-WEST" and 12 "NORTH-SOUTH" cross once; 11 "NO-CDPS" has no CDPs; 20 "FAR-AWAY" crosses
    // nothing; 70000 "WIDE" crosses EAST-WEST at CDP 40000.
    void seed() {
        exec(QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES (1,'Hungary','HU')"));
        exec(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV')"));
        exec(QStringLiteral("INSERT INTO projects (xid,project,projectnumber1,projectnumber2) VALUES "
                            "(3,'Pannon','2D',2019001)"));
        exec(QStringLiteral(
            "INSERT INTO lines (xid,line,project_id,country_id,projection_id,cdpcoords,"
            "processingtype_id) VALUES (10,'EAST-WEST',3,1,1,3,1),(11,'NO-CDPS',3,1,1,0,1),"
            "(12,'NORTH-SOUTH',3,1,1,2,1),(20,'FAR-AWAY',3,1,1,2,1),(70000,'WIDE',3,1,1,2,1)"));
        addCdps(10, {{1, 65000000, 24500000}, {2, 65010000, 24500000}, {3, 65020000, 24500000}});
        addCdps(12, {{21, 65012000, 24490000}, {23, 65012000, 24510000}});
        addCdps(20, {{1, 70000000, 20000000}, {2, 70010000, 20000000}});
        addCdps(70000, {{39999, 65003000, 24400000}, {40001, 65003000, 24600000}});
    }

    // The INSERT names no columns, so the values go in by position: line, CDP, easting, northing.
    void addCdps(RowId lineId, const std::vector<Cdp>& cdps) {
        for (const Cdp& c : cdps)
            support::insertRow(db(), QStringLiteral("INSERT INTO cdpcoords VALUES (?, ?, ?, ?)"),
                               {std::int64_t(lineId), std::int64_t(c.cdp), std::int64_t(c.easting),
                                std::int64_t(c.northing)});
    }

    // ASSERT cannot be used in a function that returns a value, so a failure is noted here and the
    // callers assert that the pointer is not null.
    CTableLines* openTable() {
        EXPECT_TRUE(app::Windows::open(app::GlobalTable::Lines, m_frame.get()));
        return lines::GlobalTableLines::instance().window();
    }

    // Keeps the order of the view's list, which is also the order of the report's blocks.
    std::vector<RowId> loadedLines() const {
        std::vector<RowId> ids;
        for (const MapLine2D& l : m_view->state().vL)
            ids.push_back(l.line_id);
        return ids;
    }

    QStringList reports() const {
        return QDir(m_dir.path()).entryList({QStringLiteral("crossings_*.txt")}, QDir::Files);
    }

    QString handOverPath() const { return QDir(m_dir.path()).filePath(QStringLiteral("coords2D.txt")); }

    // A file that cannot be opened is recorded as a failure and read as empty.
    QByteArray readFile(const QString& path) const {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    // The single report, its listing date masked, with "\n" line ends.
    QString reportText() {
        // The EXPECT does not leave the function, so the size is tested again before front() is
        // called.
        const QStringList names = reports();
        EXPECT_EQ(names.size(), 1);
        if (names.size() != 1) return QString();
        QString text = QString::fromUtf8(readFile(QDir(m_dir.path()).filePath(names.front())));
        // Looks for a line feed without a carriage return before it; this has to run before the
        // replacement below removes the carriage returns.
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // The whole row is replaced, together with its centring blanks, because the date changes
        // from run to run.
        QStringList rows = text.split(QLatin1Char('\n'));
        for (QString& row : rows)
            if (row.contains(QLatin1String("Listing date: "))) row = QStringLiteral("<date>");
        return rows.join(QLatin1Char('\n'));
    }

    // The result matches reportText(), with the date row masked. The database row passes its line
    // feed to CentredLine() as part of the text, while the rows above add theirs afterwards.
    QString header(const QString& title) const {
        return controls::CentredLine(title) + QLatin1Char('\n') + QStringLiteral("<date>\n") +
               controls::CentredLine(QStringLiteral("zelmor v. 6.6.0.29")) + QLatin1Char('\n') +
               controls::CentredLine(
                   QStringLiteral("%1 %2\n").arg(m_app->m_seismicDatabase, m_app->m_dbModificationTime)) +
               QStringLiteral("\n\n");
    }

    // Fixed at the minimum name width of 16, which holds as long as no seeded name is longer; the
    // longest now is NORTH-SOUTH with 11 characters.
    static QString columns() {
        return QStringLiteral(
            "line                    cdp crossing line           cdp    easting   northing\n\n");
    }

    CzelmorView* m_view = nullptr;
};

TEST_P(Crossings, SelectedLinesAreHandedOverLoadedAndReported) {
    CTableLines* table = openTable();
    ASSERT_NE(table, nullptr);
    // Something else is on the map before.
    m_view->requests().m_lineIdsToDisplay = {20};
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    ASSERT_EQ(loadedLines(), (std::vector<RowId>{20}));

    // Named in the reverse of the list order, so the file below shows that the list order decides.
    mapviewtest::selectLines(*table, {"NORTH-SOUTH", "EAST-WEST"});
    ASSERT_TRUE(table->commandAction(CTableLines::ID_CROSSINGS_SELECTED)->isEnabled());
    ASSERT_TRUE(table->runCommand(CTableLines::ID_CROSSINGS_SELECTED));

    // Rows from the top of the list down, sorted by name.
    EXPECT_EQ(readFile(handOverPath()), QByteArray("10\r\n12\r\n"));
    EXPECT_EQ(reportText(),
              header(QStringLiteral("2 selected lines")) + columns() +
                  QStringLiteral(
                      "EAST-WEST                 2 NORTH-SOUTH              22   650120.0   245000.0\n"
                      "NORTH-SOUTH              22 EAST-WEST                 2   650120.0   245000.0\n"));
    // The report opens in the text editor.
    ASSERT_EQ(m_ui.startedPrograms().size(), 1u);
    EXPECT_EQ(m_ui.startedPrograms().front().first, QCoreApplication::applicationFilePath());
    EXPECT_EQ(m_ui.startedPrograms().front().second,
              QStringList{QDir(m_dir.path()).filePath(reports().front())});
    // The chosen lines took the place of what was shown, and the extent covers them.
    EXPECT_EQ(loadedLines(), (std::vector<RowId>{10, 12}));
    EXPECT_EQ(m_view->state().vC.size(), 5u);
    EXPECT_TRUE(m_view->state().m_lineIdsToDisplay.empty());
    EXPECT_EQ(m_view->state().m_minEasting, 65000000);
    EXPECT_EQ(m_view->state().m_maxNorthing, 24510000);
    // The loader's progress, then the report's.
    const auto& progresses = m_ui.progresses();
    ASSERT_GE(progresses.size(), 2u);
    const support::RecordingProgress& loading = *progresses[progresses.size() - 2];
    const support::RecordingProgress& reporting = *progresses.back();
    EXPECT_EQ(loading.titles(), QStringList{QStringLiteral("Reading CDP coordinates of 2 lines...")});
    EXPECT_EQ(reporting.titles(), QStringList{QStringLiteral("Computing line's crossings...")});
    EXPECT_EQ(reporting.upper(), 2);
    EXPECT_EQ(reporting.steps(), 2);
    EXPECT_TRUE(reporting.finished());
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_P(Crossings, AllListedLinesAreSelectedAndReported) {
    CTableLines* table = openTable();
    ASSERT_NE(table, nullptr);
    // One line is selected beforehand, to show that the command replaces the selection instead of
    // using it.
    mapviewtest::selectLines(*table, {"WIDE"});
    ASSERT_TRUE(table->runCommand(CTableLines::ID_CROSSINGS_ALL));

    // Every row stays selected.
    EXPECT_EQ(table->list()->GetSelectedCount(), 5);
    EXPECT_EQ(readFile(handOverPath()), QByteArray("10\r\n20\r\n11\r\n12\r\n70000\r\n"));
    // The title counts the five selected rows, but NO-CDPS was not loaded and has no block. WIDE
    // meets EAST-WEST at 1 * 3000 / 10000 + 1 + 0.5 = 1.8, so CDP 1, and has 2 * 100000 / 200000 +
    // 39999 + 0.5 = 40000.5 there, so CDP 40000. WIDE and NORTH-SOUTH are parallel.
    EXPECT_EQ(reportText(),
              header(QStringLiteral("5 selected lines")) + columns() +
                  QStringLiteral(
                      "EAST-WEST                 1 WIDE                  40000   650030.0   245000.0\n"
                      "                          2 NORTH-SOUTH              22   650120.0   245000.0\n"
                      "FAR-AWAY            no crossing\n"
                      "NORTH-SOUTH              22 EAST-WEST                 2   650120.0   245000.0\n"
                      "WIDE                  40000 EAST-WEST                 1   650030.0   245000.0\n"));
    EXPECT_EQ(loadedLines(), (std::vector<RowId>{10, 20, 12, 70000}));
}

TEST_P(Crossings, TheHandOverIsReadRowByRow) {
    // An empty row, a number followed by letters, a line without CDPs and a line given twice.
    QFile file(handOverPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The rows read as 10, 0, 12, 11 and 10 again, which leaves four different rowids.
    file.write("  10  \r\n\r\n12abc\r\n11\r\n10\r\n");
    file.close();
    // Called on the view directly, without the table; the title goes into the header as given.
    m_view->ListLineCrossings(QStringLiteral("lines of a project"));

    EXPECT_EQ(loadedLines(), (std::vector<RowId>{10, 12}));
    // Nothing was loaded earlier in this test, so the loader's progress is the first and the
    // report's the second.
    ASSERT_EQ(m_ui.progresses().size(), 2u);
    // Rowid 0 of the empty row is asked for too; it names no line.
    EXPECT_EQ(m_ui.progresses()[0]->titles(),
              QStringList{QStringLiteral("Reading CDP coordinates of 4 lines...")});
    EXPECT_EQ(reportText(),
              header(QStringLiteral("lines of a project")) + columns() +
                  QStringLiteral(
                      "EAST-WEST                 2 NORTH-SOUTH              22   650120.0   245000.0\n"
                      "NORTH-SOUTH              22 EAST-WEST                 2   650120.0   245000.0\n"));
}

TEST_P(Crossings, NoSelectedLineHasNoCoordinatesAndNoReport) {
    CTableLines* table = openTable();
    ASSERT_NE(table, nullptr);
    m_view->requests().m_lineIdsToDisplay = {20};
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    table->list()->clearSelection();
    // The expected message is announced before the command that raises it.
    m_ui.expectMessage(QStringLiteral("No coordinates of the selected lines!"));
    ASSERT_TRUE(table->runCommand(CTableLines::ID_CROSSINGS_SELECTED));

    // The file is still written, with no rows; reading it succeeds and leads to the message about
    // coordinates, not to an open error.
    EXPECT_EQ(readFile(handOverPath()), QByteArray());
    EXPECT_TRUE(reports().isEmpty());
    EXPECT_TRUE(m_ui.startedPrograms().empty());
    EXPECT_TRUE(loadedLines().empty());
}

TEST_P(Crossings, CancelInTheReportKeepsTheFinishedBlocksAndShowsThem) {
    CTableLines* table = openTable();
    ASSERT_NE(table, nullptr);
    mapviewtest::selectLines(*table, {"EAST-WEST", "NORTH-SOUTH"});
    // The cancel steps are queued and used up in the order in which progresses start, so the
    // loader needs an entry of its own before the report's.
    m_ui.cancelProgressAtStep(-1); // the loader reads on
    m_ui.cancelProgressAtStep(2);  // the report stops at its second line
    ASSERT_TRUE(table->runCommand(CTableLines::ID_CROSSINGS_SELECTED));

    // The block of EAST-WEST still names NORTH-SOUTH: both lines are loaded, and the cancel just
    // stops further blocks from being written.
    EXPECT_EQ(reportText(), header(QStringLiteral("2 selected lines")) + columns() +
                                QStringLiteral("EAST-WEST                 2 NORTH-SOUTH              22   "
                                               "650120.0   245000.0\n"));
    EXPECT_EQ(m_ui.startedPrograms().size(), 1u);
    EXPECT_TRUE(m_ui.progresses().back()->finished());
    EXPECT_EQ(loadedLines(), (std::vector<RowId>{10, 12}));
}

TEST_P(Crossings, CancelInTheLoaderReportsTheLinesReadSoFar) {
    CTableLines* table = openTable();
    ASSERT_NE(table, nullptr);
    mapviewtest::selectLines(*table, {"EAST-WEST", "NORTH-SOUTH"});
    m_ui.cancelProgressAtStep(2);
    ASSERT_TRUE(table->runCommand(CTableLines::ID_CROSSINGS_SELECTED));

    EXPECT_EQ(loadedLines(), (std::vector<RowId>{10}));
    // The title keeps the number of selected lines, though one was loaded; without its partner
    // EAST-WEST has no crossing.
    EXPECT_EQ(reportText(), header(QStringLiteral("2 selected lines")) + columns() +
                                QStringLiteral("EAST-WEST           no crossing\n"));
}

TEST_P(Crossings, AWorkingDirectoryThatCannotHoldTheHandOverIsAnOpenError) {
    CTableLines* table = openTable();
    ASSERT_NE(table, nullptr);
    m_view->requests().m_lineIdsToDisplay = {20};
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    // A file where the folder should be.
    const QString blocker = m_dir.file(QStringLiteral("not-a-folder"));
    // With a plain file in the middle of the path the open fails with ENOTDIR, not with ENOENT as
    // for a missing folder.
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    m_app->m_workingDirectory = blocker;
    mapviewtest::selectLines(*table, {"EAST-WEST", "NORTH-SOUTH"});
    const QString path = QDir(blocker).filePath(QStringLiteral("coords2D.txt"));
    m_ui.expectMessage(QStringLiteral("%1 file open error!\n%2").arg(path, support::systemText(ENOTDIR)));
    // The command counts as run even though it ends in an error message.
    ASSERT_TRUE(table->runCommand(CTableLines::ID_CROSSINGS_SELECTED));

    EXPECT_TRUE(m_ui.startedPrograms().empty());
    // Nothing reached the view.
    EXPECT_EQ(loadedLines(), (std::vector<RowId>{20}));
}

TEST_P(Crossings, AHandOverThatCannotBeReadIsAnOpenError) {
    m_view->requests().m_lineIdsToDisplay = {20};
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    // No command has written the hand-over file in this test, so the open fails with ENOENT.
    m_ui.expectMessage(
        QStringLiteral("%1 file open error!\n%2").arg(handOverPath(), support::systemText(ENOENT)));
    m_view->ListLineCrossings(QStringLiteral("title"));
    EXPECT_EQ(loadedLines(), (std::vector<RowId>{20}));
    EXPECT_TRUE(reports().isEmpty());
}

TEST_P(Crossings, OnlyAViewThatReportsCrossingsEnablesTheTableCommands) {
    EXPECT_TRUE(m_view->canListCrossings());
    // A local object that is registered as the current view further down, so the real view has to
    // be put back before this one goes out of scope.
    app::EmptyView empty;
    EXPECT_FALSE(empty.canListCrossings());

    CTableLines* table = openTable();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->commandAction(CTableLines::ID_CROSSINGS_ALL)->isEnabled());
    EXPECT_TRUE(table->commandAction(CTableLines::ID_CROSSINGS_SELECTED)->isEnabled());

    // Without a map view that writes the report the popup stays greyed.
    app::Windows::setView(&empty);
    // Built after the view was exchanged, so its commands start out against a view that cannot
    // write the report. A disabled command is also refused when run by its id.
    CTableLines modal(*m_app);
    EXPECT_FALSE(modal.commandAction(CTableLines::ID_CROSSINGS_ALL)->isEnabled());
    EXPECT_FALSE(modal.commandAction(CTableLines::ID_CROSSINGS_SELECTED)->isEnabled());
    EXPECT_FALSE(modal.runCommand(CTableLines::ID_CROSSINGS_SELECTED));
    // Reached even when one of the checks above fails, since EXPECT does not leave the test;
    // otherwise the application would keep a pointer to the destroyed local view.
    app::Windows::setView(m_view);
}

INSTANTIATE_ON_BOTH_LIBRARIES(Crossings);

} // namespace
