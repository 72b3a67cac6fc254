// The double click on the map: which objects answer, in which order, and what their boxes say.
#include "mapview/ObjectInfo.h"

#include "EveryKindFixture.h"

#include <QMouseEvent>

using namespace mapview;

namespace {

// The right and bottom edges do not count, so the default box of half 3 around 500 takes 497 to
// 502.
MapRect boxAround(int x, int y, int half = 3) {
    return MapRect{x - half, y - half, x + half, y + half};
}

std::vector<InfoKind> kinds(const std::vector<InfoHit>& hits) {
    std::vector<InfoKind> out;
    for (const InfoHit& h : hits)
        out.push_back(h.kind);
    return out;
}

// ----- the scan on the lists alone

TEST(ObjectInfoScan, SpreadSourcesOfOneFfidAnswerEveryOtherTime) {
    ViewState s;
    for (const int ffid : {7, 7, 7, 8}) {
        SpreadSource source;
        source.sourcePoint = 10000;
        source.ffid = ffid;
        s.m_spreadSources.push_back(source);
    }
    // The first source of ffid 7 answers, the second follows an answered one of the same ffid and
    // is passed over, the third answers again, and ffid 8 starts afresh: indices 0, 2 and 3.
    // Spread sources lie at northing 0, hence the box around (10000, 0).
    const std::vector<InfoHit> hits = ObjectInfo::Hits(s, boxAround(10000, 0));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].index, 0u);
    EXPECT_EQ(hits[1].index, 2u);
    EXPECT_EQ(hits[2].index, 3u);
}

TEST(ObjectInfoScan, BoxTakesLeftAndTopButNotRightAndBottom) {
    ViewState s;
    // The first box starts exactly on the point and takes it. The second ends at easting 100 and
    // the third at northing 50, so each has the point on an edge that is left out.
    s.m_elevationReceivers.push_back(ElevationPoint{100, 50, 1});
    EXPECT_EQ(ObjectInfo::Hits(s, MapRect{100, 50, 101, 51}).size(), 1u);
    EXPECT_TRUE(ObjectInfo::Hits(s, MapRect{99, 49, 100, 51}).empty());
    EXPECT_TRUE(ObjectInfo::Hits(s, MapRect{99, 49, 101, 50}).empty());
}

TEST(ObjectInfoScan, KindsComeInTheirOrderAndOnlyWhileDrawn) {
    ViewState s;
    // One point serves both lists, and all four objects share the position 500, 500, so the order
    // of the answers can come only from the scan. The receiver is put in first but comes third.
    MapSpsPoint p;
    p.easting = 500;
    p.northing = 500;
    p.project_index = -1;
    s.vR2D.push_back(p);
    s.m_sources3D.push_back(p);
    MapWell well;
    well.easting = well.northing = 500;
    s.m_wells.push_back(well);
    MapUphole uphole;
    uphole.easting = uphole.northing = 500;
    s.m_upholes.push_back(uphole);
    EXPECT_TRUE(ObjectInfo::Hits(s, boxAround(500, 500)).empty());
    s.m_drawnReceivers2D = s.m_drawnSources3D = s.m_drawnWells = s.m_drawnUpholes = 1;
    EXPECT_EQ(
        kinds(ObjectInfo::Hits(s, boxAround(500, 500))),
        (std::vector<InfoKind>{InfoKind::Well, InfoKind::Uphole, InfoKind::Receiver2D, InfoKind::Source3D}));
}

