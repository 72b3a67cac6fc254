/*
 * Checks the table of map colours and its round trip through the settings store. A test changes a
 * MapColors object in memory, SaveCurrentColors writes it out, and a second object calling
 * LoadColors plays the restarted program. The tests share one store on disk, so the fixture
 * empties it on both sides of each test, and two runs at the same time would disturb each other.
 * The last tests map menu commands to colours and to the view modes that enable them.
 */
#include "mapview/MapColors.h"
#include "mapview/ViewMode.h"
#include "platform/Profile.h"

#include "support/Printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>

#include <gtest/gtest.h>

#include <map>

using namespace mapview;
using platform::ColorRef;

namespace {

class Colors : public ::testing::Test {
protected:
    void SetUp() override { clearSettings(); }
    void TearDown() override { clearSettings(); }

    // Wipes everything stored under this name, not just the colours. The sync puts the empty state
    // on disk before a test reads or replaces the settings file.
    static void clearSettings() {
        QSettings settings(QStringLiteral("zelmor"), QStringLiteral("zelmor"));
        settings.clear();
        settings.sync();
    }
    // Reads through its own QSettings, so a check on what was saved does not depend on LoadColors.
    // A key that was not written comes back as an invalid QVariant.
    static QVariant stored(const char* key) {
        QSettings settings(QStringLiteral("zelmor"), QStringLiteral("zelmor"));
        return settings.value(QStringLiteral("Settings/") + QLatin1String(key));
    }
};

TEST_F(Colors, ThirtyViewKeysAndTheClickColour) {
    // A set, so two specs sharing a key would bring the count below 31; in the store they would
    // overwrite each other.
    QSet<QString> keys;
    int withButton = 0;
    for (const MapColorSpec& s : MapColors::Specs()) {
        keys.insert(QString::fromLatin1(s.key));
        withButton += s.commandId != 0;
    }
    EXPECT_EQ(keys.size(), 31);
    EXPECT_TRUE(keys.contains(QStringLiteral("colorclick")));
    // colorcomponents, colorselected, colorsourcepointsx and colorspslinename have no button.
    EXPECT_EQ(withButton, 27);
}

TEST_F(Colors, EmptySettingsGiveTheDefaults) {
    MapColors colors;
    // Starts from a colour other than the default, so LoadColors has to put the default back
    // although nothing is stored.
    colors.setColor(MapColor::Grid, 0x123456);
    colors.LoadColors();
    // Literal values, because the loop over Specs below compares the table with itself and would
    // accept a changed default.
    const struct {
        MapColor color;
        ColorRef value;
    } cases[] = {
        {MapColor::Background, 0x000000},  {MapColor::Axis, 0xEDDECC},
        {MapColor::CdpLines, 0x00FFFF},    {MapColor::CdpLineNames, 0xFF80FF},
        {MapColor::Regional, 0x0000FF},    {MapColor::Components, 0xFEEB00},
        {MapColor::Vsps, 0x0080FF},        {MapColor::Rivers, 0xD89000},
        {MapColor::Grid, 0xFFFFFF},        {MapColor::SourcePointsX, 0x00FFFF},
        {MapColor::SpsLineName, 0xFF80FF}, {MapColor::Click, 0xFF0000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(colors.color(c.color), c.value) << MapColors::Spec(c.color).key;
    for (const MapColorSpec& s : MapColors::Specs())
        EXPECT_EQ(colors.color(s.color), s.defaultColor) << s.key;
    // Rivers are stored blue-green-red: red 0, green 144, blue 216.
    EXPECT_EQ(platform::GetBValue(colors.color(MapColor::Rivers)), 216);
}

TEST_F(Colors, SaveWritesAllThirtyOneIntegersAndARestartReadsThem) {
    MapColors colors;
    colors.setColor(MapColor::Background, 0x123456);
    colors.setColor(MapColor::Click, 0x00FF00);
    colors.setColor(MapColor::SpsLineName, 0x0A0B0C);
    ASSERT_TRUE(colors.SaveCurrentColors().ok());

    for (const MapColorSpec& s : MapColors::Specs()) {
        const QVariant v = stored(s.key);
        ASSERT_TRUE(v.isValid()) << s.key;
        // The values are stored as plain decimal numbers: 0x123456 is kept as 1193046.
        EXPECT_EQ(v.toString(), QString::number(colors.color(s.color))) << s.key;
    }
    EXPECT_EQ(stored("colorbackground").toInt(), 1193046);
    // Wells was not changed, yet it is written too, with its default 0xFFFFFF.
    EXPECT_EQ(stored("colorwells").toInt(), 16777215);

    MapColors restarted;
    restarted.LoadColors();
    for (const MapColorSpec& s : MapColors::Specs())
        EXPECT_EQ(restarted.color(s.color), colors.color(s.color)) << s.key;
}

TEST_F(Colors, PickedColourIsForgottenWithoutSave) {
    {
        MapColors colors;
        colors.LoadColors();
        colors.setColor(MapColor::Wells, 0x0000FF);
        ASSERT_TRUE(colors.SaveCurrentColors().ok());
        // Set after the save, so it lives in this object only. The block ends before the next load
        // to show that destruction writes nothing either.
        colors.setColor(MapColor::Wells, 0x00FF00);
    }
    MapColors next;
    next.LoadColors();
    EXPECT_EQ(next.color(MapColor::Wells), 0x0000FFu);
}

TEST_F(Colors, SetDefaultsResetsEveryColourAndWritesNothing) {
    MapColors colors;
    for (const MapColorSpec& s : MapColors::Specs())
        colors.setColor(s.color, 0x010203);
    colors.SetDefaultColors();
    for (const MapColorSpec& s : MapColors::Specs())
        EXPECT_EQ(colors.color(s.color), s.defaultColor) << s.key;
    // An invalid value means the key is absent: the reset stays in memory until SaveCurrentColors.
    EXPECT_FALSE(stored("colorselected").isValid());
}

TEST_F(Colors, PrintColoursChangeOnlyTheirEight) {
    const std::map<MapColor, ColorRef> print{
        {MapColor::Background, 0xFFFFFF}, {MapColor::Axis, 0xFFFFFF},
        {MapColor::AxisText, 0x000000},   {MapColor::CdpLines, 0x000000},
        {MapColor::Poligons, 0x000000},   {MapColor::MarkedPoint, 0x000000},
        {MapColor::Border, 0x000000},     {MapColor::ProjectNames, 0x000000},
    };
    MapColors colors;
    // One marker colour everywhere, so a colour outside the print list that gets touched no longer
    // reads 0x123456.
    for (const MapColorSpec& s : MapColors::Specs())
        colors.setColor(s.color, 0x123456);
    colors.applyPrintColors();
    for (const MapColorSpec& s : MapColors::Specs()) {
        const auto it = print.find(s.color);
        EXPECT_EQ(colors.color(s.color), it == print.end() ? 0x123456u : it->second) << s.key;
    }
}

TEST_F(Colors, UnreadableKeyGivesItsDefault) {
    // The text is not a number, so only this key falls back to its default; the border stored next
    // to it must still load.
    platform::Profile::writeSettingString(QStringLiteral("colorframe"), QStringLiteral("yellow"));
    platform::Profile::writeSettingInt(QStringLiteral("colorborder"), 0x00AA00);
    MapColors colors;
    colors.LoadColors();
    EXPECT_EQ(colors.color(MapColor::Frame), 0x00FFFFu);
    EXPECT_EQ(colors.color(MapColor::Border), 0x00AA00u);
}

TEST_F(Colors, FailedWriteIsReportedNotCalledSuccess) {
    // A folder where the settings file belongs cannot be written, not even by root.
    const QString file = platform::Profile::fileName();
    // The file has to go first, since mkpath cannot make a folder where a file of that name
    // exists.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    MapColors colors;
    const platform::Status status = colors.SaveCurrentColors();
    // Removed before the assertions, because ASSERT_FALSE may leave the test early and the folder
    // would block the settings of later tests.
    QDir(file).removeRecursively();

    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.message().startsWith(QStringLiteral("The current colors could not be saved!\n")));
    EXPECT_TRUE(status.message().contains(file));
    EXPECT_TRUE(status.message().contains(QStringLiteral("colorclick")));
}

TEST_F(Colors, CommandsFindTheirColours) {
    EXPECT_EQ(MapColors::ForCommand(32911), MapColor::Border);
    EXPECT_EQ(MapColors::ForCommand(33551), MapColor::Click);
    EXPECT_EQ(MapColors::ForCommand(34287), MapColor::XLines);
    // Specs without a button carry command 0, so a plain search for 0 would wrongly find one of
    // them.
    EXPECT_FALSE(MapColors::ForCommand(0).has_value());
    // This command is known to CommandEnabled, as the next test shows, but has no colour of its
    // own.
    EXPECT_FALSE(MapColors::ForCommand(32930).has_value());
}

TEST_F(Colors, CommandEnabling) {
    // The click colour 33551 is enabled even without a view, while 34130 needs the map and is off
    // in the elevation view. An unknown command such as 12345 is off even in map mode.
    const struct {
        int command;
        int mode;
        bool enabled;
    } cases[] = {
        {33551, VIEW_MODE_NONE, true},       {33929, VIEW_MODE_NONE, true},  {32895, VIEW_MODE_NONE, false},
        {32895, VIEW_MODE_ELEVATION, true},  {34129, VIEW_MODE_MAP, true},   {34129, VIEW_MODE_SPREAD, false},
        {34130, VIEW_MODE_ELEVATION, false}, {34130, VIEW_MODE_MAP, true},   {32847, VIEW_MODE_NONE, false},
        {32847, VIEW_MODE_MAP, true},        {32930, VIEW_MODE_NONE, false}, {32930, VIEW_MODE_SPREAD, true},
        {12345, VIEW_MODE_MAP, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapColors::CommandEnabled(c.command, c.mode), c.enabled)
            << c.command << " in mode " << c.mode;
}

} // namespace
