#pragma once

#include "controls/ListCtrlOwner.h"

#include <QDialog>
#include <QString>

class CColorStatic;
class CListCtrlEx;
class CzelmorApp;
class QLineEdit;

// Picks the acquired 2D line of a country that a processed line is to be linked to; the line of the
// processed line's name is preselected. On IDOK m_alineId and m_alineName hold the choice.
class CSelectAcquiredLines : public QDialog, public ListCtrlOwner {
    Q_OBJECT
public:
    enum : int { IDD = 351, IDC_LIST = 1085, IDC_SEARCH_LABEL = 1097, IDC_SEARCH = 1000 };

    explicit CSelectAcquiredLines(CzelmorApp& app, QWidget* parent = nullptr);
    ~CSelectAcquiredLines() override;

    // Fills and sorts the list and preselects the namesake; runs when first shown unless the caller ran
    // it already.
    void OnInitDialog();
    void FillList();
    void OnSearchChanged(const QString& text);
    void OnOK();

    CListCtrlEx* list() const { return m_list; }
    QLineEdit* searchEdit() const { return m_search; }

    QString m_caption;
    QString m_lineName;
    QString m_countryId;
    QString m_countryName;
    // Handed over by the line editor; the picker does not use it.
    QString m_projectionId;
    QString m_searchText;
    QString m_alineId;
    QString m_alineName;
    int m_markedColumn = 1;

    void getColumnColors(CListCtrlEx& list, int column, CellColors& colors) override;
    void sortColumnChanged(CListCtrlEx& list, int column) override;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CzelmorApp& m_app;
    CListCtrlEx* m_list = nullptr;
    QLineEdit* m_search = nullptr;
    CColorStatic* m_searchLabel = nullptr;
    bool m_initialised = false;
};