TEST(ObjectInfoScan, InlineEndsAnswerOnlyWhereTheirLineIsDrawn) {
    ViewState s;
    MapProject3D project;
    project.ilxl_step = 10;
    s.m_projects3D.push_back(project);
    MapIlXlLine drawn;
    drawn.lineNumber = 20;
    drawn.draw = 1;
    drawn.easting = drawn.northing = 700;
    // Copied so that it shares position and draw flag with the line numbered 20: nothing but the
    // density rule can keep it silent.
    MapIlXlLine between = drawn;
    between.lineNumber = 25; // not a multiple of the step
    s.m_inlines.push_back(drawn);
    s.m_inlines.push_back(between);
    s.m_xlines.push_back(drawn);
    EXPECT_TRUE(ObjectInfo::Hits(s, boxAround(700, 700)).empty()); // neither switch is on
    s.m_showInlines = 1;
    std::vector<InfoHit> hits = ObjectInfo::Hits(s, boxAround(700, 700));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].kind, InfoKind::InlineEnd);
    EXPECT_EQ(hits[0].index, 0u);
    EXPECT_EQ(ObjectInfo::Text(s, hits[0]), QStringLiteral("IL:\t20\nE:\t7\nN:\t7"));
    s.m_showXlines = 1;
    s.m_xlines[0].connect = 1;
    hits = ObjectInfo::Hits(s, boxAround(700, 700));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(ObjectInfo::Text(s, hits[1]),
              QStringLiteral("XL:\t20\nE:\t7\nN:\t7\nconnect:\tTRUE\nindex:\t0"));
    // A project drawn at no density shows no lines, and its ends say nothing.
    s.m_projects3D[0].ilxl_step = 0;
    EXPECT_TRUE(ObjectInfo::Hits(s, boxAround(700, 700)).empty());
}

TEST(ObjectInfoScan, TextsOfTheListKinds) {
    ViewState s;
    // Coordinates are divided by 100 and elevations by 10, and the raw values are picked to show
    // whether a text rounds or cuts: 65000099 becomes 650000 in the 2D box, while 65000155 becomes
    // 650001.6 in the 3D one.
    s.m_coordinateFactor = 100;
    s.m_elevationFactor = 10;
    s.m_elevationReceivers.push_back(ElevationPoint{10150, 1234, 2});
    s.m_elevationSources.push_back(ElevationPoint{10150, 1234, 3});
    SpreadSource source;
    source.sourcePoint = 2507;
    source.pointIndex = 1;
    source.pointCode = QStringLiteral("E1");
    source.ffid = 41;
    s.m_spreadSources.push_back(source);
    // The box of this receiver also names the source point 25.07 and the ffid 41, so its source
    // has to be in the list as well.
    s.m_spreadReceivers.push_back(SpreadReceiver{2707, -20000, 0, 12});
    s.vP2DSPS.push_back(MapSpsProject2D{QStringLiteral("SPS-P"), 4, 0, 1, 0});
    MapSpsLine2D aline;
    aline.line = QStringLiteral("A-9");
    s.vAL.push_back(aline);
    MapSpsPoint r2;
    r2.project_index = 0;
    r2.pointNumber = 10250;
    r2.pointIndex = 1;
    r2.easting = 65000099;
    r2.northing = 24500050;
    r2.elevation = 1239;
    s.vR2D.push_back(r2);
    MapSpsPoint s2 = r2;
    // With no project the box is headed by the line's name, so s2 gives A-9 where r2 gives SPS-P.
    s2.project_index = -1;
    s2.pointIndex = 2;
    s.vS2D.push_back(s2);
    s.m_spsProjects3D.push_back(app::SpsProjectRequest{QStringLiteral("A3D"), 7, 1});
    s.m_swathes.push_back(app::SwathRequest{0, QStringLiteral("21"), QStringLiteral("S-21"), 1});
    MapSpsPoint r3;
    r3.line_index = 0;
    r3.lineNumber = 100050;
    r3.pointNumber = 2025;
    r3.pointIndex = 1;
    r3.point_code = QStringLiteral("G1");
    r3.easting = 65000155;
    r3.northing = 24500025;
    r3.elevation = 1234;
    s.m_receivers3D.push_back(r3);
    s.m_sources3D.push_back(r3);
    MapUphole uphole;
    uphole.uphole = QStringLiteral("U-1");
    uphole.easting = 65000599;
    uphole.northing = 24500500;
    uphole.year = QStringLiteral("2001");
    uphole.comment = QStringLiteral("dry");
    s.m_upholes.push_back(uphole);

    struct Case {
        InfoKind kind;
        const char* text;
    };
    // Each text is compared whole, tabs and blanks included. Point numbers are stored times 100,
    // so 10150 shows as 101.50 for the elevation source; the elevation and spread receivers drop
    // the fraction and give 101 and 27.
    const Case cases[] = {
        {InfoKind::ElevationReceiver, "receiver point:\t101\nindex:\t\t2\nelevation:\t\t123.4"},
        {InfoKind::ElevationSource, "source point:\t101.50\nindex:\t\t3\nelevation:\t\t123.4"},
        {InfoKind::SpreadReceiver, "receiver point:\t27\nsource point:\t25.07\nffid:\t\t41\nchannel#:\t\t12"},
        {InfoKind::SpreadSource, "source point:\t25.07\nindex:\t\t1\npoint code:\tE1\nffid:\t\t41"},
        {InfoKind::Uphole, "Uphole:\tU-1\neasting:\t650005\nnorthing:\t245005\nyear:\t2001\ncomment:\tdry"},
        {InfoKind::Receiver2D,
         "SPS-P\nreceiver point: 102.50\nindex:\t 1\neasting:\t650000\nnorthing:\t245000\nelevation:\t123"},
        {InfoKind::Source2D,
         "A-9\nsource point: 102.50\nindex:\t2\neasting:\t650000\nnorthing:\t245000\nelevation:\t123"},
        {InfoKind::Receiver3D, "A3D\nsswath:\t\tS-21\nreceiver line:\t1000.50\nreceiver "
                               "point:\t20.25\nindex:\t\t 1\npoint code:\tG1\n\n"
                               "easting:\t\t650001.6\nnorthing:\t\t245000.2\nelevation:\t\t123.4"},
        {InfoKind::Source3D,
         "A3D\nswath:\t\tS-21\nsource line:\t1000.50\nsource point:\t20.25\nindex:\t\t1\npoint code:\tG1\n\n"
         "easting:\t\t650001.6\nnorthing:\t\t245000.2\nelevation:\t\t123.4"},
    };
    // Each hit uses index 0 and an empty point, so a text can come only from the first record of
    // its list and the records that one refers to.
    for (const Case& c : cases)
        EXPECT_EQ(ObjectInfo::Text(s, InfoHit{c.kind, 0, MapPoint{}}), QString::fromLatin1(c.text))
            << int(c.kind);
}

