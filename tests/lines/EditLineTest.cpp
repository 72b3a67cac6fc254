// The processed-line editor on real database files, driven through the scripted Ui.
#include "lines/EditLine.h"

#include "EditLineFixture.h"
#include "app/Windows.h"
#include "controls/ColorStatic.h"
#include "controls/Comment.h"
#include "controls/ListCtrlEx.h"
#include "controls/SelectOne.h"
#include "controls/SelectProject.h"
#include "controls/SelectYear.h"
#include "db/ListedRow.h"
#include "db/RowEdit.h"
#include "db/SqliteDB.h"
#include "lines/GlobalTableLines.h"
#include "lines/LineRecord.h"
#include "lines/MoreAlines.h"
#include "lines/ReadLines.h"
#include "lines/SelectAcquiredLines.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using linestest::controlText;
using linestest::EditLineTest;
using linestest::pressOk;

namespace {

// Controls are found by object name, which is the control id in decimal. An id that names no
// widget gives a null pointer; both casts then yield null as well, so a wrong id ends as a
// reported test failure and not as a crash. The failure does not stop the test, so later checks
// still run.
void setText(QWidget& dlg, int id, const QString& value) {
    QWidget* w = dlg.findChild<QWidget*>(QString::number(id));
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(value);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->setPlainText(value);
    else
        ADD_FAILURE() << "no edit " << id;
}

// The lookup result is used without a check, so the id must belong to a control of the dialog.
// isEnabled() also gives false when a parent widget is disabled, not just the control itself.
bool enabled(QWidget& dlg, int id) {
    return dlg.findChild<QWidget*>(QString::number(id))->isEnabled();
}

// Puts the visible text and the stored item data side by side, such as "EOV=1". Two projections
// that share a name but have different rowids can then be told apart, and one comparison covers
// the order as well.
QStringList comboItems(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items.append(combo.itemText(i) + QLatin1Char('=') + combo.itemData(i).toString());
    return items;
}

} // namespace

// Opens the editor on a row by calling its initialisation directly, without a modal loop. The test
// keeps control between opening and OK, and can change the database or the controls in that gap.
class EditLineOpen : public EditLineTest {
protected:
    // The caption and the rowid have to be in place before OnInitDialog(), which reads the row and
    // fills the controls. Database changes meant to be seen by the editor must therefore come
    // before this call, and changes meant to collide with it after.
    std::unique_ptr<CEditLine> open(const QString& rowid, const QString& caption = QStringLiteral("Edit")) {
        auto dlg = std::make_unique<CEditLine>(app());
        dlg->m_caption = caption;
        dlg->m_rowid = rowid;
        dlg->OnInitDialog();
        return dlg;
    }
};

TEST_P(EditLineOpen, ShowsTheLoadedLine) {
    auto dlg = open(QStringLiteral("1"), QStringLiteral("Modify processed line"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Modify processed line"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_LINE), QStringLiteral("L1"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_MINGFP), QStringLiteral("1001"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_MAXGFP), QStringLiteral("1300"));
    // The length is worked out from the point numbers on show and the gfp gap of 25: (1300 - 1001)
    // * 25 = 7475. Using the stored values would give 298.5 * 25 = 7462.5 instead.
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_GFPLENGTH), QStringLiteral("7475"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_PROJECT), QStringLiteral("Pannon"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_COUNTRY), QStringLiteral("Hungary"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_CLIENT), QStringLiteral("MOL"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_PROCESSOR), QStringLiteral("Geo"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_PROCESSINGTYPE), QStringLiteral("stack"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_YEAR), QStringLiteral("2019"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_CDPGAP), QStringLiteral("12.5"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_STACKED), QStringLiteral("L1.segy"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_COMMENT), QStringLiteral("first"));
    // Gfps are stored as hundredths of a point. The editor keeps the stored figure next to the
    // shown text, because 100150 is shown as 1001 and the half station can't be recovered from
    // that text.
    EXPECT_EQ(dlg->m_minGfpStored, 100150);
    EXPECT_EQ(dlg->m_maxGfpStored, 130000);
    // This line already has a project, so the project label offers no choice. Row 2, which has
    // none, gives 1 in a later test.
    EXPECT_EQ(dlg->m_projectChoosable, 0);

    // The title is compared as a whole, so the two spaces before the count are part of what is
    // expected.
    EXPECT_EQ(dlg->cdpGroup()->title(), QStringLiteral("Coordinates in  3 CDP points:"));
    CListCtrlEx& list = *dlg->cdpList();
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetColumnCount(), 4);
    EXPECT_EQ(list.GetCellText(0, 1), QStringLiteral("101"));
    EXPECT_EQ(list.GetCellText(0, 2), QStringLiteral("1.23"));
    EXPECT_EQ(list.GetCellText(2, 2), QStringLiteral("51.23"));
    EXPECT_EQ(list.GetCellText(0, 3), QStringLiteral("4.56"));
    EXPECT_EQ(list.m_sortable, 0);
    EXPECT_EQ(dlg->alineGroup()->title(), QStringLiteral("No acquired line is linked to the processed line"));
    // The item data is the rowid of the projection, and the row's own projection_id of 1 decides
    // which item is current.
    EXPECT_EQ(comboItems(*dlg->projectionCombo()), (QStringList{"EOV=1", "HD72=2"}));
    EXPECT_EQ(dlg->projectionCombo()->currentText(), QStringLiteral("EOV"));
    EXPECT_TRUE(dlg->projectionCombo()->isEnabled());
    EXPECT_FALSE(enabled(*dlg, CEditLine::IDC_ALINE_COMMENT));
}

