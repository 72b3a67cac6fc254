// CzelmorView: regional lines of the current regional project, the links of their members, and the
// commands that switch lines off and on by selection and membership.
#include "mapview/zelmorView.h"

#include "app/CommandTable.h"
#include "app/zelmorApp.h"
#include "controls/GetString.h"
#include "controls/SegyViewers.h"
#include "controls/SelectOne.h"
#include "db/Statement.h"
#include "mapview/DisplayLoader.h"
#include "mapview/RegionalProjects.h"
#include "platform/Ui.h"

#include <unordered_set>

using mapview::RegionalProjects;
using mapview::RowId;
using platform::ui;

// Returns the rowid of the committed line, or 0 after a cancel or a failure. The dialog closes
// before the transaction opens, so the database is not held while the person types.
RowId CzelmorView::OnCreateRegionalLine() {
    CGetString ask(this);
    ask.m_caption = QStringLiteral("Insert new regional line into %1 project").arg(m_app.m_regionalProject);
    if (ui().runModal(ask) != platform::IDOK) return 0;
    CSqliteDB& db = *m_app.m_mainDb;
    RegionalProjects regional(db);
    const RowId project = m_state.m_regionalProjectId.toLongLong();
    Transaction transaction(db);
    if (!transaction.ok()) {
        ui().messageBox(db.m_errorText);
        return 0;
    }
    // The project may have been deleted since it became the map's (by the projects table or another
    // program), and its id given to another project: nothing is written into a project that is not the
    // one the map took.
    RowId line = 0;
    if (regional.ProjectStillTheSame(project, m_app.m_regionalProject) == 1)
        line = regional.InsertRegionalLine(project, ask.m_text);
    // A failed project check leaves line at 0 just as a failed insert does, so this one branch
    // handles both.
    if (line == 0) {
        // The text is copied before the rollback, so the message tells of the failure that caused
        // it, whatever the rollback does.
        const QString error = regional.errorText();
        transaction.rollback();
        ui().messageBox(error);
        return 0;
    }
    if (transaction.commit() != 0) {
        ui().messageBox(db.m_errorText);
        return 0;
    }
    return line;
}

// Returns the rowid of the line picked, or 0 when the caller has to stop: a cancel, or a failure
// whose message was already shown. With createWhenNone and a project that has no regional line,
// the new line is committed here, before LinkLines opens its own transaction; if the linking then
// fails, the new line stays.
RowId CzelmorView::ChooseRegionalLine(bool createWhenNone) {
    const RowId project = m_state.m_regionalProjectId.toLongLong();
    {
        // Nothing is asked for a project that is gone or replaced; the write checks again in its
        // transaction.
        RegionalProjects regional(*m_app.m_mainDb);
        if (regional.ProjectStillTheSame(project, m_app.m_regionalProject) != 1) {
            ui().messageBox(regional.errorText());
            return 0;
        }
    }
    if (createWhenNone) {
        RegionalProjects regional(*m_app.m_mainDb);
        std::vector<RowId> lines;
        if (!regional.RegionalLines(project, lines)) {
            ui().messageBox(regional.errorText());
            return 0;
        }
        if (lines.empty()) return OnCreateRegionalLine();
    }
    CSelectOne dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select regional line!");
    dlg.m_table = QStringLiteral("lines");
    dlg.m_column = QStringLiteral("line");
    dlg.m_condition = QStringLiteral("project_id = ? AND processingtype_id = 5");
    // Bound to the ? in m_condition, so the id never becomes part of the SQL text.
    dlg.m_conditionValues = {std::int64_t(project)};
    if (ui().runModal(dlg) != platform::IDOK) return 0;
    // Text that is no number converts to 0, which callers take as nothing chosen.
    return dlg.m_rowid.toLongLong();
}

// Links the lines to regional, or removes their links when regional is 0. The entries of lines are
// indexes into m_state.vL, not row ids, so vL must not change between collecting them and this
// call. All links go through one transaction: if the third of five fails, the first two are undone
// as well, and the marks on the map stay as they were. An empty list commits nothing and succeeds.
bool CzelmorView::LinkLines(const std::vector<std::size_t>& lines, RowId regional) {
    CSqliteDB& db = *m_app.m_mainDb;
    RegionalProjects links(db);
    {
        Transaction transaction(db);
        if (!transaction.ok()) {
            ui().messageBox(db.m_errorText);
            return false;
        }
        // Links are made only into the project the map took and a regional line still there. (Removing a
        // line's links writes into no project: it runs with or without one.)
        const RowId project = m_state.m_regionalProjectId.toLongLong();
        if (regional != 0 && (links.ProjectStillTheSame(project, m_app.m_regionalProject) != 1 ||
                              links.RegionalLineStillThere(project, regional) != 1)) {
            const QString error = links.errorText();
            transaction.rollback();
            ui().messageBox(error);
            return false;
        }
        for (std::size_t i : lines) {
            const RowId line = m_state.vL[i].line_id;
            if ((regional != 0 ? links.Link(regional, line) : links.Unlink(line)) == 0) {
                const QString error = links.errorText();
                transaction.rollback();
                ui().messageBox(error);
                return false;
            }
        }
        if (transaction.commit() != 0) {
            ui().messageBox(db.m_errorText);
            return false;
        }
    }
    // The marks follow the commit and go by line id, not by index. A line shown twice has two
    // entries: if lines holds only index 2 and both vL[2] and vL[6] have line_id 40, both entries
    // are updated.
    std::unordered_set<RowId> changed;
    for (std::size_t i : lines)
        changed.insert(m_state.vL[i].line_id);
    for (mapview::MapLine2D& line : m_state.vL)
        if (changed.count(line.line_id) != 0) line.assigned = regional != 0 ? 1 : 0;
    InvalidateMap();
    UpdateCommandStates();
    return true;
}

