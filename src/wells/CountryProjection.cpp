/*
 * Couples a country picker with a combo of that country's projection systems and reports the
 * person's choices by signal. Refills go through m_fill, which an owning dialog may replace, with
 * m_filling set so that the combo's own signals aren't taken for a choice. Picking a country runs
 * PickCountry and ends in countryChosen, a change in the combo ends in projectionChosen, and
 * keepChoices copies both into a dialog's members. For a row stored without a projection system
 * the first entry is shown as a default, which m_default tells apart from a choice.
 */
#include "wells/CountryProjection.h"

#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/ProjectionCombo.h"
#include "controls/SelectOne.h"
#include "controls/ShownDefault.h"
#include "db/SqliteDBRecordSet.h"
#include "platform/Ui.h"

#include <QComboBox>
#include <QFrame>

CCountryProjection::CCountryProjection(CzelmorApp& app, QWidget* parent, int countryLabelId,
                                       int countryNameId, int comboId)
    : QObject(parent), m_app(app), m_parent(parent) {
    m_countryLabel = new CColorStatic(QStringLiteral("country:"), parent);
    m_countryLabel->setObjectName(QString::number(countryLabelId));
    m_countryLabel->SetClickable(app.m_colorclick);
    m_countryName = new CColorStatic(parent);
    m_countryName->setObjectName(QString::number(countryNameId));
    m_countryName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_combo = new QComboBox(parent);
    m_combo->setObjectName(QString::number(comboId));
    m_combo->setEditable(false);
    // The default fill; an owner that wants another assigns m_fill before the first refill.
    m_fill = [this](QComboBox& combo, const QString& countryId) {
        return controls::FillProjectionCombo(m_app, combo, countryId);
    };
    connect(m_countryLabel, &CColorStatic::clicked, this, [this] { PickCountry(); });
    connect(m_countryName, &CColorStatic::clicked, this, [this] { PickCountry(); });
    m_default = new controls::ShownDefault(QStringLiteral("projection_id"), this);
    m_default->watch(*m_combo);
    // The person chose an entry, maybe the one shown: it is their choice from now on.
    connect(m_combo, &QComboBox::activated, this, [this](int) {
        if (m_filling) return;
        takeComboEntry();
        emit projectionChosen(m_projection, m_projectionId);
    });
    // Picking a different entry sends this signal and then activated, so projectionChosen goes out
    // twice with the same values and receivers must bear the repeat.
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int) {
        if (m_filling) return;
        m_default->touch();
        takeComboEntry();
        emit projectionChosen(m_projection, m_projectionId);
    });
}

void CCountryProjection::keepChoices(QObject* context, Choices choices, bool keepProjectionWithoutOne) {
    const auto keep = [](QString* member, const QString& value) {
        if (member) *member = value;
    };
    // The lambda copies the pointers, not the strings, so the strings must live as long as context
    // does.
    connect(this, &CCountryProjection::countryChosen, context,
            [=](const QString& country, const QString& countryId, const QString& projection,
                const QString& projectionId) {
                keep(choices.country, country);
                keep(choices.countryId, countryId);
                if (keepProjectionWithoutOne && projection.isEmpty()) return;
                keep(choices.projection, projection);
                keep(choices.projectionId, projectionId);
            });
    connect(this, &CCountryProjection::projectionChosen, context,
            [=](const QString& projection, const QString& projectionId) {
                keep(choices.projection, projection);
                keep(choices.projectionId, projectionId);
            });
}

void CCountryProjection::takeComboEntry() {
    m_projection = m_combo->currentText();
    // The id is looked up by the entry's name; an empty combo gives an empty id without a lookup.
    m_projectionId = m_projection.isEmpty() ? QString() : m_app.GetProjectionId(m_projection);
}

