/*
 * Lets the user choose among processed lines that share the name m_line, with project and country
 * shown to tell them apart. The base class runs the dialog and calls these overrides; fill first
 * reads the lines, then looks up the project of each by its own query.
 */
#include "lines/SelectLine.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/Factory.h"
#include "db/SqliteDBRecordSet.h"

CSelectLine::CSelectLine(CzelmorApp& app, QWidget* parent) : CSameNamePicker(app, IDD, parent) {
    // OnOK takes the first selected row, so a single selection makes that the only one.
    m_list->SetSingleSelection(true);
    m_list->SetShowSelAlways(true);
    m_list->setShowGrid(true);
}

QString CSelectLine::caption() const {
    return QStringLiteral("There are more %1 processed line! Select what you want to display!").arg(m_line);
}

void CSelectLine::addColumns() {
    m_list->AddColumn(0, QStringLiteral("rowid"), LVCFMT_LEFT, 80, -1, LCX_COL_TEXT);
    m_list->AddColumn(1, QStringLiteral("line"), LVCFMT_LEFT, 100, -1, LCX_COL_TEXT);
    m_list->AddColumn(2, QStringLiteral("project"), LVCFMT_LEFT, 100, -1, LCX_COL_TEXT);
    m_list->AddColumn(3, QStringLiteral("project#"), LVCFMT_LEFT, 70, -1, LCX_COL_TEXT);
    m_list->AddColumn(4, QStringLiteral("country"), LVCFMT_LEFT, 80, -1, LCX_COL_TEXT);
}

void CSelectLine::fill() {
    auto set = db::CreateRecordSet();
    if (!query(*set, QStringLiteral("SELECT rowid,line,project_id FROM lines WHERE line=?"), m_line)) return;
    // One record set serves the project query of every row, so its cells must be read before the
    // next turn of the loop.
    auto project = db::CreateRecordSet();
    for (int r = 0; r < set->GetRowCount(); ++r) {
        // A failing project query keeps the rows listed before it.
        if (!query(*project,
                   QStringLiteral("SELECT project,projectnumber2,country_id FROM projects WHERE rowid = ?"),
                   set->cell(r, 2).toString()))
            return;
        const int row = m_list->InsertItem(r, set->cell(r, 0).toString());
        m_list->SetItemText(row, 1, set->cell(r, 1).toString());
        // A line whose project is not in the table is still listed, with the project, number and
        // country cells left empty, and can be chosen.
        if (project->GetRowCount() > 0) {
            m_list->SetItemText(row, 2, project->cell(0, 0).toString());
            m_list->SetItemText(row, 3, project->cell(0, 1).toString());
            m_list->SetItemText(row, 4, m_app.GetCountryName(project->cell(0, 2).toString()));
        }
    }
}

QString CSelectLine::noSelectionMessage() const {
    return QStringLiteral("You should select one line to display!");
}

#include "moc_SelectLine.cpp"
