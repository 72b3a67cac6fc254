// The regional line editor's commands on its coordinate file, the map and its listing.
#include "lines/EditRLine.h"

#include "app/View.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListReport.h"
#include "controls/Listing.h"
#include "controls/SelectTxtFile.h"
#include "db/Statement.h"
#include "lines/RegionalLine.h"
#include "lines/UkooaFormat.h"
#include "lines/UkooaRegionalReader.h"
#include "lines/UkooaWriter.h"
#include "platform/RunClosing.h"
#include "platform/Ui.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFileInfo>

#include <cstdint>
#include <vector>

using platform::ui;

namespace {

// Every row of the list selected, whatever selection the list itself allows, for the list writer.
void selectEveryRow(CListCtrlEx& list) {
    for (int r = 0; r < list.GetItemCount(); ++r)
        list.SetItemSelected(r, true);
}

} // namespace

// Runs once, from buildMenu during construction, so whether the map commands get a handler depends
// on the view present at that moment. The handlers capture this and are kept in the dialog's own
// map, so they do not outlive it.
void CEditRLine::installCommands() {
    m_handlers[ID_UKOOA_CREATE] = [this] { OnCreateUkooaFile(); };
    m_handlers[ID_UKOOA_READ] = [this] { OnReadUkooaFile(); };
    m_handlers[ID_NEAREAS_WELL] = [this] { OnFindNearestWell(); };
    m_handlers[ID_NEAREAS_WELLS] = [this] { OnFindWellsInDistance(); };
    m_handlers[ID_LIST_REGIONAL] = [this] { OnListRegionalLine(); };
    // The crossings report and the drawing are the map view's: without a view that can do them the
    // commands stay greyed.
    const app::View* view = app::Windows::view();
    if (view && view->canListCrossings()) m_handlers[ID_NEAREAS_CROSSINGS] = [this] { OnLineCrossings(); };
    if (view) m_handlers[ID_DISPLAY_DRAW] = [this] { OnDrawLine(); };
}

// Built from m_line, which takes over a typed name only at OK. Until then a renamed line still
// reads and writes the file of its old name.
QString CEditRLine::UkooaFilePath() const {
    return QDir(m_app.m_workingDirectory).filePath(lines::UkooaWriter::regionalFileName(m_line));
}

// UKOOA ---------------------------------------------------------------------------------------------------

void CEditRLine::OnCreateUkooaFile() {
    // Exports what the CDP list shows, without asking the database again, so the list has to be
    // filled first. An empty list still yields a file.
    const QString path = UkooaFilePath();
    std::vector<lines::UkooaOutRow> rows;
    rows.reserve(std::size_t(m_cdpList->GetItemCount()));
    for (int r = 0; r < m_cdpList->GetItemCount(); ++r) {
        // The list shows metres with two decimals; they go back to stored units unchanged.
        lines::UkooaOutRow row;
        // Cells 1 to 3 hold the CDP number, easting and northing. The CDP stays text, while a
        // coordinate cell that gives no value goes out as 0.
        row.cdp = m_cdpList->GetCellText(r, 1);
        row.easting = lines::coordinateValue(m_cdpList->GetCellText(r, 2)).value_or(0);
        row.northing = lines::coordinateValue(m_cdpList->GetCellText(r, 3)).value_or(0);
        rows.push_back(std::move(row));
    }
    platform::WholeFile file(path);
    if (!file.open()) {
        ui().messageBox(QStringLiteral("%1 file open error!\n%2").arg(path, file.reason()));
        return;
    }
    lines::UkooaWriter writer(file.device(), lines::UkooaWriter::Layout::Editor);
    const platform::Status written = writer.writeLine(m_line, rows);
    // A failed write is cancelled, and the short-circuit in the next test then keeps commit from
    // being called on it. So commit runs only on a file written to its end.
    if (!written) file.cancel();
    if (!written || !file.commit()) {
        // Two failures share this message: if the writing went well it was the commit that failed
        // and the file has the reason, otherwise the writer has it.
        ui().messageBox(QStringLiteral("%1 file write error!\n%2")
                            .arg(path, written ? file.reason() : written.message()));
        return;
    }
    controls::ShowListing(m_app, QFileInfo(path).fileName());
}

