// The country border and the rivers under the map: clipping to the frame and the two commands.
#include "mapview/Outlines.h"

#include "ViewTestSupport.h"
#include "app/EditorRequests.h"
#include "controls/SelectOne.h"
#include "reference/TableProjections.h"
#include "support/TextFileChoice.h"

using namespace mapview;
using mapviewtest::ViewFixture;

namespace {

TEST(OutlineClip, WithoutFrameEveryRowIsAPoint) {
    DisplayList<MapOutlinePoint> out;
    // The list starts with one stale point, so a size of 2 after loading proves that the old
    // contents are replaced; appending would give 3.
    out.push_back(MapOutlinePoint{9, 9, 9, 9});
    LoadOutline(out, {{1, 1, 100, 200}, {2, 1, 300, 400}}, nullptr, 100, false);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].ident, 2);
    EXPECT_EQ(out[1].easting, 300);
}

// With a frame, the polyline becomes a list of separate segments, two points each. The four rows
// form three segments: the first leaves the frame, the second lies wholly outside and adds
// nothing, and the third comes back in. That gives 2 + 0 + 2 = 4 points.
TEST(OutlineClip, SegmentCrossingTheFrameIsCutAtTheEdge) {
    const MapRect frame{0, 0, 100000, 100000}; // 0..1000 m each way
    DisplayList<MapOutlinePoint> out;
    // Inside to outside (x 2000 m), then wholly outside, then inside again.
    LoadOutline(out,
                {{1, 1, 50000, 50000}, {2, 1, 200000, 50000}, {3, 1, 300000, 50000}, {4, 1, 60000, 60000}},
                &frame, 100, false);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].easting, 50000);
    EXPECT_EQ(out[1].easting, 100000); // cut at the eastern edge
    // A cut end keeps the ident of the outside row it stands for, here row 2, although its easting
    // has moved from 200000 to 100000.
    EXPECT_EQ(out[1].ident, 2);
    EXPECT_EQ(out[2].easting, 100000); // 300000 -> 60000 enters at the edge
    EXPECT_EQ(out[3].easting, 60000);
    EXPECT_EQ(out[3].northing, 60000);
}

// The last argument of LoadOutline decides whether rows with different interval ids may be
// connected. Every row lies inside the frame, so only joining affects the counts.
TEST(OutlineClip, RiverIntervalsAreNeverJoined) {
    const MapRect frame{0, 0, 100000, 100000};
    const std::vector<OutlineRow> rows{
        {1, 1, 10000, 10000}, {1, 1, 20000, 20000}, {2, 2, 30000, 30000}, {2, 2, 40000, 40000}};
    DisplayList<MapOutlinePoint> rivers;
    LoadOutline(rivers, rows, &frame, 100, true);
    // Two segments survive, 10000 to 20000 and 30000 to 40000. The stretch from 20000 to 30000
    // would link interval 1 to interval 2 and is left out.
    ASSERT_EQ(rivers.size(), 4u);
    EXPECT_EQ(rivers[1].interval_id, 1);
    EXPECT_EQ(rivers[2].interval_id, 2);
    EXPECT_EQ(rivers[2].easting, 30000);
    DisplayList<MapOutlinePoint> border;
    LoadOutline(border, rows, &frame, 100, false);
    // The same rows without the restriction give three segments, so the two inner points each
    // appear twice: 3 * 2 = 6.
    EXPECT_EQ(border.size(), 6u); // the border joins every pair
}

// Splits the data so that each command has one projection with points and one without: borders
// exist only under projection 1, rivers only under projection 3, which belongs to Austria.
class OutlineCommands : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        exec(QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES (2,'Austria','AT')"));
        exec(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (3,2,'MGI')"));
        exec(QStringLiteral(
            "INSERT INTO borders (projection_id, interval_id, ident, easting, northing) VALUES "
            "(1, 1, 1, 65000000, 24500000), (1, 1, 2, 65100000, 24500000), "
            "(1, 1, 3, 65100000, 24600000)"));
        exec(QStringLiteral(
            "INSERT INTO rivers (projection_id, interval_id, river_id, easting, northing) VALUES "
            "(3, 1, 5, 10000, 10000), (3, 1, 5, 20000, 20000)"));
        // Called after the inserts, so that whatever it reads from the tables includes the new
        // country and projection.
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
    }
    void TearDown() override {
        // A handler installed by a test may hold references to that test's local variables, so it
        // is replaced with an empty one before the next test can reach it.
        app::Windows::provide<app::ProjectionQuestionFields>({});
        ViewFixture::TearDown();
    }
    // Prepares the answer to the country dialog and must be called before the command that opens
    // it. The lambda copies only the pointers and reads the text when the dialog runs, so pass
    // literals or strings that live until then.
    void pickCountry(const char* rowid, const char* name) {
        m_ui.onModal<CSelectOne>([=](CSelectOne& dlg) {
            EXPECT_EQ(dlg.m_caption, QStringLiteral("Select country!"));
            EXPECT_EQ(dlg.m_table, QStringLiteral("countries"));
            EXPECT_EQ(dlg.m_column, QStringLiteral("country"));
            dlg.m_rowid = QString::fromLatin1(rowid);
            dlg.m_value = QString::fromLatin1(name);
            return platform::IDOK;
        });
    }
};

