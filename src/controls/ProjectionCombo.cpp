#include "controls/ProjectionCombo.h"

#include "app/zelmorApp.h"
#include "platform/Ui.h"

#include <QComboBox>

namespace controls {

bool FillProjectionCombo(CzelmorApp& app, QComboBox& combo, const QString& countryId) {
    if (!app.QueryMainSql(QStringLiteral("SELECT rowid,* FROM projections WHERE country_id=?"), {countryId}))
        return false;
    const CSqliteDBRecordSet& set = *app.m_querySet;
    if (set.GetRowCount() == 0) {
        platform::ui().messageBox(QStringLiteral(
            "Country has no projection system!\nFirst set a projection system for the country!"));
        return false;
    }
    // Columns: rowid, xid, country_id, projection.
    constexpr int kNameColumn = 3;
    combo.clear();
    for (int r = 0; r < set.GetRowCount(); ++r)
        combo.addItem(set.cell(r, kNameColumn).toString());
    combo.setCurrentIndex(0);
    return true;
}

void SelectComboItem(QComboBox& combo, const QString& text) {
    for (int i = 0; i < combo.count(); ++i) {
        if (combo.itemText(i) == text) {
            combo.setCurrentIndex(i);
            return;
        }
    }
    combo.setCurrentIndex(0);
}

} // namespace controls
