#pragma once

#include "mapview/ViewState.h"

#include <QDialog>

#include <vector>

class CListCtrlEx;

// Lets the person choose shown 3D projects (name, project number, index in the view's list). On IDOK
// m_selectedIndexes holds the chosen projects' indexes in display order, empty when none was chosen.
class CSelectPoligon : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 408, IDC_LIST = 1412 };
    enum : int { COL_PROJECT = 0, COL_PROJECTNUMBER = 1, COL_INDEX = 2 };

    CSelectPoligon(const mapview::ViewState& state, QWidget* parent = nullptr);
    ~CSelectPoligon() override;

    // Sets up the columns and lists the projects; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    void FillList();
    void OnOK();

    CListCtrlEx* list() const { return m_list; }

    std::vector<int> m_selectedIndexes;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const mapview::ViewState& m_state;
    CListCtrlEx* m_list = nullptr;
    bool m_initialised = false;
};
