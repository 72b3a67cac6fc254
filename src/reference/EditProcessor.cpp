/*
 * Runs the editor of a processors row, for both an update and an insert; an empty m_rowid means
 * insert. The caller fills the public members, OnInitDialog copies them into the boxes once, and
 * OnOK writes the row before it copies the typed values back to the members. The texts shown at
 * opening are kept apart, because the update compares them with the texts at OK.
 */
#include "reference/EditProcessor.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "platform/Ui.h"
#include "reference/EditOutcome.h"
#include "reference/EditorForm.h"
#include "reference/InsertNewRow.h"

#include <QEvent>
#include <QLineEdit>

CEditProcessor::CEditProcessor(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    // The form object may go out of scope here: it only places widgets, and those belong to the
    // dialog.
    reference::EditorForm form(this);
    m_nameEdit = form.addLine(QStringLiteral("name:"), IDC_NAME);
    m_initialsEdit = form.addLine(QStringLiteral("initials:"), IDC_INITIALS);
    form.addButtons([this] { OnOK(); }, [this] { reject(); });
    m_nameEdit->installEventFilter(this);
    m_initialsEdit->installEventFilter(this);
}

CEditProcessor::~CEditProcessor() = default;

void CEditProcessor::OnInitDialog() {
    m_initialised = true;
    // An update shows the processor as the file holds it, unless the caller has just read it.
    if (!m_rowid.isEmpty() && !m_stored.found) ReadStored();
    setWindowTitle(m_caption);
    m_nameEdit->setText(m_name);
    m_initialsEdit->setText(m_initials);
    // Taken after ReadStored, so these hold the file's values when the row was read here.
    m_openedName = m_name;
    m_openedInitials = m_initials;
    m_nameEdit->setFocus();
}

// The column order fixes the indexes used with text() below and must match the field list in OnOK.
// On failure the name and initials keep what the caller set, and m_stored.found stays false, which
// makes WriteEditedRow refuse the update.
bool CEditProcessor::ReadStored() {
    m_stored = reference::ReadStoredRow(*m_app.m_mainDb, QStringLiteral("processors"), m_rowid.toLongLong(),
                                        {QStringLiteral("processor"), QStringLiteral("initials")});
    if (!m_stored.found) return false;
    m_name = m_stored.text(0);
    m_initials = m_stored.text(1);
    return true;
}

// Leaving a box sets the mark even when nothing was typed, so m_changed of 1 means that the values
// need comparing, not that they differ.
void CEditProcessor::OnFieldChanged() {
    m_changed = 1;
}

void CEditProcessor::OnOK() {
    // OnOK may be called on an editor that was never shown; without this the boxes would still be
    // empty.
    if (!m_initialised) OnInitDialog();
    // A box whose text differs from what it opened with counts as changed even when it never lost the
    // focus (text typed, then Enter).
    if (m_nameEdit->text() != m_name || m_initialsEdit->text() != m_initials) m_changed = 1;
    if (m_changed == 0) {
        done(platform::IDOK);
        return;
    }
    const QString name = m_nameEdit->text();
    const QString initials = m_initialsEdit->text();
    if (!m_rowid.isEmpty()) {
        if (!reference::WriteEditedRow(*m_app.m_mainDb, *this, m_stored, QStringLiteral("processors"),
                                       m_rowid, QStringLiteral("Processor %1").arg(m_openedName),
                                       {{QStringLiteral("processor"), m_openedName, name},
                                        {QStringLiteral("initials"), m_openedInitials, initials}}))
            return;
    } else if (!reference::InsertNewRow(m_app, QStringLiteral("processors"),
                                        {QStringLiteral("processor"), QStringLiteral("initials")},
                                        {name, initials})) {
        // The box has been shown; the editor stays open with the typed values.
        return;
    }
    // The members change only after a successful write, so a refused one leaves them as they were.
    m_name = name;
    m_initials = initials;
    m_app.LoadProcessors();
    if (!m_rowid.isEmpty()) {
        // The open windows that show processor names follow the new name.
        app::Windows::refreshIfCreated(app::GlobalTable::Projects);
        app::Windows::refreshIfCreated(app::GlobalTable::Lines);
        app::Windows::refreshIfCreated(app::GlobalTable::Sps3D);
        app::Windows::refreshIfCreated(app::GlobalTable::Sps2D);
    }
    done(platform::IDOK);
}

// QDialog calls reject() for Escape too, so that key gives the caller the same result code as the
// Cancel button.
void CEditProcessor::reject() {
    done(platform::IDCANCEL);
}

bool CEditProcessor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && (watched == m_nameEdit || watched == m_initialsEdit))
        OnFieldChanged();
    // The event is passed on, not swallowed, so the box still handles its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

void CEditProcessor::showEvent(QShowEvent* event) {
    // A dialog can get more than one show event; the flag keeps a later one from overwriting typed
    // text.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_EditProcessor.cpp"
