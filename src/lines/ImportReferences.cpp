/*
 * Gives the import dialogs their reference choices: a country's projections in a combo, and a
 * picker for countries and clients. The combo carries each projection's rowid as item data, which
 * ImportProjectionId later reads back, so the id need not be looked up by name.
 */
#include "lines/ImportReferences.h"

#include "app/zelmorApp.h"
#include "controls/ProjectionCombo.h"
#include "controls/SelectOne.h"
#include "lines/ProjectReferences.h"
#include "platform/Ui.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace lines {

bool FillImportProjectionCombo(CzelmorApp& app, QComboBox& combo, const QString& countryId) {
    const auto projections = projectionsOfCountry(*app.m_mainDb, countryId);
    if (!projections) {
        platform::ui().messageBox(projections.message());
        return false;
    }
    if (projections->empty()) {
        platform::ui().messageBox(noProjectionMessage(app.GetCountryName(countryId)));
        return false;
    }
    // Placed after both early returns, so a failure neither empties the combo nor disturbs its
    // signals.
    const QSignalBlocker block(&combo);
    combo.clear();
    // Each item keeps its own rowid: two countries may use one projection name.
    for (const auto& [rowid, name] : *projections)
        combo.addItem(name, rowid);
    combo.setCurrentIndex(0);
    combo.setEnabled(combo.count() > 1);
    return true;
}

void SelectImportProjection(QComboBox& combo, const QString& name) {
    const QSignalBlocker block(&combo);
    controls::SelectComboItem(combo, name);
}

// An empty combo has the current index -1, which fails the range check and gives an empty string.
// So does an index past the end, such as 3 in a combo of three items.
QString ImportProjectionId(const QComboBox& combo, int index) {
    if (index < 0) index = combo.currentIndex();
    return index >= 0 && index < combo.count() ? combo.itemData(index).toString() : QString();
}

// Rowid and name are written only after OK; a cancelled picker leaves the caller's values alone.
bool PickImportReference(CzelmorApp& app, QWidget* parent, ImportReference kind, const QString& current,
                         QString& rowid, QString& name) {
    // This one test chooses caption, table and column together; any kind other than Country is
    // treated as a client, so a new kind needs its own branch.
    const bool country = kind == ImportReference::Country;
    CSelectOne dlg(app, parent);
    dlg.m_caption = country ? QStringLiteral("Select country!") : QStringLiteral("Select client!");
    dlg.m_table = country ? QStringLiteral("countries") : QStringLiteral("clients");
    dlg.m_column = country ? QStringLiteral("country") : QStringLiteral("client");
    dlg.m_value = current;
    if (platform::ui().runModal(dlg) != platform::IDOK) return false;
    rowid = dlg.m_rowid;
    name = dlg.m_value;
    return true;
}

} // namespace lines
