// CzelmorView: the ribbon's displayed-objects lists and check boxes, and the inline and crossline density.
#include "mapview/zelmorView.h"

#include "app/CommandTable.h"
#include "app/zelmorApp.h"
#include "mapview/DisplayLoader.h"
#include "mapview/DisplayedObjectsLists.h"
#include "mapview/IlXlDensity.h"
#include "mapview/IlXlDensityDialog.h"
#include "mapview/SelectPoligon.h"
#include "platform/Ui.h"

#include <QAction>
#include <QComboBox>

#include <algorithm>

namespace {

// Keeps the ribbon's object lists, show check boxes and density commands in step with the map
// state. A list is known by its command id, which leads to its combo box, to the bit of the
// display list it names and to its handler. A choice goes into m_state first; ObjectsChanged then
// recounts, tells the dialog, refills the lists concerned and refreshes checks and commands, and
// the map is redrawn last. The check boxes mirror integer switches in m_state, so code that
// changes a switch has to call SyncShowChecks afterwards.
constexpr int ID_SET_DENSITY_ALL = 34288;
constexpr int ID_SET_DENSITY_SELECTED = 34286;

// The display list whose records a ribbon list names.
unsigned DisplayListOfCombo(int comboId) {
    using namespace mapview;
    // The results serve as bits: callers join them with | and test them with &. An id without a
    // list gives 0, which adds nothing to a mask and matches none.
    switch (comboId) {
    case ID_COMBO_2DCDPPROJECTS:
        return kListProjects2D;
    case ID_COMBO_2DCDPLINES:
        return kListLines2D;
    case ID_COMBO_2DPROJECTSFRAME:
        return kListProjects2DInFrame;
    case ID_COMBO_CDPLINESFRAME:
        return kListLines2DInFrame;
    case ID_COMBO_2DSPSPROJECTS:
        return kListSpsProjects2D;
    case ID_COMBO_2DSPSLINES:
        return kListSpsLines2D;
    case ID_COMBO_2DCONTOURES:
        return kListEnvelopes2D;
    case ID_COMBO_3DCDPPROJECTS:
        return kListPoligons3D;
    case ID_COMBO_POLIGONSFRAME:
        return kListPoligons3DInFrame;
    case ID_COMBO_3DSPSPROJECTS:
        return kListSpsProjects3D;
    case ID_COMBO_3DSWATHES:
        return kListSwathes;
    case ID_COMBO_3DCONTOURES:
        return kListEnvelopes3D;
    case ID_COMBO_WELLS:
        return kListWells;
    case ID_COMBO_WELLSFRAME:
        return kListWellsInFrame;
    case ID_COMBO_UPHOLES:
        return kListUpholes;
    default:
        return 0;
    }
}

} // namespace

// The boxes stand in m_displayedCombos in the order of kDisplayedObjectsComboIds, so the third id
// gives m_displayedCombos[2]. The two orders must stay the same. An unknown id gives null, and
// callers test the result before using it.
QComboBox* CzelmorView::DisplayedCombo(int comboId) const {
    const auto& ids = mapview::ViewState::kDisplayedObjectsComboIds;
    const auto it = std::find(ids.begin(), ids.end(), comboId);
    return it == ids.end() ? nullptr : m_displayedCombos[std::size_t(it - ids.begin())];
}

void CzelmorView::FillDisplayedCombo(int comboId) {
    QComboBox* combo = DisplayedCombo(comboId);
    if (!combo) return;
    combo->clear();
    // The counts of listed wells live in the application object, not in m_state, so they are
    // handed over separately.
    const mapview::ListedCounts listed{m_app.m_listedWells, m_app.m_listedWellsInFrame};
    for (const mapview::ComboEntry& entry : mapview::DisplayedObjectsEntries(m_state, comboId, listed))
        combo->addItem(entry.text, entry.data);
    // An emptied list stays at index -1, which OnChooseDisplayedObject takes as no choice.
    if (combo->count() > 0) combo->setCurrentIndex(0);
}

