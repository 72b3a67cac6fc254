#pragma once

#include "sps/SpsLayout.h"

#include <QString>

#include <functional>
#include <string_view>

class CSqliteDB;

namespace sps {

// What the loaders of one line or swath share: the connection, the key values every row carries, and the
// caller's questions and progress.
struct SpsLoadContext {
    CSqliteDB* db = nullptr;
    // Where db reaches the SPS tables ("sps" inside a unit with the main database), and the name of the
    // SPS database that insert failures begin with.
    QString schema = QStringLiteral("main");
    QString database = QStringLiteral("sps2D");
    // aproject_id ("0" for 2D lines) and id (the alines or swathes rowid) of every row.
    QString aprojectId;
    QString id;
    // 2 (every line name stored as 100) or 3.
    int dimension = 2;
    int layout = 0;
    // Asked when no field record number of the X file holds an 8 or 9; true converts them from octal.
    std::function<bool()> askOctal;
    // Called every 1000 records; false cancels the load.
    std::function<bool()> tick;
};

// The outcome of a load: 1 when the end of the file was reached, 0 after an error (message says what),
// -1 when the caller's tick cancelled it.
struct SpsLoadResult {
    int result = 0;
    QString message;
    long long records = 0;
    // The line the message names; none when it names no line.
    SpsFileLine faultLine;
};

// The message asked before octal field record numbers are converted.
QString octalQuestion();

// Loads an R ('R') or S ('S') file into receivers or sources; only the R file's H lines go to headers.
// Lines of another letter are skipped.
SpsLoadResult LoadSpsPointFile(const QString& path, char letter, const SpsLoadContext& context);
// Stores one H line in headers: from code page 852 (or as UTF-8 text when it is valid UTF-8), apostrophes
// as blanks. Empty message on success.
QString InsertSpsHeader(std::string_view line, const SpsLoadContext& context);
// Loads an X file into relations, after a first pass that tests every record's shape and decides on octal
// field record numbers.
SpsLoadResult LoadSpsRelationFile(const QString& path, const SpsLoadContext& context);

} // namespace sps
