/*
 * Fills a combo with one country's projection systems and moves its selection. Both fill overloads
 * run the same query and differ in whether a country name is passed. Each entry carries its rowid
 * as item data, so a stored projection is found again by rowid and not by its text.
 */
#include "controls/ProjectionCombo.h"

#include "app/zelmorApp.h"
#include "platform/Ui.h"

#include <QComboBox>

namespace controls {

namespace {

// A null countryName gives the message without a name and leaves the enabled state alone.
bool fillProjections(CzelmorApp& app, QComboBox& combo, const QString& countryId,
                     const QString* countryName) {
    if (!app.QueryMainSql(QStringLiteral("SELECT rowid,* FROM projections WHERE country_id=?"), {countryId}))
        return false;
    const CSqliteDBRecordSet& set = *app.m_querySet;
    if (set.GetRowCount() == 0) {
        platform::ui().messageBox(
            countryName
                ? QStringLiteral("%1 country has no projection system!\nFirst set a projection system for %2")
                      .arg(*countryName, *countryName)
                : QStringLiteral("Country has no projection system!\nFirst set a projection system for the "
                                 "country!"));
        return false;
    }
    // Columns: rowid, xid, country_id, projection.
    constexpr int kRowidColumn = 0;
    constexpr int kNameColumn = 3;
    // Cleared only after both failure returns, so they leave the old entries in place.
    combo.clear();
    for (int r = 0; r < set.GetRowCount(); ++r)
        combo.addItem(set.cell(r, kNameColumn).toString(), set.cell(r, kRowidColumn).toString());
    // At least one row was read, so entry 0 exists.
    combo.setCurrentIndex(0);
    if (countryName) combo.setEnabled(combo.count() > 1);
    return true;
}

} // namespace

bool FillProjectionCombo(CzelmorApp& app, QComboBox& combo, const QString& countryId,
                         const QString& countryName) {
    return fillProjections(app, combo, countryId, &countryName);
}

bool FillProjectionCombo(CzelmorApp& app, QComboBox& combo, const QString& countryId) {
    return fillProjections(app, combo, countryId, nullptr);
}

void SelectComboItem(QComboBox& combo, const QString& text) {
    for (int i = 0; i < combo.count(); ++i) {
        if (combo.itemText(i) == text) {
            combo.setCurrentIndex(i);
            return;
        }
    }
    // In an empty combo there is no entry 0, and nothing becomes selected.
    combo.setCurrentIndex(0);
}

void SelectProjectionItem(QComboBox& combo, const QString& name, const QString& rowid) {
    for (int i = 0; i < combo.count(); ++i) {
        if (combo.itemData(i).toString() == rowid) {
            combo.setCurrentIndex(i);
            return;
        }
    }
    combo.addItem(name, rowid);
    combo.setCurrentIndex(combo.count() - 1);
    // An entry appended to a single one makes two, so a combo disabled for lack of choice opens
    // up; appended to an empty combo it stays alone and the combo is disabled.
    combo.setEnabled(combo.count() > 1);
}

} // namespace controls
