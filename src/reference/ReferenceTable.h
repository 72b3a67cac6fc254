#pragma once

#include "controls/TableWindow.h"
#include "db/ListedRow.h"
#include "db/RowEdit.h"
#include "reference/ReferenceDelete.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CzelmorApp;
class QMenu;

namespace reference {

// What tells one reference window from another beyond its TableSpec: dialog, menu and list ids, the
// commands, the order and marks a fill leaves, and which rights it asks for.
struct ReferenceFamily {
    int dialogId = 0;
    QString templateTitle = QStringLiteral("Dialog");
    // 0: the window has no menu and no commands.
    int menuId = 0;
    int listId = 0;
    bool multipleSelection = false;
    // Each fill orders the rows by the ascending text of column 0 before any sort the person chose.
    bool sortedStyle = false;
    int insertId = 33005;
    int updateId = 33006;
    int deleteId = 32869;
    // 0: no context menu. Users name all three commands in theirs, the others Update and Delete.
    int contextMenuId = 440;
    bool contextMenuHasInsert = false;
    bool contextMenuNeedsRight = true;
    // The "Edit" menu is greyed without the edit right; its commands then run only from elsewhere.
    bool editMenuNeedsRight = true;
    // The commands themselves are greyed as well without the edit right.
    bool commandsGreyedWithoutRight = false;
    // The marked column's colours are painted; the column a window opens with.
    bool answersColours = true;
    int initialMarkedColumn = 0;
    // The sort key each fill sets (-1: the person's keys again) and the marked column it leaves (-1: kept).
    int fillSortColumn = -1;
    int fillMarkedColumn = -1;
    // Row 0 is selected after a fill.
    bool selectAfterFill = true;
    bool doubleClickUpdates = true;
};

// A row builder that takes listing result columns into list columns in order; -1 leaves a cell empty.
class ResultColumnsBuilder : public controls::TableRowBuilder {
public:
    explicit ResultColumnsBuilder(std::vector<int> resultColumns)
        : m_resultColumns(std::move(resultColumns)) {}
    void appendRow(const CSqliteDBRecordSet& set, int row, std::vector<QString>& cells) override;

private:
    std::vector<int> m_resultColumns;
};

// The statement with its values written in as literals, to show the person what ran.
QString RenderStatement(const QString& sql, const std::vector<db::SqlValue>& values);

// The spec of a reference window listing every row of table: no search box, selection buttons,
// filters or saved settings.
controls::TableSpec ReferenceTableSpec(const QString& table, std::vector<controls::TableColumn> columns,
                                       std::vector<int> resultColumns);

} // namespace reference

// The common reference table window: the whole table in one list with the "Edit" menu, the context
// menu, double click, the marked column and the re-selection helpers its members share.
class CReferenceTable : public CTableWindow {
    Q_OBJECT
public:
    CReferenceTable(CzelmorApp& app, reference::ReferenceFamily family, controls::TableSpec spec,
                    QWidget* parent = nullptr);
    ~CReferenceTable() override;

    const reference::ReferenceFamily& family() const { return m_family; }

    // Lists the table again.
    void FillList();
    virtual void OnInsert() {}
    virtual void OnUpdate() {}
    virtual void OnDelete() {}

    int markedColumn() const { return m_markedColumn; }
    // The first selected display row; -1 without a selection.
    int selectedRow() const;
    QString cellText(int row, int column) const;
    // The first display row whose cell in column holds exactly text; -1 when none.
    int findRow(int column, const QString& text) const;
    // Only row selected, focused and scrolled into view; -1 leaves no row selected.
    void selectOnly(int row);
    // The context menu as the list shows it (nullptr when the window shows none); the caller owns it.
    std::unique_ptr<QMenu> CreateContextMenu();

    // ListCtrlOwner
    void getColumnColors(CListCtrlEx& list, int column, CellColors& colors) override;
    void sortColumnChanged(CListCtrlEx& list, int column) override;
    void contextMenu(CListCtrlEx& list, const QPoint& globalPos) override;

protected:
    void OnListFilled() override;
    // The title after a fill; empty keeps the one the window has.
    virtual QString FilledTitle() const { return QString(); }
    // Deletes the row shown at row, listed as listed, from table by statements (?1 its rowid, the row's own
    // delete last) while it is still the row listed (db::DeleteListedRows): a row deleted since, or another
    // row stored under the listed id, is left and named, and the table is listed again. A failure shows
    // the statement and the engine's text; given a shownStatement, the engine's text and then that, each in
    // a box of its own.
    void DeleteListedRow(int row, const QString& table, const db::ListedRow& listed, const QStringList& statements,
                         const QString& shownStatement = QString());
    // Takes the row out of the list and selects the row above it, if there is one.
    void RemoveRowSelectingAbove(int row);
    // After an asked delete of the row (AskAndDeleteReference): a deleted row leaves the list, and a row
    // another program deleted lists the table again.
    void FinishDelete(int row, reference::AskedDelete outcome);
    // After an edit of the row of rowid was written or refused: says what kept it from the file (what
    // names the row; given quotes the values the person gave, which a refusal did not write), then lists
    // the table again, so that it shows what the file holds, with the row selected while it is there.
    // True when the edit is in the file.
    bool FinishRowEdit(const db::RowEditOutcome& outcome, const QString& rowid, const QString& what,
                       const QStringList& given);
    // Sorts again by the keys that hold and selects the row that was at data position dataRow.
    void ReapplySortKeeping(int dataRow);
    void keyPressEvent(QKeyEvent* event) override;

    reference::ReferenceFamily m_family;
    int m_markedColumn = 0;

private:
    void buildEditMenu();
};