TEST_F(OutlineCommands, CurrentProjectionWithPointsLoadsAtOnce) {
    m_app->m_currentProjectionId = QStringLiteral("1");
    ASSERT_TRUE(run(CzelmorView::ID_BORDER));
    // A reference, not a copy, so the checks after the second command see the updated state.
    const ViewState& s = m_view->state();
    ASSERT_EQ(s.m_borderPoints.size(), 3u);
    EXPECT_EQ(s.m_borderPoints[2].ident, 3);
    EXPECT_EQ(s.m_showBorder, 1);
    EXPECT_EQ(s.m_viewMode, VIEW_MODE_MAP);
    EXPECT_EQ(s.m_maxEasting, 65100000);
    EXPECT_TRUE(s.m_zoomWindow.isNull());
    // A second command replaces the points.
    exec(QStringLiteral("DELETE FROM borders WHERE ident = 3"));
    ASSERT_TRUE(run(CzelmorView::ID_BORDER));
    // Three old points plus two new ones would make 5 if the command appended.
    EXPECT_EQ(s.m_borderPoints.size(), 2u);
}

TEST_F(OutlineCommands, WithoutPointsTheCountryIsAskedAndItsProjectionChecked) {
    // The map shows EOV, which has no rivers: Austria's MGI is offered and declined.
    m_app->m_currentProjectionId = QStringLiteral("1");
    pickCountry("2", "Austria");
    int asked = 0;
    app::Windows::provide<app::ProjectionQuestionFields>(
        [&asked](QWidget*, app::ProjectionQuestionFields& f) {
            // Counts the questions, so that the later step can show that no second one was put.
            ++asked;
            EXPECT_EQ(f.objectName, QStringLiteral("MGI"));
            f.choice = 1; // only the shown projection
            return int(platform::IDOK);
        });
    ASSERT_TRUE(run(CzelmorView::ID_RIVERS));
    EXPECT_EQ(asked, 1);
    // Keeping projection 1 leaves the list empty, since the only river rows belong to projection
    // 3.
    EXPECT_TRUE(m_view->state().m_riverPoints.empty());
    EXPECT_EQ(m_app->m_currentProjectionId, QStringLiteral("1"));

    // Nothing shown: the country's first projection is used without a question.
    m_app->m_currentProjectionId.clear();
    pickCountry("2", "Austria");
    ASSERT_TRUE(run(CzelmorView::ID_RIVERS));
    EXPECT_EQ(m_view->state().m_riverPoints.size(), 2u);
    EXPECT_EQ(m_app->m_currentProjectionId, QStringLiteral("3"));
    EXPECT_EQ(asked, 1);

    // A country without border points.
    pickCountry("2", "Austria");
    // The river command has left projection 3 current. It has no border rows, so the country is
    // asked again, and Austria has no other projection to supply them.
    m_ui.expectMessage(QStringLiteral("No border coordinates defined for Austria"));
    ASSERT_TRUE(run(CzelmorView::ID_BORDER));
    EXPECT_TRUE(m_view->state().m_borderPoints.empty());
}

TEST_F(OutlineCommands, FrameClipsAndNoFrameEmptiesZoomAndFrame) {
    showFrame();
    ASSERT_TRUE(display({10, 12}));
    m_view->grab();
    m_app->m_currentProjectionId = QStringLiteral("1");
    // A frame over the western half of the border's first segment.
    m_view->state().SetFrame(MapRect{64900000, 24400000, 65050000, 24550000});
    ASSERT_TRUE(run(CzelmorView::ID_BORDER));
    const ViewState& s = m_view->state();
    // The frame's eastern edge, 65050000, halves the first segment, which runs from 65000000 to
    // 65100000. The second segment lies at 65100000, outside the frame, so just one cut segment of
    // two points remains.
    ASSERT_EQ(s.m_borderPoints.size(), 2u);
    EXPECT_EQ(s.m_borderPoints[1].easting, 65050000);
    EXPECT_EQ(s.m_frameSet, 1);

    // No frame: the whole extent shows.
    m_view->OnClearFrame();
    m_view->grab();
    // A zoom window is set by hand so that the null check after the command shows it was reset,
    // not merely never set.
    m_view->state().m_zoomWindow = MapRect{65000000, 24510000, 65001000, 24500000};
    ASSERT_TRUE(run(CzelmorView::ID_BORDER));
    EXPECT_EQ(s.m_borderPoints.size(), 3u);
    EXPECT_TRUE(s.m_zoomWindow.isNull());
    EXPECT_TRUE(s.m_frame.isNull());
}