// Flattens the menu bar into one string per popup. A separator has no text of its own, so it is
// written as "-" to keep its place. The comparison then fails on a renamed, moved, added or
// dropped command alike.
TEST_P(EditLineOpen, MenuBarHoldsEveryCommandInOrder) {
    auto dlg = open(QStringLiteral("1"));
    QStringList layout;
    for (QAction* popup : dlg->menu()->actions()) {
        QStringList items;
        for (QAction* item : popup->menu()->actions())
            items.append(item->isSeparator() ? QStringLiteral("-") : item->text());
        layout.append(popup->text() + QStringLiteral(": ") + items.join(QLatin1Char(',')));
    }
    EXPECT_EQ(layout, (QStringList{
                          "UKOOA: Read UKOOA file,Create UKOOA file,Delete CDP coordinates",
                          "SPS: Create SPS files,-,Receiver table,Source table,Relation table,Header",
                          "Naturalia: Set lines.gfps from alines",
                          "Nearest: Find nearest well,Find wells in a distance",
                          "SEGY: Stacked SEGY,Migrated SEGY",
                          "Acquired line: Link,Unlink",
                          "Display: Coordinates,Elevation,Spread",
                      }));
    EXPECT_TRUE(dlg->commandAction(CEditLine::ID_ALINE_LINK)->isEnabled());
    EXPECT_TRUE(dlg->commandAction(CEditLine::ID_ALINE_UNLINK)->isEnabled());
    EXPECT_FALSE(dlg->commandAction(CEditLine::ID_DISPLAY_COORDINATES)->isEnabled());
    // The gates.
    EXPECT_TRUE(dlg->CommandAllowed(CEditLine::ID_SEGY_STACKED));
    EXPECT_FALSE(dlg->CommandAllowed(CEditLine::ID_SEGY_MIGRATED));
    // The right is withdrawn after the editor was opened. CommandAllowed() must therefore look at
    // the flag when it is asked and not keep the answer from opening time. Linking and reading
    // UKOOA are then refused, while creating a UKOOA file stays allowed.
    app().m_mayEdit = 0;
    EXPECT_FALSE(dlg->CommandAllowed(CEditLine::ID_ALINE_LINK));
    EXPECT_FALSE(dlg->CommandAllowed(CEditLine::ID_UKOOA_READ));
    EXPECT_TRUE(dlg->CommandAllowed(CEditLine::ID_UKOOA_CREATE));
}

// Row 2 covers the empty side of the loading: with no CDP points the group title carries no count,
// the gfp fields show 0 and not blank text, and the missing project makes the project choosable.
TEST_P(EditLineOpen, LineWithoutCoordinatesOrProjectGreysCreateUkooa) {
    auto dlg = open(QStringLiteral("2"));
    EXPECT_EQ(dlg->cdpGroup()->title(), QStringLiteral("CDP coordinates:"));
    EXPECT_EQ(dlg->cdpList()->GetItemCount(), 0);
    EXPECT_FALSE(dlg->commandAction(CEditLine::ID_UKOOA_CREATE)->isEnabled());
    EXPECT_EQ(dlg->m_projectChoosable, 1);
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_MINGFP), QStringLiteral("0"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_GFPLENGTH), QStringLiteral("0"));
}

TEST_P(EditLineOpen, LinkedAcquiredLineFillsThePanel) {
    // The acquired line and the link to it must exist before open(), as the panel is filled during
    // initialisation. The link goes by xid: aline_id 7 finds the row with xid 7.
    exec(QStringLiteral(
        "INSERT INTO alines (xid,line,country_id,projection_id,numberofrecords,tracesperrecord,"
        "gfpgap,mingfp,maxgfp,comment) VALUES (7,'A-7',1,2,300,96,25,100000,120000,'crew')"));
    exec(QStringLiteral("UPDATE lines SET aline_id=7 WHERE rowid=1"));
    auto dlg = open(QStringLiteral("1"));
    EXPECT_EQ(dlg->alineGroup()->title(), QStringLiteral("Acquired line: A-7"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_ALINE_RECORDS), QStringLiteral("300"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_ALINE_TRACES), QStringLiteral("96"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_ALINE_MINGFP), QStringLiteral("1000"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_ALINE_MAXGFP), QStringLiteral("1200"));
    // Figures come from the acquired line and not from the processed one: 100000 and 120000 are
    // shown as points 1000 and 1200, and (1200 - 1000) * 25 = 5000.
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_ALINE_GFPLENGTH), QStringLiteral("5000"));
    // The acquired line has projection 2 while the processed line has 1, so HD72 here shows that
    // the panel does not borrow the editor's own projection.
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_ALINE_PROJECTION), QStringLiteral("HD72"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_ALINE_COMMENT), QStringLiteral("crew"));
    EXPECT_EQ(dlg->m_alineName, QStringLiteral("A-7"));
}

// Compares a dump of the database from before opening with one from after OK, so a write during
// loading would show up too. The half station is the risky part: writing the shown 1001 back would
// turn 100150 into 100100.
TEST_P(EditLineOpen, UntouchedOkWritesNothing) {
    const QString before = cliDump();
    auto dlg = open(QStringLiteral("1"));
    EXPECT_EQ(pressOk(*dlg), platform::IDOK);
    EXPECT_EQ(cliDump(), before);
    EXPECT_EQ(dlg->m_minGfp, QStringLiteral("1001"));
    EXPECT_EQ(dlg->m_minGfpStored, 100150);
    EXPECT_EQ(dlg->m_projectionId, QStringLiteral("1"));
    EXPECT_EQ(dlg->m_countryId, QStringLiteral("1"));
}

