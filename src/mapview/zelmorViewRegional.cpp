// CzelmorView: regional projects made from what the map shows: created from the drawn lines or the frame,
// and brought in step with the screen.
#include "mapview/zelmorView.h"

#include "app/CommandTable.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/GetString.h"
#include "db/Statement.h"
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
    // Nothing is deleted that the person did not agree to: a line switched off by mistake stays.
    std::unordered_set<RowId> regionalLines;
    if (!RegionalLineIds(regionalLines)) return false;
    int lines = 0;
    int regionals = 0;
    for (const mapview::MapLine2D& line : s.vL)
        if (line.project_id == project && !line.draw)
            ++(regionalLines.count(line.line_id) != 0 ? regionals : lines);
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
    bool failed = false;
    {
        std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
        progress->start(QStringLiteral("Updating %1 project").arg(m_app.m_regionalProject), 0,
                        int(3 * s.vL.size()));
        bool cancelled = false;
        // Switched-off lines of the project go, with their CDPs and links.
        for (const mapview::MapLine2D& line : s.vL) {
            if (!progress->step()) {
                cancelled = true;
                break;
            }
            if (line.project_id != project || line.draw) continue;
            if (regional.DeleteLine(line.line_id) == 0) {
                failed = true;
                break;
            }
        }
        // Drawn lines whose names the project lacks are copied into it.
        for (std::size_t i = 0; !failed && !cancelled && i < s.vL.size(); ++i) {
            if (!progress->step()) break;
            const mapview::MapLine2D& line = s.vL[i];
            if (!line.draw) continue;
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
    return true;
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
