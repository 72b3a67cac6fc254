// Rivers on their way from the import through the map to the KML and DXF drawings: a river corrected by
// a partial import keeps its points in their serial order all the way.
#include "DxfTestSupport.h"
#include "ExportFrameFixture.h"

#include "reference/Registration.h"
#include "reference/TableProjections.h"
#include "support/TextFileChoice.h"

using namespace exporttest;

namespace {

// One river segment of the drawing: both ends in metres.
using Segment = std::array<double, 4>;

// The LINE entities of the river layer, in drawing order.
std::vector<Segment> riverLines(const QByteArray& bytes) {
    std::vector<Segment> lines;
    bool line = false;
    bool river = false;
    Segment current{};
    const auto close = [&] {
        if (line && river) lines.push_back(current);
    };
    for (const auto& [code, value] : dxfPairs(bytes)) {
        if (code == 0) {
            close();
            line = value == "LINE";
            river = false;
            current = Segment{};
        } else if (code == 8) {
            river = QString::fromLatin1(value) == mapexport::DxfLayerNames::kMapRiver;
        } else if (code == 10 || code == 20 || code == 11 || code == 21) {
            // x1, y1, x2, y2
            current[std::size_t((code % 10) * 2 + code / 10 - 1)] = value.toDouble();
        }
    }
    close();
    return lines;
}

class RiverExports : public ExportFrameFixture {
protected:
    void SetUp() override {
        ExportFrameFixture::SetUp();
        startFrame(reference::registerReferenceWindows);
    }

    // Imports a rivers file for EOV through the projection systems window.
    void importRivers(CTableProjections& projections, const char* name, const QByteArray& bytes,
                      const QString& question, const QString& done) {
        const QString path = support::chooseTextFile(m_ui, m_dir, QString::fromLatin1(name), bytes);
        if (!question.isEmpty()) m_ui.expectMessage(question.arg(path), platform::IDYES);
        m_ui.expectMessage(done);
        ASSERT_TRUE(projections.runCommand(CTableProjections::ID_RIVER_INSERT));
    }

    // The drawing of the map's lists with the frame as its window.
    QByteArray drawing() {
        mapexport::DxfExport e(m_view->state());
        setMapPageDefaults(e, m_dir.path(), QStringLiteral("rivers"));
        e.m_pageProjection = QStringLiteral("EOV");
        e.m_sheet.m_drawSideLabel = 0;
        e.m_sheet.m_drawAxis = 0;
        e.MakeKinds();
        const DrawingRun run = writeDrawing(e, m_dir.path());
        EXPECT_EQ(run.result.outcome, mapexport::DxfExport::Outcome::Created)
            << run.result.message.toStdString();
        return run.bytes;
    }
};

TEST_F(RiverExports, RiverCorrectedByAPartialImportIsExportedInItsSerialOrder) {
    CTableProjections projections(*m_app);
    projections.OnInitDialog();
    projections.selectOnly(projections.findRow(0, QStringLiteral("1")));
    importRivers(projections, "rivers.txt",
                 "1 1 650100 200100\n1 2 650200 200100\n1 3 650300 200100\n1 4 650400 200100\n"
                 "1 5 650500 200100\n",
                 QString(), QStringLiteral("5 points of rivers are inserted into database."));
    importRivers(projections, "corrected.txt", "1 3 650300 200150\n1 4 650400 200150\n",
                 QStringLiteral("2 of the 2 points of rivers in %1 are already in the database (same river "
                                "and point numbers).\nReplace them?"),
                 QStringLiteral("2 points of rivers are inserted into database."));
    const std::vector<std::pair<double, double>> river{
        {650100, 200100}, {650200, 200100}, {650300, 200150}, {650400, 200150}, {650500, 200100}};
    std::vector<Segment> segments;
    for (std::size_t i = 0; i + 1 < river.size(); ++i)
        segments.push_back(Segment{river[i].first, river[i].second, river[i + 1].first, river[i + 1].second});
    const mapview::MapRect cover{stored(649000), stored(199000), stored(652000), stored(201000)};

    for (const bool framed : {false, true}) {
        const std::string what = framed ? "with a frame" : "without a frame";
        mapview::ViewState& s = m_view->state();
        if (framed) s.SetFrame(cover);
        ASSERT_TRUE(m_frame->commands().execute(CzelmorView::ID_RIVERS)) << what;
        // The map's list: consecutive points of the river, a joint stored twice with a frame.
        std::vector<std::pair<double, double>> listed;
        std::vector<int> serials;
        for (const mapview::MapOutlinePoint& p : s.m_riverPoints) {
            const std::pair<double, double> at{p.easting / 100.0, p.northing / 100.0};
            if (listed.empty() || listed.back() != at) {
                listed.push_back(at);
                serials.push_back(p.ident);
            }
        }
        EXPECT_EQ(listed, river) << what;
        EXPECT_EQ(serials, (std::vector<int>{1, 2, 3, 4, 5})) << what;

        // KML: one line string through the points in their order.
        const std::vector<QStringList> lines = lineStrings(writeDocument(s, eovParameters()));
        ASSERT_EQ(lines.size(), 1u) << what;
        QStringList kml;
        for (const QString& item : lines[0])
            if (kml.isEmpty() || kml.back() != item) kml << item;
        ASSERT_EQ(kml.size(), 5) << what;
        for (int i = 0; i + 1 < kml.size(); ++i)
            EXPECT_LT(lonLat(kml[i]).first, lonLat(kml[i + 1]).first) << what << " " << i;
        EXPECT_GT(lonLat(kml[2]).second, lonLat(kml[1]).second) << what;
        EXPECT_GT(lonLat(kml[3]).second, lonLat(kml[4]).second) << what;

        // DXF: the four segments from the first point to the last, on the drawing's window.
        if (!framed) s.SetFrame(cover);
        EXPECT_EQ(riverLines(drawing()), segments) << what;
        s.m_frame.setNull();
        s.m_frameSet = 0;
    }
}

} // namespace