bool CCountryProjection::FillProjectionCombo(const QString& countryId) {
    m_filling = true;
    const bool filled = m_fill(*m_combo, countryId);
    if (filled) {
        // Sorting moves the current entry along: with B and then A added, B is current at 0 and
        // sits at 1 after the sort, so index 0 is selected again to show A.
        m_combo->model()->sort(0);
        m_combo->setCurrentIndex(m_combo->count() > 0 ? 0 : -1);
    }
    m_filling = false;
    return filled;
}

void CCountryProjection::EnableCombo() {
    m_combo->setEnabled(m_combo->count() != 1);
}

void CCountryProjection::showStored() {
    m_countryName->setText(m_country);
    if (m_countryId.isEmpty()) return;
    FillProjectionCombo(m_countryId);
    selectKept(m_projection);
    // Comes after selectKept, which may add an entry: a country with only A and a stored B gives
    // two entries and an enabled combo.
    EnableCombo();
}

QString CCountryProjection::shownDefaultId() const {
    const QString current =
        m_combo->currentIndex() < 0 ? QString() : m_app.GetProjectionId(m_combo->currentText());
    return m_default->holds(current) ? current : QString();
}

void CCountryProjection::selectKept(const QString& name) {
    int index = m_combo->findText(name, Qt::MatchExactly);
    if (index < 0 && !name.isEmpty()) {
        // A projection system of another country (set on many rows at once, or by another program) is
        // shown as it is stored; offering only the country's would write one of them at OK.
        m_combo->insertItem(0, name);
        index = 0;
    }
    // Empty here only when name is empty too, as any other name was found or inserted above.
    if (m_combo->count() == 0) return;
    m_filling = true;
    m_combo->setCurrentIndex(index < 0 ? 0 : index);
    m_filling = false;
    // A row stored without one shows the first entry: the editor's default, no choice of the person's.
    if (name.isEmpty())
        m_default->show(m_app.GetProjectionId(m_combo->currentText()));
    else
        m_default->clear();
}

bool CCountryProjection::PickCountry() {
    CSelectOne dlg(m_app, m_parent);
    dlg.m_caption = QStringLiteral("Select country!");
    dlg.m_table = QStringLiteral("countries");
    dlg.m_column = QStringLiteral("country");
    dlg.m_value = m_country;
    if (platform::ui().runModal(dlg) != platform::IDOK) return false;
    m_country = dlg.m_value;
    m_countryId = dlg.m_rowid;
    m_countryName->setText(m_country);
    // m_country is set first because the m_fill of the permit and uphole editors names it in the
    // message for a country without projection systems.
    FillProjectionCombo(m_countryId);
    EnableCombo();
    // The new country's first projection system is the person's choice with it.
    m_default->touch();
    m_filling = true;
    if (m_combo->count() > 0) m_combo->setCurrentIndex(0);
    m_filling = false;
    // The first entry still in the combo, or none.
    m_projection = m_combo->count() > 0 ? m_combo->itemText(0) : QString();
    m_projectionId = m_projection.isEmpty() ? QString() : m_app.GetProjectionId(m_projection);
    // Sent once, after all four members are set; the index changes above stay silent under
    // m_filling.
    emit countryChosen(m_country, m_countryId, m_projection, m_projectionId);
    return true;
}

namespace wells {

bool FillCountryProjections(CzelmorApp& app, QComboBox& combo, const QString& countryId,
                            const QString& country) {
    if (!app.QueryMainSql(QStringLiteral("SELECT rowid,* FROM projections WHERE country_id=?"), {countryId}))
        return false;
    const CSqliteDBRecordSet& set = *app.m_querySet;
    if (set.GetRowCount() == 0) {
        // The two-argument arg replaces both places in one pass, so a percent sequence inside the
        // country name stays as it is.
        platform::ui().messageBox(
            QStringLiteral("%1 country has no projection system!\nFirst set a projection system for %2")
                .arg(country, country));
        return false;
    }
    combo.clear();
    // Columns: rowid, xid, country_id, projection.
    for (int r = 0; r < set.GetRowCount(); ++r)
        combo.addItem(set.cell(r, 3).toString());
    return true;
}

} // namespace wells

#include "moc_CountryProjection.cpp"
