// CzelmorView: regional projects made from what the map shows: created from the drawn lines or the frame,
// and brought in step with the screen.
#include "mapview/zelmorView.h"

#include "app/CommandTable.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/GetString.h"
#include "db/Statement.h"
#include "mapview/DisplayLoader.h"
#include "mapview/RegionalProjects.h"
#include "platform/Progress.h"
#include "platform/Ui.h"

#include <unordered_set>

using mapview::RegionalProjects;
using mapview::RowId;
using platform::ui;

bool CzelmorView::CreateRegionalProject(bool fromFrame) {
    CSqliteDB& db = *m_app.m_mainDb;
    RegionalProjects regional(db);
    const int year = m_app.GetCurrentYear().toInt();
    const std::int64_t number = regional.NextNumber(year);
    if (number == 0) {
        ui().messageBox(regional.errorText());
        return false;
    }
    CGetString ask(this);
    ask.m_caption = QStringLiteral("Specify new regional project name!");
    if (ui().runModal(ask) != platform::IDOK) return false;
    const QString name = ask.m_text;
    if (name.isEmpty()) {
        ui().messageBox(QStringLiteral("Project name must be given!"));
        return false;
    }
    const QString projection = m_app.m_currentProjectionId;
    QString country;
    if (regional.CountryOfProjection(projection, country) == 0) {
        ui().messageBox(regional.errorText());
        return false;
    }

    // The project row and every copy are one unit: a failure leaves nothing behind; a cancel keeps the
    // lines copied so far.
    RowId project = 0;
    {
        std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
        project =
            regional.CreateProject(m_state, fromFrame, name, country, number, year, projection, *progress);
    }
    if (project == 0) {
        ui().messageBox(regional.errorText());
        return false;
    }

    m_app.m_regionalProject = name;
    m_state.m_regionalProjectId = QString::number(project);
    app::Windows::refreshIfCreated(app::GlobalTable::Projects);
    if (fromFrame) {
        m_app.UpdateTitle();
        UpdateCommandStates();
        return true;
    }
    // The map shows the copies alone.
    OnClearScreen();
    m_app.m_regionalProject = name;
    m_state.m_regionalProjectId = QString::number(project);
    std::vector<std::int64_t>& requests = m_state.m_lineIdsToDisplay;
    requests.clear();
    {
        Statement copies(db, QStringLiteral("SELECT rowid FROM lines WHERE project_id = ? ORDER BY rowid"));
        copies.bind(1, std::int64_t(project));
        int rc;
        while ((rc = copies.step()) == db::SQLITE_ROW)
            requests.push_back(copies.columnInt64(0));
        if (rc != db::SQLITE_DONE) {
            ui().messageBox(copies.errorText());
            requests.clear();
            return false;
        }
    }
    m_app.UpdateTitle();
    return ReloadDisplayedObjects();
}

bool CzelmorView::OnCreateRegionalProjectFromScreen() {
    return CreateRegionalProject(false);
}

bool CzelmorView::OnCreateRegionalProjectFromFrame() {
    return CreateRegionalProject(true);
}