// Makes one change per case and checks three things after OK: the row was updated exactly once,
// the changed column holds the expected value, and the listed other columns are as before.
TEST_P(EditLineOpen, EachSingleChangeWrites) {
    struct Case {
        const char* name;
        std::function<void(support::ScriptedUi&, CEditLine&)> change;
        const char* column;
        const char* expected;
    };
    // "1.15" must become 115. In binary floating point 1.15 * 100 falls just below 115, so cutting
    // the product instead of rounding it would store 114. "1001.75" must become 100175 while
    // maxgfp stays 130000. An emptied range is stored as 0, and quote() is used there because it
    // tells a 0 from a NULL.
    const Case cases[] = {
        {"country picker",
         [](support::ScriptedUi& ui, CEditLine& dlg) {
             // The answer has to be registered before OnSelectCountry() opens the picker. Changing
             // the country also changes the projection: the combo is refilled with Austria's list,
             // whose first entry has rowid 3, hence the expected "2|3".
             ui.onModal<CSelectOne>([](CSelectOne& pick) {
                 EXPECT_EQ(pick.m_caption, QStringLiteral("Select country!"));
                 EXPECT_EQ(pick.m_value, QStringLiteral("Hungary"));
                 pick.m_rowid = QStringLiteral("2");
                 pick.m_value = QStringLiteral("Austria");
                 return int(platform::IDOK);
             });
             dlg.OnSelectCountry();
         },
         "country_id||projection_id", "2|3"},
        {"year",
         [](support::ScriptedUi& ui, CEditLine& dlg) {
             ui.onModal<CSelectYear>([](CSelectYear& pick) {
                 EXPECT_EQ(pick.m_mode, int(CSelectYear::ModeAllYears));
                 pick.m_year = QStringLiteral("2021");
                 return int(platform::IDOK);
             });
             dlg.OnSelectYear();
         },
         "year", "2021"},
        {"projection combo",
         [](support::ScriptedUi&, CEditLine& dlg) { dlg.projectionCombo()->setCurrentIndex(1); },
         "projection_id", "2"},
        {"gfp range",
         [](support::ScriptedUi&, CEditLine& dlg) { setText(dlg, CEditLine::IDC_MINGFP, "1.15"); }, "mingfp",
         "115"},
        {"part-station gfp",
         [](support::ScriptedUi&, CEditLine& dlg) { setText(dlg, CEditLine::IDC_MINGFP, "1001.75"); },
         "mingfp||maxgfp", "100175|130000"},
        {"empty gfp range",
         [](support::ScriptedUi&, CEditLine& dlg) {
             setText(dlg, CEditLine::IDC_MINGFP, "");
             setText(dlg, CEditLine::IDC_MAXGFP, "");
         },
         "quote(mingfp)||quote(maxgfp)", "0|0"},
    };
    // Every UPDATE of a line leaves a row here, also one that stores the values the row had.
    exec(QStringLiteral("CREATE TABLE writes (n INT)"));
    exec(QStringLiteral(
        "CREATE TRIGGER counted AFTER UPDATE ON lines BEGIN INSERT INTO writes VALUES (1); END"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the columns that the cases change, so that each case starts from the same row
        // and their order does not matter. It has to run before open(), which reads these values
        // as the starting point for finding changes.
        exec(QStringLiteral(
            "UPDATE lines SET year=2019,country_id=1,projection_id=1,mingfp=100150,maxgfp=130000 "
            "WHERE rowid=1"));
        auto dlg = open(QStringLiteral("1"));
        c.change(m_ui, *dlg);
        // The resetting UPDATE above has itself fired the trigger. Emptying the table right before
        // OK leaves just the writes made by OK to be counted.
        exec(QStringLiteral("DELETE FROM writes"));
        ASSERT_EQ(pressOk(*dlg), platform::IDOK);
        EXPECT_EQ(query(QStringLiteral("SELECT count() FROM writes")), QStringLiteral("1"));
        // A case names several columns as "a||b". The replacement puts a bar between them in the
        // SQL, so "country_id||projection_id" gives 2|3 and not 23, which could be read in more
        // than one way.
        QString column =
            QString::fromLatin1(c.column).replace(QStringLiteral("||"), QStringLiteral("||'|'||"));
        EXPECT_EQ(query(QStringLiteral("SELECT %1 FROM lines WHERE rowid=1").arg(column)),
                  QString::fromLatin1(c.expected));
        // Everything else stays.
        EXPECT_EQ(query(QStringLiteral(
                      "SELECT line,project_id,client_id,processor_id,comment,stacked_segy,"
                      "quote(migrated_segy),gfpgap,firstcdp,lastcdp,cdpgap FROM lines WHERE rowid=1")),
                  QStringLiteral("L1|1|1|1|first|L1.segy|''|25|101|1101|12.5"));
    }
}

// 30000000 points are 3000000000 in stored hundredths, above the 32-bit limit of 2147483647. The
// typed number would fit by itself, so the limit has to be applied to the scaled value. The
// refusal leaves the editor open and the database as it was.
TEST_P(EditLineOpen, GfpOutsideThirtyTwoBitsIsRefused) {
    auto dlg = open(QStringLiteral("1"));
    setText(*dlg, CEditLine::IDC_MAXGFP, QStringLiteral("30000000"));
    const QString before = cliDump();
    m_ui.expectMessage(QStringLiteral("gfp range: 30000000"));
    EXPECT_EQ(pressOk(*dlg), 0);
    EXPECT_EQ(cliDump(), before);
}

// A changed comment makes OK write the row, yet the untouched gfp must not be taken from its
// field: "1001" read back would store 100100 and lose the half station.
TEST_P(EditLineOpen, CommentOnlyEditKeepsTheHalfStationGfp) {
    auto dlg = open(QStringLiteral("1"));
    // The field shows the stored gfp cut to a point number; untouched, it is not what is stored.
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_MINGFP), QStringLiteral("1001"));
    setText(*dlg, CEditLine::IDC_COMMENT, QStringLiteral("re-processed"));
    ASSERT_EQ(pressOk(*dlg), platform::IDOK);
    EXPECT_EQ(query(QStringLiteral("SELECT mingfp,maxgfp,comment FROM lines WHERE rowid=1")),
              QStringLiteral("100150|130000|re-processed"));
    EXPECT_EQ(dlg->m_minGfpStored, 100150);
}

// Text that merely begins with a number must not be accepted in part: "10,100" would otherwise
// pass as 10 and "12,5" as 12. "1OO5" and "12O" contain the letter O. The message carries the
// label of the field and the text as typed, so the person can find it.
TEST_P(EditLineOpen, TypedFiguresThatAreNotWhollyNumbersAreRefusedNamingTheField) {
    struct Case {
        int id;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {CEditLine::IDC_MINGFP, "10,100", "gfp range: '10,100' is not a number"},
        {CEditLine::IDC_MAXGFP, "1OO5", "gfp range: '1OO5' is not a number"},
        {CEditLine::IDC_RECORDS, "12O", "# of records: '12O' is not a number"},
        {CEditLine::IDC_GFPGAP, "12,5", "gfp gap: '12,5' is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh editor for each case keeps the bad text of one case from being the reason for
        // refusing the next.
        auto dlg = open(QStringLiteral("1"));
        setText(*dlg, c.id, QString::fromLatin1(c.typed));
        const QString before = cliDump();
        m_ui.expectMessage(QString::fromLatin1(c.message));
        EXPECT_EQ(pressOk(*dlg), 0);
        // Checked inside the loop, so that a message that did not come is reported under the case
        // it belongs to.
        m_ui.verify();
        // back() on an empty list is undefined behaviour, so the test has to stop here if no
        // message was recorded. After that the full text is compared.
        ASSERT_FALSE(m_ui.messages().empty());
        EXPECT_EQ(m_ui.messages().back().text, QString::fromLatin1(c.message));
        EXPECT_EQ(cliDump(), before);
    }
}

// An apostrophe ends a text literal in SQL, so a value pasted unescaped into the statement would
// break it or run as a statement of its own. The names go through a save and a second opening,
// which covers writing as well as reading, and the final count shows that the table still has its
// three rows.
TEST_P(EditLineOpen, ApostrophesRoundTrip) {
    const QString names[] = {QStringLiteral("O'Brien"), QStringLiteral("'; DROP TABLE lines; --")};
    for (const QString& name : names) {
        auto dlg = open(QStringLiteral("1"));
        setText(*dlg, CEditLine::IDC_LINE, name);
        setText(*dlg, CEditLine::IDC_COMMENT, name + QStringLiteral("\nsecond row"));
        ASSERT_EQ(pressOk(*dlg), platform::IDOK);
        EXPECT_EQ(query(QStringLiteral("SELECT line,comment FROM lines WHERE rowid=1")),
                  name + QLatin1Char('|') + name + QStringLiteral("\nsecond row"));
        auto again = open(QStringLiteral("1"));
        EXPECT_EQ(controlText(*again, CEditLine::IDC_LINE), name);
    }
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM lines")), QStringLiteral("3"));
}

TEST_P(EditLineOpen, FailingUpdateKeepsTheEditorOpen) {
    // The trigger makes SQLite itself abort the UPDATE, so the failure comes from the database and
    // not from a check in the editor.
    exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON lines BEGIN SELECT RAISE(ABORT,'locked'); END"));
    auto dlg = open(QStringLiteral("1"));
    setText(*dlg, CEditLine::IDC_LINE, QStringLiteral("L1-new"));
    m_ui.expectMessage(QStringLiteral("locked"));
    EXPECT_EQ(pressOk(*dlg), 0);
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_LINE), QStringLiteral("L1-new"));
    EXPECT_EQ(query(QStringLiteral("SELECT line FROM lines WHERE rowid=1")), QStringLiteral("L1"));
    exec(QStringLiteral("DROP TRIGGER refuse"));
    // The second OK uses the same dialog with nothing typed again. A failed write must therefore
    // not mark the edit as saved, or this OK would find no change and leave the old name in the
    // row.
    EXPECT_EQ(pressOk(*dlg), platform::IDOK);
    EXPECT_EQ(query(QStringLiteral("SELECT line FROM lines WHERE rowid=1")), QStringLiteral("L1-new"));
}

