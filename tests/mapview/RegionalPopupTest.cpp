// The "Regional" popup of a Ctrl+click on a line and the selection it shares with Shift+click: selecting
// and unselecting give a line back the colour it was loaded with, and "Display SEGY file" hands the
// line's file to the viewer.
#include "ViewTestSupport.h"
#include "controls/SegyViewers.h"
#include "controls/SelectOne.h"
#include "db/Statement.h"
#include "platform/Color.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QMenu>

using namespace mapview;

namespace {

// Each test drives the popup through a real Ctrl+click rather than by calling the command
// directly. choose() finds the clicked pixel with firstPoint() and pixelOf(), popupOn() clicks it,
// and item() finds the action to trigger. Results are then read from the view state, the database,
// the painted pixels or the recorded program starts. Helpers take an index into vL, not a database
// id.
class RegionalPopup : public mapviewtest::ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        showFrame();
        // A regional line of the same projection above the others.
        exec(QStringLiteral("INSERT INTO lines (xid,line,project_id,country_id,client_id,projection_id,"
                            "cdpcoords,processingtype_id) VALUES (30,'R-30',3,1,1,1,2,5)"));
        // The line has just two CDP points, which is why selecting it alone makes the selected
        // count 2.
        addCdps(30, {{1, 65000000, 24540000}, {2, 65020000, 24540000}});
        // The order fixes the indices used by all the tests: id 10 becomes vL[0], 12 becomes vL[1]
        // and 30 becomes vL[2].
        ASSERT_TRUE(display({10, 12, 30}));
        // Must come before any click, because pixelOf() relies on the mapping that this paint sets
        // up.
        m_view->grab(); // the first paint fits the map to the extent
    }

    ViewState& state() { return m_view->state(); }

    // The device pixel of a CDP point with the mapping in use now.
    QPoint pixelOf(const MapCdpPoint& cdp) {
        // The transform is fetched anew on each call, so a pixel computed before a change of the
        // mapping should not be kept for a later click.
        const MapPoint d = m_view->PrepareTransform().toDevice(MapPoint{cdp.easting, cdp.northing});
        return QPoint(d.x, d.y);
    }

    // The first CDP point of the line at a vL index.
    const MapCdpPoint& firstPoint(int line) {
        for (const MapCdpPoint& p : state().vC)
            if (p.vL_index == line) return p;
        // ADD_FAILURE is used because the fatal ASSERT macros cannot be placed in a function that
        // returns a value. The test goes on with the front point, so vC must not be empty.
        ADD_FAILURE() << "no point of line " << line;
        return state().vC.front();
    }

    // Ctrl+clicks the first point of a line; the popup that opens.
    QMenu* popupOn(int line) {
        // The click is delivered synchronously, so the menu can be asked for as soon as
        // mouseClick() returns.
        QTest::mouseClick(m_view, Qt::LeftButton, Qt::ControlModifier, pixelOf(firstPoint(line)));
        // Guards against hitting a neighbour: without it a click on the wrong line would open a
        // popup and the test would run its command on that line.
        EXPECT_EQ(m_view->clickedLine(), line);
        return m_view->regionalMenu();
    }

    // An action is recognised by its object name, which holds the command id in decimal. Only the
    // menu's own actions are searched, not those of submenus; null means no match.
    static QAction* item(QMenu* menu, int id) {
        for (QAction* action : menu->actions())
            if (action->objectName() == QString::number(id)) return action;
        return nullptr;
    }

    // Opens the popup on a line and runs one of its items; false when the item was greyed.
    bool choose(int line, int id) {
        // False also covers a popup that did not open and an item that is not in it, so
        // EXPECT_FALSE on this result does not by itself prove a greyed item.
        QMenu* menu = popupOn(line);
        if (!menu) return false;
        QAction* action = item(menu, id);
        // Read before the trigger, since running the command may change the state. It is also
        // needed because trigger() on a disabled action does nothing and reports nothing.
        const bool enabled = action && action->isEnabled();
        if (enabled) action->trigger();
        menu->close();
        return enabled;
    }

    // Renders the widget afresh, so the colour reflects the state at the time of the call. The
    // pixel is computed after the grab and therefore uses the mapping left by that paint.
    QColor colorAt(const MapCdpPoint& cdp) {
        const QImage image = m_view->grab().toImage();
        return image.pixelColor(pixelOf(cdp));
    }
    QColor color(MapColor c) { return platform::toQColor(m_view->colors().color(c)); }
};

