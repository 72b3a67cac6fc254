#pragma once

#include "db/CellTable.h"

#include <QByteArray>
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

// The rows of an SPS text file as a grid: the decoded text of the whole file, where each of its lines
// stands, and, per row, the line of its record. A row is named by the number of its line in the file, every
// line counted (empty and header lines too), as a text editor and the file checks number them. Cells are cut
// from the line when they are read; texts put into a cell are kept beside it.
class SpsFileRows : public CellTable {
public:
    // letter: 'R' or 'S' for a point file, anything else for a relation file; layout as the caller knows it.
    SpsFileRows(char letter, int layout);

    bool isPointFile() const { return m_point; }
    char letter() const { return m_letter; }
    int layout() const { return m_layout; }

    // Reads the file (UTF-8, else Windows-1250): the lines whose record (the line without its leading
    // white space, as the checks read it) begins with the letter, or with X for a relation file. Starts
    // progress with title over the file's lines and steps it once per line; on Cancel the rows read so far
    // stay. False with message() when the file cannot be read.
    bool load(const QString& path, platform::Progress* progress, const QString& title);
    const QString& message() const { return m_message; }

    int rowCount() const override { return int(m_rows.size()); }
    int columnCount() const override { return m_columns; }
    // A computed number stays valid for the next 63 reads of computed cells; other cells until the grid
    // changes.
    QStringView cell(int row, int column) const override;
    void setCell(int row, int column, const QString& text) override;
    // Takes the row out of the grid; a save leaves its line out of the file.
    void removeRow(int row);

    // The number of a row's line in the file (1 for the first line).
    int lineNumber(int row) const;
    // The row of the record on a line of the file; -1 when that line is no row.
    int rowOfLine(int lineNumber) const;

    // The file as a save writes it, Windows-1250 with CR LF: the note padded to 80 characters, then every
    // line of the file as read, except that a removed row's line is left out and the record of a row whose
    // fields were changed is written anew from its cells, "letter + fields" in the layout's widths. Fails
    // with "%d. line: %s=%s > %d" for a cell wider than its field, or with the layout message when the
    // layout has no record format.
    bool formatFile(const QString& note, QByteArray& bytes, QString& error) const;
    // Saves the grid over the file at path: formatFile(), the file as it stands on disk copied to
    // backupPath, then the new file written, each file whole. Any failure leaves the file untouched and no
    // backup, and says why in error. Afterwards the rows are those of the saved file (their numbers move
    // below the note) and no cell is changed.
    bool save(const QString& path, const QString& backupPath, const QString& note, QString& error);

private:
    struct Line {
        qsizetype offset;
        int length;
        // The line of a removed row: a save leaves it out.
        bool dropped;
    };
    struct Row {
        // The index of its line, and where its record begins within it.
        int line;
        int indent;
    };
    // Splits text into lines and takes the rows among them.
    void parse(QString text, platform::Progress* progress, const QString& title);
    QStringView line(int row) const {
        const Row& r = m_rows[std::size_t(row)];
        const Line& l = m_lines[std::size_t(r.line)];
        return QStringView(m_text).mid(l.offset + r.indent, l.length - r.indent);
    }
    QStringView field(int row, int column) const;
    QStringView number(std::int64_t value, bool dot) const;
    // Whether a put text differs from a written field of the row as its line reads.
    bool changed(int row) const;
    // The record of a row from its cells; false with error as formatFile() says.
    bool formatRecord(int row, QString& record, QString& error) const;

    bool m_point;
    char m_letter;
    int m_layout;
    int m_columns;
    QString m_text;
    std::vector<Line> m_lines;
    std::vector<Row> m_rows;
    std::unordered_map<std::uint64_t, QString> m_put;
    mutable std::array<QString, 64> m_scratch;
    mutable unsigned m_nextScratch = 0;
    QString m_message;
};

// The first free backup name of a file: "<name>(0).<ext>", "<name>(1).<ext>", ...
QString spsBackupPath(const QString& path);

// Writes bytes over the file at path behind a backup: the file as it stands on disk is copied to
// backupPath, then bytes replace the file, each file written whole. Any failure leaves the original
// untouched with neither backup nor temporary file, and says why in error.
bool SaveSpsFile(const QString& path, const QString& backupPath, const QByteArray& bytes, QString& error);

} // namespace sps
