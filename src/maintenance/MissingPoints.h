#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QRadioButton;

namespace maintenance {

// The options of "List missing points": every missing point, or only their number per line.
class CMissingPoints : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 467, IDC_INFO = 1650, IDC_LIST_ALL = 1657, IDC_COUNT_ONLY = 1311 };

    explicit CMissingPoints(QWidget* parent = nullptr);

    // Exchanges the members with the controls: true takes the controls into the members.
    void DoDataExchange(bool saveAndValidate);
    bool OnInitDialog();
    void accept() override;
    void reject() override;

    QString m_info;
    // 0: list every missing point; 1: only their number per line.
    int m_countOnly = 0;

private:
    QPlainTextEdit* m_infoEdit = nullptr;
    QRadioButton* m_listAll = nullptr;
    QRadioButton* m_countOnlyRadio = nullptr;
};

} // namespace maintenance
