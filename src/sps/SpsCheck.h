#pragma once

#include "sps/SpsLayout.h"

#include <QString>

#include <string_view>

namespace sps {

// Tests the R, S and X files of one line or swath line by line and stops each file at its first faulty
// line, keeping the message and the trimmed line for the caller to show. A message's first line is the
// reason: the file's letter, the line's number within the file and what is wrong (lists show that line);
// the file's path follows.
class CSpsCheck {
public:
    // 1 when every line of the point file passes, 0 at the first faulty line (or when the file cannot be
    // read: the message names the file and the line is empty).
    int CheckPointFile(const QString& path, int layout, char letter);
    int CheckPointFile(const QString& path, int layout, char letter, QString& message, QString& line);
    // The same for a relation (X) file.
    int CheckRelationFile(const QString& path, int layout);
    int CheckRelationFile(const QString& path, int layout, QString& message, QString& line);
    // Checks all three files; 1 only when all pass. The message and line kept are those of the last file
    // that failed, in the order R, S, X.
    int CheckFiles(const QString& rPath, const QString& sPath, const QString& xPath, int layout);
    int CheckFiles(const QString& rPath, const QString& sPath, const QString& xPath, int layout,
                   QString& message, QString& line);

    // The text of one point or relation line's first fault, or empty; number is the line's number within
    // its file.
    static QString pointLineFault(std::string_view trimmed, int number, int layout, char letter);
    static QString relationLineFault(std::string_view trimmed, int number, int layout, QString* notice);
    // The fault of a record's fields: a required field that is blank, or a number field that is not a
    // number; empty when there is none. The loaders refuse such records with the same text.
    static QString pointFieldFault(std::string_view trimmed, int number, int layout, char letter);
    static QString relationFieldFault(std::string_view trimmed, int number, int layout);
    // A fault of a file: the one-line reason, then the file's path.
    static QString inFile(const QString& path, const QString& reason);
    // A file the check could not read: "R file can not be read", then the reader's message.
    static QString unreadable(char letter, const QString& readerMessage);

    // The message and the offending line of the last failed check.
    QString m_message;
    QString m_line;
    // Where that line stands; none when no line failed (or the file could not be read).
    SpsFileLine m_faultLine;
    // A message the window shows besides the check's own: "Wrong spsversion number!" when a relation
    // file was checked under a layout other than 1 or 2.
    QString m_notice;
    // Set when the last failure was a file that could not be read.
    bool m_fileError = false;

private:
    template <typename Fault> int checkFile(const QString& path, char letter, Fault&& fault);
};

} // namespace sps
