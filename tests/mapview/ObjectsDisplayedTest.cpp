/*
 * Drives the map view the way a user does: requests are put into the view, ReloadDisplayedObjects
 * turns them into vectors in ViewState and fills the lists, and combo boxes, check boxes and
 * dialogs then change draw flags and densities. The assertions read both the state and the texts
 * shown. Other cases point the loader at SPS files that are closed, gone, split into blocks or
 * marked by another main database. A reload uses up its requests, so a second load needs them
 * filled in again. Expected messages and dialogs are queued before the call that opens them.
 */
#include "EveryKindFixture.h"

#include "db/SpsBlocks.h"
#include "db/SpsOwner.h"
#include "mapview/DisplayLoader.h"
#include "mapview/DisplayedObjectsLists.h"
#include "mapview/IlXlDensityDialog.h"
#include "mapview/SelectPoligon.h"
#include "support/DbFixture.h"

#include "controls/ListCtrlEx.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace mapview;

namespace {

// The prefix is how an entry shows its state, so a switched entry must be written again. kOn
// starts with a multiplication sign and kOff is six blanks.
const QString kOn = QStringLiteral("\u00d7 - ");
const QString kOff = QStringLiteral("      ");

class ObjectsDisplayed : public mapviewtest::EveryKindFixture {
protected:
    // May be null, which texts() turns into an empty list. A missing combo box and an empty one
    // then look alike, so a case that cares asks for the pointer first.
    QComboBox* combo(int id) { return m_view->DisplayedCombo(id); }
    QStringList texts(int id) {
        QStringList out;
        QComboBox* c = combo(id);
        for (int i = 0; c && i < c->count(); ++i)
            out.append(c->itemText(i));
        return out;
    }
    // Chooses entry index of a list as the person would.
    bool choose(int id, int index) {
        // Qt sends activated only for a choice made by the user, so setting the index is not
        // enough and the command has to be run here.
        combo(id)->setCurrentIndex(index);
        return run(id);
    }
    bool checked(int id) {
        QAction* action = m_frame->commands().action(id);
        return action && action->isChecked();
    }
};

TEST_F(ObjectsDisplayed, EveryKindFillsItsListAfterAReload) {
    requestEveryKind();
    // The spy has to be there before the reload, as it sees only signals sent after it was made.
    QSignalSpy changed(m_view, &CzelmorView::displayListsChanged);
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    ASSERT_EQ(changed.size(), 1);
    // The one signal carries a mask with a bit for each list to refill; bits beyond those tested
    // are allowed.
    const unsigned lists = changed[0][0].toUInt();
    for (const unsigned bit :
         {kListProjects2D, kListLines2D, kListSpsProjects2D, kListSpsLines2D, kListPoligons3D,
          kListSpsProjects3D, kListSwathes, kListEnvelopes3D, kListWells})
        EXPECT_EQ(lists & bit, bit) << bit;

    struct Case {
        int id;
        QStringList entries;
    };
    // The four lists of objects in the frame stay empty, because nothing has been put into it. A
    // filled list starts with its header, and the 3D SPS projects have an empty entry after
    // theirs.
    const Case cases[] = {
        {ID_COMBO_2DCDPPROJECTS, {"switch off all 1 2D projects", kOn + "Pannon-2019001"}},
        {ID_COMBO_2DCDPLINES, {"switch off all 2 CDP lines", kOn + "L-10", kOn + "L-12"}},
        {ID_COMBO_2DPROJECTSFRAME, {}},
        {ID_COMBO_CDPLINESFRAME, {}},
        {ID_COMBO_2DSPSPROJECTS, {"switch off all 1 2D projects", kOn + "Pannon-2019001"}},
        {ID_COMBO_2DSPSLINES, {"switch off all 1 SPS lines", kOn + "A-1"}},
        {ID_COMBO_2DCONTOURES, {"switch off 1 contoures", kOn + "Pannon"}},
        {ID_COMBO_3DCDPPROJECTS, {"switch off 1 3D projects", kOn + "Cube-20200053D"}},
        {ID_COMBO_POLIGONSFRAME, {}},
        {ID_COMBO_3DSPSPROJECTS, {"switch off 1 SPS projects", "", kOn + "A3D"}},
        {ID_COMBO_3DSWATHES, {"switch off 1 swathes", kOn + "A3D - S-21"}},
        {ID_COMBO_3DCONTOURES, {"switch off 1 contoures", kOn + "E3D"}},
        {ID_COMBO_WELLS, {"switch off 1 wells", kOn + "W-1"}},
        {ID_COMBO_WELLSFRAME, {}},
        {ID_COMBO_UPHOLES, {"switch off 1 upholes", kOn + "U-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(combo(c.id), nullptr);
        EXPECT_EQ(texts(c.id), c.entries);
        if (!c.entries.isEmpty()) {
            EXPECT_EQ(combo(c.id)->currentIndex(), 0);
            // The item data says what an entry stands for: an object's entry holds its index in
            // the vector, a header -1. In the 3D SPS projects -1 belongs to the empty entry, so
            // the header there is -2. With two lines the last index is 1, in the other filled
            // lists 0.
            EXPECT_EQ(combo(c.id)->itemData(0).toInt(), c.id == ID_COMBO_3DSPSPROJECTS ? -2 : -1);
            EXPECT_EQ(combo(c.id)->itemData(int(c.entries.size()) - 1).toInt(),
                      c.id == ID_COMBO_2DCDPLINES ? 1 : 0);
        }
    }
    EXPECT_EQ(combo(ID_COMBO_3DSPSPROJECTS)->itemData(1).toInt(), -1);
    // 34295 has no handler and stays disabled.
    EXPECT_FALSE(enabled(34295));
}

TEST_F(ObjectsDisplayed, ProjectHeaderSwitchesItsLinesOff) {
    requestEveryKind();
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    // Entry 0 is the header. Its text says what the next choice will do, so it turns from off to
    // on after this call.
    ASSERT_TRUE(choose(ID_COMBO_2DCDPPROJECTS, 0));
    EXPECT_EQ(m_view->state().vP2D[0].draw, 0);
    for (const MapLine2D& l : m_view->state().vL)
        EXPECT_EQ(l.draw, 0);
    EXPECT_EQ(texts(ID_COMBO_2DCDPPROJECTS),
              (QStringList{"switch on all 1 2D projects", kOff + "Pannon-2019001"}));
    // The header of the lines list still offers to switch off, though both lines are off: it
    // follows its own last use, not the state of the lines.
    EXPECT_EQ(texts(ID_COMBO_2DCDPLINES),
              (QStringList{"switch off all 2 CDP lines", kOff + "L-10", kOff + "L-12"}));

    // One line back on through its own entry; then the project entry takes both lines along again.
    ASSERT_TRUE(choose(ID_COMBO_2DCDPLINES, 2));
    EXPECT_EQ(m_view->state().vL[1].draw, 1);
    EXPECT_EQ(texts(ID_COMBO_2DCDPLINES)[2], kOn + "L-12");
    // The project goes from 0 to 1 and hands that value to its lines, so L-10 comes on although
    // its own entry was not touched.
    ASSERT_TRUE(choose(ID_COMBO_2DCDPPROJECTS, 1));
    EXPECT_EQ(m_view->state().vP2D[0].draw, 1);
    EXPECT_EQ(m_view->state().vL[0].draw, 1);

    // The acquired lines follow their project the same way.
    ASSERT_TRUE(choose(ID_COMBO_2DSPSPROJECTS, 1));
    EXPECT_EQ(m_view->state().vP2DSPS[0].draw, 0);
    EXPECT_EQ(m_view->state().vAL[0].draw, 0);
    EXPECT_EQ(texts(ID_COMBO_2DSPSLINES)[1], kOff + "A-1");
}

TEST_F(ObjectsDisplayed, WellsListShowsTheListedCountAndItsHeaderSwitchesAll) {
    for (int i = 1; i <= 150; ++i) {
        support::insertRow(
            db(), QStringLiteral("INSERT INTO wells (xid, well, easting, northing) VALUES (?, ?, ?, ?)"),
            {std::int64_t(i), QStringLiteral("W-%1").arg(i), std::int64_t(65000000 + i * 100),
             std::int64_t(24500000)});
        support::insertRow(
            db(), QStringLiteral("INSERT INTO upholes (xid, uphole, easting, northing) VALUES (?, ?, ?, ?)"),
            {std::int64_t(i), QStringLiteral("U-%1").arg(i), std::int64_t(65000000),
             std::int64_t(24500000 + i * 100)});
        m_view->requests().m_wellIdsToDisplay.push_back(i);
        if (i <= 120) m_view->requests().m_upholeIdsToDisplay.push_back(i);
    }
    ASSERT_EQ(m_app->m_listedWells, 100);
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());

    QStringList wells = texts(ID_COMBO_WELLS);
    // One header and 100 wells. W-100 is the last one listed and holds index 99, while the header
    // still counts all 150.
    ASSERT_EQ(wells.size(), 101);
    EXPECT_EQ(wells[0], QStringLiteral("switch off 150 wells"));
    EXPECT_EQ(wells[100], kOn + "W-100");
    EXPECT_EQ(combo(ID_COMBO_WELLS)->itemData(100).toInt(), 99);
    ASSERT_TRUE(choose(ID_COMBO_WELLS, 0));
    // The 50 wells that have no entry of their own must go off too, so the loop runs over the
    // vector and not over the list.
    for (const MapWell& w : m_view->state().m_wells)
        EXPECT_EQ(w.draw, 0);
    EXPECT_EQ(texts(ID_COMBO_WELLS)[0], QStringLiteral("switch on 150 wells"));

    QStringList upholes = texts(ID_COMBO_UPHOLES);
    ASSERT_EQ(upholes.size(), 101);
    EXPECT_EQ(upholes[0], QStringLiteral("switch off 120 upholes"));
    ASSERT_TRUE(choose(ID_COMBO_UPHOLES, 4));
    EXPECT_EQ(m_view->state().m_upholes[3].draw, 0);
    EXPECT_EQ(texts(ID_COMBO_UPHOLES)[4], kOff + "U-4");
    // The header sends all 120 upholes off though U-4 is off already: it sets one value for all
    // and does not flip each.
    ASSERT_TRUE(choose(ID_COMBO_UPHOLES, 0));
    for (const MapUphole& u : m_view->state().m_upholes)
        EXPECT_EQ(u.draw, 0);
}

TEST_F(ObjectsDisplayed, EmptyEntryOfTheSpsProjectsListChangesNothing) {
    requestEveryKind();
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    // Entry 1 is the empty one with item data -1. It must not be taken for the header, which would
    // switch the project and its swathe off.
    ASSERT_TRUE(choose(ID_COMBO_3DSPSPROJECTS, 1));
    EXPECT_EQ(m_view->state().m_spsProjects3D[0].draw, 1);
    EXPECT_EQ(m_view->state().m_swathes[0].draw, 1);
    EXPECT_EQ(m_view->state().m_comboAllSwitchedOn[11], 1);
    ASSERT_TRUE(choose(ID_COMBO_3DSPSPROJECTS, 2));
    EXPECT_EQ(m_view->state().m_spsProjects3D[0].draw, 0);
    EXPECT_EQ(texts(ID_COMBO_3DSPSPROJECTS)[2], kOff + "A3D");
}

TEST_F(ObjectsDisplayed, LinesListStaysEmptyButEnabledWhenEveryLineIsInTheFrame) {
    ASSERT_TRUE(display({10, 12}));
    // Setting frame moves the lines from the ordinary list to the list of the frame. Both lists
    // are then filled by hand, because the flag was written straight into the state.
    for (MapLine2D& l : m_view->state().vL)
        l.frame = 1;
    m_view->FillCdpLinesCombo();
    m_view->FillCdpLinesInFrameCombo();
    EXPECT_EQ(combo(ID_COMBO_2DCDPLINES)->count(), 0);
    // An empty list need not be a disabled one: lines are loaded, so it stays enabled without a
    // single entry. Clearing the screen disables it and leaves the frame's list enabled.
    EXPECT_TRUE(enabled(ID_COMBO_2DCDPLINES));
    EXPECT_EQ(texts(ID_COMBO_CDPLINESFRAME),
              (QStringList{"switch off all 2 CDP lines", kOn + "L-10", kOn + "L-12"}));
    m_view->OnClearScreen();
    EXPECT_FALSE(enabled(ID_COMBO_2DCDPLINES));
    EXPECT_TRUE(enabled(ID_COMBO_CDPLINESFRAME));
}

TEST_F(ObjectsDisplayed, CheckBoxesFlipTheirSwitchAndFollowTheirRule) {
    for (const int id : kDisplayedObjectsChecks)
        EXPECT_FALSE(enabled(id)) << id;
    requestEveryKind();
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    ViewState& s = m_view->state();
    // What has no points stays disabled; give it points.
    for (const int id : {ID_CHECK_CDPCLOUD, ID_CHECK_BORDER, ID_CHECK_RIVERS})
        EXPECT_FALSE(enabled(id)) << id;
    s.vector_cloud.push_back(MapCloudPoint{});
    s.m_borderPoints.push_back(MapOutlinePoint{});
    s.m_riverPoints.push_back(MapOutlinePoint{});

    struct Case {
        int id;
        int ViewState::*member;
    };
    const Case cases[] = {
        {ID_CHECK_2DRECEIVERS, &ViewState::m_show2DReceivers},
        {ID_CHECK_2DSOURCES, &ViewState::m_show2DSources},
        {ID_CHECK_INLINES, &ViewState::m_showInlines},
        {ID_CHECK_XLINES, &ViewState::m_showXlines},
        {ID_CHECK_3DRECEIVERS, &ViewState::m_show3DReceivers},
        {ID_CHECK_3DSOURCES, &ViewState::m_show3DSources},
        {ID_CHECK_CDPCLOUD, &ViewState::m_showCdpCloud},
        {ID_CHECK_BORDER, &ViewState::m_showBorder},
        {ID_CHECK_RIVERS, &ViewState::m_showRivers},
    };
    // The starting value differs between the switches, so each is compared with its own value
    // before. Running the command twice brings it back, and the action's check mark has to follow
    // both times.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const int before = s.*c.member;
        EXPECT_EQ(checked(c.id), before != 0);
        ASSERT_TRUE(run(c.id));
        EXPECT_EQ(s.*c.member, before ? 0 : 1);
        EXPECT_EQ(checked(c.id), before == 0);
        ASSERT_TRUE(run(c.id));
        EXPECT_EQ(s.*c.member, before);
        EXPECT_EQ(checked(c.id), before != 0);
    }
    // The loaders switched the points on; lines wait for a density.
    EXPECT_EQ(s.m_show2DReceivers, 1);
    EXPECT_EQ(s.m_show3DSources, 1);
    EXPECT_EQ(s.m_showInlines, 0);
}

TEST_F(ObjectsDisplayed, DensityCommandsAskAndSetTheProjects) {
    requestEveryKind();
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    // The density command needs a drawn polygon, not merely a loaded one, so it stays disabled
    // until showFrame has painted.
    EXPECT_FALSE(enabled(34288));
    showFrame();
    ASSERT_EQ(m_view->state().m_drawnPoligons3D, 1);
    ASSERT_TRUE(enabled(34288));
    ASSERT_TRUE(enabled(34286));

    // The handler plays the user: it is queued here and called when the command opens the dialog,
    // and what it returns is the dialog's result.
    m_ui.onModal<CSpecifyILXL>([](CSpecifyILXL& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Specify IL and XL numbers to be dispalyed!"));
        EXPECT_EQ(d.field(CSpecifyILXL::IDC_DIVISOR)->text(), QStringLiteral("100"));
        EXPECT_EQ(d.field(CSpecifyILXL::IDC_ILSHIFT)->text(), QStringLiteral("0"));
        d.field(CSpecifyILXL::IDC_DIVISOR)->setText(QStringLiteral("10"));
        d.field(CSpecifyILXL::IDC_ILSHIFT)->setText(QStringLiteral("5"));
        d.OnOK();
        return d.result();
    });
    ASSERT_TRUE(run(34288));
    // The divisor becomes the step, and the shift of 5 goes to the inlines alone. Both switches
    // come on with it, as lines need a step and a switch to be drawn.
    const MapProject3D& p = m_view->state().m_projects3D[0];
    EXPECT_EQ(p.ilxl_step, 10);
    EXPECT_EQ(p.extra_il, 5);
    EXPECT_EQ(p.extra_xl, 0);
    EXPECT_TRUE(checked(ID_CHECK_INLINES));
    EXPECT_TRUE(checked(ID_CHECK_XLINES));
    // The drawn flag is set by painting, so the pending paint event has to be handled before it is
    // read.
    QApplication::processEvents();
    EXPECT_EQ(m_view->state().m_drawnInlines, 1);

    // Text that is not a number keeps the dialog open.
    m_ui.expectMessage(QStringLiteral("Please enter an integer."));
    // 2.5 is refused, so OnOK leaves the result at 0 and the handler has to cancel for the command
    // to come back. The step of 10 from before is kept.
    m_ui.onModal<CSpecifyILXL>([](CSpecifyILXL& d) {
        d.field(CSpecifyILXL::IDC_XLSHIFT)->setText(QStringLiteral("2.5"));
        d.OnOK();
        EXPECT_EQ(d.result(), 0);
        return int(platform::IDCANCEL);
    });
    ASSERT_TRUE(run(34288));
    EXPECT_EQ(m_view->state().m_projects3D[0].ilxl_step, 10);

    // Selected with no row: no project changes, both kinds switched on.
    m_view->state().m_showInlines = m_view->state().m_showXlines = 0;
    // Two dialogs open one after the other: the choice of projects, then the density. With no row
    // selected the 3 goes to no project, but the switches, cleared above, come on all the same.
    m_ui.onModal<CSelectPoligon>([](CSelectPoligon& d) {
        EXPECT_EQ(d.list()->GetItemCount(), 1);
        EXPECT_EQ(d.list()->GetCellText(0, CSelectPoligon::COL_PROJECT), QStringLiteral("Cube"));
        EXPECT_EQ(d.list()->GetCellText(0, CSelectPoligon::COL_PROJECTNUMBER), QStringLiteral("20200053D"));
        EXPECT_EQ(d.list()->GetCellText(0, CSelectPoligon::COL_INDEX), QStringLiteral("0"));
        d.OnOK();
        return d.result();
    });
    m_ui.onModal<CSpecifyILXL>([](CSpecifyILXL& d) {
        d.field(CSpecifyILXL::IDC_DIVISOR)->setText(QStringLiteral("3"));
        d.OnOK();
        return d.result();
    });
    ASSERT_TRUE(run(34286));
    EXPECT_EQ(m_view->state().m_projects3D[0].ilxl_step, 10);
    EXPECT_EQ(m_view->state().m_showInlines, 1);
    EXPECT_EQ(m_view->state().m_showXlines, 1);
    // The list of ids must be empty after the command, or the next reload would take what is left
    // in it for a request.
    EXPECT_TRUE(m_view->state().m_projectIdsToDisplay3D.empty());

    // With the row chosen.
    m_ui.onModal<CSelectPoligon>([](CSelectPoligon& d) {
        d.list()->SetItemSelected(0, true);
        d.OnOK();
        return d.result();
    });
    m_ui.onModal<CSpecifyILXL>([](CSpecifyILXL& d) {
        d.field(CSpecifyILXL::IDC_DIVISOR)->setText(QStringLiteral("3"));
        d.OnOK();
        return d.result();
    });
    ASSERT_TRUE(run(34286));
    EXPECT_EQ(m_view->state().m_projects3D[0].ilxl_step, 3);
    EXPECT_TRUE(m_view->state().m_projectIdsToDisplay3D.empty());
}

TEST_F(ObjectsDisplayed, EndToEndEveryKindIsDrawn) {
    requestEveryKind();
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    showFrame();
    const ViewState& s = m_view->state();
    EXPECT_EQ(s.m_viewMode, VIEW_MODE_MAP);
    EXPECT_EQ(s.m_drawn2DLines, 1);
    EXPECT_EQ(s.m_drawnReceivers2D, 1);
    EXPECT_EQ(s.m_drawnSources2D, 1);
    EXPECT_EQ(s.m_drawnReceivers3D, 1);
    EXPECT_EQ(s.m_drawnSources3D, 1);
    EXPECT_EQ(s.m_drawnPoligons3D, 1);
    EXPECT_EQ(s.m_drawnWells, 1);
    EXPECT_EQ(s.m_drawnUpholes, 1);
    EXPECT_EQ(s.m_drawnPermits, 1);
    EXPECT_EQ(s.m_receiver2DCount, 2);
    EXPECT_EQ(s.m_source2DCount, 1);
    EXPECT_EQ(s.m_receiver3DCount, 1);
    EXPECT_EQ(s.m_source3DCount, 1);
    EXPECT_EQ(s.m_projects3DCount, 1);
    EXPECT_EQ(s.m_wellCount, 1);
    EXPECT_EQ(s.m_upholeCount, 1);
    EXPECT_EQ(s.m_show3DEnvelopes, 1);
    EXPECT_GT(s.m_inlines.size(), 0u);
    EXPECT_GT(s.m_xlines.size(), 0u);
    for (const app::ObjectKind kind :
         {app::ObjectKind::CdpLines, app::ObjectKind::SpsLines2D, app::ObjectKind::Envelopes2D,
          app::ObjectKind::Projects3D, app::ObjectKind::Swathes, app::ObjectKind::Envelopes3D,
          app::ObjectKind::Wells, app::ObjectKind::Upholes, app::ObjectKind::Permits})
        EXPECT_TRUE(m_view->canLoad(kind));
}

TEST_F(ObjectsDisplayed, FailedReceiverQueryShowsTheErrorAndLeavesNoRequest) {
    requestEveryKind();
    // A table of the connection's own that hides the file's, once the rows written above are taken up:
    // the file is then unchanged, so the kept connection is not opened afresh (which would lay out a
    // missing table anew) and the query fails.
    ASSERT_TRUE(m_app->TakeUpSps(db::SpsKind::TwoD, QStringLiteral("1")).ok());
    // SQLite looks in the temp schema first, so this table with its single column hides the real
    // receivers and the statement cannot find its columns.
    support::execOrFail(*m_app->m_sps2DDb, QStringLiteral("CREATE TEMP TABLE receivers (hidden)"));
    m_ui.expectMessage(QStringLiteral("FROM receivers WHERE id = 1"));
    EXPECT_FALSE(m_view->ReloadDisplayedObjects());
    const ViewState& s = m_view->state();
    // The load stops at the first failure: the lines that come before the receivers are in, the
    // wells that come after are not. The requests are emptied all the same, so the next reload
    // does not repeat the failure.
    EXPECT_EQ(s.vL.size(), 2u);
    EXPECT_TRUE(s.m_wells.empty());
    EXPECT_TRUE(s.m_spsLinesToDisplay.empty());
    EXPECT_TRUE(s.m_wellIdsToDisplay.empty());
    EXPECT_TRUE(s.m_projectIdsToDisplay3D.empty());
}

TEST_F(ObjectsDisplayed, OutOfOrderReceiversWarnWithOkAndCancel) {
    united();
    exec(QStringLiteral("INSERT INTO alines (xid, line) VALUES (1, 'A-1')"));
    // Point numbers are stored times 100, so the third point is 100 after 102, the one step down.
    // 10300 after 10000 goes up again and gives no second warning.
    for (const int point : {10100, 10200, 10000, 10300})
        addPoint(*m_app->m_sps2DDb, "receivers", 1, point, "", 65000000 + point, 24500000);
    m_view->requests().m_spsLinesToDisplay = {app::SpsLineRequest{0, 1, 0, 0}};
    m_ui.expectMessage(
        QStringLiteral("In line A-1\n100 receiver point number is smaller then previous point number(102)"),
        platform::IDCANCEL);
    // Cancel here answers a warning and is not an error: the reload succeeds and all four points
    // are kept.
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    EXPECT_EQ(m_view->state().vR2D.size(), 4u);
    EXPECT_EQ(m_ui.messages().back().flags & platform::MB_TYPEMASK, unsigned(platform::MB_OKCANCEL));
}

TEST_F(ObjectsDisplayed, SeparatedFilesAreReadOnlyWhenTheyExist) {
    m_app->m_separated = 1;
    exec(QStringLiteral("INSERT INTO alines (xid, line) VALUES (1500, 'A-1500'), (2500, 'A-2500'), "
                        "(70000, 'A-70000')"));
    const QString block1500 = m_dir.file(db::SpsBlockFileName(db::SpsKind::TwoD, 1500));
    const QString block2500 = m_dir.file(db::SpsBlockFileName(db::SpsKind::TwoD, 2500));
    const QString block70000 = m_dir.file(db::SpsBlockFileName(db::SpsKind::TwoD, 70000));
    {
        // The scope closes both files before the view reads them, so no connection of the test is
        // left on them during the load.
        auto first = support::createSpsDatabase(block1500);
        addPoint(*first, "receivers", 1500, 100, "", 65000000, 24500000);
        addPoint(*first, "receivers", 1500, 200, "", 65002500, 24500000);
        // A line of another block in this file is not read for it.
        addPoint(*first, "receivers", 2500, 300, "", 65005000, 24500000);
        auto last = support::createSpsDatabase(block70000);
        addPoint(*last, "receivers", 70000, 400, "", 65007500, 24500000);
    }
    m_view->requests().m_spsLinesToDisplay = {app::SpsLineRequest{0, 1500, 0, 0},
                                              app::SpsLineRequest{0, 2500, 0, 0},
                                              app::SpsLineRequest{0, 70000, 0, 0}};
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    const ViewState& s = m_view->state();
    ASSERT_EQ(s.vAL.size(), 3u);
    EXPECT_EQ(s.vAL[2].line_id, 70000);
    // Two receivers of 1500 and one of 70000 remain. The row of 2500 stored in the first file is
    // left out, since that line is looked for in its own block.
    ASSERT_EQ(s.vR2D.size(), 3u);
    EXPECT_EQ(s.vR2D[0].line_index, 0);
    EXPECT_EQ(s.vR2D[1].line_index, 0);
    EXPECT_EQ(s.vR2D[2].line_index, 2);
    EXPECT_EQ(s.vR2D[2].pointNumber, 400);
    EXPECT_FALSE(QFileInfo::exists(block2500));
}

// A line another main database of the folder marked in the SPS file is not drawn for this one, whose line
// of the same id shows no points; its own line in that file is drawn whole. Both modes.
TEST_F(ObjectsDisplayed, TheLinesAnotherMainDatabaseMarkedInTheSpsFileAreNotDrawn) {
    exec(QStringLiteral("INSERT INTO alines (xid, line, numberofrecords) VALUES (1500, 'A-1500', 2), "
                        "(1600, 'A-1600', 0)"));
    // The other main database lies in the folder.
    support::createMainDatabaseOf(m_dir.file(QStringLiteral("seismic_2025.db")),
                                  QStringLiteral("0123456789abcdef"));
    for (const bool separated : {true, false}) {
        SCOPED_TRACE(separated ? "separated" : "united");
        m_app->CloseParkedSps();
        m_app->m_sps2DDb->Close();
        m_app->m_separated = separated ? 1 : 0;
        const QString path = m_dir.file(separated ? db::SpsBlockFileName(db::SpsKind::TwoD, 1500)
                                                  : QString::fromLatin1(db::kUnitedSps2DName));
        {
            auto file = support::createSpsDatabase(path);
            addPoint(*file, "receivers", 1500, 100, "", 65000000, 24500000);
            addPoint(*file, "receivers", 1500, 200, "", 65002500, 24500000);
            addPoint(*file, "receivers", 1600, 300, "", 65005000, 24500000);
            addPoint(*file, "sources", 1600, 300, "", 65005000, 24500000);
            support::execOrFail(
                *file,
                QStringLiteral("CREATE TABLE sps_marks ('id' INTEGER PRIMARY KEY, 'aproject_id' INTEGER, "
                               "'mark' TEXT, 'main_file' TEXT); INSERT INTO sps_marks VALUES (1600, 0, "
                               "'0123456789abcdef 00000000000000aa 2025-03-01T10:00:00Z', '%1')")
                    .arg(m_dir.file(QStringLiteral("seismic_2025.db"))));
        }
        // In united mode the file is opened through the application, whose connection was closed
        // above. In separated mode no such call is needed, as the load finds the block file
        // itself.
        if (!separated) {
            ASSERT_EQ(m_app->OpenSps2DDatabase(path), 1);
        }
        m_view->requests().m_spsLinesToDisplay = {app::SpsLineRequest{0, 1500, 0, 0},
                                                  app::SpsLineRequest{0, 1600, 0, 0}};
        ASSERT_TRUE(m_view->ReloadDisplayedObjects());
        const ViewState& s = m_view->state();
        QStringList drawn;
        // Builds texts such as 1500:100 from the line id, reached through line_index, and the
        // point number. The second round meets the same pairs again, hence the removal of
        // duplicates before comparing.
        for (const auto& p : s.vR2D)
            drawn.append(
                QStringLiteral("%1:%2").arg(s.vAL[std::size_t(p.line_index)].line_id).arg(p.pointNumber));
        // The lines of an earlier load stay listed.
        drawn.removeDuplicates();
        EXPECT_EQ(drawn.filter(QStringLiteral("1500:")), (QStringList{"1500:100", "1500:200"}));
        EXPECT_EQ(drawn.filter(QStringLiteral("1600:")), QStringList());
        EXPECT_TRUE(s.vS2D.empty());
        EXPECT_TRUE(m_app->m_sps2DDb->m_spsOtherLines);
    }
}

// A united SPS file the start left closed (here: both belong to another main database in the folder) is
// named as not read, with the reason, by every load that needs it; its lines and swathes are listed
// without points, never as lines that have none.
TEST_F(ObjectsDisplayed, AUnitedFileLeftClosedIsNamedAsNotReadByEveryLoad) {
    requestEveryKind();
    const QString path2D = m_app->m_sps2DDb->m_fileName;
    const QString path3D = m_app->m_sps3DDb->m_fileName;
    auto other = support::createMainDatabase(m_dir.file(QStringLiteral("other.db")));
    // The owner is read from other.db and written into both SPS files while they are still open;
    // RecordWriter returns an empty text on success.
    const db::spsOwner::Owner owner = db::spsOwner::OwnerOf(*other);
    ASSERT_EQ(db::spsOwner::RecordWriter(*m_app->m_sps2DDb, owner), QString());
    ASSERT_EQ(db::spsOwner::RecordWriter(*m_app->m_sps3DDb, owner), QString());
    // As the start leaves them after the selection was cancelled.
    m_app->m_sps2DDb->Close();
    m_app->m_sps3DDb->Close();

    // The second round shows that the notice comes with each load and not just once: after
    // clearing and loading again, lines without points would otherwise appear with no reason
    // given.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        if (load > 0) {
            m_view->OnClearScreen();
            app::DisplayRequests& r = m_view->requests();
            r.m_lineIdsToDisplay = {10};
            r.m_spsLinesToDisplay = {app::SpsLineRequest{10, 1, 0, 0}};
            r.m_spsProjects3D = {app::SpsProjectRequest{QStringLiteral("A3D"), 7, 1}};
            r.m_swathesToDisplay = {app::SwathRequest{0, QStringLiteral("21"), QStringLiteral("S-21"), 1}};
        }
        // Messages pile up over both rounds, so the count before this load is kept and only the
        // last two are looked at.
        const std::size_t told = m_ui.messages().size();
        m_ui.expectMessage(
            QStringLiteral("%1 was not read: the map shows its lines without their SPS points.").arg(path2D));
        m_ui.expectMessage(
            QStringLiteral("%1 was not read: the map shows its swathes without their SPS points.")
                .arg(path3D));
        ASSERT_TRUE(m_view->ReloadDisplayedObjects());
        const QStringList texts = m_ui.messageTexts();
        ASSERT_EQ(std::size_t(texts.size()), told + 2);
        // The reason names the main database the files belong to.
        for (int i = 1; i <= 2; ++i)
            EXPECT_TRUE(texts[texts.size() - i].contains(QStringLiteral("other.db")))
                << texts[texts.size() - i].toStdString();
        const ViewState& s = m_view->state();
        ASSERT_EQ(s.vAL.size(), 1u);
        EXPECT_TRUE(s.vR2D.empty());
        EXPECT_TRUE(s.vS2D.empty());
        ASSERT_EQ(s.m_swathes.size(), 1u);
        EXPECT_TRUE(s.m_receivers3D.empty());
        EXPECT_FALSE(m_app->m_sps2DDb->IsOpen());
        EXPECT_FALSE(m_app->m_sps3DDb->IsOpen());
    }
}