// OK compares three values for each field: what was read, what is typed and what is stored now. A
// field the person left alone keeps the other program's value, and a field both changed to
// different values stops the whole write.
TEST_P(EditLineOpen, OkWritesOnlyTheChangedFieldsAndNamesAFieldAnotherProgramChangedToo) {
    struct Case {
        const char* name;
        // What the other program writes while the editor is open.
        const char* other;
        // What the person types, by control.
        std::vector<std::pair<int, const char*>> typed;
        // The message OK gives (empty: none), and whether the editor closes.
        const char* message;
        bool closes;
        const char* stored;
    };
    // In the second case numberofrecords 99 collides with nothing, yet it is held back together
    // with the comment, so a row is never half written. In the third both sides chose 99, which is
    // no conflict. In the fourth "0120" equals the 120 that was read, so it counts as untouched
    // and the other program's 130 stays.
    const Case cases[] = {
        {"another field",
         "UPDATE lines SET comment='B second' WHERE rowid=1",
         {{CEditLine::IDC_RECORDS, "99"}},
         "",
         true,
         "L1|99|B second|2019"},
        {"both the comment",
         "UPDATE lines SET comment='B second' WHERE rowid=1",
         {{CEditLine::IDC_RECORDS, "99"}, {CEditLine::IDC_COMMENT, "A's"}},
         "Another user changed Line L1 since it was read: comment is now 'B second'.\n"
         "Nothing was written; the list is refreshed.\nNot written: numberofrecords 99, comment 'A''s'",
         false,
         "L1|120|B second|2019"},
        {"the same value as stored",
         "UPDATE lines SET numberofrecords='99', year=2020 WHERE rowid=1",
         {{CEditLine::IDC_RECORDS, "99"}},
         "",
         true,
         "L1|99|B first|2020"},
        {"a figure typed as the number it was",
         "UPDATE lines SET numberofrecords=130 WHERE rowid=1",
         {{CEditLine::IDC_RECORDS, "0120"}, {CEditLine::IDC_LINE, "L1-A"}},
         "",
         true,
         "L1-A|130|B first|2019"},
    };
    CSqliteDB other(QString::fromLatin1(GetParam()));
    other.m_countsOwnCommits = false; // another copy of the program
    ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the columns that the cases change, before the editor reads the row. The comment
        // is set through the second connection, and the check after opening confirms that the
        // editor sees what that connection committed.
        exec(QStringLiteral("UPDATE lines SET line='L1',numberofrecords=120,year=2019 WHERE rowid=1"));
        support::execOrFail(other, QStringLiteral("UPDATE lines SET comment='B first' WHERE rowid=1"));
        auto dlg = open(QStringLiteral("1"));
        EXPECT_EQ(controlText(*dlg, CEditLine::IDC_COMMENT), QStringLiteral("B first"));
        support::execOrFail(other, QString::fromLatin1(c.other));
        for (const auto& [id, text] : c.typed)
            setText(*dlg, id, QString::fromLatin1(text));
        if (*c.message) m_ui.expectMessage(QString::fromLatin1(c.message));
        // A result of 0 means that OK was refused and the editor is still open with the typed
        // text.
        EXPECT_EQ(pressOk(*dlg), c.closes ? int(platform::IDOK) : 0);
        m_ui.verify();
        EXPECT_EQ(query(QStringLiteral("SELECT line,numberofrecords,comment,year FROM lines WHERE rowid=1")),
                  QString::fromLatin1(c.stored));
        // Everything the person left stays as stored.
        EXPECT_EQ(
            query(QStringLiteral("SELECT mingfp,maxgfp,gfpgap,cdpgap,stacked_segy,projection_id FROM lines "
                                 "WHERE rowid=1")),
            QStringLiteral("100150|130000|25|12.5|L1.segy|1"));
        // The checks below hold the values of the single case that stays open, "both the comment".
        // Another case with closes set to false would need its own expected values here.
        if (c.closes) continue;
        // Told which field, the person may write theirs over the other's with a second OK.
        EXPECT_EQ(controlText(*dlg, CEditLine::IDC_COMMENT), QStringLiteral("A's"));
        // No message is expected this time. The refused OK has made the other program's comment
        // the new starting point, so the same typed text is now an ordinary change and is written
        // along with the 99 held back before.
        EXPECT_EQ(pressOk(*dlg), platform::IDOK);
        EXPECT_EQ(query(QStringLiteral("SELECT numberofrecords,comment FROM lines WHERE rowid=1")),
                  QStringLiteral("99|A's"));
    }
    other.Close();
}