void CEditRLine::OnReadUkooaFile() {
    CSelectTxtFile pick(m_app, this);
    pick.m_caption = QStringLiteral("Select UKOOA file for %1 line!").arg(m_line);
    pick.m_description = QStringLiteral(
        "CDP coordinates are assumed to be in a 4 colums text file:\n\nlinename\tcdp\teasting\tnorthing");
    pick.m_extension = QStringLiteral("txt");
    // The line's own export file is only the proposal; after OK m_path holds the file to read.
    pick.m_path = UkooaFilePath();
    if (ui().runModal(pick) != platform::IDOK) return;

    // The file is read to its end before the database is touched, so an unreadable one leaves the
    // line's coordinates as they were.
    const auto rows = lines::readRegionalFile(pick.m_path);
    if (!rows) {
        ui().messageBox(rows.message());
        return;
    }
    // A file of skipped rows only would wipe the line's coordinates for nothing.
    if (rows->empty()) {
        ui().messageBox(QStringLiteral("No CDP coordinates were read from %1.").arg(pick.m_path));
        return;
    }
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Inserting cdp coordinates"), 0, int(rows->size()));
    const lines::WriteResult result =
        lines::replaceRegionalCoordinates(*m_app.m_mainDb, m_rowid, *rows, *progress);
    // Finished before the outcome is looked at, so that the cancelled and failed cases end the
    // progress too, ahead of their messages.
    progress->finish();
    switch (result.outcome) {
    case lines::WriteResult::Outcome::Cancelled:
        // The line's coordinates are one unit: the old ones stay.
        ui().messageBox(platform::wholeRunCancelled(
            {QString(), QStringLiteral("CDP coordinates"), QStringLiteral("inserted")}));
        return;
    case lines::WriteResult::Outcome::Failed:
        ui().messageBox(result.message);
        return;
    case lines::WriteResult::Outcome::Written:
        break;
    }
    // Reads the new points back into the list and recomputes gap, range and length. The
    // coordinates are already stored at this point, and cancelling the editor does not take them
    // back; the recomputed figures reach the line's row only with OK.
    FillCdpList();
    ui().messageBox(QStringLiteral("Coordinates are replaced/inserted."));
}

// Map -----------------------------------------------------------------------------------------------------

void CEditRLine::OnLineCrossings() {
    app::View* view = app::Windows::view();
    // The handler was installed when a view existed, but that was at construction, so it is looked
    // up and tested again.
    if (!view) return;
    const QString path =
        QDir(m_app.m_workingDirectory).filePath(QString::fromLatin1(app::kCrossingsHandOverFile));
    controls::ReportFile file(path);
    if (!file.open()) {
        ui().messageBox(QStringLiteral("%1 file open error!\n%2").arg(path, file.errorString()));
        return;
    }
    file.write(m_rowid + QLatin1Char('\n'));
    const int components = m_componentList->GetItemCount();
    for (int r = 0; r < components; ++r)
        file.write(m_componentList->GetCellText(r, lines::CC_ROWID) + QLatin1Char('\n'));
    // A hand-over cut short would name fewer lines than the title counts.
    if (!controls::CloseReport(file)) return;
    // Called only after the file was closed without error, as the view is given the title alone
    // and not the rowids.
    view->ListLineCrossings(QStringLiteral("Crossings of %1 regional line and %2 contributing lines")
                                .arg(m_line)
                                .arg(components));
}

void CEditRLine::abandonDisplay() {
    if (app::View* view = app::Windows::view()) {
        // The requests belong to the view and outlive this dialog, so entries left behind would
        // still be there at the next display.
        view->requests().m_lineIdsToDisplay.clear();
        view->requests().m_spsLinesToDisplay.clear();
    }
}

