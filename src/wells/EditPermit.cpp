/*
 * Edits one permit's name, country and projection system in members that the caller fills before
 * the dialog is shown and reads after IDOK. The country and projection system come from a
 * CCountryProjection, whose signals write the members through keepChoices, while the name is read
 * at OK. Opening copies the country into the picker, refills its combo and selects the stored
 * projection system. An empty m_projectionId beside a filled m_projection can mean that the name
 * shown is only a default.
 */
#include "wells/EditPermit.h"

#include "app/DialogFields.h"
#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/ListCtrlDefs.h"
#include "controls/ListCtrlEx.h"
#include "db/SqliteDBRecordSet.h"
#include "platform/Ui.h"
#include "wells/CountryProjection.h"
#include "wells/UpholesListing.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CEditPermit::CEditPermit(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Edit permit"));
    m_picker = new CCountryProjection(app, this, IDC_COUNTRY_LABEL, IDC_COUNTRY, IDC_PROJECTION);
    // The picker calls back here for its entries, so a country without any brings up the message
    // of wells::FillCountryProjections. The combo argument goes unused because it is the picker's
    // own.
    m_picker->m_fill = [this](QComboBox&, const QString& countryId) {
        return FillProjectionCombo(countryId);
    };
    // A country without projection systems keeps the one stored.
    m_picker->keepChoices(this, {&m_country, &m_countryId, &m_projection, &m_projectionId}, true);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QString::number(IDC_PERMIT));
    m_coordList = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_coordList->setObjectName(QString::number(IDC_LIST));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("permit name:"), this), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(m_picker->countryLabel(), 1, 0);
    grid->addWidget(m_picker->countryName(), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("projection system:"), this), 2, 0);
    grid->addWidget(m_picker->combo(), 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_coordList, 1);
    QPushButton* ok = nullptr;
    layout->addLayout(app::makeOkCancelRow(*this, &ok));
    // Without this, a slot that the button row connected could also run on the click.
    disconnect(ok, nullptr, this, nullptr);
    connect(ok, &QPushButton::clicked, this, &CEditPermit::OnOK);
    setFixedSize(320, 420);
}

CEditPermit::~CEditPermit() = default;

QComboBox* CEditPermit::projectionCombo() const {
    return m_picker->combo();
}

bool CEditPermit::FillProjectionCombo(const QString& countryId) {
    return wells::FillCountryProjections(m_app, *m_picker->combo(), countryId, m_picker->m_country);
}

void CEditPermit::SelectProjection(const QString& name) {
    QComboBox& combo = *m_picker->combo();
    m_picker->selectKept(name);
    // With nothing to show, the members keep what they had.
    if (combo.count() == 0) return;
    // For a permit stored without a projection system and a first entry A, m_projection becomes A
    // and m_projectionId empty.
    m_projection = combo.currentText();
    // A default shown for a permit stored without one is no choice: the permit holds none until OK fills
    // it in or the person chooses one.
    m_projectionId = m_picker->shownDefaultId().isEmpty() ? m_app.GetProjectionId(m_projection) : QString();
    m_picker->m_projection = m_projection;
    m_picker->m_projectionId = m_projectionId;
}

void CEditPermit::FillCoordinates() {
    m_coordList->DeleteAllItems();
    // The list is already cleared, so a failed query leaves it empty.
    if (!m_app.QueryMainSql(
            QStringLiteral("SELECT rowid,* FROM permits_coords WHERE permit_id = ? ORDER BY rowid"),
            {m_rowid.toLongLong()}))
        return;
    const CSqliteDBRecordSet& set = *m_app.m_querySet;
    const int factor = m_app.m_coordinateFactor;
    for (int r = 0; r < set.GetRowCount(); ++r) {
        const int item = m_coordList->InsertItem(r, wells::HundredthsCell(set.cell(r, 2).toString(), factor));
        // The northing goes to the index InsertItem returned, since a list that keeps itself
        // sorted need not place the row at r.
        m_coordList->SetItemText(item, 1, wells::HundredthsCell(set.cell(r, 3).toString(), factor));
    }
}

void CEditPermit::OnInitDialog() {
    m_initialised = true;
    m_coordList->m_sortable = 1;
    m_coordList->m_keepSorted = 1;
    m_coordList->SetHeaderDragDrop(true);
    m_coordList->AddColumn(0, QStringLiteral("easting"), LVCFMT_RIGHT, 80, -1, LCX_COL_NUMERIC);
    m_coordList->AddColumn(1, QStringLiteral("northing"), LVCFMT_LEFT, 80, -1, LCX_COL_NUMERIC);
    m_name->setText(m_permit);
    FillCoordinates();
    m_picker->m_country = m_country;
    m_picker->m_countryId = m_countryId;
    m_picker->countryName()->setText(m_country);
    // SelectProjection assigns m_projection while it holds its argument by reference, so it gets a
    // copy.
    const QString projection = m_projection;
    // The picker's method is called, not this class's, because it also sorts and sets m_filling.
    // If the country has no projection systems, a stored A is then inserted as the sole entry and
    // the combo ends up disabled.
    m_picker->FillProjectionCombo(m_countryId);
    SelectProjection(projection);
    m_picker->EnableCombo();
}

void CEditPermit::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CEditPermit::OnOK() {
    m_permit = m_name->text();
    done(platform::IDOK);
}

void CEditPermit::reject() {
    done(platform::IDCANCEL);
}

#include "moc_EditPermit.cpp"