// Follows one editor through a link, a conflict on the comment, a conflict on the link and the
// deletion of the row. Each step relies on the state left by the one before, so the order of the
// blocks matters.
TEST_P(EditLineOpen, TheLinkWrittenAtOnceIsPartOfTheEditAndADeletedLineIsSaid) {
    exec(QStringLiteral("INSERT INTO alines (xid,line,country_id,projection_id) VALUES (11,'L1',1,1)"));
    CSqliteDB other(QString::fromLatin1(GetParam()));
    other.m_countsOwnCommits = false; // another copy of the program
    ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
    auto dlg = open(QStringLiteral("1"));
    m_ui.onModal<CSelectAcquiredLines>([](CSelectAcquiredLines& p) {
        p.OnOK();
        return p.result();
    });
    // The link is written by the command itself and does not wait for OK. The editor has to take
    // the new aline_id as read, or the next OK would mistake its own write for a change from
    // elsewhere.
    dlg->RunCommand(CEditLine::ID_ALINE_LINK);
    EXPECT_EQ(query(QStringLiteral("SELECT aline_id FROM lines WHERE rowid=1")), QStringLiteral("11"));
    support::execOrFail(other, QStringLiteral("UPDATE lines SET comment='theirs' WHERE rowid=1"));
    setText(*dlg, CEditLine::IDC_COMMENT, QStringLiteral("mine"));
    // Since the link is already in the database, the refusal can't claim that nothing was written.
    // It names the stored aline_id 11 and says that the rest was not written.
    m_ui.expectMessage(
        QStringLiteral("Another user changed Line L1 since it was read: comment is now 'theirs'.\n"
                       "What the editor wrote at once is stored (aline_id 11); nothing else was written"));
    EXPECT_EQ(pressOk(*dlg), 0);
    m_ui.verify();

    // Another program links the line elsewhere: the unlink names it and writes nothing.
    support::execOrFail(other, QStringLiteral("UPDATE lines SET aline_id=12 WHERE rowid=1"));
    // Two messages are expected: first the question whether to unlink, answered with yes, then the
    // refusal. The editor knows the link as 11 while the row now holds 12, so clearing it would
    // undo the other program's link.
    m_ui.expectMessage(QStringLiteral("unlink"), platform::IDYES);
    m_ui.expectMessage(QStringLiteral("aline_id is now 12"));
    dlg->RunCommand(CEditLine::ID_ALINE_UNLINK);
    m_ui.verify();
    EXPECT_EQ(query(QStringLiteral("SELECT aline_id FROM lines WHERE rowid=1")), QStringLiteral("12"));

    support::execOrFail(other, QStringLiteral("DELETE FROM lines WHERE rowid=1"));
    m_ui.expectMessage(db::DeletedByAnotherUserMessage(QStringLiteral("Line L1")));
    // With the row gone there is nothing left to save or to correct, so OK closes the editor with
    // IDCANCEL instead of keeping it open with 0. rowDeleted() lets the caller tell this from an
    // ordinary cancel.
    EXPECT_EQ(pressOk(*dlg), platform::IDCANCEL);
    EXPECT_TRUE(dlg->rowDeleted());
    m_ui.verify();
    // Here the row is already missing when the editor loads, so the message has to be expected
    // before open(). The later OK gives no second message and again ends as IDCANCEL.
    m_ui.expectMessage(QStringLiteral("was deleted by another user"));
    auto gone = open(QStringLiteral("1"));
    EXPECT_TRUE(gone->rowDeleted());
    EXPECT_EQ(pressOk(*gone), platform::IDCANCEL);
    other.Close();
}

// Runs the same two events, a changed comment and a deleted line, through three kinds of writer.
// The outcome is the same each time; what differs is the wording, which blames another user just
// for the writer that stands for another program.
TEST_P(EditLineOpen, ALineGoneOrChangedSinceItWasReadIsAnotherProgramsOnlyWhereAnotherConnectionWrote) {
    // The middle kind is a second connection that belongs to this program. A change seen from
    // another connection is therefore not enough by itself to speak of another user.
    enum class Writer { SameConnection, OwnOtherConnection, AnotherProgram };
    struct Case {
        const char* name;
        Writer writer;
        const char* gone;    // what the opening says of a line deleted since the caller listed it
        const char* changed; // what OK says of the comment changed since the editor read it
    };
    const Case cases[] = {
        {"another window on the same connection", Writer::SameConnection,
         "Line L9 was deleted since it was listed; the list is refreshed",
         "Line L1 changed since it was read: comment is now 'elsewhere'.\n"
         "Nothing was written; the list is refreshed.\nNot written: comment 'mine'"},
        {"the program's own other connection", Writer::OwnOtherConnection,
         "Line L9 was deleted since it was listed; the list is refreshed",
         "Line L1 changed since it was read: comment is now 'elsewhere'.\n"
         "Nothing was written; the list is refreshed.\nNot written: comment 'mine'"},
        {"another program", Writer::AnotherProgram,
         "Line L9 was deleted by another user; the list is refreshed",
         "Another user changed Line L1 since it was read: comment is now 'elsewhere'.\n"
         "Nothing was written; the list is refreshed.\nNot written: comment 'mine'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CSqliteDB> writer;
        if (c.writer == Writer::OwnOtherConnection) {
            writer = std::make_unique<CSqliteDB>(QString::fromLatin1(GetParam()));
            ASSERT_EQ(writer->Open(m_app->m_seismicDatabase, QString()), 0);
        } else if (c.writer == Writer::AnotherProgram) {
            writer = support::openAsAnotherProgram(m_app->m_seismicDatabase, QString(),
                                                   QString::fromLatin1(GetParam()));
        }
        // An empty writer stands for the same connection, where the statement goes through the
        // fixture's own exec().
        const auto write = [&](const QString& sql) {
            if (writer)
                support::execOrFail(*writer, sql);
            else
                exec(sql);
        };
        // The previous round left "elsewhere" in the comment. Without this reset the writer would
        // store the value that was already there, and OK would meet no conflict.
        exec(QStringLiteral("UPDATE lines SET comment='first' WHERE rowid=1"));

        // Changed after the editor read it.
        auto dlg = open(QStringLiteral("1"));
        write(QStringLiteral("UPDATE lines SET comment='elsewhere' WHERE rowid=1"));
        setText(*dlg, CEditLine::IDC_COMMENT, QStringLiteral("mine"));
        m_ui.expectMessage(QString::fromLatin1(c.changed));
        EXPECT_EQ(pressOk(*dlg), 0);
        m_ui.verify();
        EXPECT_EQ(query(QStringLiteral("SELECT comment FROM lines WHERE rowid=1")), QStringLiteral("elsewhere"));

        // Deleted after the caller listed it, before the editor opened.
        exec(QStringLiteral("INSERT INTO lines (rowid,xid,line,year) VALUES (9,9,'L9',2019)"));
        // The mark has to be taken after the insert and before the delete. It stands for the
        // moment the caller listed the line, and the deletion must fall after it to count as
        // having happened since the listing.
        const db::ListingMark listed = db::MarkListing(db());
        write(QStringLiteral("DELETE FROM lines WHERE rowid=9"));
        // Built by hand and not with open(), because the line name and the listing mark have to be
        // set before OnInitDialog(). The row can no longer supply its name, so the "Line L9" of
        // the message depends on the name the caller passes in.
        CEditLine gone(app());
        gone.m_caption = QStringLiteral("Edit");
        gone.m_rowid = QStringLiteral("9");
        gone.m_lineName = QStringLiteral("L9");
        gone.m_listedAt = listed;
        m_ui.expectMessage(QString::fromLatin1(c.gone));
        gone.OnInitDialog();
        m_ui.verify();
        EXPECT_TRUE(gone.rowDeleted());
        if (writer) writer->Close();
    }
}

// Without a rowid the editor inserts a row. The caller gives names, which are stored as ids:
// Hungary becomes 1, and Other, Seis, migration and HD72 each become 2. The points 10 and 20 are
// stored as 1000 and 2000, and the link that was not given stays NULL.
TEST_P(EditLineOpen, InsertModeInsertsTheCallersValues) {
    CEditLine dlg(app());
    dlg.m_caption = QStringLiteral("Insert line");
    dlg.m_lineName = QStringLiteral("N1");
    dlg.m_countryName = QStringLiteral("Hungary");
    dlg.m_clientName = QStringLiteral("Other");
    dlg.m_processorName = QStringLiteral("Seis");
    dlg.m_processingTypeName = QStringLiteral("migration");
    dlg.m_projectionName = QStringLiteral("HD72");
    dlg.m_projectId = QStringLiteral("2");
    dlg.m_year = QStringLiteral("2022");
    dlg.m_minGfp = QStringLiteral("10");
    dlg.m_maxGfp = QStringLiteral("20");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.alineGroup()->title(), QStringLiteral("information on acquired line"));
    EXPECT_EQ(dlg.cdpGroup()->title(), QStringLiteral("CDP coordinates:"));
    EXPECT_EQ(dlg.projectionCombo()->currentText(), QStringLiteral("HD72"));
    dlg.OnOK();
    ASSERT_EQ(dlg.result(), platform::IDOK);
    EXPECT_EQ(query(QStringLiteral(
                  "SELECT line,country_id,client_id,project_id,processor_id,projection_id,"
                  "processingtype_id,year,mingfp,maxgfp,quote(aline_id) FROM lines WHERE rowid=4")),
              QStringLiteral("N1|1|2|2|2|2|2|2022|1000|2000|NULL"));
    // The three rows already present make the new one rowid 4, and the editor hands that number
    // back to the caller.
    EXPECT_EQ(dlg.m_insertedRowid, 4);
}