// ----- the double click on the view

class DoubleClick : public mapviewtest::EveryKindFixture {
protected:
    // The base goes first because exec and m_app need what it sets up. The rows go in before
    // LoadLookupCaches, so a cache filled from these tables sees them, and the frame is shown
    // last.
    void SetUp() override {
        EveryKindFixture::SetUp();
        exec(QStringLiteral(
            "INSERT INTO processingtypes (xid, processingtype) VALUES (1, 'Stack'), (2, 'Migration')"));
        exec(QStringLiteral("UPDATE projects SET client_id = 1, endDate = %1 WHERE xid = 3").arg(kEndDate));
        exec(QStringLiteral("INSERT INTO lines (xid, line, project_id, client_id, projection_id, cdpcoords, "
                            "processingtype_id) VALUES (30, 'L-30', 3, 1, 1, 3, 2)"));
        // The three points lie one unit apart, so that one click box holds them all. 40000 is
        // above 32767 and would come out wrong if a CDP number were held in 16 signed bits.
        addCdps(30, {{501, 65015000, 24515000}, {502, 65015001, 24515001}, {40000, 65015002, 24515002}});
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
        showFrame();
    }

    // Shows what was requested and paints once, so that the drawn flags are set.
    void reload() {
        ASSERT_TRUE(m_view->ReloadDisplayedObjects());
        m_view->grab();
        m_view->grab();
    }

    // Asks for the transform at each call, because a reload or a new zoom window changes where a
    // world point lies on the screen.
    QPoint pixelOf(int easting, int northing) {
        const MapPoint d = m_view->PrepareTransform().toDevice(MapPoint{easting, northing});
        return QPoint(d.x, d.y);
    }

