#include "export/DxfLinePage.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/Factory.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Ui.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace mapexport {

CDxfLinePage::CDxfLinePage(QWidget* parent) : QWidget(parent), m_recordSet(db::CreateRecordSet()) {}

CDxfLinePage::~CDxfLinePage() = default;

int CDxfLinePage::QueryWithErrorBox(const QString& sql, mapview::RowId key, QString& cell) {
    cell.clear();
    // The statement as the person reads it: the key written in where it is bound.
    m_sql = QString(sql).replace(QLatin1Char('?'), QStringLiteral("'%1'").arg(key));
    QString error;
    if (!hasTheApp() || !theApp().m_mainDb) {
        error = QStringLiteral("no database is open");
    } else {
        Statement statement(*theApp().m_mainDb, sql);
        statement.bind(1, std::int64_t(key));
        if (m_recordSet->Query(statement) == CSqliteDBRecordSet::SRS_OK) {
            if (m_recordSet->GetRowCount() > 0 && m_recordSet->columnCount() > 0)
                cell = m_recordSet->cell(0, 0).toString();
            return 1;
        }
        error = m_recordSet->m_errorText.isEmpty() ? statement.errorText() : m_recordSet->m_errorText;
    }
    platform::ui().messageBox(QStringLiteral("%1\n%2").arg(m_sql, error));
    return 0;
}

void CDxfLinePage::getComboItems(CListCtrlEx&, int column, ComboItemsRequest& request) {
    if (column != kLayerColumn) return;
    for (int i = 0; i < 8; ++i)
        request.items << QString::number(i);
}

int CDxfLinePage::SelectedRow(const CListCtrlEx& list) {
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (list.IsItemSelected(row)) return row;
    return -1;
}

QLineEdit* CDxfLinePage::AddSizeEdit(QGridLayout* grid, int row, int id, const QString& label,
                                     QString& member) {
    auto* edit = new QLineEdit(member, this);
    edit->setObjectName(QString::number(id));
    auto* text = new QLabel(label, this);
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    QString* target = &member;
    connect(edit, &QLineEdit::textChanged, this, [target](const QString& t) { *target = t; });
    return edit;
}

CListCtrlEx* CDxfLinePage::MakeList(int id) {
    auto* list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    list->setObjectName(QString::number(id));
    list->setShowGrid(true);
    list->m_sortable = 1;
    list->setOwner(this);
    return list;
}

} // namespace mapexport
