#pragma once

#include "mapview/ViewState.h"

#include <QString>

#include <vector>

namespace mapview {

// Ids of the ribbon's fifteen displayed-objects lists, in ribbon order.
enum DisplayedObjectsCombo : int {
    ID_COMBO_2DCDPPROJECTS = 32981,
    ID_COMBO_2DCDPLINES = 32982,
    ID_COMBO_2DPROJECTSFRAME = 33480,
    ID_COMBO_CDPLINESFRAME = 33118,
    ID_COMBO_2DSPSPROJECTS = 33801,
    ID_COMBO_2DSPSLINES = 32985,
    ID_COMBO_2DCONTOURES = 33934,
    ID_COMBO_3DCDPPROJECTS = 32986,
    ID_COMBO_POLIGONSFRAME = 33119,
    ID_COMBO_3DSPSPROJECTS = 32987,
    ID_COMBO_3DSWATHES = 32988,
    ID_COMBO_3DCONTOURES = 33567,
    ID_COMBO_WELLS = 32995,
    ID_COMBO_WELLSFRAME = 33120,
    ID_COMBO_UPHOLES = 34127,
};

// The lists in ribbon order.
inline constexpr int kDisplayedObjectsCombos[15] = {
    ID_COMBO_2DCDPPROJECTS, ID_COMBO_2DCDPLINES,    ID_COMBO_2DPROJECTSFRAME, ID_COMBO_CDPLINESFRAME,
    ID_COMBO_2DSPSPROJECTS, ID_COMBO_2DSPSLINES,    ID_COMBO_2DCONTOURES,     ID_COMBO_3DCDPPROJECTS,
    ID_COMBO_POLIGONSFRAME, ID_COMBO_3DSPSPROJECTS, ID_COMBO_3DSWATHES,       ID_COMBO_3DCONTOURES,
    ID_COMBO_WELLS,         ID_COMBO_WELLSFRAME,    ID_COMBO_UPHOLES,
};

// The show switches of the ribbon's check boxes.
enum DisplayedObjectsCheck : int {
    ID_CHECK_2DRECEIVERS = 33121,
    ID_CHECK_2DSOURCES = 33122,
    ID_CHECK_INLINES = 33127,
    ID_CHECK_XLINES = 33128,
    ID_CHECK_3DRECEIVERS = 33112,
    ID_CHECK_3DSOURCES = 33113,
    ID_CHECK_CDPCLOUD = 33117,
    ID_CHECK_BORDER = 33907,
    ID_CHECK_RIVERS = 34126,
};

inline constexpr int kDisplayedObjectsChecks[9] = {
    ID_CHECK_2DRECEIVERS, ID_CHECK_2DSOURCES, ID_CHECK_INLINES, ID_CHECK_XLINES, ID_CHECK_3DRECEIVERS,
    ID_CHECK_3DSOURCES,   ID_CHECK_CDPCLOUD,  ID_CHECK_BORDER,  ID_CHECK_RIVERS};

// One entry of a list: its text and its item data (the record's index; -1 the header, or -2 the header and
// -1 the empty entry of the 3D SPS projects list).
struct ComboEntry {
    QString text;
    int data = -1;
};

// How many wells the wells lists show (the application's settings).
struct ListedCounts {
    int wells = 100;
    int wellsInFrame = 100;
};

// The uphole list shows at most this many upholes.
inline constexpr int kListedUpholes = 100;

// The mark of a drawn object, and of one that is not drawn.
QString DrawnMark(bool drawn);

// The entries of a list, the header first; no entry at all for the lists that stay empty when they have
// nothing to list. Unknown ids give nothing.
std::vector<ComboEntry> DisplayedObjectsEntries(const ViewState& state, int comboId,
                                                const ListedCounts& listed);

// Whether the list has a record to name (all of its kind on its side of the in-frame split).
bool HasDisplayedObjects(const ViewState& state, int comboId);

// Whether the list's command is enabled.
bool DisplayedObjectsEnabled(const ViewState& state, int comboId);

// Choosing the entry at index (with its item data): the header flips the list's all-on flag and sets
// every covered record to it; another entry flips its record. Project lists carry their lines along.
// Returns false when nothing changed.
bool ChooseDisplayedObject(ViewState& state, int comboId, int index, int itemData);

// The lists to refill after a choice in comboId, in order (the chosen list last).
std::vector<int> ListsToRefillAfterChoice(int comboId);

// The all-on flag of a list (ViewState::m_comboAllSwitchedOn); nullptr for unknown ids.
int* AllSwitchedOnFlag(ViewState& state, int comboId);
bool AllSwitchedOn(const ViewState& state, int comboId);

// Sets the draw flag of every shown processed line of the 2D project.
void SetProjectLinesDrawFlag(ViewState& state, RowId projectId, int flag);
// Sets the draw flag of every shown acquired line of the 2D project.
void SetSpsProjectLinesDrawFlag(ViewState& state, RowId projectId, int flag);

// The show switch of a check box and its enable rule; nullptr for unknown ids.
int* ShowSwitch(ViewState& state, int checkId);
bool ShowSwitchEnabled(const ViewState& state, int checkId);

} // namespace mapview
