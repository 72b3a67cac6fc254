/*
 * Cleans the R, S and X files one at a time, finds the layout they share and derives companion
 * extensions. Cleaning turns a CleanOutcome into list text or a message, and detection does not
 * look at that result, so the order of the two is up to the caller. The extension helper works on
 * text alone.
 */
#include "sps/SpsTriple.h"

#include "sps/CleanTextFile.h"
#include "sps/SpsLayout.h"

namespace sps {

SpsTripleClean CleanSpsTripleFile(const QString& path, char letter) {
    const CleanOutcome outcome = CleanTextFile(path);
    SpsTripleClean clean;
    clean.result = outcome.result;
    // The two named codes are tested before the count, so the last branch sees only a removed byte
    // count; with 0 both strings stay empty.
    if (outcome.result == CLEAN_TAB_FOUND)
        clean.text = QStringLiteral("tab found in %1").arg(QLatin1Char(letter));
    else if (outcome.result == CLEAN_FAILED)
        clean.message = outcome.message;
    else if (outcome.result > 0)
        clean.text = QStringLiteral("%1 dirty character are removed from %2 file")
                         .arg(outcome.result)
                         .arg(QLatin1Char(letter));
    return clean;
}

int DetectSpsTripleLayout(const SpsTriplePaths& paths) {
    const int r = DetectSpsLayout(paths.receiver, SPS_RECEIVER_RECORD).layout;
    if (r == SPS_VERSION_UNKNOWN) return SPS_VERSION_UNKNOWN;
    const int s = DetectSpsLayout(paths.source, SPS_SOURCE_RECORD).layout;
    if (s == SPS_VERSION_UNKNOWN) return SPS_VERSION_UNKNOWN;
    const int x = DetectSpsLayout(paths.relation, SPS_RELATION_RECORD).layout;
    return (r == s && s == x) ? r : SPS_VERSION_UNKNOWN;
}

QString SwapSpsExtensionLetter(const QString& extension, char from, char to) {
    const QChar upperFrom = QChar(QLatin1Char(from)).toUpper();
    const QChar lowerFrom = QChar(QLatin1Char(from)).toLower();
    const QChar upperTo = QChar(QLatin1Char(to)).toUpper();
    const QChar lowerTo = QChar(QLatin1Char(to)).toLower();
    QString out = extension;
    // One pass tests each character once, so a letter just swapped is not swapped again.
    for (QChar& c : out) {
        if (c == upperFrom)
            c = upperTo;
        else if (c == lowerFrom)
            c = lowerTo;
    }
    return out;
}

} // namespace sps
