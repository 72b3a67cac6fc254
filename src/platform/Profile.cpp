/*
 * Reads and writes persistent settings under "section/key" names. Each call opens its own
 * QSettings on the same store, so no object is kept between calls. Both write methods go through
 * syncWrite, which skips unchanged values; writes and removals report whether QSettings met an
 * error.
 */
#include "platform/Profile.h"

#include <QSettings>

namespace platform {

namespace {

QString fullKey(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

bool syncWrite(const QString& section, const QString& key, const QVariant& value) {
    QSettings settings(QStringLiteral("zelmor"), QStringLiteral("zelmor"));
    const QString name = fullKey(section, key);
    // A value that is already stored is not written again: every write rewrites and syncs the whole file.
    // Read from the file it is a text; written earlier by this process it may still be the number.
    const QVariant stored = settings.value(name);
    // Compared as text, so a stored "5" matches the int 5. The type test keeps out other kinds: a
    // stored list of several items has an empty toString() and would pass for an empty string.
    if (stored.isValid() && (stored.typeId() == QMetaType::QString || stored.typeId() == QMetaType::Int) &&
        stored.toString() == value.toString())
        return settings.status() == QSettings::NoError;
    settings.setValue(name, value);
    // Syncing first lets status() tell of a failure to write the file.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace

int Profile::getInt(const QString& section, const QString& key, int defaultValue) {
    QSettings settings(QStringLiteral("zelmor"), QStringLiteral("zelmor"));
    const QVariant v = settings.value(fullKey(section, key));
    if (!v.isValid()) return defaultValue;
    bool ok = false;
    // Base 0 follows the prefix: "0x1F" gives 31 and "010" gives 8. Text that is no whole number,
    // or overflows int, gives the default.
    const int value = v.toString().trimmed().toInt(&ok, 0);
    return ok ? value : defaultValue;
}

QString Profile::getString(const QString& section, const QString& key, const QString& defaultValue) {
    QSettings settings(QStringLiteral("zelmor"), QStringLiteral("zelmor"));
    const QVariant v = settings.value(fullKey(section, key));
    // A stored empty string is returned as it is; the default stands in only for an absent key.
    return v.isValid() ? v.toString() : defaultValue;
}

bool Profile::contains(const QString& section, const QString& key) {
    QSettings settings(QStringLiteral("zelmor"), QStringLiteral("zelmor"));
    return settings.contains(fullKey(section, key));
}

bool Profile::writeInt(const QString& section, const QString& key, int value) {
    return syncWrite(section, key, value);
}

bool Profile::writeString(const QString& section, const QString& key, const QString& value) {
    return syncWrite(section, key, value);
}

bool Profile::remove(const QString& section, const QString& key) {
    QSettings settings(QStringLiteral("zelmor"), QStringLiteral("zelmor"));
    // QSettings also removes any keys nested below this name; removing an absent key is no error.
    settings.remove(fullKey(section, key));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString Profile::fileName() {
    QSettings settings(QStringLiteral("zelmor"), QStringLiteral("zelmor"));
    return settings.fileName();
}

} // namespace platform
