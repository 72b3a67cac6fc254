// The 2D project editor's files: the CDP coordinates of its lines for other programs (a CDP-coordinate
// file, optionally moved into another Lambert zone, and a Circé input file) and the project listing.
#include "projects/EditProject2D.h"

#include "app/zelmorApp.h"
#include "controls/ChildInPlace.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListReport.h"
#include "controls/Listing.h"
#include "controls/ReplaceQuestion.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "geo/Convert.h"
#include "platform/Progress.h"
#include "platform/Ui.h"
#include "platform/WholeFile.h"
#include "projects/ProjectCdpFiles.h"
#include "reference/SelectProjection.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>

using platform::ui;

// The "all" commands only widen the selection and then run the "selected" ones. Both coordinate
// files share writeSelectedLineCoordinates, which takes the layout from the writer, the
// destination from a callback and the zone change from an optional converter.
void CEditProject2D::enableExportCommands() {
    setCommandHandler(ID_UKOOA_SELECTED, [this] { OnCreateUkooaFile(); });
    setCommandHandler(ID_UKOOA_ALL, [this] { OnCreateUkooaFileOfAll(); });
    setCommandHandler(ID_CIRCE_SELECTED, [this] { OnCreateCirceFile(); });
    setCommandHandler(ID_CIRCE_ALL, [this] { OnCreateCirceFileOfAll(); });
    setCommandHandler(ID_LIST_PROJECT, [this] { OnListProject(); });
}

// Changes the selection the person sees and does not restore it, so every row is still selected
// after the command that called this. An empty list returns early, since rows - 1 would be -1 and
// give no valid index.
void CEditProject2D::selectAllLines() {
    const int rows = m_list->GetItemCount();
    if (rows == 0 || !m_list->selectionModel()) return;
    QAbstractItemModel* model = m_list->model();
    // The range runs from the first cell to the last: with 3 rows and 20 columns, from (0, 0) to
    // (2, 19).
    m_list->selectionModel()->select(
        QItemSelection(model->index(0, 0), model->index(rows - 1, model->columnCount() - 1)),
        QItemSelectionModel::Select);
    // NoUpdate moves the current cell to the last row without touching the selection just made.
    m_list->selectionModel()->setCurrentIndex(model->index(rows - 1, 0), QItemSelectionModel::NoUpdate);
}

// Sends the coordinates of the selected lines to write, one call per line, so no more than one
// line's rows are held in memory. A null convert leaves the coordinates in their own zone. A false
// return means a query or a write failed; query errors have been shown here, while write errors
// are left to the caller.
bool CEditProject2D::writeSelectedLineCoordinates(projects::ProjectCdpWriter& writer,
                                                  const std::function<bool(QByteArrayView)>& write,
                                                  const CConvert* convert, platform::Progress& progress) {
    // By line name, the selection kept.
    m_list->SetSortColumns({LC_LINE + 1});
    const QString sql = QStringLiteral("SELECT cdpnumber,easting,northing FROM cdpcoords WHERE line_id = ?");
    CSqliteDB& db = *m_app.m_mainDb;
    // Stored coordinates are scaled by this factor: with 100, a stored 65012345 becomes 650123.45.
    // A zero or negative setting counts as 1, which also avoids a division by zero.
    const double factor = m_app.m_coordinateFactor > 0 ? double(m_app.m_coordinateFactor) : 1.0;
    // The row numbers are fetched after the sort, because sorting moves the lines to other rows.
    for (const int row : m_list->GetSelectedRows()) {
        // Prepared anew for each line. The parameter index in bind starts at 1, the column indexes
        // below at 0.
        Statement select(db, sql);
        if (!select.ok()) return showError(sql, select.errorText());
        select.bind(1, std::int64_t(m_list->GetCellText(row, LC_ROWID).toLongLong()));
        writer.beginLine(m_list->GetCellText(row, LC_LINE));
        int rc = 0;
        while ((rc = select.step()) == db::SQLITE_ROW) {
            double easting = select.columnDouble(1) / factor;
            double northing = select.columnDouble(2) / factor;
            // Works in place on the already unscaled values, so the division by factor has to come
            // first.
            if (convert) convert->ConvertPoint(easting, northing);
            // The CDP number as its stored text.
            if (select.columnType(0) == db::SQLITE_INTEGER)
                writer.addRow(select.columnInt64(0), easting, northing);
            else
                writer.addRow(select.columnText(0), easting, northing);
        }
        // Only SQLITE_DONE proves that all rows were read. With any other code the line's rows
        // stay in the writer and never reach write.
        if (rc != db::SQLITE_DONE) return showError(sql, select.errorText());
        const std::string bytes = writer.takeBytes();
        if (!write(QByteArrayView(bytes.data(), qsizetype(bytes.size())))) return false;
        // Stepped after the line is written, so a Cancel takes effect between lines. It leaves the
        // loop and the method still returns true; progress.cancelled() is what tells the two
        // endings apart.
        if (!progress.step()) break;
    }
    return true;
}

