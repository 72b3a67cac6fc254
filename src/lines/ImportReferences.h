#pragma once

#include <QString>

class CzelmorApp;
class QComboBox;
class QWidget;

namespace lines {

// The projection combo of the import dialogs: filled with the projection systems of a country, the first
// selected, enabled only when there is a choice. A failed query or a country without projection systems
// is told to the person and leaves the combo as it was; false then.
bool FillImportProjectionCombo(CzelmorApp& app, QComboBox& combo, const QString& countryId);
// The projections rowid of a combo item (the current one when index is -1); empty without items.
QString ImportProjectionId(const QComboBox& combo, int index = -1);
// Selects the projection named exactly so (the first one when none is), without signalling a change.
void SelectImportProjection(QComboBox& combo, const QString& name);

// The two references the import dialogs ask for with a picker.
enum class ImportReference { Country, Client };
// Lets the person pick a country or client (current preselected); true with its rowid and name when chosen.
bool PickImportReference(CzelmorApp& app, QWidget* parent, ImportReference kind, const QString& current,
                         QString& rowid, QString& name);

} // namespace lines
