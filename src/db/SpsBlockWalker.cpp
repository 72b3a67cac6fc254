#include "db/SpsBlockWalker.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace db {

bool SpsBlockWalker::parseBlockName(const QString& name, SpsKind kind, long long& first, long long& last) {
    // Five digits at least: the names are written with "%05d", so the top blocks have six.
    static const QRegularExpression twoD(QStringLiteral("^2DSPS_(\\d{5,9})_(\\d{5,9})\\.db$"));
    static const QRegularExpression threeD(QStringLiteral("^3DSPS_(\\d{5,9})_(\\d{5,9})\\.db$"));
    const QRegularExpressionMatch match = (kind == SpsKind::TwoD ? twoD : threeD).match(name);
    if (!match.hasMatch()) return false;
    const long long a = match.captured(1).toLongLong();
    const long long b = match.captured(2).toLongLong();
    const long long size = SpsBlockSize(kind);
    // The first id opens a block and the second closes the same block.
    if (a < 1 || (a - 1) % size != 0 || b != a + size - 1) return false;
    // Exactly the name the program gives the block (no extra leading zeros).
    if (name != SpsBlockFileName(kind, int(a))) return false;
    first = a;
    last = b;
    return true;
}

std::vector<SpsFileVisit> SpsBlockWalker::blockFiles(const QString& directory, SpsKind kind) {
    std::vector<SpsFileVisit> files;
    const QDir dir(directory);
    const QStringList pattern = {kind == SpsKind::TwoD ? QStringLiteral("2DSPS_*")
                                                       : QStringLiteral("3DSPS_*")};
    for (const QFileInfo& info : dir.entryInfoList(pattern, QDir::Files | QDir::Hidden | QDir::System)) {
        SpsFileVisit visit;
        if (!info.isFile() || !parseBlockName(info.fileName(), kind, visit.first, visit.last)) continue;
        visit.name = info.fileName();
        visit.path = dir.filePath(info.fileName());
        files.push_back(visit);
    }
    std::sort(files.begin(), files.end(),
              [](const SpsFileVisit& a, const SpsFileVisit& b) { return a.first < b.first; });
    return files;
}

std::vector<SpsFileVisit> SpsBlockWalker::files(const QString& directory, SpsKind kind, bool separated) {
    if (separated) return blockFiles(directory, kind);
    SpsFileVisit united;
    united.name = QString::fromLatin1(kind == SpsKind::TwoD ? kUnitedSps2DName : kUnitedSps3DName);
    united.path = QDir(directory).filePath(united.name);
    united.united = true;
    return {united};
}

} // namespace db
