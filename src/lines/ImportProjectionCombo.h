#pragma once

#include <QString>

class CzelmorApp;
class QComboBox;

namespace lines {

// The projection combo of the import dialogs: filled with the projection systems of a country, the first
// selected, enabled only when there is a choice. A failed query or a country without projection systems
// is told to the person and leaves the combo as it was; false then.
bool FillImportProjectionCombo(CzelmorApp& app, QComboBox& combo, const QString& countryId);
// Selects the projection named exactly so (the first one when none is), without signalling a change.
void SelectImportProjection(QComboBox& combo, const QString& name);

} // namespace lines
