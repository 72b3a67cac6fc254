/*
 * Lets the user choose among acquired lines that share the name m_line. The base class drives the
 * dialog and calls these overrides for the caption, columns, rows and message; fill puts the rowid
 * into column 0, where the base's OnOK reads it.
 */
#include "lines/SelectAline.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/Factory.h"
#include "db/SqliteDBRecordSet.h"

CSelectAline::CSelectAline(CzelmorApp& app, QWidget* parent) : CSameNamePicker(app, IDD, parent) {
    // Several rows can be marked here, but OnOK returns only the first selected one.
    m_list->SetSingleSelection(false);
    m_list->setShowGrid(true);
}

QString CSelectAline::caption() const {
    return QStringLiteral("There are more %1 acquired line! Select what you want to display!").arg(m_line);
}

void CSelectAline::addColumns() {
    m_list->AddColumn(0, QStringLiteral("rowid"), LVCFMT_LEFT, 80, -1, LCX_COL_TEXT);
    m_list->AddColumn(1, QStringLiteral("aline"), LVCFMT_LEFT, 100, -1, LCX_COL_TEXT);
    m_list->AddColumn(2, QStringLiteral("country"), LVCFMT_LEFT, 80, -1, LCX_COL_TEXT);
    m_list->AddColumn(3, QStringLiteral("year"), LVCFMT_LEFT, 60, -1, LCX_COL_TEXT);
}

void CSelectAline::fill() {
    auto set = db::CreateRecordSet();
    // The base's query has already shown the error, and OnInitDialog has emptied the list, so a
    // failure leaves it empty.
    if (!query(*set, QStringLiteral("SELECT rowid,line,country_id,year FROM alines WHERE line=?"), m_line))
        return;
    for (int r = 0; r < set->GetRowCount(); ++r) {
        const int row = m_list->InsertItem(r, set->cell(r, 0).toString());
        m_list->SetItemText(row, 1, set->cell(r, 1).toString());
        m_list->SetItemText(row, 2, m_app.GetCountryName(set->cell(r, 2).toString()));
        m_list->SetItemText(row, 3, set->cell(r, 3).toString());
    }
}

QString CSelectAline::noSelectionMessage() const {
    return QStringLiteral("You should select one line to display!");
}

#include "moc_SelectAline.cpp"
