#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QLabel;
class QRadioButton;

// Asks what to do with an object about to be drawn or exported in another projection system than the
// map shows: draw it, skip it, and whether to ask again for the next one.
class CCheckProjection : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 395,
        IDC_DISPLAYED_PROJECTION = 1306,
        IDC_OBJECT_PROJECTION = 1308,
        IDC_OBJECT_NAME = 1309,
        IDC_DISPLAY_ALL = 1311,
        IDC_DISPLAYED_ONLY = 1312,
        IDC_DISPLAY_AND_ASK = 1313,
        IDC_SKIP_OBJECT = 1314,
    };
    // The answers, in the order of the radio buttons.
    enum : int {
        CKP_DISPLAY_ALL = 0,
        CKP_DISPLAYED_ONLY = 1,
        CKP_DISPLAY_AND_ASK = 2,
        CKP_SKIP_OBJECT = 3,
    };

    explicit CCheckProjection(QWidget* parent = nullptr);
    ~CCheckProjection() override;

    // Loads the controls from the members; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    // Takes the checked answer into m_choice and ends with IDOK.
    void OnOK();

    QLabel* label(int id) const;
    QRadioButton* radio(int id) const;

    QString m_objectProjection;
    QString m_displayedProjection;
    QString m_objectName;
    int m_choice = CKP_DISPLAYED_ONLY;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_objectProjectionLabel;
    QLabel* m_displayedProjectionLabel;
    QLabel* m_objectNameLabel;
    std::array<QRadioButton*, 4> m_radios{};
    bool m_initialised = false;
};
