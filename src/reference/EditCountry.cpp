#include "reference/EditCountry.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "platform/Ui.h"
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
    setWindowTitle(m_caption);
    m_nameEdit->setText(m_name);
    m_codeEdit->setText(m_countryCode);
    // Changes count from here on, not the texts the boxes opened with.
    connect(m_nameEdit, &QLineEdit::textChanged, this, &CEditCountry::OnFieldChanged, Qt::UniqueConnection);
    connect(m_codeEdit, &QLineEdit::textChanged, this, &CEditCountry::OnFieldChanged, Qt::UniqueConnection);
    m_nameEdit->setFocus();
}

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
    int ok;
    if (!m_rowid.isEmpty())
        ok = m_app.ExecuteMainSql(
            QStringLiteral("UPDATE countries SET country=?,country_code=? WHERE rowid=?"),
            {name, code, m_rowid});
    else
        ok = reference::InsertNewRow(m_app, QStringLiteral("countries"),
                                     {QStringLiteral("country"), QStringLiteral("country_code")},
                                     {name, code});
    if (!ok) return;
    m_name = name;
    m_countryCode = code;
    m_app.LoadCountries();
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

void CEditCountry::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}
