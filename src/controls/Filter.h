#pragma once

#include "controls/CombineFilter.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;

// Asks how a new filter condition joins the current one. Ends with FILTER_AND or FILTER_OR (OK with
// the combo box's word), FILTER_ONLY_NEW, or IDCANCEL (2) for Cancel, Esc and the close box.
class CFilter : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 315,
        IDC_CONDITION = 1011,
        IDC_OPERATOR = 1012,
        IDC_NEWCONDITION = 1013,
        IDC_ONLYNEW = 1014,
        IDC_CANCEL = 1022,
    };

    explicit CFilter(QWidget* parent = nullptr);
    ~CFilter() override;

    // Shows the texts and offers "AND" and "OR"; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    // Ends with the index of the chosen word: 0 AND, 1 OR.
    void OnOK();
    // "Filtering only by the second condition".
    void OnOnlyNew();

    QComboBox* operatorBox() const { return m_operator; }
    QLabel* conditionLabel() const { return m_conditionLabel; }
    QLabel* newConditionLabel() const { return m_newConditionLabel; }

    // Readable texts of the current filter and of the new condition.
    QString m_condition;
    QString m_newCondition;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_conditionLabel = nullptr;
    QComboBox* m_operator = nullptr;
    QLabel* m_newConditionLabel = nullptr;
    bool m_initialised = false;
};