void CEditRLine::OnDrawLine() {
    app::View* view = app::Windows::view();
    if (!view) return;
    app::DisplayRequests& requests = view->requests();
    // Both lists are shared with other users of the view, so they are emptied before this line's
    // entries go in.
    requests.m_lineIdsToDisplay.clear();
    requests.m_spsLinesToDisplay.clear();
    if (m_app.CheckProjection(m_projection, m_projectionId, m_project) == 0) {
        abandonDisplay();
        return;
    }
    // A check that did not return 0 is not enough: lines are queued only if the projection was
    // also accepted. Otherwise both lists stay empty and the reload below runs without them.
    if (m_app.m_projectionAccepted != 0) {
        requests.m_lineIdsToDisplay.push_back(m_rowid.toLongLong());
        const int components = m_componentList->GetItemCount();
        for (int r = 0; r < components; ++r)
            requests.m_lineIdsToDisplay.push_back(
                m_componentList->GetCellText(r, lines::CC_ROWID).toLongLong());
        // Acquired lines are collected only where the view can draw their SPS points.
        if (view->canLoad(app::ObjectKind::SpsLines2D)) {
            const QString sql = QStringLiteral("SELECT aline_id FROM lines WHERE rowid=?");
            Statement query(*m_app.m_mainDb, sql);
            for (int r = 0; r < components; ++r) {
                const std::int64_t lineId = m_componentList->GetCellText(r, lines::CC_ROWID).toLongLong();
                // As in FillComponentList, 1 marks a statement that could not be prepared and
                // leads to the error branch.
                const int rc = query.ok() ? query.bindAll({lineId}).step() : 1;
                if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) {
                    ui().messageBox(QStringLiteral("%1\n%2").arg(sql, query.errorText()));
                    abandonDisplay();
                    return;
                }
                // A component whose row is gone gives an empty text, which fails the number test
                // below and is skipped, just like a link text such as A7. The text must be copied
                // before the reset.
                const QString alineId = rc == db::SQLITE_ROW ? query.columnText(0).trimmed() : QString();
                query.reset();
                bool isRowid = false;
                const std::int64_t alineRowid = alineId.toLongLong(&isRowid);
                // A link that names no rowid has no SPS points to draw.
                if (isRowid)
                    requests.m_spsLinesToDisplay.push_back(app::SpsLineRequest{lineId, alineRowid, 0, 0});
            }
        }
    }
    if (!requests.m_spsLinesToDisplay.empty()) {
        const QString question =
            QStringLiteral("%1 SPS lines belong to the line. Do you want to display them?")
                .arg(requests.m_spsLinesToDisplay.size());
        // Answering no drops only the SPS lines; the regional line and its components are still
        // drawn.
        if (ui().messageBox(question, QString(), platform::MB_YESNO) == platform::IDNO)
            requests.m_spsLinesToDisplay.clear();
    }
    // A successful reload closes the editor through done and not through OnOK, so the line's row
    // is not written on this path. If the reload fails, the editor stays open.
    if (view->ReloadDisplayedObjects()) {
        m_app.m_reshowParent = 0;
        m_app.m_reshowParent2 = 0;
        done(platform::IDOK);
    }
}

// Listing -------------------------------------------------------------------------------------------------

void CEditRLine::OnListRegionalLine() {
    // The Unix time in the name gives later listings files of their own: project Nord at
    // 1700000000 becomes "Lines of project Nord_1700000000.txt".
    const QString fileName =
        QStringLiteral("Lines of project %1_%2.txt").arg(m_project, QString::number(m_app.GetUnixTimeNow()));
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, fileName, QStringLiteral("linesOfReginalLine"));
    if (!report) return;
    const auto field = [](const char* caption, const QString& value) {
        // Pads the caption to 26 characters and adds a blank, so the values line up from the 28th
        // character on. "Country:" has 8 characters and gets 18 blanks of padding. A longer
        // caption would not be cut but would push its value to the right.
        return QString::fromLatin1(caption).leftJustified(26) + QLatin1Char(' ') + value + QLatin1Char('\n');
    };
    *report << field("Regional line:", m_line) << field("Country:", m_country)
            << field("Projection sytem:", m_projection);
    *report << "\nComponenet lines:\n";
    selectEveryRow(*m_componentList);
    // If a list cannot be written the report is closed and not shown, so a listing that stopped
    // half-way is not presented as complete.
    if (!controls::WriteListAsText(*report, *m_componentList)) {
        report->close();
        return;
    }
    *report << "\nCDP coordinates:\n";
    selectEveryRow(*m_cdpList);
    if (!controls::WriteListAsText(*report, *m_cdpList)) {
        report->close();
        return;
    }
    *report << "\n\n";
    controls::CloseAndShowListing(m_app, *report, fileName);
}
