#pragma once

#include <QString>

class CzelmorApp;
class QComboBox;

namespace controls {

// Fills the combo with the projection systems of a country, in the table's order, and selects the first.
// A failed query (shown by the application) or a country without projection systems leaves the combo
// as it was; false then.
bool FillProjectionCombo(CzelmorApp& app, QComboBox& combo, const QString& countryId);

// Selects the first entry equal to text (exactly), or entry 0 when none is.
void SelectComboItem(QComboBox& combo, const QString& text);

} // namespace controls
