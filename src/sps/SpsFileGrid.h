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

// The rows of an SPS text file as a grid: the file's bytes and their decoded text, where each of its lines
// stands in both, and, per row, the line of its record. A row is named by the number of its line in the file,
// every line counted (empty and header lines too), as a text editor and the file checks number them. Cells
// are cut from the line when they are read, each field from the columns the import reads it from; texts put
// into a cell are kept beside it.
class SpsFileRows : public CellTable {
public:
    // letter: 'R' or 'S' for a point file, anything else for a relation file; layout as the caller knows it.
    SpsFileRows(char letter, int layout);

    bool isPointFile() const { return m_point; }
    char letter() const { return m_letter; }
    int layout() const { return m_layout; }

    // Reads the file (UTF-8 when its bytes, a byte-order mark aside, are valid UTF-8, else Windows-1250): the
    // lines whose record (the line without its leading white space, as the checks read it) begins with the
    // letter, or with X for a relation file. Starts progress with title over the file's lines and steps it
    // once per line; on Cancel the rows read so far stay. False with message() when the file cannot be read.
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

    // The file as a save writes it: its byte-order mark, if any; the note padded to 80 characters and ended
    // as the file's first line ends (CR LF when none does); then every line of the file byte for byte with
    // its own line end, except that a removed row's line is left out and, in the record of a row whose
    // fields were changed, the bytes of each changed field are written anew in the layout's width over the
    // columns the import reads it from (a time to the end of the line, so a time that ran past column 80
    // is replaced whole); every other byte of the line (unchanged fields, the columns between them, a tail
    // past column 80 of a record whose time was not changed) stays.
    // New text takes one byte per letter, so a record keeps its byte columns: in a Windows-1250 file and in
    // a file of ASCII bytes alone it is written in Windows-1250 (the code page of the program's data files,
    // which such a file then is); in a UTF-8 file a letter that UTF-8 writes in more than one byte is
    // refused. Fails, before anything is written, with "%d. line: %s=%s > %d" for a cell wider than its
    // field, "%d. line: %s=%s: '%s' cannot be written in the file's code page (Windows-1250)" for a letter
    // the code page lacks, "%d. line: %s=%s: '%s' takes more than one byte in this UTF-8 file and would
    // shift the columns after it", "%d. line: %s=%s would be read back from the file as '%s'" where the
    // program's import would read a written field otherwise, "The saved file would be read as UTF-8 and
    // its letters would change" where the whole file would, or with the layout message when the layout
    // has no record format.
    bool formatFile(const QString& note, QByteArray& bytes, QString& error) const;
    // Saves the grid over the file at path: formatFile(); then, only when the file still holds the bytes
    // read (else error says it was changed on disk; the disk is compared piece by piece, without a second
    // copy of the file), SaveSpsFile(). Any failure leaves the file untouched and no backup, and says why in
    // error. Afterwards the rows are those of the saved file (their numbers move below the note) and no cell
    // is changed.
    bool save(const QString& path, const QString& backupPath, const QString& note, QString& error);

private:
    struct Line {
        // Where its text stands in m_text, and its bytes (the line end not counted) in m_bytes.
        qsizetype offset;
        int length;
        qsizetype byteOffset;
        int byteLength;
        // The bytes of its line end: 2 for CR LF, 1 for CR or LF, 0 for a last line without one.
        std::uint8_t ending;
        // The line of a removed row: a save leaves it out.
        bool dropped;
    };
    struct Row {
        // The index of its line, and where its record begins within it.
        int line;
        int indent;
    };
    // Splits the file's bytes into lines, decodes them and takes the rows among them.
    void parse(QByteArray bytes, platform::Progress* progress, const QString& title);
    // Whether new text is written in UTF-8 (a file holding UTF-8 letters or beginning with the UTF-8 mark)
    // or in Windows-1250.
    bool writesUtf8() const { return m_utf8 && (!m_ascii || m_bodyStart > 0); }
    QByteArray encode(QStringView text) const;
    // Whether the file on disk at path holds the bytes read, compared piece by piece.
    bool unchangedOnDisk(const QString& path, QString& error) const;
    QStringView line(int row) const {
        const Row& r = m_rows[std::size_t(row)];
        const Line& l = m_lines[std::size_t(r.line)];
        return QStringView(m_text).mid(l.offset + r.indent, l.length - r.indent);
    }
    QStringView field(int row, int column) const;
    QStringView number(std::int64_t value, bool dot) const;
    // The text put into a field of the row when it differs from the field as its line reads; else null.
    const QString* changedField(int row, int field) const;
    // Whether a put text differs from a written field of the row as its line reads.
    bool changed(int row) const;
    // The bytes of a row's record (its line after the leading blanks) with its changed fields written
    // anew; false with error as formatFile() says.
    bool formatRecord(int row, QByteArray& record, QString& error) const;

    bool m_point;
    char m_letter;
    int m_layout;
    int m_columns;
    // The file as read (or as last saved), its encoding, and where its text begins after a byte-order mark.
    QByteArray m_bytes;
    bool m_utf8 = true;
    // No byte of the file's body is above 127.
    bool m_ascii = true;
    qsizetype m_bodyStart = 0;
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

// Saves bytes as the file at path behind a backup: what the person opened there (the file, or a link,
// whose target elsewhere is never written) is renamed to backupPath, and the new file, made whole beside
// it, takes its name with its mode. A read-only file in a writable folder is saved. Any failure leaves the
// file at path as it was with neither backup nor temporary file, and says why in error.
bool SaveSpsFile(const QString& path, const QString& backupPath, const QByteArray& bytes, QString& error);

} // namespace sps
