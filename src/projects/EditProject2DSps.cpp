// The 2D project editor's SPS commands on the acquired lines linked to its lines: the SPS files, the
// record tables, the header listing and the table checks. The SPS windows above this folder run them.
#include "projects/EditProject2D.h"

#include "app/MissingSpsFiles.h"
#include "app/SpsTableCheckFields.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/Listing.h"
#include "db/SpsOwner.h"
#include "db/SqliteDBRecordSet.h"
#include "platform/Ui.h"

#include <cstdint>
#include <vector>

using platform::ui;

namespace {

// An acquired line's rowid as the list shows it; 0 when the cell names none.
std::int64_t alineRowid(const QString& cell) {
    bool ok = false;
    // The whole trimmed text must be a decimal integer: " 812 " gives 812, while "812a", an empty
    // cell or a number beyond 64 bits gives 0. Callers can test for 0 alone.
    const std::int64_t rowid = cell.trimmed().toLongLong(&ok);
    return ok ? rowid : 0;
}

QString noAcquiredLine(const QString& line) {
    return QStringLiteral("No acquired line is linked to line %1").arg(line);
}

} // namespace

// Leaves a command without a handler when the window it would open is not registered. The header
// listing opens no such window, so it is wired without a condition.
void CEditProject2D::enableSpsCommands() {
    setCommandHandler(ID_SPS_HEADER, [this] { OnSpsHeader(); });
    if (app::Windows::has<app::SpsExportFields>()) {
        setCommandHandler(ID_CREATE_SPS_SELECTED, [this] { OnCreateSpsSelected(); });
        setCommandHandler(ID_CREATE_SPS_ALL, [this] { OnCreateSpsAll(); });
    }
    if (app::Windows::has<app::SpsRecordTableFields>()) {
        setCommandHandler(ID_RECEIVER_TABLE, [this] { OnReceiverTable(); });
        setCommandHandler(ID_SOURCE_TABLE, [this] { OnSourceTable(); });
        setCommandHandler(ID_RELATION_TABLE, [this] { OnRelationTable(); });
    }
    if (app::Windows::has<app::SpsTableCheckFields>())
        setCommandHandler(ID_CHECK_SPS_TABLES, [this] { OnCheckSpsTables(); });
}

// Builds one export item per selected row and runs the export window once for them together. A row
// without an acquired line is named and skipped, so the rest of the selection is still exported.
void CEditProject2D::OnCreateSpsSelected() {
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No line is selected!"));
        return;
    }
    app::SpsExportFields fields;
    fields.offerConversion = 0;
    fields.progressTitle = QStringLiteral("Creating SPS files...");
    // The bar's range is every row of the list, not only the selected ones.
    fields.progressRange = m_list->GetItemCount();
    for (const int row : selected) {
        const std::int64_t rowid = alineRowid(m_list->GetCellText(row, LC_ALINE_ID));
        // A line without an acquired line has no SPS database to write from.
        if (rowid == 0) {
            ui().messageBox(noAcquiredLine(m_list->GetCellText(row, LC_LINE)));
            continue;
        }
        fields.items.push_back(app::SpsExportFields::Item::line(m_list->GetCellText(row, LC_ALINE), rowid));
    }
    // Every selected row may have been skipped; the messages in the loop have said so, and the
    // window is not opened with nothing to export.
    if (fields.items.empty()) return;
    app::Windows::run<app::SpsExportFields>(this, fields);
}

// Works through the selection because OnCreateSpsSelected takes its rows from there, including the
// message for a line without an acquired line.
void CEditProject2D::OnCreateSpsAll() {
    selectAllLines();
    OnCreateSpsSelected();
}

// Gives the first selected row, or -1 after a message when nothing is selected or that row has no
// acquired line. Callers just return on a negative value. Further selected rows are ignored.
int CEditProject2D::selectedRowWithAcquiredLine() {
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No selected line!"));
        return -1;
    }
    const int row = selected.front();
    if (m_list->GetCellText(row, LC_ALINE_ID).isEmpty()) {
        ui().messageBox(noAcquiredLine(m_list->GetCellText(row, LC_LINE)));
        return -1;
    }
    return row;
}

