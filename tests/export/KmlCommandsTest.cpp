// The two KML commands in the main window's command table: bound when the export installs itself,
// enabled by the view's counters and lists, and running their dialogs.
#include "ExportFrameFixture.h"

#include "app/CommandTable.h"
#include "app/MainFrame.h"
#include "app/Windows.h"
#include "export/CreateKML.h"
#include "export/KML.h"
#include "export/KmlCommands.h"
#include "export/KmlDialogLogic.h"
#include "lines/GlobalTableLines.h"
#include "mapview/Registration.h"
#include "mapview/zelmorView.h"

#include <QAction>
#include <QLineEdit>

using namespace exporttest;
using mapexport::KmlCommands;

namespace {

// The case name becomes the last part of the test's name through the generator lambda below, so
// googletest needs it to be unique and made of letters, digits or underscores.
struct RuleCase {
    const char* what;
    std::function<void(mapview::ViewState&)> seed;
    bool enabled;
};

class KmlEnableRule : public ::testing::TestWithParam<RuleCase> {};

// Calls the rule directly on a bare view state, so no window, database or drawing is involved; a
// seed changes an empty view, and the rule's answer is compared with the expected one.
TEST_P(KmlEnableRule, FollowsTheCountersOfTheLastDrawingAndTheLoadedLists) {
    mapview::ViewState v = emptyView();
    GetParam().seed(v);
    EXPECT_EQ(mapexport::KmlDialogLogic::OnUpdateGoogleEarth(v), GetParam().enabled);
}

// The counter cases set a number with no objects behind it, which shows that the counter alone is
// enough. The permit, uphole and outline cases fill a list and leave the counters alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, KmlEnableRule,
    ::testing::Values(
        RuleCase{"nothing", [](mapview::ViewState&) {}, false},
        RuleCase{"receivers2D", [](mapview::ViewState& v) { v.m_receiver2DCount = 1; }, true},
        RuleCase{"sources2D", [](mapview::ViewState& v) { v.m_source2DCount = 3; }, true},
        RuleCase{"cdpLines", [](mapview::ViewState& v) { v.m_cdpLineCount = 1; }, true},
        RuleCase{"receivers3D", [](mapview::ViewState& v) { v.m_receiver3DCount = 1; }, true},
        RuleCase{"sources3D", [](mapview::ViewState& v) { v.m_source3DCount = 1; }, true},
        RuleCase{"wells", [](mapview::ViewState& v) { v.m_wellCount = 1; }, true},
        RuleCase{"permits", [](mapview::ViewState& v) { addPermit(v, QStringLiteral("p"), 1, {}); }, true},
        RuleCase{"upholes", [](mapview::ViewState& v) { addUphole(v, QStringLiteral("u")); }, true},
        RuleCase{"outlines",
                 [](mapview::ViewState& v) { add3DProject(v, QStringLiteral("p"), 0, 0, 0, {}, {}); }, true},
        // Loaded but not drawn by the last drawing: the counters decide for these kinds.
        RuleCase{"cdpPointsNotDrawn", [](mapview::ViewState& v) { addCdpLine(v, QStringLiteral("l"), 1, 2); },
                 false},
        RuleCase{"wellsNotDrawn", [](mapview::ViewState& v) { addWell(v, QStringLiteral("w"), 0); }, false},
        RuleCase{"borderOnly",
                 [](mapview::ViewState& v) {
                     addOutlinePoints(v.m_borderPoints, {1, 1});
                 },
                 false}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.what); });

// The program as it starts with the export installed (unless a test leaves it out) and one line stored.
class KmlCommandsTest : public ExportFrameFixture {
protected:
    // The base fixture has to be set up first; the line is stored here so that it already exists
    // when a test calls start().
    void SetUp() override {
        ExportFrameFixture::SetUp();
        seedLine();
    }

    // Passing false hands startFrame an empty std::function in place of KmlCommands::install, so
    // the frame comes up without the export's handlers.
    void start(bool installExport = true) {
        startFrame(installExport ? std::function<void()>(KmlCommands::install) : std::function<void()>());
    }
};

// Nothing is loaded after start(), so the commands are bound yet disabled. The ASSERT comes first
// because the text checks below dereference the actions of the same ids.
TEST_F(KmlCommandsTest, MainWindowBindsBothCommandsAndKeepsTheRibbonTexts) {
    start();
    for (int id : {34377, 34379}) {
        ASSERT_TRUE(commands().hasHandler(id)) << id;
        EXPECT_FALSE(enabled(id)) << id;
    }
    EXPECT_EQ(commands().action(34377)->text(), QStringLiteral("Google Earth"));
    EXPECT_EQ(commands().action(34379)->text(), QStringLiteral("Google"));
}

// Takes a line through the whole path: request its id, reload, draw, run the command, then read
// the written document back.
TEST_F(KmlCommandsTest, DrawnLinesEnableGoogleEarthWhichWritesThemFromTheView) {
    start();
    m_view->requests().m_lineIdsToDisplay.push_back(10);
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    // Reloading alone does not enable the commands, because the line counter is set by a drawing.
    // grab() renders the widget into a pixmap, which forces that drawing at the size given here.
    m_view->resize(800, 600);
    m_view->grab(); // the drawing counts the lines it drew
    EXPECT_EQ(m_view->state().m_cdpLineCount, 1);
    ASSERT_TRUE(enabled(34377));
    ASSERT_TRUE(enabled(34379));

    // Projection 1 is one of the ids KmlConversion::IsSupported accepts (1, 13 and 21).
    m_app->m_currentProjectionId = QStringLiteral("1");
    // The handler plays the user and must be registered before trigger(), since the dialog runs
    // inside that call: it types the file name, confirms, and returns the dialog's result.
    m_ui.onModal<mapexport::CCreateKML>([](mapexport::CCreateKML& d) {
        d.findChild<QLineEdit*>(QStringLiteral("33303"))->setText(QStringLiteral("drawn"));
        d.OnOK();
        return d.result();
    });
    commands().action(34377)->trigger();
    const QString path = m_dir.file(QStringLiteral("drawn.kml"));
    EXPECT_EQ(m_ui.openedDocuments(), QStringList{path});
    ASSERT_TRUE(validKml(path));
    // A line gives its trace first and then its two end points, here CDP 101 and CDP 103.
    EXPECT_EQ(placemarkNames(readFile(path)), (QStringList{"trace", "L-10-101", "L-10-103"}));

    // The second command runs a different dialog class, so it needs a handler of its own; this one
    // cancels.
    m_ui.onModal<mapexport::CKML>([](mapexport::CKML& d) {
        d.reject();
        return d.result();
    });
    commands().action(34379)->trigger();
}