// No country is given, so the combo has no projection to offer. OK must stop before the insert, as
// there is no projection id to store.
TEST_P(EditLineOpen, EmptyProjectionComboRefusesOk) {
    CEditLine dlg(app());
    dlg.m_lineName = QStringLiteral("N1");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.projectionCombo()->count(), 0);
    const QString before = cliDump();
    m_ui.expectMessage(QStringLiteral("Projection must be specified!"));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(cliDump(), before);
}

// EOV exists twice, as rowid 1 in the Hungarian list and as rowid 4 in this one. Looking the
// projection up by name could pick 1, so both the selection on opening and the value kept by OK
// have to go by rowid.
TEST_P(EditLineOpen, ProjectionNamesSharedByTwoCountriesKeepTheLinesOwn) {
    auto dlg = open(QStringLiteral("2"));
    EXPECT_EQ(comboItems(*dlg->projectionCombo()), (QStringList{"GK=3", "EOV=4"}));
    EXPECT_EQ(dlg->projectionCombo()->currentIndex(), 1);
    setText(*dlg, CEditLine::IDC_COMMENT, QStringLiteral("changed"));
    ASSERT_EQ(pressOk(*dlg), platform::IDOK);
    EXPECT_EQ(query(QStringLiteral("SELECT projection_id,country_id,comment FROM lines WHERE rowid=2")),
              QStringLiteral("4|2|changed"));
    EXPECT_EQ(dlg->m_projectionId, QStringLiteral("4"));
}

// GK with rowid 3 belongs to the Austrian list, yet row 3 has it together with the Hungarian
// projections. The editor adds the stored projection to the combo as an extra item. Without it
// another item would be current, and an OK meant for the comment would change the projection too.
TEST_P(EditLineOpen, ForeignStoredProjectionSurvivesOk) {
    auto dlg = open(QStringLiteral("3"));
    EXPECT_EQ(comboItems(*dlg->projectionCombo()), (QStringList{"EOV=1", "HD72=2", "GK=3"}));
    EXPECT_EQ(dlg->projectionCombo()->currentText(), QStringLiteral("GK"));
    const QString before = cliDump();
    ASSERT_EQ(pressOk(*dlg), platform::IDOK);
    EXPECT_EQ(cliDump(), before);
    auto changed = open(QStringLiteral("3"));
    setText(*changed, CEditLine::IDC_COMMENT, QStringLiteral("x"));
    ASSERT_EQ(pressOk(*changed), platform::IDOK);
    EXPECT_EQ(query(QStringLiteral("SELECT projection_id FROM lines WHERE rowid=3")), QStringLiteral("3"));
}

TEST_P(EditLineOpen, CountryPickerRefillsTheCombo) {
    auto dlg = open(QStringLiteral("1"));
    m_ui.onModal<CSelectOne>([](CSelectOne& pick) {
        pick.m_rowid = QStringLiteral("4");
        pick.m_value = QStringLiteral("Croatia");
        return int(platform::IDOK);
    });
    dlg->OnSelectCountry();
    EXPECT_EQ(comboItems(*dlg->projectionCombo()), (QStringList{"HTRS=5"}));
    // With a single projection there is nothing to choose, so the combo is filled, set to that
    // item and disabled.
    EXPECT_FALSE(dlg->projectionCombo()->isEnabled());
    EXPECT_EQ(dlg->m_projectionName, QStringLiteral("HTRS"));

    m_ui.onModal<CSelectOne>([](CSelectOne& pick) {
        pick.m_rowid = QStringLiteral("3");
        pick.m_value = QStringLiteral("Slovakia");
        return int(platform::IDOK);
    });
    // A country without projections gives a message, and the combo keeps the list it had. The
    // message is expected before the call because it appears while OnSelectCountry() runs.
    m_ui.expectMessage(QStringLiteral(
        "Slovakia country has no projection system!\nFirst set a projection system for Slovakia"));
    dlg->OnSelectCountry();
    EXPECT_EQ(comboItems(*dlg->projectionCombo()), (QStringList{"HTRS=5"}));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_COUNTRY), QStringLiteral("Slovakia"));
}

