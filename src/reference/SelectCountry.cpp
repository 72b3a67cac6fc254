/*
 * Lets the person pick a country through CSelectOne and then one of the projection systems stored
 * for it. Picking a country runs FillProjections, which loads the combo box with names as item
 * text and rowids as item data. The chosen name and id are copied out of the combo box when it
 * loses the focus and again at OK, and the caller reads them from the public members after the
 * modal run. OnOK closes the dialog only when both the country and the system have a name and an
 * id.
 */
#include "reference/SelectCountry.h"

#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/SelectOne.h"
#include "db/Factory.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Ui.h"
#include "reference/OkCancel.h"
#include "reference/ReferenceTable.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using platform::ui;

CSelectCountry::CSelectCountry(CzelmorApp& app, QWidget* parent)
    : QDialog(parent), m_app(app), m_set(db::CreateRecordSet()) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Select country and projection system!"));
    m_countryLabel = new CColorStatic(QStringLiteral("Country:"), this);
    m_countryLabel->setObjectName(QString::number(IDC_COUNTRY_LABEL));
    m_countryText = new QLabel(this);
    m_countryText->setObjectName(QString::number(IDC_COUNTRY));
    m_projectionLabel = new CColorStatic(QStringLiteral("Projection:"), this);
    m_projectionLabel->setObjectName(QString::number(IDC_PROJECTION_LABEL));
    m_projectionCombo = new QComboBox(this);
    m_projectionCombo->setObjectName(QString::number(IDC_PROJECTION));
    // eventFilter needs this to see the combo box lose the focus.
    m_projectionCombo->installEventFilter(this);

    auto* grid = new QGridLayout;
    grid->addWidget(m_countryLabel, 0, 0);
    grid->addWidget(m_countryText, 0, 1);
    grid->addWidget(m_projectionLabel, 1, 0);
    grid->addWidget(m_projectionCombo, 1, 1);
    QPushButton* ok = reference::AddOkCancel(*this, grid);
    connect(m_countryLabel, &CColorStatic::clicked, this, &CSelectCountry::OnSelectCountry);
    connect(ok, &QPushButton::clicked, this, &CSelectCountry::OnOK);
}

CSelectCountry::~CSelectCountry() = default;

// Shows the country name the caller set beforehand; the combo box is not filled here but in
// OnSelectCountry.
void CSelectCountry::OnInitDialog() {
    m_initialised = true;
    m_countryLabel->SetClickable(m_app.m_colorclick);
    m_countryText->setText(m_countryName);
}

void CSelectCountry::OnSelectCountry() {
    CSelectOne dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select country!");
    dlg.m_table = QStringLiteral("countries");
    dlg.m_column = QStringLiteral("country");
    dlg.m_value = m_countryName;
    // Leaving the picker without OK keeps the former country and its list of systems.
    if (ui().runModal(dlg) != platform::IDOK) return;
    m_countryName = dlg.m_value;
    m_countryId = dlg.m_rowid;
    m_countryText->setText(m_countryName);
    FillProjections(m_countryId);
    // The first system is taken at once, so a country with one system needs no further step. A
    // country without systems leaves the combo box empty, and its name and id were cleared by
    // FillProjections.
    if (m_projectionCombo->count() > 0) {
        m_projectionName = m_projectionCombo->itemText(0);
        m_projectionId = m_projectionCombo->itemData(0).toString();
    }
}

void CSelectCountry::FillProjections(const QString& countryId) {
    // The rowid is put in front of *, so cell 0 below is the rowid and cell 3 is the third column
    // of the table itself.
    const QString sql = QStringLiteral("SELECT rowid,* FROM projections WHERE country_id=?");
    // The rendered text is for the error message; the query runs from sql with the id bound.
    m_statement = reference::RenderStatement(sql, {countryId});
    Statement statement(*m_app.m_mainDb, sql);
    statement.bindAll({countryId});
    if (m_set->Query(statement) != CSqliteDBRecordSet::SRS_OK) {
        ui().messageBox(QStringLiteral("%1\n%2").arg(m_statement, m_set->m_errorText));
        return;
    }
    if (m_set->GetRowCount() == 0) {
        ui().messageBox(
            QStringLiteral("%1 country has no projection system!\nFirst set a projection system for %1")
                .arg(m_countryName));
        // Nothing of a country chosen before may go with this one.
        m_projectionCombo->clear();
        m_projectionName.clear();
        m_projectionId.clear();
        return;
    }
    m_projectionCombo->clear();
    // Each item keeps its own rowid: two countries may name their systems alike.
    for (int r = 0; r < m_set->GetRowCount(); ++r)
        m_projectionCombo->addItem(m_set->cell(r, 3).toString(), m_set->cell(r, 0).toString());
    m_projectionCombo->setCurrentIndex(0);
    // A single system leaves nothing to choose, so the box is disabled; a later country with two
    // or more enables it again.
    m_projectionCombo->setEnabled(m_projectionCombo->count() != 1);
}

// Copies name and id from the same item, so the two cannot drift apart. An empty combo box has
// index -1, which clears both and makes OnOK refuse.
void CSelectCountry::takeSelectedProjection() {
    const int index = m_projectionCombo->currentIndex();
    m_projectionName = index >= 0 ? m_projectionCombo->itemText(index) : QString();
    m_projectionId = index >= 0 ? m_projectionCombo->itemData(index).toString() : QString();
}

void CSelectCountry::OnProjectionKillFocus() {
    takeSelectedProjection();
}

void CSelectCountry::OnOK() {
    if (!m_initialised) OnInitDialog();
    takeSelectedProjection();
    // The id is checked as well as the name: a name preset by the caller without an id does not
    // pass.
    if (m_countryName.isEmpty() || m_countryId.isEmpty()) {
        ui().messageBox(QStringLiteral("Country is not selected!"));
        return;
    }
    if (m_projectionName.isEmpty() || m_projectionId.isEmpty()) {
        ui().messageBox(QStringLiteral("Projection is not selected!"));
        return;
    }
    done(platform::IDOK);
}

void CSelectCountry::reject() {
    // Ends with the platform's cancel code in place of QDialog's own, as callers compare the
    // result of runModal with platform codes.
    done(platform::IDCANCEL);
}

bool CSelectCountry::eventFilter(QObject* watched, QEvent* event) {
    // The filter just watches: the event goes on to the base class, so the combo box still handles
    // its own loss of focus.
    if (watched == m_projectionCombo && event->type() == QEvent::FocusOut) OnProjectionKillFocus();
    return QDialog::eventFilter(watched, event);
}

void CSelectCountry::showEvent(QShowEvent* event) {
    // A caller may have run OnInitDialog already; the flag keeps a show from running it again.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_SelectCountry.cpp"
