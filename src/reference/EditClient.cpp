#include "reference/EditClient.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/SelectOne.h"
#include "platform/Ui.h"
#include "reference/EditOutcome.h"
#include "reference/EditorForm.h"
#include "reference/InsertNewRow.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

using platform::ui;

CEditClient::CEditClient(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    reference::EditorForm form(this);
    m_nameEdit = form.addLine(QStringLiteral("Client:"), IDC_NAME);
    m_shortNameEdit = form.addLine(QStringLiteral("Short name:"), IDC_SHORTNAME);
    m_countryLabel = form.addClickable(QStringLiteral("Country:"), IDC_COUNTRY);
    form.addButtons([this] { OnOK(); }, [this] { reject(); });
    m_nameEdit->installEventFilter(this);
    m_shortNameEdit->installEventFilter(this);
    connect(m_countryLabel, &CColorStatic::clicked, this, &CEditClient::OnSelectCountry);
}

CEditClient::~CEditClient() = default;

void CEditClient::OnInitDialog() {
    m_initialised = true;
    // An update shows the client as the file holds it, unless the caller has just read it.
    if (!m_rowid.isEmpty() && !m_stored.found) ReadStored();
    setWindowTitle(m_caption);
    m_nameEdit->setText(m_name);
    m_shortNameEdit->setText(m_shortName);
    m_countryLabel->SetClickable(m_app.m_colorclick);
    m_countryLabel->setText(m_countryName);
    // An update shows the country the file holds; a new client starts from the name given.
    if (!m_stored.found) m_countryId = m_app.GetCountryId(m_countryName);
    m_openedName = m_name;
    m_openedShortName = m_shortName;
    m_openedCountryId = m_countryId;
    m_nameEdit->setFocus();
}

bool CEditClient::ReadStored() {
    m_stored = reference::ReadStoredRow(
        *m_app.m_mainDb, QStringLiteral("clients"), m_rowid.toLongLong(),
        {QStringLiteral("client"), QStringLiteral("shortname"), QStringLiteral("country_id")});
    if (!m_stored.found) return false;
    m_name = m_stored.text(0);
    m_shortName = m_stored.text(1);
    m_countryId = m_stored.text(2);
    m_countryName = m_app.GetCountryName(m_countryId);
    return true;
}

void CEditClient::OnFieldChanged() {
    m_changed = 1;
}

void CEditClient::OnSelectCountry() {
    CSelectOne dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select country!");
    dlg.m_table = QStringLiteral("countries");
    dlg.m_column = QStringLiteral("country");
    dlg.m_value = m_countryName;
    if (ui().runModal(dlg) != platform::IDOK) return;
    // "Clear" ends with OK and both values empty: the client then has no country.
    m_countryName = dlg.m_value;
    m_countryId = dlg.m_rowid;
    m_countryLabel->setText(m_countryName);
    m_changed = 1;
}

void CEditClient::OnOK() {
    if (!m_initialised) OnInitDialog();
    // Text typed and then Enter counts as a change although no box lost the focus.
    if (m_nameEdit->text() != m_name || m_shortNameEdit->text() != m_shortName) m_changed = 1;
    if (m_changed == 0) {
        done(platform::IDOK);
        return;
    }
    const QString name = m_nameEdit->text();
    const QString shortName = m_shortNameEdit->text();
    bool written = true;
    if (!m_rowid.isEmpty() && !m_stored.found) {
        // The row was gone when the editor opened.
        ui().messageBox(reference::NotReadMessage(m_stored, QStringLiteral("Client %1").arg(m_name)));
        done(platform::IDCANCEL);
        return;
    }
    if (!m_rowid.isEmpty()) {
        // Only the fields the person changed, each while the file still holds what the editor showed.
        const std::vector<db::ColumnEdit> edits = {
            {QStringLiteral("client"), m_stored.values[0],
             reference::EditedValue(m_openedName, name, m_stored.values[0], name)},
            {QStringLiteral("shortname"), m_stored.values[1],
             reference::EditedValue(m_openedShortName, shortName, m_stored.values[1], shortName)},
            {QStringLiteral("country_id"), m_stored.values[2],
             reference::EditedValue(m_openedCountryId, m_countryId, m_stored.values[2],
                                    reference::IdValue(m_countryId))},
        };
        const db::RowEditOutcome outcome = db::WriteRowEdit(*m_app.m_mainDb, QStringLiteral("clients"),
                                                            m_rowid.toLongLong(), edits, m_stored.readAt);
        written = outcome.kind == db::RowEditOutcome::Kind::Written;
        if (!reference::SayEditOutcome(
                outcome, QStringLiteral("Client %1").arg(m_openedName),
                {db::literal(name), db::literal(shortName), db::literal(m_countryName)})) {
            // A refused edit keeps the editor open with the values given; one that can no longer be
            // written ends it. The list shows what the file holds once the editor has closed.
            if (outcome.kind != db::RowEditOutcome::Kind::Failed) done(platform::IDCANCEL);
            return;
        }
    } else if (!reference::InsertNewRow(
                   m_app, QStringLiteral("clients"),
                   {QStringLiteral("client"), QStringLiteral("shortname"), QStringLiteral("country_id")},
                   {name, shortName, m_countryId})) {
        return;
    }
    m_name = name;
    m_shortName = shortName;
    m_app.LoadClients();
    if (!m_rowid.isEmpty() && written) {
        app::Windows::refreshIfCreated(app::GlobalTable::Lines);
        app::Windows::refreshIfCreated(app::GlobalTable::Projects);
        app::Windows::refreshIfCreated(app::GlobalTable::Sps3D);
        app::Windows::refreshIfCreated(app::GlobalTable::Sps2D);
    }
    done(platform::IDOK);
}

void CEditClient::reject() {
    done(platform::IDCANCEL);
}

bool CEditClient::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && (watched == m_nameEdit || watched == m_shortNameEdit))
        OnFieldChanged();
    return QDialog::eventFilter(watched, event);
}

void CEditClient::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_EditClient.cpp"