// Runs the pickers one after another on a single editor and saves once at the end. Each answer is
// queued right before its call, so a picker that opens out of turn meets no answer made for it.
TEST_P(EditLineOpen, PickersSetTheirFields) {
    auto dlg = open(QStringLiteral("2"));
    m_ui.onModal<CSelectOne>([](CSelectOne& pick) {
        EXPECT_EQ(pick.m_caption, QStringLiteral("Select processor!"));
        EXPECT_EQ(pick.m_table, QStringLiteral("processors"));
        pick.m_rowid = QStringLiteral("2");
        pick.m_value = QStringLiteral("Seis");
        return int(platform::IDOK);
    });
    dlg->OnSelectProcessor();
    answerPicker(QStringLiteral("Select line type!"), QStringLiteral("1"), QStringLiteral("stack"));
    dlg->OnSelectProcessingType();
    answerPicker(QStringLiteral("Select client!"), QStringLiteral("1"), QStringLiteral("MOL"));
    dlg->OnSelectClient();
    answerProject(QStringLiteral("2"), QStringLiteral("Alfold"), QStringLiteral("2020002"));
    dlg->OnSelectProject();
    // A second choice asks first.
    m_ui.expectMessage(QStringLiteral("Do you really want to change the project?"), platform::IDNO);
    dlg->OnSelectProject();
    answerComment(QStringLiteral("Comment on L2 line"), QStringLiteral("from the picker"));
    dlg->OnComment();
    // Just the file name is kept, without its folder: /data/segy/L2.final.SGY is stored as
    // L2.final.SGY, with the inner dot and the capitals intact.
    m_ui.queueOpenFileName(QStringLiteral("/data/segy/L2.final.SGY"));
    dlg->OnSelectStackedSegy();
    // An empty file name is what the file dialog returns when it is cancelled.
    m_ui.queueOpenFileName(QString());
    dlg->OnSelectMigratedSegy();
    ASSERT_EQ(pressOk(*dlg), platform::IDOK);
    EXPECT_EQ(query(QStringLiteral(
                  "SELECT processor_id,processingtype_id,client_id,project_id,comment,stacked_segy,"
                  "quote(migrated_segy) FROM lines WHERE rowid=2")),
              // The cancelled picker left the field as it was: the stored NULL stays.
              QStringLiteral("2|1|1|2|from the picker|L2.final.SGY|NULL"));
    EXPECT_EQ(dlg->m_projectNumber, QStringLiteral("2020002"));
}

TEST_P(EditLineOpen, WithoutEditRightOnlyTheProjectionComboStaysEnabled) {
    // The right is taken away before opening, because the controls get their enabled state while
    // the dialog is initialised.
    app().m_mayEdit = 0;
    auto dlg = open(QStringLiteral("1"));
    for (int id :
         {int(CEditLine::IDC_LINE), int(CEditLine::IDC_RECORDS), int(CEditLine::IDC_MINGFP),
          int(CEditLine::IDC_MAXGFP), int(CEditLine::IDC_GFPGAP), int(CEditLine::IDC_COMMENT),
          int(CEditLine::IDC_CDPGAP), int(CEditLine::IDC_CDP_LIST), int(CEditLine::IDC_PROJECT_LABEL),
          int(CEditLine::IDC_COUNTRY_LABEL), int(CEditLine::IDC_CLIENT_LABEL), int(CEditLine::IDC_YEAR_LABEL),
          int(CEditLine::IDC_PROCESSINGTYPE_LABEL), int(CEditLine::IDC_PROCESSOR_LABEL),
          int(CEditLine::IDC_MIGRATED_LABEL), int(CEditLine::IDC_STACKED_LABEL),
          int(CEditLine::IDC_COMMENT_LABEL)})
        EXPECT_FALSE(enabled(*dlg, id)) << id;
    EXPECT_TRUE(dlg->projectionCombo()->isEnabled());
    // The link commands are gated in their handlers: nothing is asked.
    dlg->RunCommand(CEditLine::ID_ALINE_LINK);
    dlg->RunCommand(CEditLine::ID_ALINE_UNLINK);
    // A line with a project keeps it: the label does nothing.
    app().m_mayEdit = 1;
    // No picker answer is queued here. With the right restored, it is the existing project alone
    // that keeps the label from opening the picker.
    dlg->OnSelectProject();
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_PROJECT), QStringLiteral("Pannon"));
}

