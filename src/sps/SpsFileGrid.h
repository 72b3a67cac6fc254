#pragma once

#include "db/CellTable.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace platform {
class Progress;
}

namespace sps {

// One column of the SPS text-file grid.
struct SpsGridColumn {
    const char* heading;
    int format; // LVCFMT_LEFT or LVCFMT_RIGHT
    int width;
    unsigned flags; // LCX_COL_NUMERIC or LCX_COL_TEXT
};
std::span<const SpsGridColumn> spsPointGridColumns();
std::span<const SpsGridColumn> spsRelationGridColumns();

// The grid columns before the record's fields.
enum : int { GC_LINE_NUMBER = 0, GC_LENGTH = 1, GC_FIRST = 2, GC_FIELDS = 3, GC_FIELD_COUNT = 14 };
// The computed number of receivers of a relation grid.
constexpr int GC_RPOINTS = GC_FIELDS + GC_FIELD_COUNT;

// The rows of an SPS text file as a grid: the decoded text of the whole file and, per row, where its line
// stands. Cells are cut from the line when they are read; texts put into a cell are kept beside it.
class SpsFileRows : public CellTable {
public:
    // letter: 'R' or 'S' for a point file, anything else for a relation file; layout as the caller knows it.
    SpsFileRows(char letter, int layout);

    bool isPointFile() const { return m_point; }
    char letter() const { return m_letter; }
    int layout() const { return m_layout; }

    // Reads the file (UTF-8, else Windows-1250): the point rows of the letter, or the X records after the
    // leading H lines. Starts progress with title over the file's lines and steps it once per line; on
    // Cancel the rows read so far stay. False with message() when the file cannot be read.
    bool load(const QString& path, platform::Progress* progress, const QString& title);
    const QString& message() const { return m_message; }

    int rowCount() const override { return int(m_rows.size()); }
    int columnCount() const override { return m_columns; }
    // A computed number stays valid for the next 63 reads of computed cells; other cells until the grid
    // changes.
    QStringView cell(int row, int column) const override;
    void setCell(int row, int column, const QString& text) override;
    void removeRow(int row);

    // The records the grid saves, one per row in file order, each "letter + fields" in the layout's
    // widths; fails with "%d. line: %s=%s > %d" for a cell wider than its field, or with the layout
    // message when the layout has no record format.
    bool formatRecords(std::vector<QString>& records, QString& error) const;

private:
    struct Row {
        qsizetype offset;
        int length;
        int ordinal;
    };
    QStringView line(int row) const {
        const Row& r = m_rows[std::size_t(row)];
        return QStringView(m_text).mid(r.offset, r.length);
    }
    QStringView field(int row, int column) const;
    QStringView number(std::int64_t value, bool dot) const;

    bool m_point;
    char m_letter;
    int m_layout;
    int m_columns;
    QString m_text;
    std::vector<Row> m_rows;
    std::unordered_map<std::uint64_t, QString> m_put;
    mutable std::array<QString, 64> m_scratch;
    mutable unsigned m_nextScratch = 0;
    QString m_message;
};

// The first free backup name of a file: "<name>(0).<ext>", "<name>(1).<ext>", ...
QString spsBackupPath(const QString& path);

// Saves records over the file at path: the note padded to 80 characters, the file's leading H lines as
// they stand on disk now, then the records, Windows-1250 with CR LF. The new file is written under a
// temporary name in the same folder, the old one renamed to backupPath, and the new one given the old name;
// any failure leaves the original untouched with neither backup nor temporary file, and says why in error.
bool SaveSpsFile(const QString& path, const QString& backupPath, const QString& note,
                 const std::vector<QString>& records, QString& error);

} // namespace sps
