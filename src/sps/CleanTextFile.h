#pragma once

#include <QString>

class QIODevice;

namespace sps {

// Result codes of the cleaning beside the count of removed bytes.
enum : int {
    CLEAN_FAILED = -1,
    CLEAN_TAB_FOUND = -2,
};

// Copies input to output without the bytes that upset SPS columns and returns how many were removed:
// byte-order marks at the start, control bytes other than the line ends, and the first CR of a CR CR LF.
// A TAB gives CLEAN_TAB_FOUND at once; a read or write error gives CLEAN_FAILED with "Read error!" or
// "Write error!" in message. DEL and bytes from 128 up are kept.
int StripControlChars(QIODevice& output, QIODevice& input, QString* message = nullptr);

// The outcome of cleaning one file in place.
struct CleanOutcome {
    // The removed byte count (0: the file is unchanged and has no backup), CLEAN_TAB_FOUND (the file is
    // unchanged) or CLEAN_FAILED (the file is unchanged; message says why).
    int result = 0;
    QString message;
    // The file that keeps the unchanged bytes, when something was removed.
    QString backupPath;
};

// Cleans the file in place through a work file of its own in the same folder. When bytes were removed,
// the unchanged file is kept as "<name>_original.<ext>" beside it, or under the first free
// "<name>_original(<n>).<ext>" when that name is taken.
CleanOutcome CleanTextFile(const QString& path);

// The first free backup name of a file: "<name>_original.<ext>", then "<name>_original(0).<ext>", ...
QString freeBackupPath(const QString& path);

} // namespace sps
