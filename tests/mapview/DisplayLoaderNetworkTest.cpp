// The map loader on a networked main database: the CDP rows come through record sets over the
// loopback peer and match what the local loader reads from the same file.
#include "mapview/DisplayLoader.h"
#include "mapview/ViewState.h"

#include "MapviewTestSupport.h"
#include "db/Factory.h"
#include "db/SqliteDBEx.h"
#include "db/SqliteDBRecordSetEx.h"
#include "support/LoopbackPeer.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <array>

using namespace mapview;

namespace {

class NetworkedReload : public mapviewtest::MainDatabase {};
INSTANTIATE_ON_BOTH_LIBRARIES(NetworkedReload);

struct Loaded {
    std::vector<QString> lines;
    std::vector<std::array<std::int32_t, 5>> points;
    std::vector<QString> projects;
};

Loaded load(CSqliteDB& db, const std::vector<RowId>& ids) {
    ViewState state;
    state.ResetDisplayLists();
    state.m_lineIdsToDisplay = ids;
    support::RecordingProgress progress;
    DisplayLoader loader(state, db, progress);
    EXPECT_EQ(loader.LoadCdpLines(), 1) << loader.errorText().toStdString();
    Loaded r;
    for (const MapLine2D& l : state.vL)
        r.lines.push_back(l.linename);
    for (const MapCdpPoint& p : state.vC)
        r.points.push_back({p.vL_index, p.cdpnumber, p.type, p.easting, p.northing});
    for (const MapProject2D& p : state.vP2D)
        r.projects.push_back(QStringLiteral("%1 %2").arg(p.project).arg(p.projectnumber));
    return r;
}

TEST_P(NetworkedReload, CdpLinesComeThroughTheServerAsLocally) {
    addProject(3, QStringLiteral("P-North"), 1234);
    addProject(4, QStringLiteral("P-Regional"), 77);
    addLine(10, QStringLiteral("L-10"), 3);
    addLine(11, QStringLiteral("L-11 empty"), 3);
    addLine(20, QStringLiteral("R-20"), 4, 5);
    addCdps(10, {{101, 70000000, 520000000}, {102, 70002500, 520001000}});
    addCdps(20, {{5, 69000000, 519000000}});
    const std::vector<RowId> ids{10, 11, 20};
    const Loaded local = load(*m_db, ids);
    ASSERT_EQ(local.points.size(), 3u);

    support::LoopbackPeer peer({m_dir.path(), QString(), QString::fromLatin1(GetParam()), 0});
    CSqliteDBEx remote(QString::fromLatin1(GetParam()));
    ASSERT_EQ(remote.Connect(QStringLiteral("127.0.0.1"), peer.port(), QString(), QString(),
                             QStringLiteral("main.db"), QString()),
              0)
        << remote.m_errorText.toStdString();
    db::registerNetworkedClasses(
        [](const QString& library) { return std::make_unique<CSqliteDBEx>(library); },
        [] { return std::make_unique<CSqliteDBRecordSetEx>(); });
    db::setNetworkMode(true);
    const Loaded networked = load(remote, ids);
    db::setNetworkMode(false);
    EXPECT_EQ(networked.lines, local.lines);
    EXPECT_EQ(networked.points, local.points);
    EXPECT_EQ(networked.projects, local.projects);
    int queries = 0;
    for (const auto& r : peer.requests())
        queries += r.command == CSqliteDBEx::SDX_CMD_QUERY;
    EXPECT_EQ(queries, 3 + 3 + 2) << "line, CDP and project queries";
}

} // namespace