// The named fillers from here on serve one list each. They fill it without asking
// HasDisplayedObjects first, as RefillDisplayedCombos does.
void CzelmorView::Fill2DProjectsCombo() {
    FillDisplayedCombo(mapview::ID_COMBO_2DCDPPROJECTS);
}
void CzelmorView::FillCdpLinesCombo() {
    FillDisplayedCombo(mapview::ID_COMBO_2DCDPLINES);
}
void CzelmorView::Fill2DProjectsInFrameCombo() {
    FillDisplayedCombo(mapview::ID_COMBO_2DPROJECTSFRAME);
}
void CzelmorView::FillCdpLinesInFrameCombo() {
    FillDisplayedCombo(mapview::ID_COMBO_CDPLINESFRAME);
}
void CzelmorView::Fill2DSpsProjectsCombo() {
    FillDisplayedCombo(mapview::ID_COMBO_2DSPSPROJECTS);
}
void CzelmorView::FillSpsLinesCombo() {
    FillDisplayedCombo(mapview::ID_COMBO_2DSPSLINES);
}
void CzelmorView::Fill2DContoursCombo() {
    FillDisplayedCombo(mapview::ID_COMBO_2DCONTOURES);
}
void CzelmorView::Fill3DProjectsCombo() {
    FillDisplayedCombo(mapview::ID_COMBO_3DCDPPROJECTS);
}
void CzelmorView::Fill3DProjectsInFrameCombo() {
    FillDisplayedCombo(mapview::ID_COMBO_POLIGONSFRAME);
}
void CzelmorView::Fill3DSpsProjectsCombo() {
    FillDisplayedCombo(mapview::ID_COMBO_3DSPSPROJECTS);
}
void CzelmorView::FillSwathesCombo() {
    FillDisplayedCombo(mapview::ID_COMBO_3DSWATHES);
}
void CzelmorView::Fill3DContoursCombo() {
    FillDisplayedCombo(mapview::ID_COMBO_3DCONTOURES);
}
void CzelmorView::FillWellsCombo() {
    FillDisplayedCombo(mapview::ID_COMBO_WELLS);
}
void CzelmorView::FillWellsInFrameCombo() {
    FillDisplayedCombo(mapview::ID_COMBO_WELLSFRAME);
}
void CzelmorView::FillUpholesCombo() {
    FillDisplayedCombo(mapview::ID_COMBO_UPHOLES);
}

void CzelmorView::RefillDisplayedCombos(unsigned lists) {
    for (const int comboId : mapview::kDisplayedObjectsCombos) {
        // A list outside the mask keeps its entries and its current item. A mask of 0 therefore
        // touches no list.
        if ((lists & DisplayListOfCombo(comboId)) == 0) continue;
        if (mapview::HasDisplayedObjects(m_state, comboId)) {
            FillDisplayedCombo(comboId);
        } else if (QComboBox* combo = DisplayedCombo(comboId)) {
            // With no objects left the old entries have to go, or a choice could still name
            // something that is no longer displayed.
            combo->clear();
        }
    }
}

// The counts are renewed before the dialog, the lists and the command states are brought up to
// date from the changed state. The redraw is left to the caller, which follows with InvalidateMap.
// A mask of 0 refills nothing but still renews counts, checks and command states.
void CzelmorView::ObjectsChanged(unsigned lists) {
    m_state.CountObjects();
    // The dialog, while it exists, listens.
    emit displayListsChanged(lists);
    RefillDisplayedCombos(lists);
    // The loaders switch kinds of points on.
    SyncShowChecks();
    UpdateCommandStates();
}

void CzelmorView::OnChooseDisplayedObject(int comboId) {
    QComboBox* combo = DisplayedCombo(comboId);
    if (!combo) return;
    const int index = combo->currentIndex();
    if (index < 0) return;
    // Both the position and the item's data are read before this call, because ObjectsChanged may
    // clear and refill this same box.
    mapview::ChooseDisplayedObject(m_state, comboId, index, combo->itemData(index).toInt());
    unsigned lists = 0;
    // One choice can affect several lists, so their ids are gathered into one mask and refilled in
    // a single pass.
    for (const int id : mapview::ListsToRefillAfterChoice(comboId))
        lists |= DisplayListOfCombo(id);
    ObjectsChanged(lists);
    InvalidateMap();
}

