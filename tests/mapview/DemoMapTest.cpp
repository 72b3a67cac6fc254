// The demo as a new user meets it: the demo database, its CDP-coordinate file imported from the lines
// table, every listed line displayed; the main window's picture is kept as demo_map.png.
#include "ViewTestSupport.h"
#include "controls/ListCtrlEx.h"
#include "lines/ReadUKOOA.h"
#include "lines/TableLines.h"
#include "mapview/MapColors.h"
#include "projects/GlobalTableProjects.h"
#include "projects/Registration.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>

using namespace mapview;

namespace {

// Runs the real main window over a seeded demo database. If an assertion in SetUp fails,
// GoogleTest skips the test body but still calls TearDown, which therefore has to cope with
// windows that were never opened.
class DemoMap : public support::AppFixture {
protected:
    DemoMap() : support::AppFixture({.windows = true}) {}

    void SetUp() override {
        support::AppFixture::SetUp();
        m_app->m_mayEdit = 1;
        m_app->m_isRoot = 1;
        openMain(QString(), QStringLiteral("seismic.db"));
        QFile seed(QStringLiteral(ZELMOR_DEMO_DIR "/seed.sql"));
        ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
        // The seed has to run before the lookup caches are loaded, or they would be filled without
        // its rows.
        support::execOrFail(*m_app->m_mainDb, QString::fromUtf8(seed.readAll()));
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
        mapviewtest::registerViews();
        makeFrame();
        m_frame->resize(1200, 800);
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
        m_view = mapviewtest::mapView();
        ASSERT_NE(m_view, nullptr);
    }

    void TearDown() override {
        // The projects window exists only in the test that opens it. It is reached through a
        // shared instance and not held by the fixture, so it is destroyed here, before the base
        // class tears the application down.
        if (projects::GlobalTableProjects::instance().window())
            projects::GlobalTableProjects::instance().DestroyWindow();
        mapviewtest::closeLinesTable();
        m_app->m_pMainWnd = nullptr;
        support::AppFixture::TearDown();
    }

    // Ctrl+L on the map opens the lines table, and the demo file comes in through the CDP-coordinate
    // import in free mode.
    CTableLines* importDemoLines() {
        m_view->setFocus();
        QKeyEvent ctrlL(QEvent::KeyPress, Qt::Key_L, Qt::ControlModifier);
        // sendEvent delivers the key synchronously, so the table can be checked on the next line.
        QApplication::sendEvent(m_view, &ctrlL);
        CTableLines* table = lines::GlobalTableLines::instance().window();
        if (!table || !table->isVisible()) {
            // ADD_FAILURE with a return, because the ASSERT macros need a function returning void.
            // Callers must check for null.
            ADD_FAILURE() << "the lines table did not open";
            return nullptr;
        }
        // The handler is registered before the command that opens the dialog, since it has to be
        // in place when the modal loop would start.
        m_ui.onModal<CReadUKOOA>([this](CReadUKOOA& dialog) {
            dialog.SetCountry(QStringLiteral("1"), QStringLiteral("Hungary"));
            dialog.SetClient(QStringLiteral("1"), QStringLiteral("Demo Exploration Ltd."));
            EXPECT_EQ(dialog.m_projection, QStringLiteral("EOV"));
            // The file name is queued first because OnSelectFiles asks for it.
            m_ui.queueOpenFileNames({QStringLiteral(ZELMOR_DEMO_DIR "/demo_lines_eov.uko")});
            dialog.OnSelectFiles();
            dialog.OnInsertCoordinates();
            // Cancel only closes the dialog; OnInsertCoordinates has already brought the lines in,
            // as the count of 3 below confirms.
            return int(platform::IDCANCEL);
        });
        EXPECT_TRUE(table->runCommand(CTableLines::ID_UKOOA_INSERT));
        EXPECT_EQ(table->list()->GetItemCount(), 3);
        return table;
    }

    // Set near the end of SetUp, once the frame is on screen; null until then.
    CzelmorView* m_view = nullptr;
};

} // namespace

TEST_F(DemoMap, ImportedDemoLinesAreShownOnTheMap) {
    CTableLines* table = importDemoLines();
    ASSERT_NE(table, nullptr);
    // Asserted again because the helper's own check is not fatal and returns the table even with a
    // wrong count.
    ASSERT_EQ(table->list()->GetItemCount(), 3);

    ASSERT_TRUE(table->runCommand(CTableLines::ID_DISPLAY_ALL));
    EXPECT_FALSE(table->isVisible());
    ASSERT_EQ(m_view->state().vL.size(), 3u);
    ASSERT_EQ(m_view->state().vC.size(), 1200u);
    EXPECT_EQ(m_app->m_currentProjectionId, QStringLiteral("1"));

    const QImage window = m_frame->grab().toImage();
    const QString artifact =
        QDir(QStringLiteral(ZELMOR_TEST_ARTIFACTS)).filePath(QStringLiteral("demo_map.png"));
    // QImage::save does not create directories, so the artifact folder has to exist already.
    EXPECT_TRUE(window.save(artifact)) << artifact.toStdString();

    // Both ends of every line are drawn in the line colour.
    const QImage map = m_view->grab().toImage();
    const QColor lines = platform::toQColor(m_view->colors().color(MapColor::CdpLines));
    // Taken with the view unchanged since the grab, so the device positions match the pixels of
    // that picture. The view is grabbed by itself, not the frame, which keeps its own origin at
    // 0,0.
    const MapTransform t = m_view->PrepareTransform();
    // The 1200 points lie in vC line after line, 400 to each, so the ends are 0 and 399, 400 and
    // 799, 800 and 1199.
    for (const std::size_t i : {std::size_t(0), std::size_t(399), std::size_t(400), std::size_t(799),
                                std::size_t(800), std::size_t(1199)}) {
        const MapCdpPoint& cdp = m_view->state().vC[i];
        const MapPoint d = t.toDevice(MapPoint{cdp.easting, cdp.northing});
        EXPECT_EQ(map.pixelColor(d.x, d.y), lines) << "CDP " << cdp.cdpnumber;
    }
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_F(DemoMap, CtrlEnterOnTheDemoProjectShowsItsLines) {
    CTableLines* table = importDemoLines();
    ASSERT_NE(table, nullptr);
    // The table is closed before the project ids change underneath it, and the map can then be
    // filled only from the projects window.
    mapviewtest::closeLinesTable();
    // The demo lines become the lines of the demo's 2D project.
    support::execOrFail(*m_app->m_mainDb,
                        QStringLiteral("UPDATE lines SET project_id=(SELECT rowid FROM projects "
                                       "WHERE projectnumber1='2D-DEMO')"));

    projects::registerProjects();
    ASSERT_TRUE(app::Windows::open(app::GlobalTable::Projects, m_frame.get()));
    CTableProjects* window = projects::GlobalTableProjects::instance().window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    ASSERT_EQ(window->list()->GetItemCount(), 1);
    // The row is selected before the key is sent, as the shortcut acts on the chosen project.
    window->list()->SetItemSelected(0, true);
    window->list()->setFocus();
    QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QApplication::sendEvent(window->list(), &ctrlEnter);

    // No SPS question: the demo lines have no acquired lines.
    EXPECT_TRUE(m_ui.messages().empty());
    EXPECT_FALSE(window->isVisible());
    // The same 3 lines and 1200 points as through the lines table, now reached by way of the
    // project.
    EXPECT_EQ(m_view->state().vL.size(), 3u);
    EXPECT_EQ(m_view->state().vC.size(), 1200u);
    EXPECT_EQ(m_app->m_currentProjectionId, QStringLiteral("1"));
}
