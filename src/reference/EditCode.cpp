#include "reference/EditCode.h"

#include "app/zelmorApp.h"
#include "db/Factory.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Ui.h"
#include "reference/EditorForm.h"

#include <QEvent>
#include <QLineEdit>

using platform::ui;

CEditCode::CEditCode(CzelmorApp& app, QWidget* parent)
    : QDialog(parent), m_app(app), m_set(db::CreateRecordSet()) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Dialog"));
    reference::EditorForm form(this);
    m_codeEdit = form.addLine(QStringLiteral("project code:"), IDC_CODE);
    m_descriptionEdit = form.addLine(QStringLiteral("description:"), IDC_DESCRIPTION);
    form.addButtons([this] { OnOK(); }, [this] { reject(); });
    m_codeEdit->installEventFilter(this);
    m_descriptionEdit->installEventFilter(this);
}

CEditCode::~CEditCode() = default;

void CEditCode::OnInitDialog() {
    m_initialised = true;
    if (m_rowid.isEmpty()) {
        setWindowTitle(QStringLiteral("Insert new processing code!"));
    } else {
        Statement statement(*m_app.m_mainDb,
                            QStringLiteral("SELECT rowid,* FROM projectcodes WHERE rowid=?"));
        statement.bindAll({m_rowid});
        if (m_set->Query(statement) != CSqliteDBRecordSet::SRS_OK) {
            ui().messageBox(QStringLiteral("%1\n%2").arg(statement.renderedSql(), m_set->m_errorText));
        } else if (m_set->GetRowCount() == 0) {
            ui().messageBox(QStringLiteral("No rowid %1").arg(m_rowid));
        } else {
            m_code = m_set->cell(0, 1).toString();
            m_description = m_set->cell(0, 2).toString();
            setWindowTitle(QStringLiteral("Modify processing code!"));
        }
    }
    m_codeEdit->setText(m_code);
    m_descriptionEdit->setText(m_description);
    m_openedCode = m_code;
    m_openedDescription = m_description;
    m_codeEdit->setFocus();
}

void CEditCode::OnFieldChanged() {
    m_changed = 1;
}

void CEditCode::OnOK() {
    if (!m_initialised) OnInitDialog();
    // Text typed and then Enter counts as a change although no box lost the focus.
    if (m_codeEdit->text() != m_openedCode || m_descriptionEdit->text() != m_openedDescription) m_changed = 1;
    if (m_changed == 0) {
        done(platform::IDOK);
        return;
    }
    const QString code = m_codeEdit->text();
    const QString description = m_descriptionEdit->text();
    int ok;
    if (!m_rowid.isEmpty())
        ok = m_app.ExecuteMainSql(
            QStringLiteral("UPDATE projectcodes SET projectcode=?,description=? WHERE rowid=?"),
            {code, description, m_rowid});
    else
        ok = m_app.ExecuteMainSql(
            QStringLiteral("INSERT INTO projectcodes ( projectcode, description) VALUES ( ?,?)"),
            {code, description});
    if (!ok) return;
    m_code = code;
    m_description = description;
    done(platform::IDOK);
}

void CEditCode::reject() {
    done(platform::IDCANCEL);
}

bool CEditCode::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && (watched == m_codeEdit || watched == m_descriptionEdit))
        OnFieldChanged();
    return QDialog::eventFilter(watched, event);
}

void CEditCode::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}