bool CzelmorView::OnUpdateRegionalProject() {
    CSqliteDB& db = *m_app.m_mainDb;
    RegionalProjects regional(db);
    const RowId project = m_state.m_regionalProjectId.toLongLong();
    const mapview::ViewState& s = m_state;
    // A line of the project is switched off when none of its entries is drawn; each counts once.
    std::unordered_set<RowId> drawn;
    for (const mapview::MapLine2D& line : s.vL)
        if (line.project_id == project && line.draw) drawn.insert(line.line_id);
    std::vector<RowId> switchedOff;
    {
        std::unordered_set<RowId> seen;
        for (const mapview::MapLine2D& line : s.vL)
            if (line.project_id == project && !line.draw && drawn.count(line.line_id) == 0 &&
                seen.insert(line.line_id).second)
                switchedOff.push_back(line.line_id);
    }
    // Nothing is asked about a project that is gone or whose id another project took; the write checks
    // again inside its transaction.
    if (regional.ProjectStillTheSame(project, m_app.m_regionalProject) != 1) {
        ui().messageBox(regional.errorText());
        return false;
    }
    // Only rows that are still the project's lines are counted, deleted or kept on the map.
    std::unordered_set<RowId> stored;
    if (!regional.Lines(project, stored)) {
        ui().messageBox(regional.errorText());
        return false;
    }
    // Nothing is deleted that the person did not agree to: a line switched off by mistake stays.
    std::unordered_set<RowId> regionalLines;
    if (!RegionalLineIds(regionalLines)) return false;
    int lines = 0;
    int regionals = 0;
    for (const RowId id : switchedOff)
        if (stored.count(id) != 0) ++(regionalLines.count(id) != 0 ? regionals : lines);
    if (lines + regionals > 0) {
        const QString question =
            QStringLiteral(
                "Updating the %1 project deletes its lines switched off on the screen, with their CDP "
                "coordinates and links: %2 lines and %3 regional lines.\nDelete them?")
                .arg(m_app.m_regionalProject)
                .arg(lines)
                .arg(regionals);
        if (ui().messageBox(question, QString(), platform::MB_YESNO | platform::MB_ICONQUESTION) !=
            platform::IDYES)
            return false;
    }
    Transaction transaction(db);
    if (!transaction.ok()) {
        ui().messageBox(db.m_errorText);
        return false;
    }
    // Nothing is deleted from or copied into a project that is no longer there, or is another one now.
    if (regional.ProjectStillTheSame(project, m_app.m_regionalProject) != 1) {
        const QString error = regional.errorText();
        transaction.rollback();
        ui().messageBox(error);
        return false;
    }
    // The entries that leave the map once the update is committed.
    std::unordered_set<RowId> gone;
    for (const mapview::MapLine2D& line : s.vL)
        if (line.project_id == project && stored.count(line.line_id) == 0) gone.insert(line.line_id);
    bool failed = false;
    {
        std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
        progress->start(QStringLiteral("Updating %1 project").arg(m_app.m_regionalProject), 0,
                        int(3 * s.vL.size()));
        bool cancelled = false;
        // Switched-off lines of the project go, with their CDPs and links.
        for (const RowId id : switchedOff) {
            if (!progress->step()) {
                cancelled = true;
                break;
            }
            if (regional.DeleteLine(project, id) == 0) {
                failed = true;
                break;
            }
            gone.insert(id);
        }
        // Drawn lines of other projects whose names the project lacks are copied into it.
        for (std::size_t i = 0; !failed && !cancelled && i < s.vL.size(); ++i) {
            if (!progress->step()) break;
            const mapview::MapLine2D& line = s.vL[i];
            if (!line.draw || line.project_id == project) continue;
            const int present = regional.HasLineNamed(project, line.linename);
            if (present < 0 || (present == 0 && regional.CopyLine(line.line_id, project) == 0)) failed = true;
        }
        progress->finish();
    }
    if (failed) {
        const QString error = regional.errorText();
        transaction.rollback();
        ui().messageBox(error);
        return false;
    }
    if (transaction.commit() != 0) {
        ui().messageBox(db.m_errorText);
        return false;
    }
    ForgetLines(gone);
    return true;
}

void CzelmorView::LinesDeleted(const std::vector<std::int64_t>& lineIds) {
    ForgetLines(std::unordered_set<RowId>(lineIds.begin(), lineIds.end()));
}

void CzelmorView::ProjectDeleted(std::int64_t projectId) {
    // The map's regional project went: no regional command writes into it any more.
    if (m_state.m_regionalProjectId.isEmpty() || m_state.m_regionalProjectId.toLongLong() != projectId)
        return;
    m_state.m_regionalProjectId.clear();
    m_app.m_regionalProject.clear();
    m_app.UpdateTitle();
    UpdateCommandStates();
}

void CzelmorView::ForgetLines(const std::unordered_set<RowId>& lineIds) {
    if (m_state.RemoveLines(lineIds) == 0) return;
    m_clickedLine = -1;
    // A deleted regional line took its members' links with it.
    std::unordered_set<RowId> assigned;
    for (const mapview::MapLine2D& line : m_state.vL)
        if (line.assigned) assigned.insert(line.line_id);
    RegionalProjects links(*m_app.m_mainDb);
    if (links.KeepLinked(assigned)) {
        for (mapview::MapLine2D& line : m_state.vL)
            line.assigned = assigned.count(line.line_id) != 0 ? 1 : 0;
    } else {
        ui().messageBox(links.errorText());
    }
    if (m_state.HasDataToShow()) m_state.ComputeExtent();
    ObjectsChanged(mapview::kListProjects2D | mapview::kListLines2D | mapview::kListProjects2DInFrame |
                   mapview::kListLines2DInFrame);
    InvalidateMap();
}

void CzelmorView::MarkAssignedLines() {
    if (m_state.m_regionalProjectId.isEmpty()) return;
    QString error;
    if (!mapview::MarkAssignedLines(m_state, *m_app.m_mainDb, m_state.m_regionalProjectId.toLongLong(),
                                    error))
        ui().messageBox(error);
}

void CzelmorView::RegisterRegionalCommands() {
    if (!m_commands) return;
    app::CommandTable& table = *m_commands;
    const auto noRegional = [this] { return m_state.m_regionalProjectId.isEmpty(); };
    table.setHandler(
        ID_REGIONAL_FROM_SCREEN, [this] { OnCreateRegionalProjectFromScreen(); },
        [this, noRegional] { return m_state.m_cdpLineCount != 0 && noRegional(); });
    table.setHandler(
        ID_REGIONAL_FROM_FRAME, [this] { OnCreateRegionalProjectFromFrame(); },
        [this, noRegional] { return m_state.m_frameSet != 0 && noRegional(); });
    table.setHandler(
        ID_REGIONAL_UPDATE, [this] { OnUpdateRegionalProject(); }, [noRegional] { return !noRegional(); });
    RegisterRegionalLineCommands();
}