TEST_F(RegionalPopup, SelectingAndUnselectingGiveTheRegionalColourBack) {
    ASSERT_EQ(state().vL.size(), 3u);
    ASSERT_EQ(state().vL[2].type, LINE_TYPE_REGIONAL);
    // A copy, not a reference: the point keeps its coordinates for later colour checks whatever
    // happens to vC.
    const MapCdpPoint cdp = firstPoint(2);
    EXPECT_EQ(colorAt(cdp), color(MapColor::Regional));

    ASSERT_TRUE(choose(2, CzelmorView::ID_REGIONAL_SELECT));
    EXPECT_EQ(state().vL[2].type, LINE_TYPE_SELECTED);
    EXPECT_EQ(state().vL[0].type, LINE_TYPE_NORMAL);
    // Selecting changes the type of the clicked line's points only; the points of the other lines
    // must still carry the type they were loaded with.
    for (const MapCdpPoint& p : state().vC)
        EXPECT_EQ(p.type, p.vL_index == 2 ? LINE_TYPE_SELECTED : p.loadedType);
    EXPECT_EQ(state().m_selectedCdpCount, 2);
    EXPECT_EQ(colorAt(cdp), color(MapColor::Selected));

    // The same item works as a toggle: on a selected line it unselects.
    ASSERT_TRUE(choose(2, CzelmorView::ID_REGIONAL_SELECT));
    EXPECT_EQ(state().vL[2].type, LINE_TYPE_REGIONAL);
    for (const MapCdpPoint& p : state().vC)
        EXPECT_EQ(p.type, p.vL_index == 2 ? LINE_TYPE_REGIONAL : LINE_TYPE_NORMAL);
    EXPECT_EQ(state().m_selectedCdpCount, 0);
    EXPECT_EQ(colorAt(cdp), color(MapColor::Regional));
}

TEST_F(RegionalPopup, ShiftClickAndUnselectLinesGiveTheLoadedTypesBack) {
    const MapCdpPoint regional = firstPoint(2);
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::ShiftModifier, pixelOf(regional));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::ShiftModifier, pixelOf(firstPoint(0)));
    ASSERT_EQ(state().vL[2].type, LINE_TYPE_SELECTED);
    ASSERT_EQ(state().vL[0].type, LINE_TYPE_SELECTED);
    // Two points of the regional line plus three of vL[0]; the count falls to 3 once the regional
    // line is unselected below.
    EXPECT_EQ(state().m_selectedCdpCount, 5);
    // Shift+click again takes the regional line back to its own colour.
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::ShiftModifier, pixelOf(regional));
    EXPECT_EQ(state().vL[2].type, LINE_TYPE_REGIONAL);
    EXPECT_EQ(colorAt(regional), color(MapColor::Regional));
    EXPECT_EQ(state().m_selectedCdpCount, 3);

    // Selects the regional line again, so that the command has both a normal and a regional line
    // to restore.
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::ShiftModifier, pixelOf(regional));
    // A mark away from the default point, so that the later comparison with MapPoint() shows that
    // the command cleared it.
    state().m_markedPoint = MapPoint{65000000, 24500000};
    ASSERT_TRUE(enabled(CzelmorView::ID_UNSELECT_LINES));
    ASSERT_TRUE(run(CzelmorView::ID_UNSELECT_LINES));
    // The extra parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    EXPECT_EQ((std::vector<int>{state().vL[0].type, state().vL[1].type, state().vL[2].type}),
              (std::vector<int>{LINE_TYPE_NORMAL, LINE_TYPE_NORMAL, LINE_TYPE_REGIONAL}));
    for (const MapCdpPoint& p : state().vC)
        EXPECT_EQ(p.type, p.vL_index == 2 ? LINE_TYPE_REGIONAL : LINE_TYPE_NORMAL);
    EXPECT_EQ(state().m_selectedCdpCount, 0);
    EXPECT_EQ(state().m_markedPoint, MapPoint());
    EXPECT_EQ(colorAt(regional), color(MapColor::Regional));
    EXPECT_EQ(colorAt(firstPoint(0)), color(MapColor::CdpLines));
}

TEST_F(RegionalPopup, ClickedLineIsLinkedOnceUnlinkedAndRemoved) {
    // The lines' own project, made a regional one, is the current regional project; R-30 is its regional
    // line.
    exec(QStringLiteral("UPDATE projects SET projectnumber1='2R' WHERE rowid=3"));
    state().m_regionalProjectId = QStringLiteral("3");
    m_app->m_regionalProject = QStringLiteral("Pannon");
    // Lists the link table as text, such as "30>12"; a second copy of the link would show as
    // "30>12,30>12".
    const auto links = [&] {
        Statement st(db(), QStringLiteral("SELECT group_concat(rline_id || '>' || line_id) FROM rlLink2D"));
        // An aggregate without GROUP BY returns one row even for an empty table, with NULL as its
        // value. No links thus gives an empty text, while a failed query gives the marker.
        return st.step() == db::SQLITE_ROW ? st.columnText(0) : QStringLiteral("<failed>");
    };
    // The second round adds a link that already exists and must leave a single row.
    for (int round = 0; round < 2; ++round) {
        // Stands in for the user: picks row 30 in the dialog and confirms. It has to be set before
        // choose(), which opens the dialog.
        m_ui.onModal<CSelectOne>([](CSelectOne& d) {
            EXPECT_EQ(d.m_caption, QStringLiteral("Select regional line!"));
            d.m_rowid = QStringLiteral("30");
            return platform::IDOK;
        });
        ASSERT_TRUE(choose(1, CzelmorView::ID_REGIONAL_ADD));
        EXPECT_EQ(links(), QStringLiteral("30>12")) << round;
        EXPECT_EQ(state().vL[1].assigned, 1);
    }
    ASSERT_TRUE(choose(1, CzelmorView::ID_REGIONAL_REMOVE));
    EXPECT_EQ(links(), QString());
    EXPECT_EQ(state().vL[1].assigned, 0);
    ASSERT_TRUE(choose(1, CzelmorView::ID_REGIONAL_REMOVE_FROM_SCREEN));
    // Removing from the screen clears the draw flag and leaves the entry in vL, so the indices of
    // the other lines do not shift.
    EXPECT_EQ((std::vector<int>{state().vL[0].draw, state().vL[1].draw, state().vL[2].draw}),
              (std::vector<int>{1, 0, 1}));
}