// Two lines that share a name but not an id must not be merged or dropped, neither in the document
// nor when it is read back as layers.
TEST_F(KmlCommandsTest, OneLineReprocessedInTwoProjectsIsTwoLinesInTheDocument) {
    // PD-7/89 in both projects: 80 CDPs each, the second 100 m north of the first.
    CSqliteDB& db = *m_app->m_mainDb;
    support::execOrFail(db, QStringLiteral("INSERT INTO lines (xid,line,project_id,country_id,client_id,"
                                           "projection_id,cdpcoords,processingtype_id) VALUES "
                                           "(20,'PD-7/89',1,1,1,1,80,1),(21,'PD-7/89',2,1,1,1,80,1)"));
    QStringList cdps;
    for (int line : {20, 21})
        for (int cdp = 1; cdp <= 80; ++cdp)
            cdps << QStringLiteral("(%1,%2,%3,%4)")
                        .arg(line)
                        .arg(cdp)
                        .arg(65000000 + 1250 * cdp)
                        .arg(24500000 + (line - 20) * 10000);
    support::execOrFail(db, QStringLiteral("INSERT INTO cdpcoords VALUES ") + cdps.join(u','));
    start();
    m_view->requests().m_lineIdsToDisplay = {20, 21};
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    m_view->resize(800, 600);
    m_view->grab();
    ASSERT_EQ(m_view->state().vL.size(), 2u);

    m_ui.onModal<mapexport::CCreateKML>([](mapexport::CCreateKML& d) {
        d.findChild<QLineEdit*>(QStringLiteral("33303"))->setText(QStringLiteral("twins"));
        d.OnOK();
        return d.result();
    });
    commands().action(34377)->trigger();
    const QString path = m_dir.file(QStringLiteral("twins.kml"));
    ASSERT_EQ(m_ui.openedDocuments(), QStringList{path});
    ASSERT_TRUE(validKml(path));
    const QByteArray bytes = readFile(path);
    const std::vector<QStringList> traces = lineStrings(bytes);
    // Stops the test here if a trace is missing, because the next lines index both.
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].size(), 80);
    EXPECT_EQ(traces[1].size(), 80);
    EXPECT_EQ(placemarkNames(bytes),
              (QStringList{"trace", "PD-7/89-1", "PD-7/89-80", "trace", "PD-7/89-1", "PD-7/89-80"}));
    // Read back: each line is a layer of its own with its trace and its two ends.
    const std::vector<std::pair<QString, int>> layers = ogrLayers(path);
    // The folders that only group others hold no placemarks of their own, hence 0. The (#2) suffix
    // appears in the layer names read back; the placemark names checked above do not carry it.
    const std::vector<std::pair<QString, int>> expected = {
        {"2D lines", 0},   {"CDP points", 0},   {"PD-7/89", 1},
        {"end points", 2}, {"PD-7/89 (#2)", 1}, {"end points (#2)", 2},
    };
    EXPECT_EQ(layers, expected);
}

// Changes the state directly, with no drawing in between, so each enabled() call has to evaluate
// the rule afresh rather than return a remembered answer.
TEST_F(KmlCommandsTest, RuleFollowsTheViewsCountersAndLists) {
    start();
    mapview::ViewState& state = m_view->state();
    state.m_wellCount = 1;
    EXPECT_TRUE(enabled(34377));
    EXPECT_TRUE(enabled(34379));
    state.m_wellCount = 0;
    EXPECT_FALSE(enabled(34377));
    // Executing a disabled command returns false, so no dialog handler is needed here.
    EXPECT_FALSE(commands().execute(34379));
    addUphole(state, QStringLiteral("u"));
    EXPECT_TRUE(enabled(34379));
    // Clear screen empties the lists and zeroes the counters.
    m_view->OnClearScreen();
    // The uphole was what enabled the commands, so this holds only if the clearing emptied that
    // list.
    EXPECT_FALSE(enabled(34377));
    EXPECT_FALSE(enabled(34379));
}

// The well counter would satisfy the rule, so it is the absent handler that keeps the command
// disabled.
TEST_F(KmlCommandsTest, CommandsStayDisabledUntilTheExportInstallsItself) {
    start(false);
    m_view->state().m_wellCount = 1;
    EXPECT_FALSE(commands().hasHandler(34377));
    EXPECT_FALSE(enabled(34377));
    EXPECT_FALSE(commands().hasHandler(34379));
}

// start() is deliberately not called, so there is no active view: the state pointer is null, and
// the rule without arguments must answer false instead of dereferencing it.
TEST_F(KmlCommandsTest, WithoutAMapViewThereIsNothingToExport) {
    EXPECT_EQ(KmlCommands::ActiveViewState(), nullptr);
    EXPECT_FALSE(KmlCommands::OnUpdateGoogleEarth());
}

} // namespace
