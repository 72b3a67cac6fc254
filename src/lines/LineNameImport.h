#pragma once

#include "db/CellTable.h"
#include "db/ListedRow.h"
#include "lines/WriteResult.h"
#include "platform/Result.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

class CSqliteDB;
class Statement;

namespace lines {

// Creates processed lines from a text file of line names: the first word of each non-empty row names a
// line; names not yet stored under the chosen references are proposed, and the checked ones are inserted
// in one transaction, each name once.
class LineNameImport {
public:
    enum Column : int {
        ColLine,       // the name
        ColInDatabase, // number of matching lines
        ColAction,     // "insert" or "skip"
        ColStatus,     // "completed" once inserted
        ColumnCount
    };
    static inline const QString kInsert = QStringLiteral("insert");
    static inline const QString kSkip = QStringLiteral("skip");
    static inline const QString kCompleted = QStringLiteral("completed");

    explicit LineNameImport(CSqliteDB& db);

    void setProjectId(const QString& id) { m_projectId = id; }
    const QString& projectId() const { return m_projectId; }
    bool projectMode() const { return !m_projectId.isEmpty(); }
    // Project mode: the project's name, number, references and year (the number's first 4 characters).
    platform::Status loadProject();
    const QString& projectName() const { return m_project; }
    const QString& projectNumber() const { return m_projectNumber; }
    const QString& year() const { return m_year; }

    void setCountryId(const QString& id) { m_countryId = id; }
    void setClientId(const QString& id) { m_clientId = id; }
    void setProjectionId(const QString& id) { m_projectionId = id; }
    const QString& countryId() const { return m_countryId; }
    const QString& clientId() const { return m_clientId; }
    const QString& projectionId() const { return m_projectionId; }
    bool referencesChosen() const;

    // The first word (ended by a blank or a tab) of every row that is not empty once trimmed. cut, when
    // given, gets "<row> → <name>" for every row that held more than its name.
    static QStringList namesOf(QByteArrayView bytes, QStringList* cut = nullptr);
    // The rows of the last file read that held a blank, with the name taken from each ("HU 87-12 → HU").
    const QStringList& cutRows() const { return m_cut; }
    // What the dialog says of those rows after reading fileName; empty when there are none.
    QString cutRowsMessage(const QString& fileName) const;

    // Replaces the list with the names of the file and looks each up. A failed lookup returns its message
    // and leaves the rows not yet looked up with empty columns, which cannot be checked.
    platform::Status readFile(const QString& path);
    platform::Status readContents(QByteArrayView bytes);
    // Empties the list (the references changed: the counts no longer hold).
    void clear();

    const CellTable& table() const { return m_table; }
    int rowCount() const { return m_table.rowCount(); }
    QString cell(int row, int column) const { return m_table.cell(row, column).toString(); }
    bool isChecked(int row) const { return m_checked[std::size_t(row)] != 0; }
    // Only a name found 0 times can be checked; the action follows. Returns the state afterwards.
    bool setChecked(int row, bool checked);
    bool canExecute() const;

    // Inserts the checked names (in the given order of rows, else list order) in one transaction; a name
    // met again is not inserted twice. Afterwards the inserted rows read "completed" and every row of an
    // inserted name is counted again and unchecked.
    // A name stored since the reading is counted again inside the write and not inserted: the result's
    // skipped names it (skippedBy, who wrote since the reading), and its row shows the count now stored.
    WriteResult execute(const std::vector<int>& order = {});
    // What the window says of the names skipped that way: stored by another user.
    static QString skippedMessage(const QStringList& names);
    // The same worded by who wrote the file since the reading (WriteResult::skippedBy): another user only
    // where another connection wrote it.
    static QString skippedMessage(const WriteResult& result);

private:
    // The count of stored lines of a name under the chosen references, and its values.
    QString countSql() const;
    void bindCount(Statement& count, const QString& name) const;
    platform::Status lookUp();

    CSqliteDB& m_db;
    // Taken before the names were looked up: a name found stored since is another user's only where
    // another connection wrote the file meanwhile.
    db::ListingMark m_lookedUpAt;
    QString m_projectId;
    QString m_project;
    QString m_projectNumber;
    QString m_year;
    QString m_countryId;
    QString m_clientId;
    QString m_projectionId;
    StringCellTable m_table{ColumnCount};
    std::vector<char> m_checked;
    QStringList m_cut;
};

} // namespace lines