namespace {

// Gives indexes, as LinkLines expects them. The draw flag is not looked at, so a selected line
// that is switched off is included too.
std::vector<std::size_t> selectedLines(const mapview::ViewState& s) {
    std::vector<std::size_t> lines;
    for (std::size_t i = 0; i < s.vL.size(); ++i)
        if (s.vL[i].type == mapview::LINE_TYPE_SELECTED) lines.push_back(i);
    return lines;
}

} // namespace

bool CzelmorView::OnAddSelectedLinesToRegionalLine() {
    // The selection is collected only after the dialogs have closed, so its indexes match vL as it
    // is when the links are made.
    const RowId regional = ChooseRegionalLine(true);
    if (regional == 0) return false;
    return LinkLines(selectedLines(m_state), regional);
}

bool CzelmorView::OnDeleteSelectedLinesFromRegionalLines() {
    return LinkLines(selectedLines(m_state), 0);
}

bool CzelmorView::OnAddClickedLineToRegionalLine() {
    // m_clickedLine is an index into vL and is -1 when no line is clicked; the upper bound also
    // stops an index left over from a longer list.
    if (m_clickedLine < 0 || std::size_t(m_clickedLine) >= m_state.vL.size()) return false;
    const RowId regional = ChooseRegionalLine(true);
    if (regional == 0) return false;
    return LinkLines({std::size_t(m_clickedLine)}, regional);
}

bool CzelmorView::OnRemoveClickedLineFromRegionalLines() {
    if (m_clickedLine < 0 || std::size_t(m_clickedLine) >= m_state.vL.size()) return false;
    return LinkLines({std::size_t(m_clickedLine)}, 0);
}

// Commands that change draw flags call this last, since setting a flag refreshes neither the lists
// nor the map.
void CzelmorView::ShowDrawFlags() {
    // The commands go over every line, in the frame or not.
    ObjectsChanged(mapview::kListLines2D | mapview::kListLines2DInFrame);
    InvalidateMap();
}

void CzelmorView::OnRemoveSelectedLines() {
    mapview::ViewState& s = m_state;
    // Goes by the selected CDP points, not by the type of the lines: one selected point is enough
    // to switch its whole line off. Points whose vL_index leads to no entry are skipped.
    for (const mapview::MapCdpPoint& p : s.vC)
        if (p.type == mapview::LINE_TYPE_SELECTED && p.vL_index >= 0 && std::size_t(p.vL_index) < s.vL.size())
            s.vL[std::size_t(p.vL_index)].draw = 0;
    s.m_selectedCdpCount = 0;
    ShowDrawFlags();
}

// Goes by the type of the line itself and only clears flags: a selected line that was already off
// stays off.
void CzelmorView::OnRemoveNonselectedLines() {
    for (mapview::MapLine2D& l : m_state.vL)
        if (l.type != mapview::LINE_TYPE_SELECTED) l.draw = 0;
    ShowDrawFlags();
}

// Without a regional project the set is empty and the result is true, so callers can go on as if
// there were no regional lines. False comes only after the message was shown.
bool CzelmorView::RegionalLineIds(std::unordered_set<RowId>& ids) {
    ids.clear();
    if (m_state.m_regionalProjectId.isEmpty()) return true;
    RegionalProjects regional(*m_app.m_mainDb);
    std::vector<RowId> lines;
    if (!regional.RegionalLines(m_state.m_regionalProjectId.toLongLong(), lines)) {
        ui().messageBox(regional.errorText());
        return false;
    }
    ids.insert(lines.begin(), lines.end());
    return true;
}

void CzelmorView::OnRemoveLinesNotInRegionals() {
    std::unordered_set<RowId> regionalLines;
    // Read before the first flag changes, so a failed read leaves the map untouched.
    if (!RegionalLineIds(regionalLines)) return;
    // Two tests are needed: assigned marks the members, while the regional lines themselves are
    // found by their ids.
    for (mapview::MapLine2D& l : m_state.vL)
        if (!l.assigned && regionalLines.count(l.line_id) == 0) l.draw = 0;
    ShowDrawFlags();
}