    static constexpr const char* kEndDate = "1577880000";
};

TEST_F(DoubleClick, EmptyMapAreaShowsNoBox) {
    m_view->requests().m_lineIdsToDisplay = {10, 30};
    reload();
    EXPECT_TRUE(m_view->OnLButtonDblClk(pixelOf(65029000, 24529000)));
    EXPECT_TRUE(m_ui.messages().empty());
    EXPECT_EQ(m_view->viewText(), QStringLiteral("info"));
}

TEST_F(DoubleClick, EveryCdpInTheBoxTellsItsLine) {
    m_view->requests().m_lineIdsToDisplay = {10, 30};
    reload();
    // One expectation for each CDP, since each point opens its own box even though all three
    // belong to L-30.
    for (int i = 0; i < 3; ++i)
        m_ui.expectMessage(QStringLiteral("line:\t\tL-30"));
    // Sent as the mouse sends it.
    QTest::mouseDClick(m_view, Qt::LeftButton, Qt::NoModifier, pixelOf(65015001, 24515001));
    ASSERT_EQ(m_ui.messages().size(), 3u);
    const QString date = m_app->UnixToDate(QString::fromLatin1(kEndDate));
    ASSERT_FALSE(date.isEmpty());
    const int cdps[] = {501, 502, 40000};
    for (int i = 0; i < 3; ++i) {
        // The coordinates are divided by 100 and cut: 65015000, 65015001 and 65015002 all give
        // 650150, so only the CDP number tells the boxes apart.
        const QString expected =
            QStringLiteral("project:\t\tPannon\nline:\t\tL-30\ntype:\t\tMigration\ndate:\t\t%1\n"
                           "projectnumber:\t2D2019001\nclient:\t\tMOL\nCDP:\t\t%2\n"
                           "easting:\t\t650150\nnorthing:\t\t245150\nprojection:\tEOV ")
                .arg(date)
                .arg(cdps[i]);
        EXPECT_EQ(m_ui.messages()[std::size_t(i)].text, expected);
        EXPECT_EQ(m_ui.messages()[std::size_t(i)].flags,
                  platform::MB_OKCANCEL | platform::MB_ICONINFORMATION);
    }
    // Every OK took its mark away.
    EXPECT_EQ(m_view->state().m_markedPoint, MapPoint());
}

TEST_F(DoubleClick, CancelEndsTheScanAndLeavesTheMark) {
    // Two wells of one name, one unit apart, with a VSP on well 1 only. A lookup by name would
    // give both the same comment and VSP, so the texts show that the row id decides.
    exec(QStringLiteral("INSERT INTO wells (xid, well, projection_id, easting, northing, comment) VALUES "
                        "(1, 'Twin', 1, 65010000, 24510000, 'first'), (2, 'Twin', 1, 65010001, 24510001, "
                        "'second')"));
    exec(QStringLiteral("INSERT INTO avsp (xid, vsp_name, year, well_id) VALUES (4, 'V-4', 2011, 1)"));
    m_view->requests().m_lineIdsToDisplay = {10};
    m_view->requests().m_wellIdsToDisplay = {1, 2};
    reload();
    ASSERT_EQ(m_view->state().m_drawnWells, 1);
    const QPoint at = pixelOf(65010000, 24510000);

    m_ui.expectMessage(QString(), platform::IDOK).expectMessage(QString(), platform::IDOK);
    EXPECT_TRUE(m_view->OnLButtonDblClk(at));
    ASSERT_EQ(m_ui.messages().size(), 2u);
    EXPECT_EQ(m_ui.messages()[0].text,
              QStringLiteral("Well name:\tTwin\nesting:\t\t650100\nnorthing:\t\t245100\n"
                             "comment:\t\tfirst\n\nVSP name:\tV-4\nYear:\t\t2011"));
    // The namesake shows its own comment, and no VSP.
    EXPECT_EQ(m_ui.messages()[1].text,
              QStringLiteral("Well name:\tTwin\nesting:\t\t650100\nnorthing:\t\t245100\n"
                             "comment:\t\tsecond\n\nVSP name:\t\nYear:\t\t"));

    // The list of messages goes on from the two above, so 3 means the cancel at the first well
    // kept the second from opening. The mark stays on the well whose box was cancelled until
    // ClearMarkedPoint removes it.
    m_ui.expectMessage(QStringLiteral("first"), platform::IDCANCEL);
    EXPECT_FALSE(m_view->OnLButtonDblClk(at));
    EXPECT_EQ(m_ui.messages().size(), 3u);
    EXPECT_EQ(m_view->state().m_markedPoint, (MapPoint{65010000, 24510000}));
    // The mark is drawn over the map.
    const QImage image = m_view->grab().toImage();
    const QColor marked = platform::toQColor(m_view->colors().color(MapColor::MarkedPoint));
    const QPoint d = pixelOf(65010000, 24510000);
    bool found = false;
    // Any pixel of the mark's colour within 8 pixels of the well is enough, so the check does not
    // depend on the mark's shape.
    for (int dy = -8; dy <= 8 && !found; ++dy)
        for (int dx = -8; dx <= 8 && !found; ++dx)
            found = image.pixelColor(d.x() + dx, d.y() + dy) == marked;
    EXPECT_TRUE(found);
    m_view->ClearMarkedPoint();
    EXPECT_EQ(m_view->state().m_markedPoint, MapPoint());
}

