#pragma once

#include "controls/PickerWrite.h"
#include "db/ListedRow.h"

#include <QDialog>
#include <QString>

#include <vector>

class CColorStatic;
class CListCtrlEx;
class CzelmorApp;
class QLineEdit;
class QPushButton;

// Chooses the component lines of a regional line: the project's lines that may be added on the left, the
// current components on the right, arrows between them. OK writes the lines the person moved in and out
// against the links as stored now, in one transaction; a link another program made or took meanwhile stays
// as it left it, and what OK left is said.
class CSelectProcessedLines : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 385,
        IDC_AVAILABLE = 1085,
        IDC_SELECTED = 1086,
        IDC_ADD = 1087,
        IDC_REMOVE = 1088,
        IDC_SEARCH_LABEL = 1097,
        IDC_SEARCH = 1000,
    };

    explicit CSelectProcessedLines(CzelmorApp& app, QWidget* parent = nullptr);
    ~CSelectProcessedLines() override;

    // Fills both lists, sorts them and preselects the regional line's namesake; runs when first shown unless
    // the caller ran it already.
    void OnInitDialog();
    void FillSelectedList();
    void FillAvailableList();
    void OnAdd();
    void OnRemove();
    void OnSearchChange(const QString& text);
    void OnSearchLabel();
    void OnOK();

    CListCtrlEx* availableList() const { return m_availableList; }
    CListCtrlEx* selectedList() const { return m_selectedList; }

    QString m_caption;
    QString m_rlineId;
    QString m_rlineName;
    QString m_projectId;
    QString m_clientId;
    QString m_searchText;
    int m_sortColumn = 1;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addColumns(CListCtrlEx& list);
    // "X" when the line has CDP coordinates; false after a failed count (shown).
    bool coordinateMark(const QString& rowid, QString& mark);
    void move(CListCtrlEx& from, CListCtrlEx& to);

    CzelmorApp& m_app;
    bool m_initialised = false;
    // Rows the current-components query returned.
    int m_selectedRows = 0;
    CListCtrlEx* m_availableList = nullptr;
    CListCtrlEx* m_selectedList = nullptr;
    QLineEdit* m_search = nullptr;
    CColorStatic* m_searchLabel = nullptr;
    // The components as the list was filled: what OK compares the list with.
    std::vector<controls::PickedRow> m_listed;
    // Taken before the components were read: OK names a line changed since as another program's only
    // where another connection wrote the file meanwhile.
    db::ListingMark m_listedAt;
};