// Tries Ctrl+Enter in an edit field and on the OK button itself, since a dialog and its focused
// button can each react to the key. The plain Enter at the end shows that the same field does
// trigger OK, so the earlier silence is not due to keys that never arrived.
TEST_P(EditLineOpen, CtrlEnterNeverPressesOkButEnterDoes) {
    auto dlg = open(QStringLiteral("1"));
    dlg->show();
    QWidget* edit = dlg->findChild<QWidget*>(QString::number(CEditLine::IDC_LINE));
    setText(*dlg, CEditLine::IDC_LINE, QStringLiteral("L1-key"));
    // Sets a known result, so that a value other than 0 after the key presses can come from them
    // alone.
    dlg->setResult(0);
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(static_cast<QWidget*>(dlg->okButton()), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(query(QStringLiteral("SELECT line FROM lines WHERE rowid=1")), QStringLiteral("L1"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dlg->result(), platform::IDOK);
    EXPECT_EQ(query(QStringLiteral("SELECT line FROM lines WHERE rowid=1")), QStringLiteral("L1-key"));
}

// The fields structure carries values both ways: the caller's texts go into the dialog, and what
// the editor loaded or changed comes back after it closes. The caller's length text "12,500" is
// shown as given and returned, as the row is not its source.
TEST_P(EditLineOpen, RegistryRunsTheEditorForTheProjectEditor) {
    // The registry is shared by the whole process. It is emptied first so that the check for a
    // registered editor depends on registerTableLines() alone, and emptied again at the end so
    // that nothing is left for other tests.
    app::Windows::reset();
    lines::registerTableLines();
    ASSERT_TRUE(app::Windows::has<app::LineEditorFields>());
    app::LineEditorFields fields;
    fields.caption = QStringLiteral("Modify processed line");
    fields.rowid = QStringLiteral("1");
    fields.countryName = QStringLiteral("Hungary");
    fields.clientName = QStringLiteral("MOL");
    fields.projectionName = QStringLiteral("EOV");
    fields.projectionId = QStringLiteral("1");
    fields.cdpLengthText = QStringLiteral("12,500");
    const QString before = cliDump();
    m_ui.onModal<CEditLine>([](CEditLine& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Modify processed line"));
        EXPECT_EQ(dlg.findChild<QLabel*>(QString::number(CEditLine::IDC_CDPLENGTH))->text(),
                  QStringLiteral("12,500"));
        dlg.OnOK();
        return dlg.result();
    });
    EXPECT_EQ(app::Windows::run(nullptr, fields), platform::IDOK);
    EXPECT_EQ(cliDump(), before);
    // The caller passed no line name, gfps or processor, so these values show that the loaded row
    // is copied back even when OK had nothing to write.
    EXPECT_EQ(fields.lineName, QStringLiteral("L1"));
    EXPECT_EQ(fields.minGfp, QStringLiteral("1001"));
    EXPECT_EQ(fields.maxGfp, QStringLiteral("1300"));
    EXPECT_EQ(fields.minGfpStored, 100150);
    EXPECT_EQ(fields.maxGfpStored, 130000);
    EXPECT_EQ(fields.gfpLength, QStringLiteral("7475"));
    EXPECT_EQ(fields.processorName, QStringLiteral("Geo"));
    EXPECT_EQ(fields.processorId, QStringLiteral("1"));
    EXPECT_EQ(fields.countryId, QStringLiteral("1"));
    EXPECT_EQ(fields.projectId, QStringLiteral("1"));
    EXPECT_EQ(fields.projectName, QStringLiteral("Pannon"));
    EXPECT_EQ(fields.projectionId, QStringLiteral("1"));
    EXPECT_EQ(fields.year, QStringLiteral("2019"));
    EXPECT_EQ(fields.cdpLength, QStringLiteral("12,500"));

    // The second run starts from the fields the first one returned. "1001.5" spells out the stored
    // 100150, so the gfp text in the fields changes while the stored number does not, and the
    // comment is the real change.
    m_ui.onModal<CEditLine>([](CEditLine& dlg) {
        dlg.findChild<QLineEdit*>(QString::number(CEditLine::IDC_MINGFP))->setText(QStringLiteral("1001.5"));
        dlg.findChild<QPlainTextEdit*>(QString::number(CEditLine::IDC_COMMENT))
            ->setPlainText(QStringLiteral("new"));
        dlg.OnOK();
        return dlg.result();
    });
    EXPECT_EQ(app::Windows::run(nullptr, fields), platform::IDOK);
    EXPECT_EQ(fields.minGfp, QStringLiteral("1001.5"));
    EXPECT_EQ(fields.minGfpStored, 100150);
    EXPECT_EQ(fields.comment, QStringLiteral("new"));
    EXPECT_EQ(query(QStringLiteral("SELECT mingfp,comment FROM lines WHERE rowid=1")),
              QStringLiteral("100150|new"));
    app::Windows::reset();
}

// Two acquired lines share the name A1, so the name alone can't decide between them. The list
// shows country and projection to tell them apart, and the choice is returned as the id of the
// selected row, 9 and not its position in the list.
TEST_P(EditLineOpen, RegistryRunsTheAcquiredLineChoice) {
    exec(QStringLiteral(
        "INSERT INTO alines (xid,line,country_id,projection_id) VALUES (5,'A1',1,1),(9,'A1',2,3)"));
    app::Windows::reset();
    lines::registerTableLines();
    app::MoreAlinesFields fields;
    fields.lineName = QStringLiteral("A1");
    m_ui.onModal<CMoreAlines>([](CMoreAlines& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Dialog"));
        EXPECT_EQ(dlg.list()->GetItemCount(), 2);
        EXPECT_EQ(dlg.list()->GetCellText(1, 2), QStringLiteral("Austria"));
        EXPECT_EQ(dlg.list()->GetCellText(1, 3), QStringLiteral("GK"));
        dlg.list()->SetItemSelected(1, true);
        dlg.OnOK();
        return dlg.result();
    });
    EXPECT_EQ(app::Windows::run(nullptr, fields), platform::IDOK);
    EXPECT_EQ(fields.alineRowid, QStringLiteral("9"));

    app::MoreAlinesFields cancelled;
    cancelled.lineName = QStringLiteral("A1");
    m_ui.onModal<CMoreAlines>([](CMoreAlines& dlg) {
        // A row is selected before the dialog is cancelled, which shows that the selection by
        // itself does not reach the caller's fields.
        dlg.list()->SetItemSelected(0, true);
        dlg.reject();
        return dlg.result();
    });
    EXPECT_EQ(app::Windows::run(nullptr, cancelled), platform::IDCANCEL);
    EXPECT_TRUE(cancelled.alineRowid.isEmpty());
    app::Windows::reset();
}

// After SetCountry() the first Austrian projection, 3, is taken. Moving the combo to EOV must give
// 4, the rowid held by that item, and not the 1 of the Hungarian projection with the same name.
// The member follows the combo at once, without an OK.
TEST_P(EditLineOpen, ImportProjectionComboTakesTheItemsOwnRowid) {
    CReadLines dlg(app());
    dlg.OnInitDialog();
    dlg.SetCountry(QStringLiteral("2"), QStringLiteral("Austria"));
    EXPECT_EQ(dlg.m_projectionId, QStringLiteral("3"));
    dlg.projectionCombo()->setCurrentIndex(1);
    EXPECT_EQ(dlg.projectionCombo()->currentText(), QStringLiteral("EOV"));
    EXPECT_EQ(dlg.m_projectionId, QStringLiteral("4"));
}

// Tests written with TEST_P run only through an instantiation like this one. The parameter is the
// text that GetParam() returns, which the tests above pass to each extra CSqliteDB so that it uses
// the same library as the fixture.
INSTANTIATE_ON_BOTH_LIBRARIES(EditLineOpen);

// These functions work on plain text and need no database, so they are tested outside the fixture
// and run once.
TEST(LineRecordNumbers, GfpTexts) {
    EXPECT_EQ(lines::gfpPointText(u"100150"), QStringLiteral("1001"));
    // The hundredths are cut toward zero: -1999 gives -19, where rounding down would give -20.
    EXPECT_EQ(lines::gfpPointText(u"-1999"), QStringLiteral("-19"));
    EXPECT_EQ(lines::gfpPointText(u""), QStringLiteral("0"));
    EXPECT_EQ(lines::gfpLengthText(u"25", u"1001", u"1300"), QStringLiteral("7475"));
    // The gap may have a fraction, and the result is cut to a whole number: (4 - 1) * 12.5 = 37.5
    // is shown as 37.
    EXPECT_EQ(lines::gfpLengthText(u"12.5", u"1", u"4"), QStringLiteral("37"));
}
