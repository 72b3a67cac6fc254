#pragma once

#include <QObject>
#include <QString>

#include <functional>

class CColorStatic;
namespace controls {
class ShownDefault;
}
class CzelmorApp;
class QComboBox;
class QWidget;

namespace wells {
// Fills combo with the projection systems of a country; a country without any gets "%s country has no
// projection system!\nFirst set a projection system for %s" and leaves the combo as it was (false).
bool FillCountryProjections(CzelmorApp& app, QComboBox& combo, const QString& countryId,
                            const QString& country);
} // namespace wells

// The country picker and projection combo of the wells, uphole and permit dialogs: a click on the
// "country:" label or the country name picks the country, whose projection systems fill the sorted combo
// (disabled while it holds exactly one). The members follow the person's choices, and the dialogs take
// them from the signals.
class CCountryProjection : public QObject {
    Q_OBJECT
public:
    CCountryProjection(CzelmorApp& app, QWidget* parent, int countryLabelId, int countryNameId, int comboId);

    CColorStatic* countryLabel() const { return m_countryLabel; }
    CColorStatic* countryName() const { return m_countryName; }
    QComboBox* combo() const { return m_combo; }

    // Shows the members: the country name, the projection systems of m_countryId with m_projection selected
    // (kept as an entry of its own when it is not one of the country's, see selectKept).
    void showStored();
    // Selects the entry equal to name without a projectionChosen; a stored projection system that is not one
    // of the country's is shown as the first entry, so that it is kept unless another is chosen. An empty
    // name selects the first entry.
    void selectKept(const QString& name);
    // The country picker: CSelectOne on "countries"; on a choice the combo is refilled and its first entry
    // becomes the projection system. False when cancelled.
    bool PickCountry();
    // Refills the combo with the country's projection systems, sorted; false (combo unchanged) when the
    // country has none or the query failed, after the message.
    bool FillProjectionCombo(const QString& countryId);
    // The combo is enabled unless it holds exactly one entry.
    void EnableCombo();
    // The projection system shown for a row stored without one (the country's first), as long as the person
    // has not chosen in the combo: its id, which OK hands to the row edit as a fill (db::AddFill), stored
    // only where the row still holds none. Empty otherwise: a choice, the shown one again included, is the
    // person's edit.
    QString shownDefaultId() const;

    // Where a dialog keeps the person's choices; a null member is not kept.
    struct Choices {
        QString* country = nullptr;
        QString* countryId = nullptr;
        QString* projection = nullptr;
        QString* projectionId = nullptr;
    };
    // Keeps choices up to date from the signals for as long as context lives. With keepProjectionWithoutOne
    // a country without projection systems leaves the projection system as it was.
    void keepChoices(QObject* context, Choices choices, bool keepProjectionWithoutOne = false);

    // Fills the combo for a country; the default is controls::FillProjectionCombo.
    std::function<bool(QComboBox&, const QString& countryId)> m_fill;

    QString m_country;
    QString m_countryId;
    QString m_projection;
    QString m_projectionId;

signals:
    // The person picked a country; the projection system was reset to the combo's first entry (empty
    // when the combo is empty).
    void countryChosen(const QString& country, const QString& countryId, const QString& projection,
                       const QString& projectionId);
    // The person chose another projection system in the combo.
    void projectionChosen(const QString& projection, const QString& projectionId);

private:
    void takeComboEntry();

    CzelmorApp& m_app;
    QWidget* m_parent;
    CColorStatic* m_countryLabel = nullptr;
    CColorStatic* m_countryName = nullptr;
    QComboBox* m_combo = nullptr;
    bool m_filling = false;
    controls::ShownDefault* m_default = nullptr;
};
