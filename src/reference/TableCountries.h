#pragma once

#include "reference/ReferenceTable.h"

// The countries with their codes, edited in CEditCountry; a new country gets its first projection
// system at once.
class CTableCountries : public CReferenceTable {
    Q_OBJECT
public:
    enum : int { IDD = 316, IDR_MENU = 319, IDC_LIST = 1015, ID_GEOGRAPHY_DXFTORIVERS = 33772 };

    explicit CTableCountries(CzelmorApp& app, QWidget* parent = nullptr);

    void OnInsert() override;
    void OnUpdate() override;
    void OnDelete() override;
    void EditRow(const QString& caption);
    void ConvertDxfCoastline();

    QString m_rowid;
    QString m_name;
    QString m_countryCode;

protected:
    QString FilledTitle() const override;
};
