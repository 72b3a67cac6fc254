#include "reference/EditClient.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/SelectOne.h"
#include "platform/Ui.h"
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
    setWindowTitle(m_caption);
    m_nameEdit->setText(m_name);
    m_shortNameEdit->setText(m_shortName);
    m_countryLabel->SetClickable(m_app.m_colorclick);
    m_countryLabel->setText(m_countryName);
    m_countryId = m_app.GetCountryId(m_countryName);
    m_nameEdit->setFocus();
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
    int ok;
    if (!m_rowid.isEmpty())
        ok = m_app.ExecuteMainSql(
            QStringLiteral("UPDATE clients SET client=?,shortname=?,country_id=? WHERE rowid=?"),
            {name, shortName, m_countryId, m_rowid});
    else
        ok = reference::InsertNewRow(
            m_app, QStringLiteral("clients"),
            {QStringLiteral("client"), QStringLiteral("shortname"), QStringLiteral("country_id")},
            {name, shortName, m_countryId});
    if (!ok) return;
    m_name = name;
    m_shortName = shortName;
    m_app.LoadClients();
    if (!m_rowid.isEmpty()) {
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
