#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringView>

namespace controls {

// A report for the text editor being written: UTF-8, every "\n" written as CR LF. Data files for other
// programs take Windows-1250 instead ('?' for a character the code page lacks).
enum class FileEncoding { Utf8, Windows1250 };

class ReportFile {
public:
    explicit ReportFile(const QString& path, FileEncoding encoding = FileEncoding::Utf8);
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Creates or empties the file for writing.
    bool open();
    // Opens the file for writing at its end (created when missing).
    bool openForAppend();
    // The C library's text of why the last open failed.
    QString errorString() const { return m_errorString; }

    QString path() const { return m_file.fileName(); }
    bool isOpen() const { return m_file.isOpen(); }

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

    // Flushes and closes; false when a write failed on the way.
    bool close();
    bool hasWriteError() const { return m_writeError; }

private:
    bool openWith(QIODevice::OpenMode mode);

    QFile m_file;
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