void CzelmorView::OnShowCheck(int checkId) {
    // The pointer leads into m_state itself, so the flip below is the change the painter will see.
    // An id without a switch gives null and ends the command.
    int* member = mapview::ShowSwitch(m_state, checkId);
    if (!member) return;
    *member = *member ? 0 : 1;
    // The action is set from the stored value and not from its own last state, so the two cannot
    // drift apart. A stored 0 becomes 1 and shows ticked; any other value becomes 0 and shows
    // unticked.
    if (m_commands)
        if (QAction* action = m_commands->action(checkId)) action->setChecked(*member != 0);
    InvalidateMap();
}

// Copies in one direction only, from m_state to the actions. An id that lacks an action or a
// switch is passed over.
void CzelmorView::SyncShowChecks() {
    if (!m_commands) return;
    for (const int id : mapview::kDisplayedObjectsChecks)
        if (QAction* action = m_commands->action(id))
            if (const int* member = mapview::ShowSwitch(m_state, id)) action->setChecked(*member != 0);
}

void CzelmorView::OnSetDensityAll() {
    CSpecifyILXL dialog(this);
    dialog.m_divisor = 100;
    dialog.m_ilShift = 0;
    dialog.m_xlShift = 0;
    dialog.OnInitDialog();
    // Until OK the values live only in the dialog, so a cancel leaves the density as it was.
    if (platform::ui().runModal(dialog) != platform::IDOK) return;
    mapview::SetDensityAll(m_state,
                           mapview::IlXlDensity{dialog.m_divisor, dialog.m_ilShift, dialog.m_xlShift});
    // Brings the boxes in line with any show switch the new density has turned.
    SyncShowChecks();
    InvalidateMap();
}

void CzelmorView::OnSetDensitySelected() {
    // The chosen projects stay with this command; no request list holds them.
    CSelectPoligon select(m_state, this);
    select.OnInitDialog();
    if (platform::ui().runModal(select) != platform::IDOK) return;
    // Accepting the first dialog with nothing picked still leads on to the density question, with
    // an empty list.
    const std::vector<int> chosen = select.m_selectedIndexes;

    CSpecifyILXL dialog(this);
    dialog.m_divisor = 100;
    dialog.m_ilShift = 0;
    dialog.m_xlShift = 0;
    dialog.OnInitDialog();
    // A cancel here also drops the choice made in the first dialog; m_state is changed only after
    // both were accepted.
    if (platform::ui().runModal(dialog) != platform::IDOK) return;
    mapview::SetDensitySelected(m_state, chosen,
                                mapview::IlXlDensity{dialog.m_divisor, dialog.m_ilShift, dialog.m_xlShift});
    SyncShowChecks();
    InvalidateMap();
}

void CzelmorView::RegisterObjectsCommands() {
    if (!m_commands) return;
    app::CommandTable& table = *m_commands;
    // The first function carries the command out, the second tells whether it is enabled. The id
    // is captured by value because the loop variable is gone when they run.
    for (const int id : mapview::kDisplayedObjectsCombos)
        table.setHandler(
            id, [this, id] { OnChooseDisplayedObject(id); },
            [this, id] { return mapview::DisplayedObjectsEnabled(m_state, id); });
    for (const int id : mapview::kDisplayedObjectsChecks)
        table.setHandler(
            id, [this, id] { OnShowCheck(id); },
            [this, id] { return mapview::ShowSwitchEnabled(m_state, id); });
    // Gives the boxes their first state from m_state, before any of them has been used.
    SyncShowChecks();

    // One test serves both density commands: at least one 3D project must be drawn and m_xlines
    // must hold something.
    const auto densityEnabled = [this] {
        return m_state.m_drawnPoligons3D != 0 && !m_state.m_xlines.empty();
    };
    table.setHandler(
        ID_SET_DENSITY_ALL, [this] { OnSetDensityAll(); }, densityEnabled);
    table.setHandler(
        ID_SET_DENSITY_SELECTED, [this] { OnSetDensitySelected(); }, densityEnabled);
}