// A river corrected by a partial import keeps its points in their serial order on the map, with a frame
// and without one, though the corrected rows are stored after those of another river.
TEST_F(OutlineCommands, RiverCorrectedByAPartialImportIsJoinedInItsSerialOrder) {
    exec(QStringLiteral("DELETE FROM rivers"));
    m_app->m_isRoot = 1;
    CTableProjections projections(*m_app);
    projections.OnInitDialog();
    // The import is meant for projection 3, the one the river command displays later in this test.
    projections.selectOnly(projections.findRow(0, QStringLiteral("3")));
    const auto import = [&](const char* name, const QByteArray& bytes) {
        return support::chooseTextFile(m_ui, m_dir, QString::fromLatin1(name), bytes);
    };
    import("rivers.txt", "1 1 100 100\n1 2 200 100\n1 3 300 100\n1 4 400 100\n1 5 500 100\n"
                         "2 1 100 800\n2 2 200 800\n");
    m_ui.expectMessage(QStringLiteral("7 points of rivers are inserted into database."));
    ASSERT_TRUE(projections.runCommand(CTableProjections::ID_RIVER_INSERT));
    // Only serials 3 and 4 of river 1 are replaced, their northing moving from 100 to 150; serials
    // 1, 2 and 5 stay as first imported. The returned path is needed for the expected message.
    const QString corrected = import("corrected.txt", "1 3 300 150\n1 4 400 150\n");
    m_ui.expectMessage(QStringLiteral("2 of the 2 points of rivers in %1 are already in the database (same "
                                      "river and point numbers).\nReplace them?")
                           .arg(corrected),
                       platform::IDYES);
    m_ui.expectMessage(QStringLiteral("2 points of rivers are inserted into database."));
    ASSERT_TRUE(projections.runCommand(CTableProjections::ID_RIVER_INSERT));

    using Point = std::tuple<int, int, int, int>; // river, serial, easting and northing in metres
    const std::vector<Point> river{{1, 1, 100, 100}, {1, 2, 200, 100}, {1, 3, 300, 150}, {1, 4, 400, 150},
                                   {1, 5, 500, 100}, {2, 1, 100, 800}, {2, 2, 200, 800}};
    // With a frame over them all, each pair of one river's consecutive points is a kept segment.
    std::vector<Point> pairs;
    // River 1 gives four pairs and river 2 gives one, so ten points are expected. The step from
    // serial 5 of river 1 to serial 1 of river 2 is skipped.
    for (std::size_t i = 0; i + 1 < river.size(); ++i)
        if (std::get<0>(river[i]) == std::get<0>(river[i + 1])) {
            pairs.push_back(river[i]);
            pairs.push_back(river[i + 1]);
        }
    const int f = m_app->m_coordinateFactor;
    struct Case {
        bool framed;
        const std::vector<Point>& points;
    };
    // The case without a frame must come first, because the loop sets a frame but does not clear
    // it.
    for (const Case& c : {Case{false, river}, Case{true, pairs}}) {
        m_app->m_currentProjectionId = QStringLiteral("3");
        // The frame spans 0 to 1000 m both ways and the points reach at most 500 m and 800 m, so
        // nothing is cut and only the pairing differs from the first case.
        if (c.framed) m_view->state().SetFrame(MapRect{0, 0, 1000 * f, 1000 * f});
        ASSERT_TRUE(run(CzelmorView::ID_RIVERS));
        std::vector<Point> loaded;
        for (const MapOutlinePoint& p : m_view->state().m_riverPoints)
            loaded.emplace_back(p.interval_id, p.ident, p.easting / f, p.northing / f);
        EXPECT_EQ(loaded, c.points) << (c.framed ? "with a frame" : "without a frame");
    }
}

TEST_F(OutlineCommands, DisabledInTheProfileModes) {
    EXPECT_TRUE(enabled(CzelmorView::ID_BORDER));
    // The mode is written straight into the state, so the changed answer must come from reading
    // m_viewMode when the command is queried.
    m_view->state().m_viewMode = VIEW_MODE_SPREAD;
    EXPECT_FALSE(enabled(CzelmorView::ID_RIVERS));
}

} // namespace
