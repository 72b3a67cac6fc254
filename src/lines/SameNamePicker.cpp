/*
 * Runs a modal list picker whose caption, columns, rows and message come from the derived class.
 * The caller or the first show event starts OnInitDialog, which asks the derived class for each of
 * these except the message. OnOK takes the rowid from column 0 of the first selected row, so a
 * derived fill must put it there.
 */
#include "lines/SameNamePicker.h"

#include "app/zelmorApp.h"
#include "controls/ChildControl.h"
#include "controls/ListCtrlEx.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Ui.h"

#include <QPushButton>

using controls::child;

// Columns and rows wait for OnInitDialog, because a virtual call made here would not reach the
// derived class.
CSameNamePicker::CSameNamePicker(CzelmorApp& app, int dialogId, QWidget* parent)
    : QDialog(parent), m_app(app) {
    setObjectName(QString::number(dialogId));
    setWindowTitle(QStringLiteral("Dialog"));
    resize(480, 300);
    m_list = child(this, IDC_LIST, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnItems));
    m_list->setGeometry(10, 10, 460, 240);
    auto* ok = child(this, platform::IDOK, new QPushButton(QStringLiteral("OK")));
    ok->setGeometry(280, 262, 90, 28);
    ok->setDefault(true);
    auto* cancel = child(this, platform::IDCANCEL, new QPushButton(QStringLiteral("Cancel")));
    cancel->setGeometry(380, 262, 90, 28);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CSameNamePicker::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CSameNamePicker::reject);
}

CSameNamePicker::~CSameNamePicker() = default;

void CSameNamePicker::OnInitDialog() {
    m_initialised = true;
    const QString title = caption();
    if (!title.isEmpty()) setWindowTitle(title);
    // A second run keeps the columns and only refills the rows.
    if (m_list->GetColumnCount() == 0) addColumns();
    m_list->DeleteAllItems();
    fill();
}

void CSameNamePicker::OnOK() {
    const std::vector<int> rows = m_list->GetSelectedRows();
    if (rows.empty()) {
        platform::ui().messageBox(noSelectionMessage());
        return;
    }
    m_rowid = m_list->GetCellText(rows.front(), 0);
    done(platform::IDOK);
}

void CSameNamePicker::reject() {
    // Escape and the window's close button end here too, so they give IDCANCEL instead of Qt's own
    // Rejected code.
    done(platform::IDCANCEL);
}

void CSameNamePicker::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

bool CSameNamePicker::query(CSqliteDBRecordSet& set, const QString& sql, const QString& value) {
    Statement statement(*m_app.m_mainDb, sql);
    // This text is kept only if preparing failed; otherwise the query's own error replaces it.
    QString error = statement.errorText();
    if (statement.ok()) {
        if (set.Query(statement.bindAll({value})) == CSqliteDBRecordSet::SRS_OK) return true;
        error = set.m_errorText;
    }
    platform::ui().messageBox(QStringLiteral("%1\n%2").arg(sql, error));
    return false;
}

#include "moc_SameNamePicker.cpp"
