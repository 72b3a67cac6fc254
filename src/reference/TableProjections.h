#pragma once

#include "reference/ReferenceTable.h"

// The projection systems of every country, edited in CEditProjection; its Border and River menus
// import the borders and rivers of the selected system.
class CTableProjections : public CReferenceTable {
    Q_OBJECT
public:
    enum : int { IDD = 33379, IDR_MENU = 33381, IDC_LIST = 33382 };
    enum : int {
        ID_BORDER_INSERT = 33655,
        ID_BORDER_DXFTOTEXT = 33658,
        ID_RIVER_DXFTOTEXT = 33774,
        ID_RIVER_INSERT = 33656,
    };

    explicit CTableProjections(CzelmorApp& app, QWidget* parent = nullptr);

    void OnInsert() override;
    void OnUpdate() override;
    void OnDelete() override;
    void EditRow();
    void OnInsertBorder();
    void OnBorderDxfToText();
    void OnRiverDxfToText();
    void OnInsertRivers();

    QString m_countryName;
    QString m_rowid;
    QString m_projectionName;

protected:
    QString FilledTitle() const override;
};
