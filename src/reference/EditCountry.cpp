/*
 * Edits one row of countries, or inserts a new one when m_rowid is empty. OnInitDialog fills the
 * boxes from the stored row or from the caller's members, and only then starts listening for text
 * changes. OnOK writes when a change was signalled, reloads the application's countries and, after
 * an update, refreshes the project, line and SPS windows that were already created.
 */
#include "reference/EditCountry.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "platform/Ui.h"
#include "reference/EditOutcome.h"
#include "reference/EditorForm.h"
#include "reference/InsertNewRow.h"

#include <QLineEdit>

CEditCountry::CEditCountry(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Edit country"));
    reference::EditorForm form(this);
    m_nameEdit = form.addLine(QStringLiteral("Ország:"), IDC_NAME);
    m_codeEdit = form.addLine(QStringLiteral("Ország kód:"), IDC_CODE);
    form.addButtons([this] { OnOK(); }, [this] { reject(); });
}

CEditCountry::~CEditCountry() = default;

void CEditCountry::OnInitDialog() {
    m_initialised = true;
    // An update shows the country as the file holds it, unless the caller has just read it.
    if (!m_rowid.isEmpty() && !m_stored.found) ReadStored();
    setWindowTitle(m_caption);
    m_nameEdit->setText(m_name);
    m_codeEdit->setText(m_countryCode);
    // The opening texts are kept apart from the boxes because WriteEditedRow needs both: opening
    // with "Austria" and typing "Australia" passes that pair for the country column.
    m_openedName = m_name;
    m_openedCode = m_countryCode;
    // Changes count from here on, not the texts the boxes opened with.
    connect(m_nameEdit, &QLineEdit::textChanged, this, &CEditCountry::OnFieldChanged, Qt::UniqueConnection);
    // The unique connection keeps a repeated OnInitDialog from attaching the same slot twice.
    connect(m_codeEdit, &QLineEdit::textChanged, this, &CEditCountry::OnFieldChanged, Qt::UniqueConnection);
    m_nameEdit->setFocus();
}

// When no row is found, m_name and m_countryCode keep what the caller gave them. On success they
// are overwritten with the stored values.
bool CEditCountry::ReadStored() {
    m_stored = reference::ReadStoredRow(*m_app.m_mainDb, QStringLiteral("countries"), m_rowid.toLongLong(),
                                        {QStringLiteral("country"), QStringLiteral("country_code")});
    if (!m_stored.found) return false;
    m_name = m_stored.text(0);
    m_countryCode = m_stored.text(1);
    return true;
}

// Any edit counts, even one that is typed back to the opening text, since OnOK looks at this flag
// alone.
void CEditCountry::OnFieldChanged() {
    m_changed = 1;
}

void CEditCountry::OnOK() {
    if (!m_initialised) OnInitDialog();
    if (m_changed == 0) {
        done(platform::IDOK);
        return;
    }
    const QString name = m_nameEdit->text();
    const QString code = m_codeEdit->text();
    if (!m_rowid.isEmpty()) {
        if (!reference::WriteEditedRow(*m_app.m_mainDb, *this, m_stored, QStringLiteral("countries"), m_rowid,
                                       QStringLiteral("Country %1").arg(m_openedName),
                                       {{QStringLiteral("country"), m_openedName, name},
                                        {QStringLiteral("country_code"), m_openedCode, code}}))
            return;
    } else if (!reference::InsertNewRow(m_app, QStringLiteral("countries"),
                                        {QStringLiteral("country"), QStringLiteral("country_code")},
                                        {name, code})) {
        // A failed insert returns before the members and the loaded countries are touched, and the
        // dialog stays open.
        return;
    }
    m_name = name;
    m_countryCode = code;
    // The countries are reloaded before the windows are refreshed, so a refresh that looks up a
    // country name can find the new one.
    m_app.LoadCountries();
    // An insert skips the refresh and only reloads the countries.
    if (!m_rowid.isEmpty()) {
        app::Windows::refreshIfCreated(app::GlobalTable::Projects);
        app::Windows::refreshIfCreated(app::GlobalTable::Lines);
        app::Windows::refreshIfCreated(app::GlobalTable::Sps3D);
        app::Windows::refreshIfCreated(app::GlobalTable::Sps2D);
    }
    done(platform::IDOK);
}

void CEditCountry::reject() {
    done(platform::IDCANCEL);
}

// Loading is done before the base class handles the show event, and once only, so showing the
// dialog again keeps the typed texts.
void CEditCountry::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_EditCountry.cpp"
