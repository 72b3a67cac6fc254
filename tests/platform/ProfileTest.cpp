/*
 * Stores numbers and text in a persistent settings store, reads them back through typed getters,
 * then checks the settings file for the same entries.
 */
#include "platform/Profile.h"
#include "support/Printers.h"
#include "support/SettingGuard.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

using platform::Profile;

TEST(Profile, DefaultsAndSyncedWrites) {
    const support::SettingGuard port("Settings", "net_port");
    const support::SettingGuard folder("Settings", "workingDirectory");
    const support::SettingGuard look("Workspace", "ApplicationLook");
    const support::SettingGuard badNumber("Settings", "badNumber");
    // This key is not written in the test, so the result has to be the caller's fallback.
    EXPECT_EQ(Profile::getInt("Settings", "neverWritten", 1278), 1278);
    EXPECT_EQ(Profile::getString("Settings", "neverWrittenText", "dflt"), QStringLiteral("dflt"));

    ASSERT_TRUE(Profile::writeInt("Settings", "net_port", 4242));
    // The space and the ő, which Latin-1 lacks, would expose a path split or narrowed on its way
    // through the store.
    ASSERT_TRUE(Profile::writeString("Settings", "workingDirectory", "/tmp/work dir/ő"));
    ASSERT_TRUE(Profile::writeInt("Workspace", "ApplicationLook", 206));
    EXPECT_EQ(Profile::getInt("Settings", "net_port", 0), 4242);
    EXPECT_EQ(Profile::settingString("workingDirectory"), QStringLiteral("/tmp/work dir/ő"));
    EXPECT_EQ(Profile::getInt("Workspace", "ApplicationLook", 0), 206);

    // Written through to the file at once.
    QFile file(Profile::fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << Profile::fileName().toStdString();
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.contains("[Settings]"));
    // The search is on raw bytes, so it also fixes the stored form: no blanks around the equals
    // sign.
    EXPECT_TRUE(content.contains("net_port=4242"));
    EXPECT_TRUE(content.contains("[Workspace]"));

    // A value that is no number reads as the default.
    ASSERT_TRUE(Profile::writeString("Settings", "badNumber", "abc"));
    // The fallback is 7 because a failed conversion that gave 0 would then show.
    EXPECT_EQ(Profile::getInt("Settings", "badNumber", 7), 7);
    ASSERT_TRUE(Profile::remove("Settings", "badNumber"));
    EXPECT_FALSE(Profile::contains("Settings", "badNumber"));
}

} // namespace