void CzelmorView::OnDisplayAllLines() {
    // The remove commands only clear flags and leave the entries in vL, which is why this brings
    // every line back.
    for (mapview::MapLine2D& l : m_state.vL)
        l.draw = 1;
    ShowDrawFlags();
}

bool CzelmorView::OnDisplayRegionalLine() {
    // Passing false means a project without regional lines gets the selection dialog, not the
    // creation of a new line.
    const RowId regional = ChooseRegionalLine(false);
    if (regional == 0) return false;
    RegionalProjects links(*m_app.m_mainDb);
    std::unordered_set<RowId> members;
    if (!links.Members(regional, members)) {
        ui().messageBox(links.errorText());
        return false;
    }
    for (mapview::MapLine2D& l : m_state.vL)
        l.draw = members.count(l.line_id) != 0 ? 1 : 0;
    ShowDrawFlags();
    return true;
}

void CzelmorView::OnDisplayAllRegionalLines() {
    std::unordered_set<RowId> regionalLines;
    if (!RegionalLineIds(regionalLines)) return;
    // The conditional applies to the whole || expression. Unlike OnRemoveLinesNotInRegionals, this
    // also switches matching lines back on.
    for (mapview::MapLine2D& l : m_state.vL)
        l.draw = l.assigned || regionalLines.count(l.line_id) != 0 ? 1 : 0;
    ShowDrawFlags();
}

void CzelmorView::OnRemoveClickedLine() {
    if (m_clickedLine < 0 || std::size_t(m_clickedLine) >= m_state.vL.size()) return;
    // A line shown twice leaves the screen with both its entries.
    const RowId line = m_state.vL[std::size_t(m_clickedLine)].line_id;
    for (mapview::MapLine2D& l : m_state.vL)
        if (l.line_id == line) l.draw = 0;
    ShowDrawFlags();
}

void CzelmorView::OnUnselectLines() {
    m_state.UnselectLines();
    ShowDrawFlags();
}

void CzelmorView::OnSelectClickedLine() {
    if (m_clickedLine < 0 || std::size_t(m_clickedLine) >= m_state.vL.size()) return;
    m_state.ToggleLine(m_clickedLine);
    InvalidateMap();
    UpdateCommandStates();
}

// With no clicked line this succeeds and leaves the name empty; false means the lookup failed and
// its message was shown.
bool CzelmorView::ClickedLineSegyFile(QString& fileName) {
    fileName.clear();
    if (m_clickedLine < 0 || std::size_t(m_clickedLine) >= m_state.vL.size()) return true;
    RegionalProjects lines(*m_app.m_mainDb);
    if (lines.SegyFile(m_state.vL[std::size_t(m_clickedLine)].line_id, fileName)) return true;
    ui().messageBox(lines.errorText());
    return false;
}

bool CzelmorView::OnDisplayClickedLineSegy() {
    QString fileName;
    // Both tests are needed, because an empty name also comes with success.
    if (!ClickedLineSegyFile(fileName) || fileName.isEmpty()) return false;
    // The view steps aside while the viewer starts.
    const bool shown = isVisible();
    if (shown) hide();
    const bool started = controls::OpenSegyFileInSeiSee(m_app, fileName);
    // Runs whether or not the viewer started; a view that was hidden before stays hidden.
    if (shown) show();
    return started;
}

// The handlers capture this, so the table must not run them once the view is gone. Commands given
// current need a regional project.
void CzelmorView::RegisterRegionalLineCommands() {
    if (!m_commands) return;
    app::CommandTable& table = *m_commands;
    const auto current = [this] { return !m_state.m_regionalProjectId.isEmpty(); };
    table.setHandler(
        ID_REGIONAL_NEW_LINE, [this] { OnCreateRegionalLine(); }, current);
    table.setHandler(
        ID_REGIONAL_ADD_SELECTED, [this] { OnAddSelectedLinesToRegionalLine(); }, current);
    table.setHandler(ID_REGIONAL_DELETE_SELECTED, [this] { OnDeleteSelectedLinesFromRegionalLines(); });
    table.setHandler(ID_REMOVE_SELECTED_LINES, [this] { OnRemoveSelectedLines(); });
    table.setHandler(
        ID_REMOVE_NONSELECTED_LINES, [this] { OnRemoveNonselectedLines(); }, current);
    table.setHandler(
        ID_REMOVE_NOT_REGIONAL, [this] { OnRemoveLinesNotInRegionals(); }, current);
    table.setHandler(
        ID_DISPLAY_ALL_LINES, [this] { OnDisplayAllLines(); }, [this] { return !m_state.vL.empty(); });
    table.setHandler(
        ID_DISPLAY_REGIONAL_LINE, [this] { OnDisplayRegionalLine(); }, current);
    table.setHandler(ID_DISPLAY_ALL_REGIONAL, [this] { OnDisplayAllRegionalLines(); });
    table.setHandler(ID_UNSELECT_LINES, [this] { OnUnselectLines(); });
}
