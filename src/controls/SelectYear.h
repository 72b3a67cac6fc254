#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class CListCtrlEx;
class CSqliteDBRecordSet;
class CzelmorApp;

// Picks a year: the years of a Unix-time column, the distinct values of a column, or every year since
// 1970. The caller sets the mode (and for modes 0 and 1 the table and column), runs the dialog and on
// IDOK reads m_year.
class CSelectYear : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 323, IDC_LIST = 1027 };
    enum : int { ModeUnixTime = 0, ModeDistinct = 1, ModeAllYears = 2 };

    explicit CSelectYear(CzelmorApp& app, QWidget* parent = nullptr);
    ~CSelectYear() override;

    // Fills the list for the mode; runs when the dialog is first shown unless the caller ran it already.
    void OnInitDialog();
    // OK: takes the selected row, or says "No selection" and stays open.
    void OnOK();
    // A double click on a row: as OK, but says "No selection!".
    void OnDoubleClick();
    // The statement of modes 0 and 1 (empty for the others).
    QString BuildQuery() const;

    CListCtrlEx* list() const { return m_list; }

    int m_mode = ModeUnixTime;
    QString m_table;
    QString m_column;
    QString m_year;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool takeSelection(const QString& noSelection);

    CzelmorApp& m_app;
    CListCtrlEx* m_list = nullptr;
    std::unique_ptr<CSqliteDBRecordSet> m_recordSet;
    bool m_initialised = false;
};
