#pragma once

#include <QString>

class CzelmorApp;
class QComboBox;

namespace controls {

// Fills the combo with the projection systems of a country, in the table's order, each entry keeping its
// `projections` rowid as item data, and selects the first; the combo is enabled only when it offers a
// choice. A failed query (shown by the application) or a country without projection systems (a message
// naming countryName) leaves the combo as it was; false then.
bool FillProjectionCombo(CzelmorApp& app, QComboBox& combo, const QString& countryId,
                         const QString& countryName);
// The same without the country's name: the message names no country, and the combo's enabled state stays.
bool FillProjectionCombo(CzelmorApp& app, QComboBox& combo, const QString& countryId);

// Selects the first entry equal to text (exactly), or entry 0 when none is.
void SelectComboItem(QComboBox& combo, const QString& text);

// Selects the entry whose item data is rowid; when none is, an entry (name, rowid) is appended and
// selected, so that a stored projection of another country is kept rather than replaced.
void SelectProjectionItem(QComboBox& combo, const QString& name, const QString& rowid);

} // namespace controls
