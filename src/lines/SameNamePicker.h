#pragma once

#include <QDialog>
#include <QString>

class CListCtrlEx;
class CSqliteDBRecordSet;
class CzelmorApp;

// The common shape of the pickers that choose one of several lines of the same name: a list filled
// when the dialog opens, OK and Cancel. On IDOK m_rowid holds the rowid of the chosen row.
class CSameNamePicker : public QDialog {
    Q_OBJECT
public:
    enum : int { IDC_LIST = 1001 };

    // in: the line name
    QString m_line;
    // out: the chosen row's rowid, set only by OK
    QString m_rowid;

    // Sets the caption and fills the list; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    // OK: the first selected row, or the picker's message and the dialog stays open.
    void OnOK();

    CListCtrlEx* list() const { return m_list; }

public slots:
    void reject() override;

protected:
    CSameNamePicker(CzelmorApp& app, int dialogId, QWidget* parent);
    ~CSameNamePicker() override;

    // The caption (empty keeps the resource caption "Dialog"), the columns, the rows, and the message of
    // OK without a selection.
    virtual QString caption() const = 0;
    virtual void addColumns() = 0;
    virtual void fill() = 0;
    virtual QString noSelectionMessage() const = 0;

    void showEvent(QShowEvent* event) override;
    // Runs sql with value bound into set; a failure shows "statement\nmessage" and gives false.
    bool query(CSqliteDBRecordSet& set, const QString& sql, const QString& value);

    CzelmorApp& m_app;
    CListCtrlEx* m_list = nullptr;

private:
    bool m_initialised = false;
};
