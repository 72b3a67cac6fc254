/*
 * Fills the same-name picker with the rows of alines whose name equals m_line. The base class
 * supplies the list and the query call; the overrides here supply columns, rows and texts.
 */
#include "lines/MoreAlines.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/Factory.h"
#include "db/SqliteDBRecordSet.h"

CMoreAlines::CMoreAlines(CzelmorApp& app, QWidget* parent) : CSameNamePicker(app, IDD, parent) {
    // m_list is used already here, so the base constructor has to have created it.
    m_list->SetSingleSelection(true);
}

QString CMoreAlines::caption() const {
    return QString();
}

void CMoreAlines::addColumns() {
    m_list->AddColumn(0, QStringLiteral("rowid"), LVCFMT_RIGHT, 40, -1, LCX_COL_NUMERIC);
    m_list->AddColumn(1, QStringLiteral("line"), LVCFMT_LEFT, 100, -1, LCX_COL_TEXT);
    m_list->AddColumn(2, QStringLiteral("country"), LVCFMT_LEFT, 100, -1, LCX_COL_TEXT);
    m_list->AddColumn(3, QStringLiteral("projection"), LVCFMT_LEFT, 100, -1, LCX_COL_TEXT);
}

// The SELECT order has to match addColumns. Country and projection ids are replaced by their
// names, and a failed query leaves the list without new rows.
void CMoreAlines::fill() {
    auto set = db::CreateRecordSet();
    if (!query(*set, QStringLiteral("SELECT rowid,line,country_id,projection_id FROM alines WHERE line=?"),
               m_line))
        return;
    for (int r = 0; r < set->GetRowCount(); ++r) {
        const int row = m_list->InsertItem(r, set->cell(r, 0).toString());
        m_list->SetItemText(row, 1, set->cell(r, 1).toString());
        m_list->SetItemText(row, 2, m_app.GetCountryName(set->cell(r, 2).toString()));
        m_list->SetItemText(row, 3, m_app.GetProjectionName(set->cell(r, 3).toString()));
    }
}

QString CMoreAlines::noSelectionMessage() const {
    return QStringLiteral("No selected line!");
}

#include "moc_MoreAlines.cpp"
