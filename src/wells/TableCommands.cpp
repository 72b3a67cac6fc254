/*
 * Shared steps for the table windows: reading listed cells, asking for a value, opening a row for
 * editing, finishing the edit and handing rows to the map. The functions keep no state of their
 * own and work on the window, list and application passed in. An edit calls ReadRowToEdit before
 * the editor opens and FinishRowEdit after the write, and both take a deleted row out of the list.
 * DisplaySelectedRows fills a vector held by the view, closes the window and then reloads the
 * view.
 */
#include "wells/TableCommands.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/GetString.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListSearch.h"
#include "controls/Listing.h"
#include "controls/SelectOne.h"
#include "controls/TableWindow.h"
#include "platform/Ui.h"
#include "reference/EditOutcome.h"
#include "wells/WellChecks.h"

#include <QAction>
#include <QMenu>

using platform::ui;

namespace wells {

std::vector<ListedWell> ListedRowsOf(const CListCtrlEx& list, const std::vector<int>& rows,
                                     const ListedColumns& columns) {
    // A negative column stands for a cell the list does not have, so a caller that leaves country
    // at its default of -1 gets an empty country in each row.
    auto cell = [&list](int row, int column) {
        return column < 0 ? QString() : list.GetCellText(row, column);
    };
    std::vector<ListedWell> out;
    out.reserve(rows.size());
    for (const int r : rows)
        out.push_back({cell(r, columns.rowid), cell(r, columns.name), cell(r, columns.country),
                       cell(r, columns.projection), cell(r, columns.easting), cell(r, columns.northing)});
    return out;
}

std::vector<int> AllRows(const CListCtrlEx& list) {
    // The count is clamped before the conversion to size_t, where -1 would turn into a huge size.
    std::vector<int> all(std::size_t(std::max(0, list.GetItemCount())));
    for (int r = 0; r < int(all.size()); ++r)
        all[std::size_t(r)] = r;
    return all;
}

void WriteReport(CzelmorApp& app, const QString& fileName, const QString& title, const QString& body) {
    std::unique_ptr<controls::ReportFile> report = controls::OpenListing(app, fileName, title);
    if (!report) return;
    report->write(body);
    controls::CloseAndShowListing(app, *report, fileName);
}

int SelectOne(CzelmorApp& app, QWidget* parent, const QString& caption, const QString& table,
              const QString& column, QString& rowid, QString& value, const QString& preselected) {
    CSelectOne dlg(app, parent);
    dlg.m_value = preselected;
    dlg.m_caption = caption;
    dlg.m_table = table;
    dlg.m_column = column;
    const int rc = ui().runModal(dlg);
    // On Cancel rowid and value keep what the caller had in them, so only the return code tells
    // whether they were set.
    if (rc == platform::IDOK) {
        rowid = dlg.m_rowid;
        value = dlg.m_value;
    }
    return rc;
}

bool PickOne(CzelmorApp& app, QWidget* parent, const QString& caption, const QString& table,
             const QString& column, QString& rowid, QString& value) {
    // An empty choice (Clear) ends the command.
    return SelectOne(app, parent, caption, table, column, rowid, value) == platform::IDOK && !rowid.isEmpty();
}

bool AskString(QWidget* parent, const QString& caption, QString& text) {
    CGetString dlg(parent);
    dlg.m_caption = caption;
    if (ui().runModal(dlg) != platform::IDOK) return false;
    text = dlg.m_text;
    return true;
}

int FirstSelectedRow(CListCtrlEx& list, const QString& noSelectionText) {
    const std::vector<int> selected = list.GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(noSelectionText);
        return -1;
    }
    return selected.front();
}

void ListInsertedRow(CTableWindow& window, std::int64_t rowid) {
    const int row = window.AppendRow(QString::number(rowid));
    CListCtrlEx& l = *window.list();
    controls::UnselectAllRows(l);
    if (row >= 0) {
        l.SetItemSelected(row, true);
        l.EnsureVisible(row);
    }
    l.setFocus(Qt::OtherFocusReason);
}

