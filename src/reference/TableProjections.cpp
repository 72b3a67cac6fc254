/*
 * Lists the projection systems with their countries, edits and deletes them, and starts the border
 * and river imports. OnInsert and OnUpdate load m_rowid, m_countryName and m_projectionName, and
 * EditRow takes them from there into the editor. The constructor adds two menus and ties each item
 * to its method; those methods read the selected row where they need one and leave the file work
 * to functions of the reference namespace. OnDelete counts the referring rows, asks, and lets
 * FinishDelete deal with the result.
 */
#include "reference/TableProjections.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlDefs.h"
#include "db/ListedRow.h"
#include "db/RowEdit.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Ui.h"
#include "reference/EditProjection.h"
#include "reference/GeoCommands.h"
#include "reference/ReferenceDelete.h"

#include <QMenu>

using platform::ui;

namespace {

reference::ReferenceFamily projectionsFamily() {
    reference::ReferenceFamily f;
    f.dialogId = CTableProjections::IDD;
    f.templateTitle = QStringLiteral("Projection systems");
    f.menuId = CTableProjections::IDR_MENU;
    f.listId = CTableProjections::IDC_LIST;
    // Column 1 is the country, so a filled list starts from the country and not from the name of
    // the system.
    f.fillSortColumn = 1;
    f.fillMarkedColumn = 1;
    f.contextMenuNeedsRight = false;
    f.editMenuNeedsRight = false;
    return f;
}

// A system's cells: its country by name from the countries cache.
class ProjectionRowBuilder : public controls::TableRowBuilder {
public:
    explicit ProjectionRowBuilder(CzelmorApp& app) : m_app(app) {}
    // Pushes one text per column in the order of projectionsSpec: rowid, country, system. The
    // record's cell 2 holds the country's id, which the cache turns into a name, and cell 1 is not
    // shown.
    void appendRow(const CSqliteDBRecordSet& set, int row, std::vector<QString>& cells) override {
        cells.push_back(set.cell(row, 0).toString());
        cells.push_back(m_app.GetCountryName(set.cell(row, 2).toString()));
        cells.push_back(set.cell(row, 3).toString());
    }

private:
    CzelmorApp& m_app;
};

// The list of column numbers stays empty because the row builder makes the cells. A column added
// here needs its push_back in appendRow, at the same position.
controls::TableSpec projectionsSpec(CzelmorApp& app) {
    controls::TableSpec s =
        reference::ReferenceTableSpec(QStringLiteral("projections"),
                                      {{QStringLiteral("rowid"), LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
                                       {QStringLiteral("country"), LVCFMT_LEFT, 100, LCX_COL_TEXT},
                                       {QStringLiteral("projection system"), LVCFMT_LEFT, 160, LCX_COL_TEXT}},
                                      {});
    // Keeps a reference to app, which therefore has to outlive the spec and the builders made from
    // it.
    s.rowBuilder = [&app](CSqliteDB&) {
        return std::unique_ptr<controls::TableRowBuilder>(new ProjectionRowBuilder(app));
    };
    return s;
}

} // namespace

CTableProjections::CTableProjections(CzelmorApp& app, QWidget* parent)
    : CReferenceTable(app, projectionsFamily(), projectionsSpec(app), parent) {
    QMenu* border = addMenu(QStringLiteral("Border"));
    addCommand(border, ID_BORDER_INSERT, QStringLiteral("Insert border for selected projection"));
    addCommand(border, ID_BORDER_DXFTOTEXT, QStringLiteral("Insert border from DXF file"));
    QMenu* river = addMenu(QStringLiteral("River"));
    addCommand(river, ID_RIVER_DXFTOTEXT, QStringLiteral("Convert DXF file to txt file"));
    addCommand(river, ID_RIVER_INSERT, QStringLiteral("Insert rivers from txt file to db"));
    // The handlers keep the bare this pointer, so they are good for as long as this window exists.
    setCommandHandler(ID_BORDER_INSERT, [this] { OnInsertBorder(); });
    setCommandHandler(ID_BORDER_DXFTOTEXT, [this] { OnBorderDxfToText(); });
    setCommandHandler(ID_RIVER_DXFTOTEXT, [this] { OnRiverDxfToText(); });
    setCommandHandler(ID_RIVER_INSERT, [this] { OnInsertRivers(); });
}

void CTableProjections::OnInsertBorder() {
    // The item is never greyed; without the root right the command does nothing.
    if (m_app.m_isRoot == 0) return;
    const int row = selectedRow();
    if (row < 0) {
        ui().messageBox(QStringLiteral("No country is selected!"));
        return;
    }
    // Borders go in under the system's rowid, with the country's name from column 1; the rivers
    // below pass the system's name from column 2 instead.
    reference::InsertBorderFile(m_app, this, cellText(row, 0).toLongLong(), cellText(row, 1));
}

void CTableProjections::OnBorderDxfToText() {
    if (m_app.m_isRoot == 0) return;
    reference::ConvertDxfToPointList(m_app, this, reference::PointList::Coastline,
                                     QStringLiteral("rivers.txt"));
}

void CTableProjections::OnRiverDxfToText() {
    reference::ConvertDxfToPointList(m_app, this, reference::PointList::Rivers,
                                     QStringLiteral("riveres.txt"));
}

// Without the root right nothing happens, not even a message; with it, a missing selection is
// reported before any file is touched.
void CTableProjections::OnInsertRivers() {
    if (m_app.m_isRoot == 0) return;
    const int row = selectedRow();
    if (row < 0) {
        ui().messageBox(QStringLiteral("No country is selected!"));
        return;
    }
    // The selected row's own system, not the first of that name.
    reference::InsertRiverFile(m_app, this, cellText(row, 0).toLongLong(), cellText(row, 2));
}

QString CTableProjections::FilledTitle() const {
    return QStringLiteral("List of projection systems (%1)").arg(listedCount());
}

// All three strings are emptied, since they may still hold the row of an earlier update and a
// rowid left there would turn the insert into an edit.
void CTableProjections::OnInsert() {
    m_countryName.clear();
    m_rowid.clear();
    m_projectionName.clear();
    EditRow();
}

void CTableProjections::OnUpdate() {
    const int row = selectedRow();
    if (row < 0) return;
    m_rowid = cellText(row, 0);
    m_countryName = cellText(row, 1);
    m_projectionName = cellText(row, 2);
    EditRow();
}

// An empty m_rowid means a new system, and the stored row is then not read. Otherwise ReadStored
// has to succeed before the editor opens, and its result in dlg.m_stored decides what the message
// says.
void CTableProjections::EditRow() {
    CEditProjection dlg(m_app, this);
    dlg.m_projectionName = m_projectionName;
    dlg.m_countryName = m_countryName;
    dlg.m_rowid = m_rowid;
    if (!m_rowid.isEmpty() && !dlg.ReadStored()) {
        // The editor shows the system as the file holds it; a row another program deleted is not edited.
        ui().messageBox(
            reference::NotReadMessage(*m_app.m_mainDb, listedAt(), dlg.m_stored,
                                      QStringLiteral("Projection system %1").arg(m_projectionName)));
        // The failed read shows that the list no longer matches the file, so it is filled again.
        FillList();
        return;
    }
    // Any result other than a cancel counts as a finished edit and goes on to the refill at the
    // end.
    if (ui().runModal(dlg) == platform::IDCANCEL) {
        // An edit refused or no longer possible: the list shows what the file holds.
        if (!m_rowid.isEmpty()) {
            FillList();
            // The rowid finds the row again even if another program has renamed the system.
            selectOnly(findRow(0, m_rowid));
        }
        return;
    }
    FillList();
    // The name comes from the editor, as the person may have changed it and a new system has no
    // rowid here.
    selectOnly(findRow(2, dlg.m_projectionName));
}

// The rowid and the name are copied from the list first, because the question, the delete and the
// messages all have to speak of the same row.
void CTableProjections::OnDelete() {
    const int row = selectedRow();
    if (row < 0) return;
    const QString rowid = cellText(row, 0);
    const QString name = cellText(row, 2);
    CSqliteDB& db = *m_app.m_mainDb;
    // Every table whose rows refer to a projection system, counted by the one list of references: before
    // the question, and again inside the delete.
    const reference::ReferenceCounts counts =
        reference::RowsReferringTo(db, QStringLiteral("projections"), rowid.toLongLong());
    // Called with the counts and a text that goes before the question. With 3 referring rows the
    // person reads that the system is referenced in 3 rows, with 0 the plain question. Only a yes
    // returns the statement to run; an empty result leaves the row in place.
    const reference::ReferenceQuestion ask = [&](const std::vector<std::int64_t>& asked,
                                                 const QString& changed) -> std::optional<QStringList> {
        const std::int64_t count = asked.front();
        // Name and number are filled in by one arg call, so a percent sign and digit inside a name
        // stays as it is.
        const QString question =
            changed +
            (count > 0
                 ? QStringLiteral("%1 projection system is referenced in %2 rows.\nStill want to delete it?")
                       .arg(name, QString::number(count))
                 : QStringLiteral("Do you really want to delete projection %1 (%2)?").arg(name, rowid));
        if (ui().messageBox(question, QString(), platform::MB_YESNO) != platform::IDYES) return std::nullopt;
        return QStringList{QStringLiteral("DELETE FROM projections WHERE rowid=?")};
    };
    // The name travels with the rowid, so that the row to be deleted can be told from another one
    // stored under the same id.
    FinishDelete(row, reference::AskAndDeleteReference(
                          db, counts, ask, QStringLiteral("projections"),
                          listedRow(rowid.toLongLong(), {{QStringLiteral("projection"), name}},
                                    QStringLiteral("Projection %1 (%2)").arg(name, rowid)),
                          db::DeletedByAnotherUserMessage(QStringLiteral("Projection %1").arg(name)),
                          [](const QString& text) { ui().messageBox(text); }));
}

#include "moc_TableProjections.cpp"
