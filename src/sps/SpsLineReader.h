#pragma once

#include <QFile>
#include <QString>

#include <string_view>
#include <vector>

namespace sps {

// Reads a text file line by line as bytes, in 64 KiB blocks; CR LF, LF and CR all end a line, and a last
// line without a line end is read too.
class SpsLineReader {
public:
    explicit SpsLineReader(const QString& path);

    // False with message() set when the file cannot be opened.
    bool open();
    // The next line without its line end; false at the end of the file or after a read error.
    bool next(std::string_view& line);
    // Set after a read error; message() says which file.
    bool failed() const { return m_failed; }
    const QString& message() const { return m_message; }

private:
    bool fill();

    QFile m_file;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    bool m_failed = false;
    // The last line ended with a CR at the end of the buffer: a LF that follows belongs to it.
    bool m_skipLf = false;
    QString m_message;
};

// "%s file can not be opened!\n%s" (the path, the system's text for the error).
QString fileOpenMessage(const QString& path, const QString& reason);
// "%s file can not be read!\n%s" (the path, the system's text for the error).
QString fileReadMessage(const QString& path, const QString& reason);

} // namespace sps
