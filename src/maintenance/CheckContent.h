#pragma once

#include "maintenance/CheckHost.h"

#include <QDialog>
#include <QString>

class CzelmorApp;
class QCheckBox;
class QRadioButton;

namespace maintenance {

// "Check database content": the administrator ticks up to four content checks and chooses whether the
// GFP limits may be updated; OK runs the ticked checks into the content report and opens it.
class CCheckContent : public QDialog, public CheckHost {
    Q_OBJECT
public:
    enum : int {
        IDD = 397,
        IDC_ZERO_COORDINATES = 1368,
        IDC_SAME_FIRST_LAST = 1370,
        IDC_DIVISIBLE_GFPS = 1371,
        IDC_DECREASING_RECEIVERS = 1391,
        IDC_ACTION_LABEL = 1372,
        IDC_NO_ACTION = 1373,
        IDC_PERFORM_ACTIONS = 1374,
    };

    CCheckContent(CzelmorApp& app, QWidget* parent = nullptr);
    ~CCheckContent() override;

    // Exchanges the options with the controls: true takes the controls into the members.
    void DoDataExchange(bool saveAndValidate);
    bool OnInitDialog();
    // Runs the ticked checks into the report and opens it; the dialog stays open when the report cannot
    // be created.
    void OnOK();
    void accept() override { OnOK(); }
    void reject() override;

    std::unique_ptr<platform::Progress> createProgress() override;
    void showError(const QString& text) override;

    int m_zeroCoordinates = 0;
    int m_sameFirstLast = 0;
    int m_divisibleGfps = 0;
    // 0: no action; 1: the GFP limits are updated.
    int m_action = 0;
    int m_decreasingReceivers = 0;
    // The report the last OK wrote (empty before).
    QString m_reportName;

private:
    CzelmorApp& m_app;
    QCheckBox* m_zeroBox = nullptr;
    QCheckBox* m_sameBox = nullptr;
    QCheckBox* m_divisibleBox = nullptr;
    QCheckBox* m_decreasingBox = nullptr;
    QRadioButton* m_noAction = nullptr;
    QRadioButton* m_performActions = nullptr;
};

} // namespace maintenance
