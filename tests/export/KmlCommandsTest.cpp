// The two KML commands in the main window's command table: bound when the export installs itself,
// enabled by the view's counters and lists, and running their dialogs.
#include "ExportAppFixture.h"

#include "app/CommandTable.h"
#include "app/MainFrame.h"
#include "app/Windows.h"
#include "export/CreateKML.h"
#include "export/KML.h"
#include "export/KmlCommands.h"
#include "export/KmlDialogLogic.h"
#include "mapview/ActiveView.h"

#include <QAction>

using namespace exporttest;
using mapexport::KmlCommands;

namespace {

struct RuleCase {
    const char* what;
    std::function<void(mapview::ViewState&)> seed;
    bool enabled;
};

class KmlEnableRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(KmlEnableRule, FollowsTheCountersOfTheLastDrawingAndTheLoadedLists) {
    mapview::ViewState v = emptyView();
    GetParam().seed(v);
    EXPECT_EQ(mapexport::KmlDialogLogic::OnUpdateGoogleEarth(v), GetParam().enabled);
}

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

class KmlCommandsTest : public ExportAppFixture {
protected:
    void SetUp() override {
        ExportAppFixture::SetUp();
        app::Windows::reset();
        m_view = emptyView();
        mapview::ActiveView::set(&m_view);
    }
    void TearDown() override {
        mapview::ActiveView::clear(&m_view);
        app::Windows::reset();
    }

    mapview::ViewState m_view;
};

TEST_F(KmlCommandsTest, MainWindowBindsBothCommandsWithTheViewRule) {
    KmlCommands::install();
    CMainFrame frame;
    app::CommandTable& commands = frame.commands();
    for (int id : {34377, 34379}) {
        ASSERT_TRUE(commands.hasHandler(id)) << id;
        ASSERT_NE(commands.action(id), nullptr);
        EXPECT_FALSE(commands.action(id)->isEnabled()) << id;
    }
    // The ribbon's texts survive the binding.
    EXPECT_EQ(commands.action(34377)->text(), QStringLiteral("Google Earth"));
    EXPECT_EQ(commands.action(34379)->text(), QStringLiteral("Google"));

    addWell(m_view, QStringLiteral("W"), 0);
    m_view.m_wellCount = 1;
    frame.UpdateCommandStates();
    EXPECT_TRUE(commands.action(34377)->isEnabled());
    EXPECT_TRUE(commands.action(34379)->isEnabled());

    int earthRuns = 0, googleRuns = 0;
    m_ui.onModal<mapexport::CCreateKML>([&earthRuns](mapexport::CCreateKML& d) {
        ++earthRuns;
        EXPECT_EQ(d.m_projectionId, 1);
        d.reject();
        return d.result();
    });
    m_ui.onModal<mapexport::CKML>([&googleRuns](mapexport::CKML& d) {
        ++googleRuns;
        d.reject();
        return d.result();
    });
    commands.action(34377)->trigger();
    commands.action(34379)->trigger();
    EXPECT_EQ(earthRuns, 1);
    EXPECT_EQ(googleRuns, 1);

    // A clear screen zeroes the counters: both commands are disabled again and do not run.
    m_view.m_wellCount = 0;
    EXPECT_FALSE(commands.execute(34377));
    EXPECT_FALSE(commands.action(34377)->isEnabled());
    EXPECT_FALSE(commands.isEnabled(34379));
}

TEST_F(KmlCommandsTest, WithoutAMapViewTheCommandsStayDisabled) {
    KmlCommands::install();
    mapview::ActiveView::clear(&m_view);
    m_view.m_wellCount = 1;
    CMainFrame frame;
    EXPECT_FALSE(frame.commands().isEnabled(34377));
    EXPECT_FALSE(frame.commands().isEnabled(34379));
}

TEST_F(KmlCommandsTest, CommandsStayDisabledUntilTheExportInstallsItself) {
    m_view.m_wellCount = 1;
    CMainFrame frame;
    EXPECT_FALSE(frame.commands().hasHandler(34377));
    EXPECT_FALSE(frame.commands().isEnabled(34377));
    EXPECT_FALSE(frame.commands().hasHandler(34379));
}

} // namespace