// The command id picks both the kind and the table: ID_SOURCE_TABLE gives PointRecords on sources,
// ID_RECEIVER_TABLE gives PointRecords on receivers, and ID_RELATION_TABLE gives Relations with
// table left at receivers.
void CEditProject2D::openSpsRecordTable(int command) {
    const int row = selectedRowWithAcquiredLine();
    if (row < 0) return;
    const QString alineId = m_list->GetCellText(row, LC_ALINE_ID);
    app::SpsRecordTableFields fields;
    fields.kind = command == ID_RELATION_TABLE ? app::SpsRecordTableFields::Kind::Relations
                                               : app::SpsRecordTableFields::Kind::PointRecords;
    fields.table = command == ID_SOURCE_TABLE ? QStringLiteral("sources") : QStringLiteral("receivers");
    fields.dimension = QStringLiteral("2D");
    fields.aprojectId = QStringLiteral("0");
    fields.id = alineRowid(alineId);
    // The name is read from the alines row itself, not from the list's cell.
    fields.lineName =
        m_app.SelectValue(QStringLiteral("line"), QStringLiteral("alines"), QStringLiteral("rowid"), alineId);
    fields.projectName.clear();
    app::Windows::run<app::SpsRecordTableFields>(this, fields);
}

void CEditProject2D::OnReceiverTable() {
    openSpsRecordTable(ID_RECEIVER_TABLE);
}

void CEditProject2D::OnSourceTable() {
    openSpsRecordTable(ID_SOURCE_TABLE);
}

void CEditProject2D::OnRelationTable() {
    openSpsRecordTable(ID_RELATION_TABLE);
}

// Writes the stored header lines of the first selected row's acquired line into a text listing,
// one per row. The file name carries the current Unix time, such as headertable_1700000000.txt, so
// listings made at different seconds do not share a file.
void CEditProject2D::OnSpsHeader() {
    const int row = selectedRowWithAcquiredLine();
    if (row < 0) return;
    const QString alineId = m_list->GetCellText(row, LC_ALINE_ID);
    // The line's SPS file, named before any report is begun when it is missing (and not made): an empty
    // listing would say the line has no header records.
    const platform::Result<CSqliteDB*> sps =
        app::OwnerSps(m_app, db::SpsKind::TwoD, alineId, m_list->GetCellText(row, LC_ALINE));
    if (!sps) {
        ui().messageBox(sps.message());
        return;
    }
    const QString fileName = QStringLiteral("headertable_%1.txt").arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, fileName, QStringLiteral("haedertable"));
    if (!report) return;
    // The fragment from OwnLinesOnly is appended straight after the id condition, so it has to be
    // empty or continue the WHERE clause. The rowid is bound, and the rows land in m_set for the
    // loop below.
    if (!RunSps2DQuery(QStringLiteral("SELECT line FROM headers WHERE aproject_id='0' AND id=?%1")
                           .arg(db::spsOwner::OwnLinesOnly(*m_app.m_sps2DDb)),
                       {alineRowid(alineId)}))
        return;
    for (int r = 0; r < m_set->GetRowCount(); ++r)
        *report << m_set->cell(r, 0).toString() << "\n";
    controls::CloseListing(m_app, *report, fileName);
}

void CEditProject2D::OnCheckSpsTables() {
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No selected lines!"));
        return;
    }
    // Cleared before the rows are looked at: when none of them has a link, the method returns with
    // an empty shared list and not with the rowids of an earlier check.
    m_app.m_sharedStrings.clear();
    app::SpsTableCheckFields fields;
    // Mode 2 goes with rowids of acquired lines; the 3D project editor passes 3 with rowids of
    // swathes.
    fields.mode = 2;
    for (const int row : selected) {
        const QString alineId = m_list->GetCellText(row, LC_ALINE_ID);
        if (alineId.isEmpty()) {
            ui().messageBox(QStringLiteral("%1 processed line do not have SPS files!")
                                .arg(m_list->GetCellText(row, LC_LINE)));
            continue;
        }
        fields.rowids.append(alineId);
    }
    if (fields.rowids.isEmpty()) {
        ui().messageBox(QStringLiteral("No SPS files of the seletced lines!"));
        return;
    }
    // The rowids are handed over twice, in the shared strings and in the fields, and the two must
    // agree.
    m_app.m_sharedStrings = fields.rowids;
    app::Windows::run<app::SpsTableCheckFields>(this, fields);
}
