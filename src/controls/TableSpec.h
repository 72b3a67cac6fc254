#pragma once

#include "controls/CombineFilter.h"
#include "db/CellTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class CSqliteDB;
class CSqliteDBRecordSet;

namespace controls {

// One column of a table window: heading, alignment (LVCFMT_…), width in pixels and sort kind (LCX_COL_…).
struct TableColumn {
    QString title;
    int format = 0;
    int width = 100;
    unsigned flags = 0;
};

// A table window's filter as a value: the SQL condition (its literals quoted by db::quoteLiteral, since
// saved filters stay SQL text), the text the person reads, and the filter index (0: no filter).
struct TableFilter {
    QString condition;
    QString text;
    int index = 0;

    bool operator==(const TableFilter&) const = default;
};

// Where a table window keeps its filter in Settings: "<prefix>_condition_new",
// "<prefix>_conditionText_new" and "<prefix>_filterix", or the bare keys without a prefix.
struct SavedFilterKeys {
    // false: the filter lives only while the window is open, and new filters replace it without joining.
    bool kept = true;
    QString prefix;
    // false: no filter-index key; the index reads back as 0.
    bool hasIndexKey = true;
    // true: the newest filter command's own filter is saved, not the joined one.
    bool newestOnly = false;
    // The default of the condition-text key.
    QString defaultText;
    // The default of the condition-text key when the window refreshes (empty: defaultText).
    QString refreshDefaultText;

    QString conditionKey() const;
    QString textKey() const;
    QString indexKey() const;
    // The saved filter (empty condition, defaultText and 0 for missing keys); nothing when not kept.
    // refreshing picks refreshDefaultText.
    TableFilter load(bool refreshing = false) const;
    // Writes the keys; nothing when not kept.
    void save(const TableFilter& filter) const;
};

// Builds the cells of listing rows. A fill makes a fresh one, so it may load what its rows look up.
class TableRowBuilder {
public:
    virtual ~TableRowBuilder() = default;
    // Runs before the first row of a fill. A failed query appends "sql\nerror" to messages; false stops the
    // fill with no rows.
    virtual bool prepare(QStringList& messages) {
        (void)messages;
        return true;
    }
    // Appends the cells of one result row, one per column.
    virtual void appendRow(const CSqliteDBRecordSet& set, int row, std::vector<QString>& cells) = 0;
    // Writes the cells of one result row into the list's table. Builders of long lists write their texts
    // straight in; the others go through appendRow.
    virtual void appendRowTo(const CSqliteDBRecordSet& set, int row, PackedCellTable& rows) {
        m_scratch.clear();
        appendRow(set, row, m_scratch);
        rows.appendRow(m_scratch);
    }

private:
    std::vector<QString> m_scratch;
};

// What tells one table window from another: its columns, queries, rows, filter keys, caption and which of
// the common parts it shows. CTableWindow does the rest.
struct TableSpec {
    // objectName of the window.
    QString objectName;
    // Caption with "%s" for the filter text and two "%d" for the listed and the total count.
    QString captionFormat;
    // Caption after "Filter selected", with "%d" for the listed and the total count.
    QString selectedCaptionFormat;
    // Progress text of a fill, with "%d" for the number of rows.
    QString fillText;
    // Title of the progress window while the listing query runs.
    QString queryText = QStringLiteral("Querying database ...");
    // Message when "Filter selected" finds no selected row.
    QString noSelectionText;
    // The kind of row named in "Select from Textfile" ("processed line").
    QString rowKind;

    std::vector<TableColumn> columns;
    // The column holding the rowid, the column the selection tools name a row by, and the column the list
    // is first sorted by.
    int rowidColumn = 0;
    int nameColumn = 1;
    int sortColumn = 1;

    // "SELECT count() FROM table".
    QString countSql;
    // The listing query for a condition (empty: every row).
    std::function<QString(const QString& condition)> listingSql;
    // When set, the listing query for a whole filter, in place of listingSql (the index picks the query).
    std::function<QString(const TableFilter& filter)> filterListingSql;
    // Every row, rowid first ("Filter selected").
    QString allRowsSql;
    // One row by its rowid, bound as the only value (UpdateRows).
    QString rowSql;
    // The column of the rowid in the results of the listing queries.
    int rowidResultColumn = 0;
    // A fresh builder for a fill or an update.
    std::function<std::unique_ptr<TableRowBuilder>(CSqliteDB& db)> rowBuilder;

    SavedFilterKeys saved;
    // A new condition that replaces the current one without a question (e.g. a second country).
    std::function<bool(const QString& current, const QString& added)> replacesWithoutAsking;
    // A new filter that replaces the current one without a question, judged on both whole filters.
    std::function<bool(const TableFilter& current, const TableFilter& added)> replacesFilter;
    // A joined condition that is dropped for the full list.
    std::function<bool(const QString& joined)> dropsCondition;
    // How the readable texts of two filters are joined (kFilterTextFormat or the parenthesised form).
    QString joinTextFormat = QString::fromLatin1(kFilterTextFormat);
    // Appended to both texts CFilter shows (" projects").
    QString joinTextSuffix;

    // The window closes when its fill is cancelled, with this end code.
    bool closeWhenFillCancelled = false;
    int fillCancelledEndCode = 2;
    // The caption after a cancelled fill (empty: the usual caption).
    QString interruptedCaption;
    // The unfiltered list keeps the text of its filter (unfilteredText for "Unfiltered") instead of none.
    bool unfilteredKeepsText = false;
    QString unfilteredText;
    // An unfiltered fill recounts the total as the number of rows it lists.
    bool unfilteredFillCounts = false;
    // Enter without a command is consumed rather than passed on.
    bool enterSwallowed = false;
    // "Filter selected" leaves its rows in query order instead of sorting them, and selects the first.
    bool filterSelectedKeepsOrder = false;
    bool filterSelectedSelectsFirst = false;
    // The common parts the window shows. Without filters the window lists every row and keeps no
    // filter in Settings.
    bool searchBox = true;
    bool selectionButtons = true;
    bool menuBar = true;
    bool filters = true;

    // Size in dialog units.
    int widthUnits = 545;
    int heightUnits = 377;

    // Commands and the menu whose popup need the edit right.
    std::set<int> editCommands;
    QString editMenuTitle;
    // Commands run by Enter, Ctrl+Enter and a double click (0: none).
    int enterCommand = 0;
    int ctrlEnterCommand = 0;
    int doubleClickCommand = 0;

    // The caption for a filter text and the counts.
    QString caption(const QString& text, int listed, int total) const;
    QString selectedCaption(int listed, int total) const;
};

// The joined filter a new filter gives on top of the current one for answer (a CFilter answer). The
// result's condition and text are empty when the window lists everything.
struct JoinedFilter {
    TableFilter current;
    // Saved in Settings when the listing succeeds.
    TableFilter saved;
};
JoinedFilter JoinFilters(const TableSpec& spec, const TableFilter& current, const TableFilter& added,
                         int answer);

// The listing query of the TableSpec for a filter.
QString ListingSql(const TableSpec& spec, const TableFilter& filter);

// Whether joining needs a question (a current filter exists and the TableSpec joins filters).
bool NeedsJoinQuestion(const TableSpec& spec, const TableFilter& current, const TableFilter& added);

// printf-like "%s" and "%d" place holders filled in order.
QString FormatCaption(const QString& format, const QStringList& arguments);

} // namespace controls
