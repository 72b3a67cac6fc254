#pragma once

#include <QString>

namespace sps {

// The R, S and X files of one line or swath, by full path.
struct SpsTriplePaths {
    QString receiver;
    QString source;
    QString relation;
};

// What cleaning one file of a triple did, in the words the import lists show.
struct SpsTripleClean {
    // CleanTextFile's result: the removed byte count, CLEAN_TAB_FOUND or CLEAN_FAILED.
    int result = 0;
    // "tab found in R", "%d dirty character are removed from R file" or empty.
    QString text;
    // The cleaner's message when the file could not be cleaned.
    QString message;
};

// Cleans one file of a triple in place; letter is 'R', 'S' or 'X'.
SpsTripleClean CleanSpsTripleFile(const QString& path, char letter);

// The layout the three files agree on: the R file's, then (only when found) the S file's, then the X
// file's; SPS_VERSION_UNKNOWN when one is not found or they differ.
int DetectSpsTripleLayout(const SpsTriplePaths& paths);

// A 2D companion extension: every upper-case from letter turned into the upper-case to letter, every
// lower-case one into the lower-case one ("r" gives "s", "R1" gives "S1").
QString SwapSpsExtensionLetter(const QString& extension, char from, char to);

} // namespace sps
