#include "reference/EditProjection.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/SelectOne.h"
#include "platform/Ui.h"
#include "reference/InsertNewRow.h"
#include "reference/OkCancel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::ui;

CEditProjection::CEditProjection(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Update projection"));
    m_countryLabel = new CColorStatic(QStringLiteral("country:"), this);
    m_countryLabel->setObjectName(QString::number(IDC_COUNTRY_LABEL));
    m_countryText = new QLabel(this);
    m_countryText->setObjectName(QString::number(IDC_COUNTRY));
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QString::number(IDC_NAME));
    auto* grid = new QGridLayout;
    grid->addWidget(m_countryLabel, 0, 0);
    grid->addWidget(m_countryText, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("projection system:"), this), 1, 0);
    grid->addWidget(m_nameEdit, 1, 1);
    QPushButton* ok = reference::AddOkCancel(*this, grid);
    connect(m_countryLabel, &CColorStatic::clicked, this, &CEditProjection::OnSelectCountry);
    connect(ok, &QPushButton::clicked, this, &CEditProjection::OnOK);
}

CEditProjection::~CEditProjection() = default;

void CEditProjection::OnInitDialog() {
    m_initialised = true;
    m_changed = 0;
    // The first country of that name in the database, not in the cache.
    m_countryId = m_app.SelectValue(QStringLiteral("rowid"), QStringLiteral("countries"),
                                    QStringLiteral("country"), m_countryName);
    m_countryLabel->SetClickable(m_app.m_colorclick);
    // The country of an existing system, or of a country just made, stays as it is.
    m_countryLabel->setEnabled(m_countryName.isEmpty());
    m_countryText->setText(m_countryName);
    m_nameEdit->setText(m_projectionName);
    // Changes count from here on, not the text the box opened with.
    connect(m_nameEdit, &QLineEdit::textChanged, this, &CEditProjection::OnNameChanged, Qt::UniqueConnection);
    m_nameEdit->setFocus();
}

void CEditProjection::OnSelectCountry() {
    CSelectOne dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select country!");
    dlg.m_table = QStringLiteral("countries");
    dlg.m_column = QStringLiteral("country");
    dlg.m_value = m_countryName;
    if (ui().runModal(dlg) != platform::IDOK) return;
    m_countryName = dlg.m_value;
    m_countryId = dlg.m_rowid;
    m_countryText->setText(m_countryName);
}

void CEditProjection::OnNameChanged() {
    m_changed = 1;
}

void CEditProjection::OnOK() {
    if (!m_initialised) OnInitDialog();
    if (m_changed == 0) {
        done(platform::IDOK);
        return;
    }
    const QString name = m_nameEdit->text();
    // A system belongs to a country; without one nothing is written.
    if (m_countryId.isEmpty()) {
        ui().messageBox(QStringLiteral("Country is not selected!"));
        return;
    }
    const std::int64_t countryId = m_countryId.toLongLong();
    int ok;
    if (!m_rowid.isEmpty())
        ok = m_app.ExecuteMainSql(
            QStringLiteral("UPDATE projections SET projection = ?, country_id = ? WHERE rowid = ?"),
            {name, countryId, m_rowid});
    else
        ok = reference::InsertNewRow(m_app, QStringLiteral("projections"),
                                     {QStringLiteral("projection"), QStringLiteral("country_id")},
                                     {name, countryId});
    if (!ok) return;
    m_projectionName = name;
    m_app.LoadProjections();
    if (!m_rowid.isEmpty()) {
        app::Windows::refreshIfCreated(app::GlobalTable::Lines);
        app::Windows::refreshIfCreated(app::GlobalTable::Projects);
        app::Windows::refreshIfCreated(app::GlobalTable::Sps3D);
        app::Windows::refreshIfCreated(app::GlobalTable::Sps2D);
    }
    done(platform::IDOK);
}

void CEditProjection::reject() {
    done(platform::IDCANCEL);
}

void CEditProjection::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}