TEST_F(RegionalPopup, LinkUnlinkAndRemoveReachEveryEntryOfTheLine) {
    // The map takes only a regional project as its current one.
    exec(QStringLiteral("UPDATE projects SET projectnumber1='2R' WHERE rowid=3"));
    state().m_regionalProjectId = QStringLiteral("3");
    m_app->m_regionalProject = QStringLiteral("Pannon");
    // L-12 shown a second time.
    ASSERT_TRUE(display({12}));
    // The second display adds to the map instead of replacing it: L-12 is now both vL[1] and
    // vL[3].
    ASSERT_EQ(state().vL.size(), 4u);
    const auto marks = [&] {
        std::vector<int> out;
        for (const MapLine2D& l : state().vL)
            out.push_back(l.assigned);
        return out;
    };
    m_ui.onModal<CSelectOne>([](CSelectOne& d) {
        d.m_rowid = QStringLiteral("30");
        return platform::IDOK;
    });
    ASSERT_TRUE(choose(1, CzelmorView::ID_REGIONAL_ADD));
    // One command on vL[1] marks vL[3] as well, because both entries stand for the same database
    // line. The regional line itself stays unmarked.
    EXPECT_EQ(marks(), (std::vector<int>{0, 1, 0, 1}));
    ASSERT_TRUE(choose(1, CzelmorView::ID_REGIONAL_REMOVE));
    EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0}));
    // Off the screen with both entries.
    ASSERT_TRUE(choose(1, CzelmorView::ID_REGIONAL_REMOVE_FROM_SCREEN));
    std::vector<int> drawn;
    for (const MapLine2D& l : state().vL)
        drawn.push_back(l.draw);
    EXPECT_EQ(drawn, (std::vector<int>{1, 0, 1, 0}));
}

TEST_F(RegionalPopup, DisplaySegyHandsTheViewerTheStackedElseTheMigratedFile) {
    const QString segy = m_dir.file(QStringLiteral("segy files"));
    ASSERT_TRUE(QDir().mkpath(segy));
    m_app->m_segyDirectory = segy;
    // The names contain spaces, so the checks below also show that a path reaches the viewer as
    // one argument.
    for (const char* name : {"stacked a.sgy", "migrated b.sgy"}) {
        QFile f(QDir(segy).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SEG-Y");
    }
    const QString viewer = m_dir.file(QStringLiteral("seisee"));
    {
        // The block closes the file before the viewer is used. It stays empty, as the start is
        // only recorded by the test's UI.
        QFile f(viewer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    platform::Profile::writeSettingString(QString::fromLatin1(controls::kSeiseeProgramKey), viewer);
    exec(QStringLiteral(
        "UPDATE lines SET stacked_segy = 'stacked a.sgy', migrated_segy = 'm.sgy' WHERE xid = 10"));
    exec(QStringLiteral(
        "UPDATE lines SET stacked_segy = '', migrated_segy = 'migrated b.sgy' WHERE xid = 12"));

    ASSERT_TRUE(choose(0, CzelmorView::ID_REGIONAL_DISPLAY_SEGY));
    ASSERT_TRUE(choose(1, CzelmorView::ID_REGIONAL_DISPLAY_SEGY));
    // The regional line has no file: the item is greyed.
    EXPECT_FALSE(choose(2, CzelmorView::ID_REGIONAL_DISPLAY_SEGY));

    const auto& started = m_ui.startedPrograms();
    // Two starts for three choices: the greyed item of the regional line added none.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].first, viewer);
    EXPECT_EQ(started[0].second, QStringList{QDir(segy).filePath(QStringLiteral("stacked a.sgy"))});
    EXPECT_EQ(started[1].second, QStringList{QDir(segy).filePath(QStringLiteral("migrated b.sgy"))});
    EXPECT_TRUE(m_view->isVisible());
}

TEST_F(RegionalPopup, DisplaySegyReportsAMissingFile) {
    m_app->m_segyDirectory = m_dir.file(QStringLiteral("none"));
    exec(QStringLiteral("UPDATE lines SET stacked_segy = 'gone.sgy' WHERE xid = 10"));
    // Has to be registered before the command that raises the message.
    m_ui.expectMessage(QStringLiteral("gone.sgy file not found!"));
    // The item is enabled although the file does not exist: a name in the database is enough, and
    // the file is looked for only when the command runs.
    ASSERT_TRUE(choose(0, CzelmorView::ID_REGIONAL_DISPLAY_SEGY));
    EXPECT_TRUE(m_ui.startedPrograms().empty());
}

} // namespace
