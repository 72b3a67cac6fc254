#pragma once

#include "db/ListedRow.h"
#include "db/RowEdit.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

class CSqliteDB;

namespace db {

// One row as an editor opened on it: its columns' stored values, read by rowid from the file, and the texts
// the editor showed for them. Writing back sends only the columns whose text the person changed, through
// WriteRowEdit, so what another program stored in the other columns stays.
class EditedRow {
public:
    // A column and the text the person left in it.
    using TypedValues = std::vector<std::pair<QString, QString>>;
    enum class Read { Found, Gone, Failed };

    // Reads columns of the row of rowid in table (names from the program's schema). A write that finds the
    // row deleted or changed since names who did it (RowEditOutcome::writers).
    Read read(CSqliteDB& db, const QString& table, std::int64_t rowid, const QStringList& columns);
    const QString& errorText() const { return m_errorText; }
    bool isRead() const { return !m_values.empty(); }
    std::int64_t rowid() const { return m_rowid; }
    // The stored values of the columns, in their order (empty until a read found the row).
    const std::vector<SqlValue>& values() const { return m_values; }

    // The stored value of column as the editor shows it: the engine's text, NULL as empty.
    QString text(const QString& column) const;
    // The edits of typed: the columns whose text differs from the text shown at opening (or written by the
    // editor since), each given as typed; the column turns it into what it stores. A text that is the shown
    // one as a text control gives it back (AsTextControlGivesBack: line ends, line and paragraph
    // separators, no-break spaces) is unchanged.
    std::vector<ColumnEdit> edits(const TypedValues& typed) const;
    // The fills of defaults: each column the row was read empty in (NULL or '') and that typed leaves as
    // shown, with the value the editor put in for it (a country's first projection). A default is not the
    // person's edit: WriteRowEdit stores it only where the file still holds nothing there.
    std::vector<ColumnEdit> fills(const TypedValues& typed, const TypedValues& defaults) const;
    // Writes edits(typed) and fills(typed, defaults); once written, they count as the stored values. After
    // ChangedElsewhere the other program's values count as the stored ones: the person, told which, may
    // write theirs over them with a second OK. A default the file already held another value for is left
    // out, and that value counts as the stored one (RowEditOutcome::keptColumns).
    RowEditOutcome write(CSqliteDB& db, const TypedValues& typed, const TypedValues& defaults = {});

    // A value the editor wrote to column itself while it was open (a picker that writes at once): it is
    // part of this edit, not another user's change, so the row is compared against it from now on, and a
    // refusal says that it is stored (ownWrites).
    void wrote(const QString& column, const SqlValue& value);
    // What wrote() recorded since the row was read: each column with its value before and the one written.
    const std::vector<ColumnEdit>& ownWrites() const { return m_ownWrites; }
    // When the row was read (taken just before the read).
    const ListingMark& readAt() const { return m_readAt; }

private:
    int indexOf(const QString& column) const;

    QString m_table;
    std::int64_t m_rowid = 0;
    QStringList m_columns;
    std::vector<SqlValue> m_values;
    QStringList m_shown;
    std::vector<ColumnEdit> m_ownWrites;
    QString m_errorText;
    // When the values compared against were read: a row found otherwise at the write is another program's
    // doing only where another connection wrote the file since.
    ListingMark m_readAt;
};

// "Not written: column 'value', ...": the person's values that a refused write did not store, so that
// the message keeps them; "Not written: what" (the row) where none is known.
QString NotWrittenText(const QString& what, const std::vector<ColumnEdit>& edits);

} // namespace db