TEST_F(ObjectsDisplayed, AGoneSpsFileIsNamedOnceALoadAndOneNeverMadeIsNot) {
    m_app->m_separated = 1;
    // 1500 and 1600 were imported (their counts are stored) into a block file that is gone; 2500 never
    // had SPS, so its block file was never made.
    exec(QStringLiteral("INSERT INTO alines (xid, line, numberofrecords) VALUES (1500, 'A-1500', 8), "
                        "(1600, 'A-1600', 4), (2500, 'A-2500', 0), (70000, 'A-70000', 1)"));
    // The name serves for 1600 too, so two lines miss the same file and still one message is
    // expected.
    const QString gone = db::SpsBlockFileName(db::SpsKind::TwoD, 1500);
    const QString never = db::SpsBlockFileName(db::SpsKind::TwoD, 2500);
    {
        auto there = support::createSpsDatabase(m_dir.file(db::SpsBlockFileName(db::SpsKind::TwoD, 70000)));
        addPoint(*there, "receivers", 70000, 400, "", 65007500, 24500000);
    }
    for (int load = 0; load < 2; ++load) {
        m_view->OnClearScreen();
        m_view->requests().m_spsLinesToDisplay = {
            app::SpsLineRequest{0, 1500, 0, 0}, app::SpsLineRequest{0, 1600, 0, 0},
            app::SpsLineRequest{0, 2500, 0, 0}, app::SpsLineRequest{0, 70000, 0, 0}};
        m_ui.expectMessage(QStringLiteral("SPS file missing (%1)").arg(gone));
        ASSERT_TRUE(m_view->ReloadDisplayedObjects());
        ASSERT_EQ(m_view->state().vR2D.size(), 1u);
        EXPECT_EQ(m_view->state().vR2D[0].pointNumber, 400);
    }
    // The elevation profile of a line whose file is gone is not "not entered"; one never made is.
    m_ui.expectMessage(QStringLiteral("SPS file missing (%1)").arg(gone));
    EXPECT_FALSE(m_view->DisplayElevations(1500));
    m_ui.expectMessage(QStringLiteral("No elevations are entered yet!"));
    EXPECT_FALSE(m_view->DisplayElevations(2500));
    // Asking for points or elevations must not leave an empty file behind, because a lost file
    // would then look like one with no rows.
    EXPECT_FALSE(QFileInfo::exists(m_dir.file(gone)));
    EXPECT_FALSE(QFileInfo::exists(m_dir.file(never)));
}

} // namespace

