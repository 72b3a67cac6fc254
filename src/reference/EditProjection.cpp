/*
 * Runs the editor of a projections row, which joins a name to a country by country_id.
 * OnInitDialog settles the country, from the stored row or by looking up the name the caller gave,
 * and only then starts to watch the name box. The picker can replace the country while the label
 * is enabled. OnOK writes the id, never the country's name, then reloads the projections and,
 * after an update, refreshes the windows that are open. An empty m_rowid means a new row.
 */
#include "reference/EditProjection.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/SelectOne.h"
#include "platform/Ui.h"
#include "reference/EditOutcome.h"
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
    // AddOkCancel hands back the OK button, which is connected to OnOK below.
    QPushButton* ok = reference::AddOkCancel(*this, grid);
    connect(m_countryLabel, &CColorStatic::clicked, this, &CEditProjection::OnSelectCountry);
    connect(ok, &QPushButton::clicked, this, &CEditProjection::OnOK);
}

CEditProjection::~CEditProjection() = default;

void CEditProjection::OnInitDialog() {
    m_initialised = true;
    // Clears a mark the caller may have left, so only edits made after opening count.
    m_changed = 0;
    // An update shows the system as the file holds it, unless the caller has just read it.
    if (!m_rowid.isEmpty() && !m_stored.found) ReadStored();
    // A stored system keeps its own country; otherwise the first country of that name in the database,
    // not in the cache.
    if (!m_stored.found)
        m_countryId = m_app.SelectValue(QStringLiteral("rowid"), QStringLiteral("countries"),
                                        QStringLiteral("country"), m_countryName);
    // Both are taken after the country lookup above, so an id found there is part of the opening
    // state and does not count as a change.
    m_openedName = m_projectionName;
    m_openedCountryId = m_countryId;
    m_countryLabel->SetClickable(m_app.m_colorclick);
    // The country of an existing system, or of a country just made, stays as it is.
    m_countryLabel->setEnabled(m_countryName.isEmpty());
    // The label's enabled state was settled from the country name at opening. A country picked
    // later does not disable it, so the person can pick again.
    m_countryText->setText(m_countryName);
    m_nameEdit->setText(m_projectionName);
    // Changes count from here on, not the text the box opened with.
    connect(m_nameEdit, &QLineEdit::textChanged, this, &CEditProjection::OnNameChanged, Qt::UniqueConnection);
    m_nameEdit->setFocus();
}

// The column order fixes the indexes used with text() below and must match the field list in OnOK.
// The row holds only the country's id, so its name is looked up separately for display. On failure
// the members keep the caller's values, and OnInitDialog then looks the country up by name.
bool CEditProjection::ReadStored() {
    m_stored = reference::ReadStoredRow(*m_app.m_mainDb, QStringLiteral("projections"), m_rowid.toLongLong(),
                                        {QStringLiteral("projection"), QStringLiteral("country_id")});
    if (!m_stored.found) return false;
    m_projectionName = m_stored.text(0);
    m_countryId = m_stored.text(1);
    m_countryName = m_app.GetCountryName(m_countryId);
    return true;
}

void CEditProjection::OnSelectCountry() {
    CSelectOne dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select country!");
    dlg.m_table = QStringLiteral("countries");
    dlg.m_column = QStringLiteral("country");
    dlg.m_value = m_countryName;
    // Leaving the picker without OK keeps the earlier country, both name and id.
    if (ui().runModal(dlg) != platform::IDOK) return;
    // Name and id must change together: the name is what the person sees, the id is what OnOK
    // writes.
    m_countryName = dlg.m_value;
    m_countryId = dlg.m_rowid;
    m_countryText->setText(m_countryName);
}

// Typing a letter and deleting it again still leaves the mark set. OnOK then goes on to the write,
// where the opening and present texts are compared.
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
        // The editor stays open, so a country can still be picked and the typed name is kept.
        return;
    }
    // An update passes the country as well as the name. While the label is disabled the country id
    // equals the opened one, so only the name can differ.
    if (!m_rowid.isEmpty()) {
        if (!reference::WriteEditedRow(*m_app.m_mainDb, *this, m_stored, QStringLiteral("projections"),
                                       m_rowid, QStringLiteral("Projection system %1").arg(m_openedName),
                                       {{QStringLiteral("projection"), m_openedName, name},
                                        {QStringLiteral("country_id"), m_openedCountryId, m_countryId}}))
            return;
    } else if (!reference::InsertNewRow(m_app, QStringLiteral("projections"),
                                        {QStringLiteral("projection"), QStringLiteral("country_id")},
                                        {name, std::int64_t(m_countryId.toLongLong())})) {
        // Nothing was inserted; the editor stays open with the typed name and the chosen country.
        return;
    }
    m_projectionName = name;
    // Reloaded before the windows refresh, so a refresh that draws on the app's projections finds
    // the new name.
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

// The boxes are filled before the dialog appears, and only once, so a later show event cannot undo
// typing.
void CEditProjection::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_EditProjection.cpp"
