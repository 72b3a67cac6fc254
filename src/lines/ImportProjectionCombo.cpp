/*
 * Fills and positions a projection combo by name alone, checking the query result before the combo
 * is touched.
 */
#include "lines/ImportProjectionCombo.h"

#include "app/zelmorApp.h"
#include "controls/ProjectionCombo.h"
#include "lines/ProjectReferences.h"
#include "platform/Ui.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace lines {

bool FillImportProjectionCombo(CzelmorApp& app, QComboBox& combo, const QString& countryId) {
    const platform::Result<QStringList> names = projectionNamesOfCountry(*app.m_mainDb, countryId);
    if (!names) {
        platform::ui().messageBox(names.message());
        return false;
    }
    if (names->isEmpty()) {
        platform::ui().messageBox(noProjectionMessage(app.GetCountryName(countryId)));
        return false;
    }
    // Clearing, filling and selecting would each signal an index change; the blocker holds these
    // back until the function returns.
    const QSignalBlocker block(&combo);
    combo.clear();
    combo.addItems(*names);
    combo.setCurrentIndex(0);
    combo.setEnabled(combo.count() > 1);
    return true;
}

void SelectImportProjection(QComboBox& combo, const QString& name) {
    const QSignalBlocker block(&combo);
    controls::SelectComboItem(combo, name);
}

} // namespace lines
