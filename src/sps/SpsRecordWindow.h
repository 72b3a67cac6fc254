#pragma once

#include "controls/TableWindow.h"
#include "db/ListedRow.h"
#include "sps/SpsRecordCells.h"
#include "sps/SpsRecordEdits.h"

#include <QString>

#include <functional>
#include <span>
#include <vector>

class CSqliteDB;

// What the point-records and relations windows share on top of the table-window kit: the line or swath
// they show, its SPS connection, the rows held as stored values, the search on the marked column and the
// stepping through the selected rows.
class CSpsRecordWindow : public CTableWindow {
    Q_OBJECT
public:
    // Enter and a double click edit the first selected row.
    enum : int { ID_EDIT_RECORD = 33006 };

    ~CSpsRecordWindow() override;

    // Set by the opener: "2D" (any other text is 3D), the rowid of the line or swath, "0" or the rowid of
    // the 3D acquisition project, and the names the title shows.
    QString m_dimension;
    QString m_id;
    QString m_aprojectId;
    QString m_lineName;
    QString m_projectName;
    QString m_swathName;
    // The 1-based position among the selected rows of the row the stepping button shows next.
    int m_selectedPosition = 1;

    // The connection chosen at opening (the application's 2D or 3D SPS connection); none when its file
    // could not be opened.
    CSqliteDB* connection() const { return m_connection; }
    const sps::SpsRecordCells& cells() const { return m_cells; }

    // The selection tools and the search, as these windows have them.
    void OnListClick(int row) override;
    void OnShowNextSelected() override;
    void OnSelectAll() override;
    void OnUnselectAll() override;
    void OnFilterSelected() override {}
    void OnSelectFromTextFile() override {}
    void OnColumnClick(int column) override;
    void OnSearchChange(const QString& text) override;

    // One statement on the window's connection; a failure shows the window's prefix ("...: %s\n%s").
    bool ExecuteSql(const QString& sql, const std::vector<db::SqlValue>& values = {});

protected:
    CSpsRecordWindow(CzelmorApp& app, controls::TableSpec spec, std::span<const sps::SpsRecordColumn> columns,
                     QWidget* parent);

    // A spec for these windows: the columns, right-aligned and numeric, sorted first by the load order.
    static controls::TableSpec recordSpec(int idd, std::span<const sps::SpsRecordColumn> columns,
                                          bool menuBar);
    bool is2D() const { return m_dimension == QStringLiteral("2D"); }
    // Makes the SPS database of the line or swath current and takes its connection, when it opened.
    void switchDatabase();
    // Takes the connection up again before a write: between two commands the app's connection may have
    // gone to another block, or the file's rights changed. False, said, when the file cannot be opened.
    bool takeUpConnection();
    // Loads the rows of table for the line or swath under the progress title; false when none were
    // loaded. emptyMessage, when given, is shown for a line or swath without rows.
    bool loadRows(const QString& table, const QString& progressTitle, const QString& emptyMessage);
    // The display rows selected, in list order.
    std::vector<int> selectedRows() const;
    // Puts a text into the cell of a display row and shows it.
    void putCell(int row, int column, const QString& text);
    void showCellChanges();
    // Shows a failed write with the window's prefix ("...: %s\n%s").
    void showWriteError(const sps::SpsWriteOutcome& outcome) const;
    // Asks the person whether their write replaces a line whose two files hold different marks.
    db::spsOwner::AskReplace askReplace() const;
    // Says a write the person chose not to make (a line kept as it is); true when the outcome is one.
    bool shownKept(const sps::SpsWriteOutcome& outcome) const;
    virtual QString errorPrefix() const = 0;
    virtual void editRecord() = 0;
    // The display rows selected; none tells the person so.
    std::vector<int> selectedOrTold() const;
    // Writes to dbColumn of table, for each selected row (its rowid read from rowidColumn), the value change
    // makes of the value the file holds, and shows the new cells in column.
    void changeColumnOfRows(const std::vector<int>& selected, int column, int rowidColumn,
                            const QString& table, const QString& dbColumn,
                            const std::function<platform::Result<sps::SpsCellChange>(QStringView)>& change);
    // Writes the editor fields that differ from before into the row rowid of table, field i being the
    // display column i + 2 whose heading is the stored column, and shows them in the display row. A field
    // scaled by more than 1 is stored as a scaled whole number.
    void writeChangedFields(int row, const QString& table, const QString& rowid,
                            std::span<const QString> before, std::span<const QString> after,
                            std::span<const sps::SpsRecordColumn> columns,
                            const std::function<int(int field, const QString& text)>& scaleOf);
    // The pushbuttons these windows add where the kit's filter buttons stand.
    QPushButton* addButton(int id, const QString& text, int besideId);

    CSqliteDB* m_connection = nullptr;
    sps::SpsRecordCells m_cells;
    // When the rows were read from m_connection (db::MarkListing before the read): a record found deleted or
    // replaced since is another program's doing only where another connection wrote the file meanwhile.
    db::ListingMark m_recordsListedAt;

private:
    void setStepCaption(const QString& text);
};