namespace {

TEST_F(ObjectsDisplayed, SeparatedSwathesAreReadFromTheirProjectsBlock) {
    m_app->m_separated = 1;
    const QString block7 = m_dir.file(db::SpsBlockFileName(db::SpsKind::ThreeD, 7));
    const QString block15 = m_dir.file(db::SpsBlockFileName(db::SpsKind::ThreeD, 15));
    {
        auto file = support::createSpsDatabase(block7);
        addPoint(*file, "receivers", 21, 500, "G1", 65004000, 24504000);
        addPoint(*file, "sources", 21, 500, "E", 65004500, 24504500);
        // Swathe 31 belongs to the second project, whose block is that of 15. This row lies in the
        // block of 7 and must be passed over, though its swathe id fits.
        addPoint(*file, "receivers", 31, 600, "G1", 65005000, 24505000);
    }
    app::DisplayRequests& r = m_view->requests();
    r.m_spsProjects3D = {app::SpsProjectRequest{QStringLiteral("A3D"), 7, 1},
                         app::SpsProjectRequest{QStringLiteral("B3D"), 15, 1}};
    // The first number is the place of the project in the list above, so S-31 goes with B3D and
    // its id 15.
    r.m_swathesToDisplay = {app::SwathRequest{0, QStringLiteral("21"), QStringLiteral("S-21"), 1},
                            app::SwathRequest{1, QStringLiteral("31"), QStringLiteral("S-31"), 1}};
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    const ViewState& s = m_view->state();
    EXPECT_EQ(s.m_swathes.size(), 2u);
    ASSERT_EQ(s.m_receivers3D.size(), 1u);
    EXPECT_EQ(s.m_receivers3D[0].line_index, 0);
    EXPECT_EQ(s.m_sources3D.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(block15));
    EXPECT_EQ(texts(ID_COMBO_3DSWATHES),
              (QStringList{"switch off 2 swathes", kOn + "A3D - S-21", kOn + "B3D - S-31"}));
}

TEST_F(ObjectsDisplayed, CancelledDensityChangesNothing) {
    requestEveryKind();
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    showFrame();
    m_ui.onModal<CSelectPoligon>([](CSelectPoligon& d) {
        d.list()->SetItemSelected(0, true);
        d.OnOK();
        return d.result();
    });
    // A project is chosen and then the density is cancelled, so the step must stay 0 and the
    // switches must stay off too.
    m_ui.onModal<CSpecifyILXL>([](CSpecifyILXL&) { return int(platform::IDCANCEL); });
    ASSERT_TRUE(run(34286));
    // Only one handler is queued, because a cancelled choice ends the command before the density
    // dialog opens.
    m_ui.onModal<CSelectPoligon>([](CSelectPoligon&) { return int(platform::IDCANCEL); });
    ASSERT_TRUE(run(34286));
    EXPECT_EQ(m_view->state().m_projects3D[0].ilxl_step, 0);
    EXPECT_EQ(m_view->state().m_showInlines, 0);
    EXPECT_TRUE(m_view->state().m_projectIdsToDisplay3D.empty());
}

} // namespace
