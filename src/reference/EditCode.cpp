/*
 * Edits one row of projectcodes, or inserts a new one when m_rowid is empty. OnInitDialog reads
 * the row into m_stored and the boxes and remembers the opening texts; OnOK compares against these
 * and writes through WriteEditedRow or a plain INSERT. The public members take the new texts only
 * after a successful write, so a caller can read the result from them.
 */
#include "reference/EditCode.h"

#include "app/zelmorApp.h"
#include "platform/Ui.h"
#include "reference/EditOutcome.h"
#include "reference/EditorForm.h"

#include <QEvent>
#include <QLineEdit>

using platform::ui;

CEditCode::CEditCode(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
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
        // A failed read and a missing row are reported separately. In both cases the boxes fall
        // back to whatever m_code and m_description already held.
        m_stored =
            reference::ReadStoredRow(*m_app.m_mainDb, QStringLiteral("projectcodes"), m_rowid.toLongLong(),
                                     {QStringLiteral("projectcode"), QStringLiteral("description")});
        if (!m_stored.read) {
            ui().messageBox(m_stored.error);
        } else if (!m_stored.found) {
            ui().messageBox(QStringLiteral("No rowid %1").arg(m_rowid));
        } else {
            m_code = m_stored.text(0);
            m_description = m_stored.text(1);
            setWindowTitle(QStringLiteral("Modify processing code!"));
        }
    }
    m_codeEdit->setText(m_code);
    m_descriptionEdit->setText(m_description);
    // These copies are the baseline for OnOK, both for detecting a change and for the old value of
    // each column.
    m_openedCode = m_code;
    m_openedDescription = m_description;
    m_codeEdit->setFocus();
}

// Leaving a box sets the flag even if its text is the same; nothing here resets it.
void CEditCode::OnFieldChanged() {
    m_changed = 1;
}

void CEditCode::OnOK() {
    // OK may run before the dialog was ever shown; without this the boxes would be empty and
    // m_stored unread.
    if (!m_initialised) OnInitDialog();
    // Text typed and then Enter counts as a change although no box lost the focus.
    if (m_codeEdit->text() != m_openedCode || m_descriptionEdit->text() != m_openedDescription) m_changed = 1;
    // Nothing changed, so the dialog ends with IDOK without touching the database.
    if (m_changed == 0) {
        done(platform::IDOK);
        return;
    }
    const QString code = m_codeEdit->text();
    const QString description = m_descriptionEdit->text();
    if (!m_rowid.isEmpty()) {
        // Messages name the row by its opening code, or by rowid when that code is empty, as in
        // "Project code (rowid 7)".
        const QString what = m_openedCode.isEmpty() ? QStringLiteral("Project code (rowid %1)").arg(m_rowid)
                                                    : QStringLiteral("Project code %1").arg(m_openedCode);
        if (!reference::WriteEditedRow(*m_app.m_mainDb, *this, m_stored, QStringLiteral("projectcodes"),
                                       m_rowid, what,
                                       {{QStringLiteral("projectcode"), m_openedCode, code},
                                        {QStringLiteral("description"), m_openedDescription, description}}))
            return;
    } else if (!m_app.ExecuteMainSql(
                   QStringLiteral("INSERT INTO projectcodes ( projectcode, description) VALUES ( ?,?)"),
                   {code, description})) {
        // A failed insert leaves the dialog open with the typed texts still in the boxes.
        return;
    }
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
    // The event is only observed; the base result is passed on, so the box still handles its own
    // focus loss.
    return QDialog::eventFilter(watched, event);
}

void CEditCode::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_EditCode.cpp"