// The zone is settled first, because the file name contains it, then the file is opened and the
// lines are written. Refusing the projection dialog ends the command before any file is opened.
void CEditProject2D::OnCreateUkooaFile() {
    const int count = m_list->GetSelectedCount();
    const QString projectName = m_projectEdit->text();
    QString zoneName = m_projectionName;
    CConvert convert;
    bool converting = false;
    // Negative when the project's projection is not a Lambert zone; then no zone is offered and
    // the coordinates go out as stored.
    const int inputZone = geo::LambertZoneFromName(m_projectionName);
    if (inputZone >= 0) {
        CSelectProjection dlg(this);
        dlg.m_inputProjection = m_projectionName;
        dlg.m_inputZone = inputZone;
        if (ui().runModal(dlg) != platform::IDOK) return;
        // Choosing the input zone again needs no conversion. zoneName changes together with
        // converting, so the file name states the zone the coordinates are really in.
        if (dlg.m_outputZone != inputZone && convert.SelectZones(inputZone, dlg.m_outputZone)) {
            converting = true;
            zoneName = convert.target().name;
        }
    }
    const QString fileName = projects::ProjectUkooaFileName(projectName, zoneName, m_app.GetUnixTimeNow());
    // A data file for other programs: its header is in the rows' code page.
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, fileName, QString(), controls::FileEncoding::Windows1250);
    if (!report) return;
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Creating UKOOA file of %1 lines ...").arg(count), 0, count);

    projects::ProjectCdpWriter writer(projects::ProjectCdpWriter::Layout::Ukooa);
    const bool written = writeSelectedLineCoordinates(
        writer,
        [&report](QByteArrayView bytes) {
            report->writeRaw(bytes);
            return true;
        },
        converting ? &convert : nullptr, *progress);
    progress->finish();
    // A cancelled or failed file is not left behind as if it were the project's coordinates.
    if (!written) {
        report->discard();
        return;
    }
    controls::CloseAndShowListing(m_app, *report, fileName);
}

void CEditProject2D::OnCreateUkooaFileOfAll() {
    selectAllLines();
    OnCreateUkooaFile();
}

// Writes in the project's own projection, with no zone question. The name holds no time, unlike
// that of the other coordinate file, so a second run meets the first run's file and has to ask.
void CEditProject2D::OnCreateCirceFile() {
    const int count = m_list->GetSelectedCount();
    const QString path =
        QDir(m_app.m_workingDirectory).filePath(projects::CirceFileName(m_projectEdit->text()));
    // A Circé file of another selection may stand there: No keeps it.
    if (!controls::MayReplace(path)) return;
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Creating Circé UKOOA file of %1 lines ...").arg(count), 0, count);
    // The file is written whole or not at all: a full disk, a failed query or Cancel keep the file that
    // stood there as it was.
    platform::WholeFile file(path);
    if (!file.open()) {
        progress->finish();
        ui().messageBox(QStringLiteral("%1 megnyitási hiba!\n%2").arg(path, file.reason()));
        return;
    }
    projects::ProjectCdpWriter writer(projects::ProjectCdpWriter::Layout::Circe);
    const bool written = writeSelectedLineCoordinates(
        writer, [&file](QByteArrayView bytes) { return file.write(bytes); }, nullptr, *progress);
    // Needed beside written, because writeSelectedLineCoordinates returns true after a Cancel as
    // well.
    const bool cancelled = progress->cancelled();
    progress->finish();
    // A failed query was already shown, so the file is dropped without a second message. A failed
    // write is not caught here: it goes on to commit(), whose error message carries file.reason().
    if (!written && !file.failed()) {
        file.cancel();
        return;
    }
    if (cancelled) {
        file.cancel();
        ui().messageBox(QStringLiteral("Cancelled: nothing was written to %1.").arg(path));
        return;
    }
    if (!file.commit()) {
        ui().messageBox(QStringLiteral("%1 file write error!\n%2").arg(path, file.reason()));
        return;
    }
    controls::RunInPlaceOf(*this, [&] { controls::OpenInTextEditor(m_app, path); });
}

void CEditProject2D::OnCreateCirceFileOfAll() {
    selectAllLines();
    OnCreateCirceFile();
}

// The header block takes its values from the window's controls and members, not from the database,
// so edits not yet saved appear in the listing. The block must be written before the list to stand
// above it.
void CEditProject2D::OnListProject() {
    const QString projectName = m_projectEdit->text();
    const QString fileName = projects::ProjectListFileName(projectName, m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, fileName, QStringLiteral("Lines of project %1").arg(projectName));
    if (!report) return;
    projects::ProjectListValues values;
    values.project = projectName;
    values.country = controlText(IDC_COUNTRY);
    values.projection = m_projectionName;
    values.task = controlText(IDC_PROJECTTYPE);
    values.projectNumber = controlText(IDC_PROJECTNUMBER);
    values.typeCode = controlText(IDC_TYPECODE);
    values.client = controlText(IDC_CLIENT);
    values.leader = controlText(IDC_LEADER);
    values.startDate = controlText(IDC_STARTDATE);
    values.plannedDate = controlText(IDC_PLANDATE);
    values.endDate = controlText(IDC_ENDDATE);
    values.reportNumber = controlText(IDC_REPORTNUMBER);
    // Counts the listed rows, which are the rows selected for the table further down.
    values.lineCount = m_list->GetItemCount();
    values.records = controlText(IDC_RECORDS);
    // The listing says meter: the sums as they are, not the kilometres the window shows.
    values.gfpLength = m_gfpLengthText;
    values.cdpLength = m_cdpLengthText;
    values.comment = controlText(IDC_COMMENT);
    report->write(projects::FormatProjectBlock(values));
    selectAllLines();
    // Only a listing written to its end is shown; otherwise the report is just closed.
    const bool written = controls::WriteListAsText(*report, *m_list);
    if (written)
        controls::CloseAndShowListing(m_app, *report, fileName);
    else
        report->close();
}
