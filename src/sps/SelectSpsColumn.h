#pragma once

#include "sps/SpsRecordEdits.h"

#include <QDialog>
#include <QString>

#include <span>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;

// The column-modification dialog of the SPS record windows: one column of fourteen, an operation and a
// value. The point and relation dialogs differ only in their columns.
class CSelectSpsColumn : public QDialog {
    Q_OBJECT
public:
    enum : int { IDC_FIRST_COLUMN = 1663, IDC_OPERATION = 1641, IDC_VALUE = 1650 };

    CSelectSpsColumn(int idd, std::span<const sps::SpsModColumn> columns, bool relations, QWidget* parent);
    ~CSelectSpsColumn() override;

    // Fills the operation list, selects "replace by" and shows the members; runs when first shown unless
    // the caller ran it already.
    void OnInitDialog();
    // Takes the controls; refuses an empty value for a computing operation and a divisor that cannot
    // divide, asks before an empty replacement, and closes with IDOK only when all holds.
    void OnOK();

    QRadioButton* columnButton(int index) const;
    QComboBox* operationList() const { return m_operations; }
    QLineEdit* valueEdit() const { return m_value; }

    int m_columnIndex = 0;
    QString m_newValue;
    int m_operation = sps::SPS_OP_REPLACE;
    QString m_columnName;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::span<const sps::SpsModColumn> m_columns;
    bool m_relations;
    QButtonGroup* m_group = nullptr;
    std::vector<QRadioButton*> m_buttons;
    QComboBox* m_operations = nullptr;
    QLineEdit* m_value = nullptr;
    bool m_initialised = false;
};
