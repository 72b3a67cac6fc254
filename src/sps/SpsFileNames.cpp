/*
 * Works on the name alone: the result carries no folder, so the caller has to add one.
 */
#include "sps/SpsFileNames.h"

#include <QFileInfo>

namespace sps {

QString companionName(const QFileInfo& info, char letter) {
    const QString suffix = info.suffix();
    if (suffix.isEmpty()) return info.fileName() + QLatin1Char('.') + QLatin1Char(letter);
    const QChar first = suffix.at(0);
    // A digit counts as upper case: x.1 with 'S' gives x.S.
    const QChar replaced =
        first.isLower() ? QChar(QLatin1Char(letter)).toLower() : QChar(QLatin1Char(letter));
    return info.completeBaseName() + QLatin1Char('.') + replaced + suffix.mid(1);
}

} // namespace sps
