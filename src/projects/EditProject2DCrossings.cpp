// The 2D project editor's crossing listings of its lines, written by the map view.
#include "projects/EditProject2D.h"

#include "app/View.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "platform/Ui.h"
#include "projects/CrossingsHandOver.h"

#include <QLineEdit>

void CEditProject2D::enableCrossingsCommands() {
    // The report is the map view's: without one that writes it the commands stay greyed.
    const app::View* view = app::Windows::view();
    if (!view || !view->canListCrossings()) return;
    setCommandHandler(ID_CROSSINGS_ALL, [this] { OnListCrossingsOfAllLines(); });
    setCommandHandler(ID_CROSSINGS_SELECTED, [this] { OnListCrossingsOfSelectedLines(); });
}

void CEditProject2D::OnListCrossingsOfAllLines() {
    std::vector<int> rows;
    for (int r = 0; r < m_list->GetItemCount(); ++r)
        rows.push_back(r);
    listCrossings(rows);
}

void CEditProject2D::OnListCrossingsOfSelectedLines() {
    listCrossings(m_list->GetSelectedRows());
}

void CEditProject2D::listCrossings(const std::vector<int>& rows) {
    app::View* view = app::Windows::view();
    if (!view) return;
    QStringList lineIds;
    for (const int row : rows)
        lineIds.append(m_list->GetCellText(row, LC_ROWID));
    const platform::Status written =
        projects::WriteCrossingsHandOver(projects::CrossingsHandOverPath(m_app.m_workingDirectory), lineIds);
    if (!written) {
        platform::ui().messageBox(written.message());
        return;
    }
    view->ListLineCrossings(
        QStringLiteral("%1 lines of %2 project").arg(lineIds.size()).arg(m_projectEdit->text()));
}
