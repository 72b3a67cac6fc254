#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// The program's persistent settings: sections "Settings" and "Workspace" of QSettings("zelmor", "zelmor").
// Every write is synced to disk at once, so a crash loses nothing that was written.
class Profile {
public:
    static constexpr const char* kSettings = "Settings";
    static constexpr const char* kWorkspace = "Workspace";

    static int getInt(const QString& section, const QString& key, int defaultValue);
    static QString getString(const QString& section, const QString& key, const QString& defaultValue = {});
    static bool contains(const QString& section, const QString& key);
    static bool writeInt(const QString& section, const QString& key, int value);
    static bool writeString(const QString& section, const QString& key, const QString& value);
    static bool remove(const QString& section, const QString& key);

    // Settings section shorthands.
    static int settingInt(const QString& key, int defaultValue) { return getInt(kSettings, key, defaultValue); }
    static QString settingString(const QString& key, const QString& defaultValue = {}) {
        return getString(kSettings, key, defaultValue);
    }
    static bool writeSettingInt(const QString& key, int value) { return writeInt(kSettings, key, value); }
    static bool writeSettingString(const QString& key, const QString& value) {
        return writeString(kSettings, key, value);
    }

    // Path of the file behind the settings (for messages and tests).
    static QString fileName();
};

} // namespace platform