std::optional<reference::StoredRow> ReadRowToEdit(CSqliteDB& db, CTableWindow& window, const QString& table,
                                                  const QString& rowid, const QStringList& columns,
                                                  const QString& what) {
    reference::StoredRow stored = reference::ReadStoredRow(db, table, rowid.toLongLong(), columns);
    if (!stored.found) {
        ui().messageBox(reference::NotReadMessage(db, window.listedAt(), stored, what));
        // A read that worked but found no row means the row is gone, so it leaves the list; after
        // a failed read it stays listed, since nothing is known about it.
        if (stored.read) window.RemoveRow(rowid);
        return std::nullopt;
    }
    return stored;
}

void FinishRowEdit(CTableWindow& window, const db::RowEditOutcome& edit, const QString& rowid,
                   const QString& what, const QStringList& given) {
    QStringList quoted;
    for (const QString& text : given)
        quoted << db::literal(text);
    reference::SayEditOutcome(edit, what, quoted);
    // A deleted row has nothing left to read; after other outcomes, a refused write included, the
    // row is refreshed.
    if (edit.kind == db::RowEditOutcome::Kind::Deleted)
        window.RemoveRow(rowid);
    else
        window.UpdateRows({rowid});
}

QMenu* ShowEditContextMenu(CTableWindow& window, CzelmorApp& app, QMenu* previous, const QPoint& globalPos,
                           int contextMenuId, int updateId, int deleteId) {
    if (!app.m_mayEdit) return previous;
    // deleteLater puts the destruction off until the event loop runs, so a menu still handling its
    // own event is not destroyed under it.
    if (previous) previous->deleteLater();
    auto* menu = new QMenu(&window);
    menu->setObjectName(QString::number(contextMenuId));
    QMenu* edit = menu->addMenu(QStringLiteral("Edit"));
    const bool any = window.list()->GetSelectedCount() > 0;
    for (const auto& [id, label] : {std::pair{updateId, "Update"}, std::pair{deleteId, "Delete"}}) {
        QAction* action = edit->addAction(QString::fromLatin1(label));
        action->setObjectName(QString::number(id));
        action->setEnabled(any);
        // Structured bindings cannot be captured by a lambda before C++20, hence the plain copy.
        const int command = id;
        QObject::connect(action, &QAction::triggered, &window,
                         [&window, command] { window.runCommand(command); });
    }
    // popup returns at once while the menu is still open, so the menu must outlive this call; the
    // caller keeps the pointer and passes it back as previous.
    menu->popup(globalPos);
    return menu;
}

void DisplaySelectedRows(CTableWindow& window, CzelmorApp& app, DisplayList list,
                         const QString& noSelectionText,
                         const std::function<bool(int row, DisplayItem& item)>& itemOf) {
    CListCtrlEx& l = *window.list();
    const std::vector<int> selected = l.GetSelectedRows();
    if (selected.empty()) {
        if (!noSelectionText.isEmpty()) ui().messageBox(noSelectionText);
        return;
    }
    app::View* view = app::Windows::view();
    if (!view) return;
    std::vector<std::int64_t>& requested = view->requests().*list;
    requested.clear();
    app.m_askProjection = 1;
    for (const int row : selected) {
        DisplayItem item;
        if (!itemOf(row, item)) continue;
        const QString projectionId =
            item.projectionId.isEmpty() ? app.GetProjectionId(item.projection) : item.projectionId;
        // A zero ends the whole command: with five rows and a cancel at the third, the ids of the
        // first two are dropped as well and the window stays open.
        if (app.CheckProjection(item.projection, projectionId, item.name) == 0) {
            requested.clear();
            return;
        }
        // Read after CheckProjection has run for this row; a row that is not accepted is skipped
        // and the loop goes on.
        if (app.m_projectionAccepted) requested.push_back(item.id);
    }
    l.SetSortColumns({window.sortColumn() + 1});
    if (requested.empty()) return;
    window.done(platform::IDOK);
    view->ReloadDisplayedObjects();
}

} // namespace wells