TEST_F(DoubleClick, PoligonCornerTellsItsProjectAndGrid) {
    exec(QStringLiteral(
             "INSERT INTO projects (xid, project, projectnumber1, projectnumber2, client_id, endDate) "
             "VALUES (5, 'Cube', '3D', 2020005, 1, %1)")
             .arg(kEndDate));
    exec(QStringLiteral("INSERT INTO grids3d (project_id, il_binsize, xl_binsize, origoeast, origonorth, "
                        "il_easting, xl_easting) VALUES (5, 2500, 1250, 65000000, 24500000, 0, 1570796)"));
    // The ring ends on its first corner, so five rows describe four corners. Index 2 is the row
    // with inline 400 and xline 400.
    exec(QStringLiteral("INSERT INTO poligons3d (project_id, inline, xline) VALUES (5, 0, 0), (5, 0, 400), "
                        "(5, 400, 400), (5, 400, 0), (5, 0, 0)"));
    m_view->requests().m_projectIdsToDisplay3D = {5};
    reload();
    ASSERT_EQ(m_view->state().m_drawnPoligons3D, 1);
    const MapPoligonPoint corner = m_view->state().m_poligonPoints[2];
    ASSERT_EQ(corner.iline, 400);
    const QString date = m_app->UnixToDate(QString::fromLatin1(kEndDate));
    const QString tail = QStringLiteral("Poligon point:\tIL= 400 XL= 400\neasting:\t\t%1\nnorthing:\t\t%2")
                             .arg(corner.easting / 100)
                             .arg(corner.northing / 100);
    m_ui.expectMessage(QString());
    EXPECT_TRUE(m_view->OnLButtonDblClk(pixelOf(corner.easting, corner.northing)));
    ASSERT_EQ(m_ui.messages().size(), 1u);
    // The bin sizes and the origin are stored times 100 and the two easting values of the grid
    // times 1000000: 2500 gives 25.00, 65000000 gives 650000.00 and 1570796 gives 1.570796.
    EXPECT_EQ(
        m_ui.messages()[0].text,
        QStringLiteral("\tPOLIGON POINT OF 3D PROJECT\n\nProject:\t\tCube\nClient:\t\tMOL\nProcessing:\t%1\n"
                       "Inline:\t\t0-400\nXline:\t\t0-400\nBin:\t\t25.00x12.50 meter\n"
                       "Origo:\t\t(650000.00,245000.00)\nIL_east:\t\t0.000000\nXL_east:\t\t1.570796\n")
                .arg(date) +
            tail);

    // Without a grid row the grid's four texts are empty.
    exec(QStringLiteral("DELETE FROM grids3d"));
    // There is no reload in between: the corner stays in the state, and the grid is read again at
    // the click, so the missing row shows at once.
    m_ui.expectMessage(QString());
    EXPECT_TRUE(m_view->OnLButtonDblClk(pixelOf(corner.easting, corner.northing)));
    ASSERT_EQ(m_ui.messages().size(), 2u);
    EXPECT_TRUE(m_ui.messages()[1].text.contains(
        QStringLiteral("Bin:\t\t\nOrigo:\t\t\nIL_east:\t\t\nXL_east:\t\t\nPoligon point:")))
        << m_ui.messages()[1].text.toStdString();
}

