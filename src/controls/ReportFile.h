#pragma once

#include "platform/WholeFile.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>

namespace controls {

// A report for the text editor being written: UTF-8, every "\n" written as CR LF. Data files for other
// programs take Windows-1250 instead ('?' for a character the code page lacks).
enum class FileEncoding { Utf8, Windows1250 };

// It is written whole or not at all (platform::WholeFile): until close() the old file stands as it was.
class ReportFile {
public:
    explicit ReportFile(const QString& path, FileEncoding encoding = FileEncoding::Utf8);
    // A report still open is closed, as a report dropped on an early return always was: what was written
    // so far replaces the old file whole, or the old file stays when that fails.
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Starts the report; the old file is replaced only when close() succeeds.
    bool open();
    // Starts the report with the old file's content (none when missing), so that what is written goes
    // after it; the file is still replaced whole at close().
    bool openForAppend();
    // The system's reason why the last open or close failed.
    QString errorString() const { return m_errorString; }

    QString path() const { return m_path; }
    bool isOpen() const { return m_file && m_file->isOpen(); }

    void write(QStringView text);
    ReportFile& operator<<(QStringView text) {
        write(text);
        return *this;
    }
    ReportFile& operator<<(const QString& text) {
        write(text);
        return *this;
    }
    ReportFile& operator<<(const char* text) {
        write(QString::fromUtf8(text));
        return *this;
    }

    // Bytes already in the file's encoding and with their CR LF line ends, written as they are.
    void writeRaw(QByteArrayView bytes);
    FileEncoding encoding() const { return m_encoding; }

    // Flushes, syncs and gives the report its name; false, with errorString(), when anything failed on
    // the way: the old file then stays as it was and no part of the report is left.
    bool close();
    bool hasWriteError() const { return m_writeError; }
    // Drops what was written: the old file stays as it was (a cancelled data file).
    void discard();

private:
    bool start(bool keepOldContent);

    QString m_path;
    std::unique_ptr<platform::WholeFile> m_file;
    FileEncoding m_encoding = FileEncoding::Utf8;
    QString m_errorString;
    bool m_writeError = false;
};

// The name a report file gets in the working directory: '/' and '\\' become '_', so that a name made
// from an object's name stays one file name.
QString CleanReportFileName(const QString& fileName);

// "%*s\n" of a header line: right-aligned in 40 + half its length characters, so that it is centred on
// column 40 (a line longer than 80 characters stands as it is).
QString CentredLine(const QString& line);

// The header of a listing: the title, "Listing date: %s", "zelmor v. %s" and the database line centred
// on column 40, then two empty lines. Without a title, only the database line and the empty lines.
QString FormatListingHeader(const QString& title, const QString& nowDateTime, const QString& version,
                            const QString& database, const QString& dbModificationTime);

} // namespace controls
