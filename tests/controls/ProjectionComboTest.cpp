/*
 * Checks how a combo box is filled with the projections of one country and how an entry is
 * selected in it. FillProjectionCombo queries the main database and returns true only when it has
 * replaced the entries; on an empty or failed query it shows a message and leaves the combo
 * untouched. The fixture therefore starts with two old entries and the second one selected, so
 * that an unwanted change is visible. The selection helpers are tested on their own: one falls
 * back to the first entry, the other adds what is missing.
 */
#include "controls/ProjectionCombo.h"

#include "AppTestFixture.h"

#include <QComboBox>

namespace {

using namespace controlstest;
using controls::FillProjectionCombo;
using controls::SelectComboItem;

const QString kNoProjection =
    QStringLiteral("Romania country has no projection system!\nFirst set a projection system for Romania");

QStringList entries(const QComboBox& combo) {
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts.append(combo.itemText(i));
    return texts;
}

class ProjectionCombo : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        CSqliteDB& db = openMain();
        // Country 5 owns rows 1, 3 and 4, and country 3 owns row 2 between them, so a result in
        // table order must skip a row.
        for (const auto& [xid, country, name] : std::initializer_list<std::tuple<int, int, const char*>>{
                 {1, 5, "EOV"}, {2, 3, "UTM 34N"}, {3, 5, "Stereo 70"}, {4, 5, "HD72 geographic"}})
            support::insertRow(
                db, QStringLiteral("INSERT INTO projections (xid, country_id, projection) VALUES (?,?,?)"),
                {std::int64_t(xid), std::int64_t(country), QString::fromUtf8(name)});
        combo.addItems({QStringLiteral("old 1"), QStringLiteral("old 2")});
        combo.setCurrentIndex(1);
    }
    QComboBox combo;
};

TEST_F(ProjectionCombo, FillsTheCountrysProjectionsInTableOrderAndSelectsTheFirst) {
    EXPECT_TRUE(FillProjectionCombo(app(), combo, QStringLiteral("5"), QStringLiteral("Romania")));
    EXPECT_EQ(entries(combo), QStringList({QStringLiteral("EOV"), QStringLiteral("Stereo 70"),
                                           QStringLiteral("HD72 geographic")}));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemData(0).toString(), QStringLiteral("1"));
    // The item data is the row's id as text and not the position: the entry at index 2 carries
    // "4".
    EXPECT_EQ(combo.itemData(2).toString(), QStringLiteral("4"));
    EXPECT_TRUE(combo.isEnabled());
    EXPECT_TRUE(m_ui.messages().empty());

    // One entry offers no choice.
    EXPECT_TRUE(FillProjectionCombo(app(), combo, QStringLiteral("3"), QStringLiteral("Romania")));
    EXPECT_EQ(entries(combo), QStringList({QStringLiteral("UTM 34N")}));
    EXPECT_FALSE(combo.isEnabled());
    // A projection of another country is added and selected, not replaced by the first entry.
    controls::SelectProjectionItem(combo, QStringLiteral("EOV"), QStringLiteral("1"));
    // The combo held a single entry and was disabled; with a second one there is a choice again,
    // so it is enabled.
    EXPECT_EQ(entries(combo), QStringList({QStringLiteral("UTM 34N"), QStringLiteral("EOV")}));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_TRUE(combo.isEnabled());
    // This entry already exists, so it is just selected.
    controls::SelectProjectionItem(combo, QStringLiteral("UTM 34N"), QStringLiteral("2"));
    EXPECT_EQ(combo.currentIndex(), 0);
}

TEST_F(ProjectionCombo, ACountryWithoutProjectionsLeavesTheComboAsItWas) {
    // The second id contains quotes and an OR. It is compared as one value with country_id and
    // matches no row, so it ends like the unknown country 7.
    const char* const ids[] = {"7", "5' OR '1'='1"};
    for (const char* id : ids) {
        // Announced anew in each round, as each failing call shows its own message.
        m_ui.expectMessage(kNoProjection);
        EXPECT_FALSE(FillProjectionCombo(app(), combo, QString::fromLatin1(id), QStringLiteral("Romania"))) << id;
        EXPECT_EQ(entries(combo), QStringList({QStringLiteral("old 1"), QStringLiteral("old 2")}));
        EXPECT_EQ(combo.currentIndex(), 1);
    }
    EXPECT_EQ(m_ui.messageTexts(), QStringList({kNoProjection, kNoProjection}));
    // Without the country's name the message names none, and the combo keeps its enabled state.
    const QString unnamed =
        QStringLiteral("Country has no projection system!\nFirst set a projection system for the country!");
    m_ui.expectMessage(unnamed);
    EXPECT_FALSE(FillProjectionCombo(app(), combo, QStringLiteral("7")));
    // Country 3 has one projection, which disabled the combo when a country name was given.
    // Without the name the state set here must survive the fill.
    combo.setEnabled(true);
    EXPECT_TRUE(FillProjectionCombo(app(), combo, QStringLiteral("3")));
    EXPECT_TRUE(combo.isEnabled());
}

TEST_F(ProjectionCombo, AFailedQueryLeavesTheComboAsItWas) {
    // With the table gone the statement itself fails. The message shows it with its placeholder,
    // followed by the engine's text, and differs from the one for a country without projections.
    support::execOrFail(*app().m_mainDb, QStringLiteral("DROP TABLE projections"));
    m_ui.expectMessage(
        QStringLiteral("SELECT rowid,* FROM projections WHERE country_id=?\nno such table: projections"));
    EXPECT_FALSE(FillProjectionCombo(app(), combo, QStringLiteral("5"), QStringLiteral("Romania")));
    EXPECT_EQ(entries(combo), QStringList({QStringLiteral("old 1"), QStringLiteral("old 2")}));
    EXPECT_EQ(combo.currentIndex(), 1);
}

// A text to look for in the combo and the index that must be current afterwards.
struct SelectCase {
    const char* text;
    int index;
};

class ComboSelection : public ::testing::TestWithParam<SelectCase> {};

TEST_P(ComboSelection, SelectsTheFirstEqualEntryOrTheFirstEntry) {
    QComboBox combo;
    combo.addItems(
        {QStringLiteral("EOV"), QStringLiteral("UTM"), QStringLiteral("UTM 34"), QStringLiteral("UTM")});
    // Starting at 2 makes the fallback visible: an index of 0 then means that the selection was
    // moved, not left alone.
    combo.setCurrentIndex(2);
    SelectComboItem(combo, QString::fromUtf8(GetParam().text));
    EXPECT_EQ(combo.currentIndex(), GetParam().index);
}

// "UTM" stands at 1 and 3, and the first one wins. "UTM 3" is the beginning of "UTM 34" but gets
// the fallback 0, so whole texts are compared. The empty and the unknown text fall back to 0 as
// well.
INSTANTIATE_TEST_SUITE_P(Texts, ComboSelection,
                         ::testing::Values(SelectCase{"UTM", 1}, SelectCase{"UTM 34", 2},
                                           SelectCase{"EOV", 0}, SelectCase{"eov", 0}, SelectCase{"UTM 3", 0},
                                           SelectCase{"", 0}, SelectCase{"Stereo", 0}));

} // namespace
