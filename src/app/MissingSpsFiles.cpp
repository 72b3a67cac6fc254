#include "app/MissingSpsFiles.h"

namespace app {

QString MissingSpsFileEntry(const QString& name, const QString& file) {
    return QStringLiteral("%1: SPS file missing (%2)").arg(name, file);
}

QString LeftAsTheyWere(const QStringList& entries) {
    if (entries.isEmpty()) return QString();
    return QStringLiteral("Not updated, left as they were:\n") + entries.join(QLatin1Char('\n'));
}

QString NothingDeleted(const QString& entry) {
    return entry + QStringLiteral("\nNothing is deleted.");
}

} // namespace app
