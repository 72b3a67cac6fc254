/*
 * Shows the display lists of a ViewState as checkable lists and writes ticks back into the
 * records' draw flags. Fill gets its rows from Rows and puts them in a list control; a tick comes
 * back through the model's dataChanged signal to CheckChanged, which finds the record by the index
 * stored in the row and calls SetDrawFlag. m_filling keeps the first path from setting off the
 * second. The kind buttons flip switches in the same state through Switch. OnInitDialog has to run
 * before any fill takes effect, since it makes the columns.
 */
#include "mapview/DisplayedObjects.h"

#include "controls/ListCtrlEx.h"
#include "mapview/DisplayLoader.h"
#include "platform/Progress.h"
#include "platform/Ui.h"

#include <QAbstractItemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>

namespace {

// COL_INDEX and COL_PROJECT are hidden columns that carry data for the code. COL_PROJECT exists
// only in the two lists IDC_2DPROJECTS and IDC_2DSPSPROJECTS.
enum : int { COL_CHECK = 0, COL_TEXT = 1, COL_INDEX = 2, COL_PROJECT = 3 };

// Ties a list control to its heading and to the display list behind it. Two controls may share a
// display list kind of record yet have their own bit, as the in-frame lists do.
struct ListSpec {
    int id;
    // The %1 takes the count that Rows reports, which can differ from the number of rows.
    const char* header;
    unsigned displayList; // the mapview::DisplayedList its rows name records of
};

// Headers in the order of CDisplayedObjects::kListIds.
constexpr ListSpec kListSpecs[] = {
    {CDisplayedObjects::IDC_2DPROJECTS, "2D projects CDP (%1)", mapview::kListProjects2D},
    {CDisplayedObjects::IDC_2DLINES, "2D CDP lines (%1)", mapview::kListLines2D},
    {CDisplayedObjects::IDC_2DSPSPROJECTS, "2D projects SPS (%1)", mapview::kListSpsProjects2D},
    {CDisplayedObjects::IDC_2DSPSLINES, "2D SPS lines (%1)", mapview::kListSpsLines2D},
    {CDisplayedObjects::IDC_2DPROJECTSFRAME, "2D projects frame(%1)", mapview::kListProjects2DInFrame},
    {CDisplayedObjects::IDC_2DLINESFRAME, "2D lines frame(%1)", mapview::kListLines2DInFrame},
    {CDisplayedObjects::IDC_3DPOLIGONS, "3D poligons (%1)", mapview::kListPoligons3D},
    {CDisplayedObjects::IDC_3DPOLIGONSFRAME, "3D poligons frame(%1)", mapview::kListPoligons3DInFrame},
    {CDisplayedObjects::IDC_3DSPS, "3D SPS (%1)", mapview::kListSpsProjects3D},
    {CDisplayedObjects::IDC_SWATHES, "SPS swathes (%1)", mapview::kListSwathes},
    {CDisplayedObjects::IDC_3DENVELOPES, "3D SPS envelopes(%1)", mapview::kListEnvelopes3D},
    {CDisplayedObjects::IDC_WELLS, "wells (%1)", mapview::kListWells},
    {CDisplayedObjects::IDC_WELLSFRAME, "wells frame (%1)", mapview::kListWellsInFrame},
    {CDisplayedObjects::IDC_UPHOLES, "upholes (%1)", mapview::kListUpholes},
    {CDisplayedObjects::IDC_PERMITS, "permits (%1)", mapview::kListPermits},
};

struct ButtonSpec {
    int id;
    const char* text;
};
// Entries must stand in the order of kButtonIds. The constructor takes text and id from this table
// by position, while button() and RefreshButtons find the same slot through kButtonIds, so a
// swapped pair would show one switch under the other's text.
constexpr ButtonSpec kButtonSpecs[] = {
    {CDisplayedObjects::IDC_2DRECEIVERS, "2D receivers"},
    {CDisplayedObjects::IDC_2DSOURCES, "2D sources"},
    {CDisplayedObjects::IDC_INLINES, "inlines"},
    {CDisplayedObjects::IDC_XLINES, "xlines"},
    {CDisplayedObjects::IDC_3DRECEIVERS, "3D receivers"},
    {CDisplayedObjects::IDC_3DSOURCES, "3D sources"},
    {CDisplayedObjects::IDC_BORDER, "border"},
    {CDisplayedObjects::IDC_RIVERS, "rivers"},
    {CDisplayedObjects::IDC_PERMITSBUTTON, "permits"},
    {CDisplayedObjects::IDC_UPHOLESBUTTON, "upholes"},
    {CDisplayedObjects::IDC_WELLSBUTTON, "wells"},
    {CDisplayedObjects::IDC_WELLSINFRAME, "wells in frame"},
};

// Gives the position of an id in one of the id arrays, or -1. The position also selects the entry
// in m_lists, kListSpecs or m_buttons: IDC_2DSPSPROJECTS, for example, is slot 2 of kListIds.
template <class Array> int slotOf(const Array& ids, int id) {
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : int(it - ids.begin());
}

// The sign is tested before the cast, so -1 is refused as an index and never turned into a huge
// unsigned number.
template <class List> bool inside(const List& list, int index) {
    return index >= 0 && std::size_t(index) < list.size();
}

} // namespace