TEST_F(DoubleClick, FailingLineQueryEndsWithNothingMarked) {
    m_view->requests().m_lineIdsToDisplay = {10, 30};
    reload();
    // Renamed after the reload, so the points are on the map and it is the query made at the click
    // that misses the table.
    exec(QStringLiteral("ALTER TABLE lines RENAME TO lines_gone"));
    m_ui.expectMessage(QStringLiteral("no such table: lines"));
    EXPECT_FALSE(m_view->OnLButtonDblClk(pixelOf(65015001, 24515001)));
    // Three CDPs lie in the box, yet one message comes: the first failure ends the scan and takes
    // the mark away.
    EXPECT_EQ(m_ui.messages().size(), 1u);
    EXPECT_TRUE(m_ui.messages()[0].text.startsWith(QStringLiteral("SELECT projects.project,lines.line")));
    EXPECT_TRUE(m_view->viewSql().endsWith(QStringLiteral("lines.rowid=30")))
        << m_view->viewSql().toStdString();
    EXPECT_EQ(m_view->state().m_markedPoint, MapPoint());
}

TEST_F(DoubleClick, FailingClientQueryShowsEngineTextThenStatement) {
    m_view->requests().m_lineIdsToDisplay = {30};
    reload();
    exec(QStringLiteral("ALTER TABLE clients RENAME TO clients_gone"));
    // The client is looked up by a statement of its own, and its failure takes two boxes, the
    // engine's text first. A failing line query puts statement and engine text into a single box.
    m_ui.expectMessage(QStringLiteral("no such table: clients"))
        .expectMessage(QStringLiteral("SELECT client FROM"));
    EXPECT_FALSE(m_view->OnLButtonDblClk(pixelOf(65015001, 24515001)));
    ASSERT_EQ(m_ui.messages().size(), 2u);
    EXPECT_EQ(m_ui.messages()[1].text, QStringLiteral("SELECT client FROM clients WHERE rowid ='1'"));
    EXPECT_EQ(m_view->state().m_markedPoint, MapPoint());
}

TEST_F(DoubleClick, SpreadSourceCancelTakesItsMarkAway) {
    // The state is filled by hand, so the extents, the mode and a null zoom window must be set
    // too; the next transform then fits the window to the extents. One unit beyond the northings 0
    // and -10000 keeps the points off the edge.
    ViewState& s = m_view->state();
    SpreadSource source;
    source.sourcePoint = 10000;
    source.ffid = 7;
    s.m_spreadSources.push_back(source);
    s.m_spreadReceivers.push_back(SpreadReceiver{10100, -10000, 0, 1});
    s.m_minEasting = 5000;
    s.m_maxEasting = 15000;
    s.m_minNorthing = -10001;
    s.m_maxNorthing = 1;
    s.m_viewMode = VIEW_MODE_SPREAD;
    s.m_zoomWindow.setNull();
    m_view->grab();
    m_ui.expectMessage(QStringLiteral("ffid:\t\t7"), platform::IDCANCEL);
    EXPECT_FALSE(m_view->OnLButtonDblClk(pixelOf(10000, 0)));
    // Unlike a well, a spread source loses its mark on cancel too, while the click still returns
    // false.
    EXPECT_EQ(s.m_markedPoint, MapPoint());
}

} // namespace
