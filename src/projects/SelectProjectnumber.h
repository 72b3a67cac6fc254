#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class CListCtrlEx;
class CSqliteDBRecordSet;
class CzelmorApp;

// Picks one of the type codes the projects use. On IDOK m_chosenTypeCode holds the chosen code.
class CSelectProjectnumber : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 322, IDC_LIST = 1025 };

    explicit CSelectProjectnumber(CzelmorApp& app, QWidget* parent = nullptr);
    ~CSelectProjectnumber() override;

    // Fills the list with the distinct type codes; runs when first shown unless the caller ran it.
    void OnInitDialog();
    // OK and a double click: takes the selected row, or says "No selected project number!" and stays.
    void OnOK();

    CListCtrlEx* list() const { return m_list; }

    QString m_statement;
    QString m_chosenTypeCode;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CzelmorApp& m_app;
    CListCtrlEx* m_list = nullptr;
    std::unique_ptr<CSqliteDBRecordSet> m_set;
    bool m_initialised = false;
};