// The dialog keeps a reference to the state, not a copy, so the state must outlive it. The lists
// have no columns or rows until OnInitDialog has run.
CDisplayedObjects::CDisplayedObjects(mapview::ViewState& state, int listedUpholes,
                                     std::function<void(unsigned lists)> drawFlagsChanged, QWidget* parent)
    : QDialog(parent), m_state(state), m_listedUpholes(listedUpholes),
      m_drawFlagsChanged(std::move(drawFlagsChanged)) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Displayed objects"));
    setModal(false);

    auto* grid = new QGridLayout;
    for (std::size_t k = 0; k < kListIds.size(); ++k) {
        auto* list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
        list->setObjectName(QString::number(kListIds[k]));
        list->setMinimumSize(190, 150);
        m_lists[k] = list;
        // Five lists to a row: slot 7 lands in row 1, column 2.
        grid->addWidget(list, int(k) / 5, int(k) % 5);
        // The lambda captures the id by value, since it runs long after this loop has ended.
        const int id = kListIds[k];
        connect(list->model(), &QAbstractItemModel::dataChanged, this,
                [this, id](const QModelIndex& top, const QModelIndex& bottom, const QList<int>& roles) {
                    // An empty role list means in Qt that any role may have changed, so it is
                    // passed on. A change that names other roles only, such as new text, is not a
                    // tick.
                    if (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole)) return;
                    CheckChanged(id, top.row(), bottom.row());
                });
    }
    auto* buttons = new QGridLayout;
    for (std::size_t k = 0; k < kButtonIds.size(); ++k) {
        // Each button stands alone, so each shows its own mark.
        auto* button = new QRadioButton(QString::fromLatin1(kButtonSpecs[k].text), this);
        button->setObjectName(QString::number(kButtonSpecs[k].id));
        button->setAutoExclusive(false);
        m_buttons[k] = button;
        buttons->addWidget(button, int(k) / 6, int(k) % 6);
        const int id = kButtonSpecs[k].id;
        // Qt emits clicked for a user's click but not for setChecked, so RefreshButtons can set
        // the marks without flipping the switches again.
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnButton(id); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

// The lists and buttons are children of the dialog, so Qt deletes them; the arrays hold plain
// pointers and own nothing.
CDisplayedObjects::~CDisplayedObjects() = default;

// Returns null for an id that is not in kListIds.
CListCtrlEx* CDisplayedObjects::list(int id) const {
    const int k = slotOf(kListIds, id);
    return k < 0 ? nullptr : m_lists[std::size_t(k)];
}

QAbstractButton* CDisplayedObjects::button(int id) const {
    const int k = slotOf(kButtonIds, id);
    return k < 0 ? nullptr : m_buttons[std::size_t(k)];
}

// May be called again: the column setup is skipped for a list that already has columns, while the
// lists and buttons are filled and refreshed anew.
void CDisplayedObjects::OnInitDialog() {
    for (std::size_t k = 0; k < kListIds.size(); ++k) {
        CListCtrlEx* l = m_lists[k];
        if (l->GetColumnCount() != 0) continue;
        l->EnableCheckBoxes();
        l->AddColumn(COL_CHECK, QString(), LVCFMT_LEFT, 20);
        l->AddColumn(COL_TEXT, QString(), LVCFMT_LEFT, 160);
        l->AddColumn(COL_INDEX, QString(), LVCFMT_LEFT, 1);
        // The index column is hidden but must exist, because CheckChanged reads the record's index
        // from it.
        l->setColumnHidden(COL_INDEX, true);
        if (kListIds[k] == IDC_2DPROJECTS || kListIds[k] == IDC_2DSPSPROJECTS) {
            l->AddColumn(COL_PROJECT, QString(), LVCFMT_LEFT, 1);
            l->setColumnHidden(COL_PROJECT, true);
        }
    }
    std::unique_ptr<platform::Progress> progress = platform::ui().createProgress(this);
    progress->start(QString::fromLatin1(kFillingTitle), 0, 100);
    int done = 0;
    for (const int id : kListIds) {
        Fill(id);
        // Integer steps that end exactly at 100: with fifteen lists the first gives 6, the eighth
        // 53 and the last 100.
        progress->setPos(++done * 100 / int(kListIds.size()));
    }
    progress->finish();
    RefreshButtons();
}

// Collects the rows of one list without touching the control. Each row keeps its record's position
// in the whole display list, not among the rows: with vP2D frame values 0, 1, 0 the IDC_2DPROJECTS
// rows carry 0 and 2, and the in-frame row carries 1. SetDrawFlag relies on this.
std::vector<CDisplayedObjects::Row> CDisplayedObjects::Rows(int id, int& count) const {
    const mapview::ViewState& s = m_state;
    std::vector<Row> rows;
    const auto add = [&rows](std::size_t i, const QString& text, bool draw,
                             const QString& project = QString()) {
        rows.push_back(Row{int(i), text, draw, project});
    };
    switch (id) {
    case IDC_2DPROJECTS:
    case IDC_2DPROJECTSFRAME:
        for (std::size_t i = 0; i < s.vP2D.size(); ++i) {
            const mapview::MapProject2D& p = s.vP2D[i];
            // Keeps the records on this list's side of the in-frame split, so a project appears in
            // exactly one of the two lists.
            if ((p.frame != 0) != (id == IDC_2DPROJECTSFRAME)) continue;
            if (id == IDC_2DPROJECTS)
                add(i, QStringLiteral("%1 - %2").arg(p.project).arg(p.projectnumber), p.draw != 0,
                    QString::number(p.project_id));
            else
                add(i, p.project, p.draw != 0);
        }
        count = int(rows.size());
        break;
    case IDC_2DLINES:
    case IDC_2DLINESFRAME:
        for (std::size_t i = 0; i < s.vL.size(); ++i)
            if ((s.vL[i].frame != 0) == (id == IDC_2DLINESFRAME)) add(i, s.vL[i].linename, s.vL[i].draw != 0);
        count = int(rows.size());
        break;
    case IDC_2DSPSPROJECTS:
        for (std::size_t i = 0; i < s.vP2DSPS.size(); ++i)
            add(i, QStringLiteral("%1 - %2").arg(s.vP2DSPS[i].project).arg(s.vP2DSPS[i].projectnumber),
                s.vP2DSPS[i].draw != 0, QString::number(s.vP2DSPS[i].project_id));
        count = int(s.vP2DSPS.size());
        break;
    case IDC_2DSPSLINES:
        for (std::size_t i = 0; i < s.vAL.size(); ++i)
            add(i, s.vAL[i].line, s.vAL[i].draw != 0);
        count = int(s.vAL.size());
        break;
    case IDC_3DPOLIGONS:
    case IDC_3DPOLIGONSFRAME:
        for (std::size_t i = 0; i < s.m_projects3D.size(); ++i)
            if ((s.m_projects3D[i].inFrame != 0) == (id == IDC_3DPOLIGONSFRAME))
                add(i, s.m_projects3D[i].project, s.m_projects3D[i].draw != 0);
        // The heading takes the state's own counters here, so it shows the right number only if
        // they are kept in step with m_projects3D.
        count = id == IDC_3DPOLIGONS ? s.m_projects3DCount : s.m_projects3DInFrameCount;
        break;
    case IDC_3DSPS:
        for (std::size_t i = 0; i < s.m_spsProjects3D.size(); ++i)
            add(i, s.m_spsProjects3D[i].project, s.m_spsProjects3D[i].draw != 0);
        count = int(s.m_spsProjects3D.size());
        break;
    case IDC_SWATHES:
        for (std::size_t i = 0; i < s.m_swathes.size(); ++i) {
            const mapview::MapSwath& w = s.m_swathes[i];
            // A swath whose project_index lies outside the list is still shown, with an empty
            // project name, so it can be switched like the others.
            const QString project = inside(s.m_spsProjects3D, w.project_index)
                                        ? s.m_spsProjects3D[std::size_t(w.project_index)].project
                                        : QString();
            // Passing both texts in one arg call matters: a percent sign and digit inside a
            // project name is not taken as a place for the swath.
            add(i, QStringLiteral("%1 - %2").arg(project, w.swath), w.draw != 0);
        }
        count = int(s.m_swathes.size());
        break;
    case IDC_3DENVELOPES:
        for (std::size_t i = 0; i < s.m_envelopeProjects3D.size(); ++i)
            add(i, s.m_envelopeProjects3D[i].project, s.m_envelopeProjects3D[i].draw != 0);
        count = int(s.m_envelopeProjects3D.size());
        break;
    case IDC_WELLS:
    case IDC_WELLSFRAME:
        for (std::size_t i = 0; i < s.m_wells.size(); ++i)
            if ((s.m_wells[i].inFrame != 0) == (id == IDC_WELLSFRAME))
                add(i, s.m_wells[i].well, s.m_wells[i].draw != 0);
        count = id == IDC_WELLS ? s.m_wellCount : s.m_wellsInFrameCount;
        break;
    case IDC_UPHOLES:
        // Only the first m_listedUpholes records get a row, but the heading gives m_upholeCount.
        // With a limit of 2 and a count of 3 the heading reads "upholes (3)" over two rows.
        for (std::size_t i = 0; i < s.m_upholes.size() && int(i) < m_listedUpholes; ++i)
            add(i, s.m_upholes[i].uphole, s.m_upholes[i].draw != 0);
        count = s.m_upholeCount;
        break;
    case IDC_PERMITS:
        for (std::size_t i = 0; i < s.m_permits.size(); ++i)
            add(i, s.m_permits[i].permit, s.m_permits[i].draw != 0);
        count = int(s.m_permits.size());
        break;
    default:
        count = 0;
        break;
    }
    return rows;
}

// Writes one record's draw flag and returns false if the id is unknown or the index is outside the
// list. The in-frame and other list of a kind write to the same vector, which works because Rows
// stores positions in the whole vector. The cases here must name the same vectors as those in
// Rows.
bool CDisplayedObjects::SetDrawFlag(int id, int index, bool draw) {
    mapview::ViewState& s = m_state;
    const int flag = draw ? 1 : 0;
    const auto set = [index, flag](auto& list) {
        if (!inside(list, index)) return false;
        // The draw fields are not all of one type, so the flag is cast to the field's own type.
        // The list[0] inside decltype is not evaluated.
        list[std::size_t(index)].draw = std::remove_reference_t<decltype(list[0].draw)>(flag);
        return true;
    };
    switch (id) {
    case IDC_2DPROJECTS:
    case IDC_2DPROJECTSFRAME:
        return set(s.vP2D);
    case IDC_2DLINES:
    case IDC_2DLINESFRAME:
        return set(s.vL);
    case IDC_2DSPSPROJECTS:
        return set(s.vP2DSPS);
    case IDC_2DSPSLINES:
        return set(s.vAL);
    case IDC_3DPOLIGONS:
    case IDC_3DPOLIGONSFRAME:
        return set(s.m_projects3D);
    case IDC_3DSPS:
        return set(s.m_spsProjects3D);
    case IDC_SWATHES:
        return set(s.m_swathes);
    case IDC_3DENVELOPES:
        return set(s.m_envelopeProjects3D);
    case IDC_WELLS:
    case IDC_WELLSFRAME:
        return set(s.m_wells);
    case IDC_UPHOLES:
        return set(s.m_upholes);
    case IDC_PERMITS:
        return set(s.m_permits);
    default:
        return false;
    }
}

// Rebuilds one list from the state: heading, rows, checks and, for two of the lists, the enabling
// of the kind buttons that depend on them.
void CDisplayedObjects::Fill(int id) {
    CListCtrlEx* l = list(id);
    const int k = slotOf(kListIds, id);
    // Without columns there is nowhere to put a row, so fills asked for before OnInitDialog do
    // nothing.
    if (!l || k < 0 || l->GetColumnCount() == 0) return;
    // Inserting rows and setting checks changes the model. While this is set CheckChanged returns
    // at once, so a fill does not write flags back or report a change the user never made.
    m_filling = 1;
    int count = 0;
    const std::vector<Row> rows = Rows(id, count);
    m_text = QString::fromLatin1(kListSpecs[k].header).arg(count);
    l->SetColumnHeading(COL_TEXT, m_text);
    l->DeleteAllItems();
    for (const Row& row : rows) {
        const int at = l->InsertItem(l->GetItemCount(), QString());
        l->SetItemText(at, COL_TEXT, row.text);
        // The row's place is no guide to the record, because of the in-frame split and the sorting
        // below; this hidden text is the only link back.
        l->SetItemText(at, COL_INDEX, QString::number(row.index));
        if (id == IDC_2DPROJECTS || id == IDC_2DSPSPROJECTS) l->SetItemText(at, COL_PROJECT, row.projectId);
        // The box shows whether the object is drawn now.
        l->SetCheck(at, row.draw);
    }
    l->SetSortColumns({COL_TEXT + 1});
    // These buttons follow the whole of m_projects3D, in-frame projects included, but are updated
    // only when this list is filled, not when the in-frame one is.
    if (id == IDC_3DPOLIGONS) {
        button(IDC_INLINES)->setEnabled(!m_state.m_projects3D.empty());
        button(IDC_XLINES)->setEnabled(!m_state.m_projects3D.empty());
    }
    if (id == IDC_3DSPS) {
        button(IDC_3DRECEIVERS)->setEnabled(!m_state.m_spsProjects3D.empty());
        button(IDC_3DSOURCES)->setEnabled(!m_state.m_spsProjects3D.empty());
    }
    // Cleared only after the checks, the sorting and the buttons are done; from here on a tick
    // counts as the user's.
    m_filling = 0;
}

// This and the following Fill methods refill a single list from the state and do not refresh the
// marks of the kind buttons; RefillChanged does both.
void CDisplayedObjects::Fill2DProjects() {
    Fill(IDC_2DPROJECTS);
}
void CDisplayedObjects::Fill2DLines() {
    Fill(IDC_2DLINES);
}
void CDisplayedObjects::Fill2DProjectsInFrame() {
    Fill(IDC_2DPROJECTSFRAME);
}
void CDisplayedObjects::Fill2DLinesInFrame() {
    Fill(IDC_2DLINESFRAME);
}
void CDisplayedObjects::Fill2DSpsProjects() {
    Fill(IDC_2DSPSPROJECTS);
}
void CDisplayedObjects::Fill2DSpsLines() {
    Fill(IDC_2DSPSLINES);
}
void CDisplayedObjects::Fill3DProjects() {
    Fill(IDC_3DPOLIGONS);
}
void CDisplayedObjects::Fill3DProjectsInFrame() {
    Fill(IDC_3DPOLIGONSFRAME);
}
void CDisplayedObjects::Fill3DSpsProjects() {
    Fill(IDC_3DSPS);
}
void CDisplayedObjects::FillSwathes() {
    Fill(IDC_SWATHES);
}
void CDisplayedObjects::Fill3DEnvelopes() {
    Fill(IDC_3DENVELOPES);
}
void CDisplayedObjects::FillWells() {
    Fill(IDC_WELLS);
}
void CDisplayedObjects::FillWellsInFrame() {
    Fill(IDC_WELLSFRAME);
}
void CDisplayedObjects::FillUpholes() {
    Fill(IDC_UPHOLES);
}
void CDisplayedObjects::FillPermits() {
    Fill(IDC_PERMITS);
}

// The bit comes from the same table that RefillChanged reads, so the value reported for a tick can
// be used to refill the list it came from.
unsigned CDisplayedObjects::DisplayListOf(int id) {
    const int k = slotOf(kListIds, id);
    return k < 0 ? 0u : kListSpecs[k].displayList;
}

// Call this after records were added, removed or reordered. The argument may combine several bits;
// 0 fills no list and only refreshes the buttons.
void CDisplayedObjects::RefillChanged(unsigned lists) {
    // A row keeps the index of its record: every list over a changed display list is filled again, so
    // that no row names a record that moved or went.
    for (const ListSpec& spec : kListSpecs)
        if (lists & spec.displayList) Fill(spec.id);
    // The loaders switch kinds of points on.
    RefreshButtons();
}

// Handles a range of rows, since one signal may cover several. The listener is told once for the
// range, after the flags are written, so it can redraw from the state straight away.
void CDisplayedObjects::CheckChanged(int id, int firstRow, int lastRow) {
    if (m_filling) return;
    CListCtrlEx* l = list(id);
    if (!l) return;
    bool changed = false;
    // The range is clipped to the rows the list has now.
    for (int row = std::max(0, firstRow); row <= lastRow && row < l->GetItemCount(); ++row) {
        bool ok = false;
        // toInt reports failure through ok for a cell without a number, such as an empty one.
        // Without that test its result of 0 would switch the first record.
        const int index = l->GetCellText(row, COL_INDEX).toInt(&ok);
        // A row left from before the list changed names nothing.
        if (ok && SetDrawFlag(id, index, l->GetCheck(row))) changed = true;
    }
    // Here changed means that a flag was written, even if it already had that value.
    if (changed && m_drawFlagsChanged) m_drawFlagsChanged(DisplayListOf(id));
}

// Returns a pointer into the view state, so writing through it changes the view itself. The method
// can be const because m_state is a reference. Null for ids without a switch.
int* CDisplayedObjects::Switch(int id) const {
    mapview::ViewState& s = m_state;
    switch (id) {
    case IDC_2DRECEIVERS:
        return &s.m_show2DReceivers;
    case IDC_2DSOURCES:
        return &s.m_show2DSources;
    case IDC_INLINES:
        return &s.m_showInlines;
    case IDC_XLINES:
        return &s.m_showXlines;
    case IDC_3DRECEIVERS:
        return &s.m_show3DReceivers;
    case IDC_3DSOURCES:
        return &s.m_show3DSources;
    case IDC_BORDER:
        return &s.m_showBorder;
    case IDC_RIVERS:
        return &s.m_showRivers;
    case IDC_PERMITSBUTTON:
        return &s.m_showPermits;
    case IDC_UPHOLESBUTTON:
        return &s.m_showUpholes;
    case IDC_WELLSBUTTON:
        return &s.m_showWells;
    case IDC_WELLSINFRAME:
        return &s.m_showWellsInFrame;
    default:
        return nullptr;
    }
}

void CDisplayedObjects::OnButton(int id) {
    int* member = Switch(id);
    if (!member) return;
    *member = *member ? 0 : 1;
    // The button has already changed its own mark on the click; this sets the marks from the
    // state, which is what counts.
    RefreshButtons();
    // No record's draw flag changed, so the listener gets 0 and has no list to refill.
    if (m_drawFlagsChanged) m_drawFlagsChanged(0);
}

void CDisplayedObjects::RefreshButtons() {
    for (std::size_t k = 0; k < kButtonIds.size(); ++k)
        if (const int* member = Switch(kButtonIds[k])) m_buttons[k]->setChecked(*member != 0);
}

#include "moc_DisplayedObjects.cpp"
