#pragma once

#include "mapview/ViewState.h"

#include <QDialog>
#include <QString>

class CListCtrlEx;

// Lets the person choose a shot record of the spread shown: the first row "-1" chooses none. On IDOK the
// members hold the chosen row's values.
class CSelectRecord : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 463, IDC_LIST = 1001 };

    explicit CSelectRecord(const mapview::ViewState& state, QWidget* parent = nullptr);
    ~CSelectRecord() override;

    // Sets up the columns and lists the records; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    // Takes the first selected row; with none selected the dialog stays open.
    void OnOK();

    CListCtrlEx* list() const { return m_list; }

    int m_record = -1;
    int m_sourcePoint = 0; // times 100
    int m_pointIndex = 0;
    QString m_pointCode;
    int m_ffid = 0;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const mapview::ViewState& m_state;
    CListCtrlEx* m_list = nullptr;
    bool m_initialised = false;
};
