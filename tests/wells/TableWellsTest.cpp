/*
 * Drives the wells table window and its dialogs against a database seeded with five wells, then
 * checks three places: the list cells, the window title and the rows in the file. Dialogs never
 * wait for a person: a test queues a handler or an expected message first, then calls the command
 * that opens the dialog, so the queueing has to come before the call. Coordinates are stored as
 * whole centimetres and listed in metres with one decimal, so 65010050 appears as 650100.5. Some
 * tests open a second connection or run the sqlite3 tool to change or lock the file behind the
 * window. The tests are parameterised by database library.
 */
#include "wells/TableWells.h"
#include "app/WellShapeFields.h"
#include "wells/Registration.h"
#include "wells/WellShape.h"
#include "wells/WellsListing.h"

#include "WellsTestSupport.h"
#include "controls/Filter.h"
#include "controls/GetString.h"
#include "controls/SelectOne.h"
#include "mapview/Registration.h"
#include "mapview/zelmorView.h"
#include "platform/Profile.h"
#include "support/LockWait.h"
#include "support/MenuBarCheck.h"
#include "wells/CountryProjection.h"
#include "wells/EditWell.h"
#include "wells/TablePermits.h"
#include "wells/TableUpholes.h"
#include "wells/TableVsps.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>

using namespace wellstest;

namespace {

// A repeated name, zero and non-zero bottoms, a VSP on well 2, two projections, an apostrophe.
constexpr const char* kSeededWells =
    "INSERT INTO wells (xid,well,country_id,projection_id,easting,northing,e_bottom,n_bottom,comment) "
    "VALUES (1,'W-1',1,1,65000000,24000000,0,0,'first'),"
    "(2,'W-2',1,1,65010000,24010000,65010050,24010050,''),"
    "(3,'W-2',1,2,65020000,24020000,0,0,'twin'),"
    "(4,'O''Neil',2,3,50000000,40000000,0,0,NULL),"
    "(5,'W-5',2,3,50010000,40010000,0,0,NULL)";

// Titles and counts in the tests follow from the seeded rows: wells 1, 2 and 3 have country 1,
// wells 4 and 5 country 2. Wells 1 and 2 use projection 1, well 3 projection 2, wells 4 and 5
// projection 3. Changing a seeded row shifts the expected numbers of many tests.
class TableWellsTest : public WellsAppTest {
protected:
    // Other programs' locks are held here on purpose: a write meets them at once, without the program's wait.
    const support::LockWait m_quick{0};
    void seed() override { exec(QString::fromLatin1(kSeededWells)); }

    // Calls OnInitDialog directly, so the list can be read as soon as this returns, without a
    // modal loop. The caller owns the window, and ending its scope destroys it.
    std::unique_ptr<CTableWells> openWindow() {
        auto window = std::make_unique<CTableWells>(app());
        window->OnInitDialog();
        return window;
    }
    // Cells come in display order, so comparing the result with a literal list checks the order as
    // well as the content.
    static QStringList column(const CTableWells& w, int c) {
        QStringList cells;
        for (int r = 0; r < w.list()->GetItemCount(); ++r)
            cells.append(w.list()->GetCellText(r, c));
        return cells;
    }
    // Gives the current position of a row id, or -1 when it is not listed. Positions shift when
    // the list is filtered or refilled, so tests look the row up again after a command instead of
    // keeping an old index.
    static int rowOf(const CTableWells& w, const QString& rowid) {
        for (int r = 0; r < w.list()->GetItemCount(); ++r)
            if (w.list()->GetCellText(r, wells::WC_ROWID) == rowid) return r;
        return -1;
    }
    // The ids must be listed at the time of the call, because a -1 from rowOf would be handed on
    // as a row number.
    static void selectOnly(CTableWells& w, std::initializer_list<const char*> rowids) {
        w.list()->clearSelection();
        for (const char* id : rowids)
            w.list()->SetItemSelected(rowOf(w, QString::fromLatin1(id)), true);
    }
    // Queues the answer to the next CSelectOne and checks that it was opened on the expected
    // table. The handler runs after this method has returned, so it captures by value; only the
    // pointers are copied, which is enough for the string literals passed here.
    void pick(const char* table, const char* rowid, const char* value) {
        m_ui.onModal<CSelectOne>([=](CSelectOne& dlg) {
            EXPECT_EQ(dlg.m_table, QString::fromLatin1(table));
            dlg.m_rowid = QString::fromLatin1(rowid);
            dlg.m_value = QString::fromLatin1(value);
            return platform::IDOK;
        });
    }
};

TEST_P(TableWellsTest, ListsEveryWellWithMetresAndEmptyZeroBottoms) {
    auto w = openWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Wells  (5/5)"));
    const int r = rowOf(*w, QStringLiteral("2"));
    QStringList cells;
    for (int c = 0; c < wells::WC_COUNT; ++c)
        cells.append(w->list()->GetCellText(r, c));
    // Well 2 stores e_bottom 65010050, listed as 650100.5, and its country and projection ids
    // appear as names.
    EXPECT_EQ(cells, QStringList(
                         {"2", "W-2", "Hungary", "EOV", "650100.0", "240100.0", "650100.5", "240100.5", ""}));
    // A bottom of 0 stands for no bottom, so the cell is empty rather than 0.0.
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("1")), wells::WC_EBOTTOM), QString());
    EXPECT_TRUE(w->commandAction(CTableWells::ID_EDIT_READ3COLUMNS)->isEnabled());
    EXPECT_TRUE(w->commandAction(CTableWells::ID_EDIT_READ5COLUMNS)->isEnabled());
}

TEST_P(TableWellsTest, FiltersWorkWithAnEmptyVspTableAndCountriesReplaceEachOther) {
    auto w = openWindow();
    pick("countries", "1", "Hungary");
    w->OnFilterByCountry();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Wells in Hungary (3/5)"));
    // The second country replaces the first without a join question, so no CFilter answer is
    // queued. Joining with AND would list nothing, since a well has a single country_id.
    pick("countries", "2", "Austria");
    w->OnFilterByCountry();
    EXPECT_EQ(column(*w, wells::WC_WELL), QStringList({"O'Neil", "W-5"}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Wells in Austria (2/5)"));
}

// Hungary holds wells 1, 2 and 3, and EOV holds 1 and 2. AND therefore gives 2 rows, OR gives 3
// and the new condition alone gives 2; only the title tells the first from the last. Cancelling
// keeps the old filter with its 3 rows.
TEST_P(TableWellsTest, TheJoinAnswersOfAProjectionAfterACountry) {
    const struct {
        int answer;
        const char* title;
    } cases[] = {
        {controls::FILTER_AND, "Wells (in Hungary) AND in EOV projection system (2/5)"},
        {controls::FILTER_OR, "Wells (in Hungary) OR in EOV projection system (3/5)"},
        {controls::FILTER_ONLY_NEW, "Wells in EOV projection system (2/5)"},
        {platform::IDCANCEL, "Wells in Hungary (3/5)"},
    };
    for (const auto& c : cases) {
        // The filter is saved between windows, so without this reset the next case would open with
        // the condition left by the previous one.
        wells::WellsFilter::keys().save({});
        auto w = openWindow();
        pick("countries", "1", "Hungary");
        w->OnFilterByCountry();
        pick("projections", "1", "EOV");
        const int answer = c.answer;
        m_ui.onModal<CFilter>([answer](CFilter& dlg) {
            EXPECT_EQ(dlg.m_condition, QStringLiteral("in Hungary"));
            EXPECT_EQ(dlg.m_newCondition, QStringLiteral("in EOV projection system"));
            return answer;
        });
        w->OnFilterByProjection();
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
    }
}

TEST_P(TableWellsTest, SubstringFindsAnApostropheAndVspFilterUsesExists) {
    auto w = openWindow();
    m_ui.onModal<CGetString>([](CGetString& dlg) {
        dlg.m_text = QStringLiteral("O'N");
        return platform::IDOK;
    });
    w->OnFilterSubstring();
    // The apostrophe in the typed text has to reach the query as data; left bare in a quoted SQL
    // string it would end the string early.
    EXPECT_EQ(column(*w, wells::WC_WELL), QStringList({"O'Neil"}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Wells 'O'N' in well name (1/5)"));

    // Two VSPs share well 2 and V3 belongs to no well. A plain join would list well 2 twice, while
    // an existence test lists it once.
    exec(QStringLiteral("INSERT INTO avsp (xid,vsp_name,well_id) VALUES (1,'V1',2),(2,'V2',2),(3,'V3','')"));
    // Clears the substring condition first, so the VSP filter has nothing to be joined with and no
    // CFilter answer is needed.
    w->OnFilterUnfiltered();
    w->OnFilterWithVsp();
    EXPECT_EQ(column(*w, wells::WC_ROWID), QStringList({"2"}));
}

TEST_P(TableWellsTest, ReopeningRestoresTheFilterAndATamperedOneIsDropped) {
    {
        // This window is destroyed at the end of the block, so the next one can know the GK
        // condition only from the saved settings.
        auto w = openWindow();
        pick("projections", "3", "GK");
        w->OnFilterByProjection();
    }
    auto again = openWindow();
    EXPECT_EQ(again->windowTitle(), QStringLiteral("Wells in GK projection system (2/5)"));

    // Replaces the saved condition with text that carries a second statement. The next window
    // reports it, lists all five wells, leaves the table at five rows and clears the setting, so
    // the text does not come back at a later opening.
    platform::Profile::writeSettingString(QStringLiteral("wells_condition_new"),
                                          QStringLiteral("1; DELETE FROM wells"));
    m_ui.expectMessage(QString());
    auto tampered = openWindow();
    EXPECT_EQ(tampered->listedCount(), 5);
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM wells")), QStringLiteral("5"));
    EXPECT_EQ(platform::Profile::settingString(QStringLiteral("wells_condition_new")), QString());
}

TEST_P(TableWellsTest, InsertRoundsAndShowsTheStoredRow) {
    auto w = openWindow();
    m_ui.onModal<CEditWell>([this](CEditWell& dlg) {
        // An empty row id marks the dialog as entering a new well; an update arrives with the id
        // of the selected row.
        EXPECT_TRUE(dlg.m_rowid.isEmpty());
        dlg.edit(CEditWell::IDC_WELL)->setText(QStringLiteral("New"));
        clickCountry(dlg.countryProjection().countryName(), "1", "Hungary");
        dlg.edit(CEditWell::IDC_EASTING_TOP)->setText(QStringLiteral("652345.7"));
        dlg.edit(CEditWell::IDC_NORTHING_TOP)->setText(QStringLiteral("-12.3"));
        dlg.OnOK();
        return platform::IDOK;
    });
    w->OnInsert();
    // Metres become centimetres: 652345.7 is stored as 65234570 and -12.3 as -1230. The bottom
    // left blank is stored as 0, which the list shows as empty again. The new row gets xid 6, one
    // above the highest seeded id.
    EXPECT_EQ(
        query(QStringLiteral("SELECT well,country_id,projection_id,easting,northing,e_bottom FROM wells "
                             "WHERE xid=6")),
        QStringLiteral("New|1|1|65234570|-1230|0"));
    const int r = rowOf(*w, QStringLiteral("6"));
    ASSERT_GE(r, 0);
    EXPECT_EQ(w->list()->GetCellText(r, wells::WC_EASTING), QStringLiteral("652345.7"));
    EXPECT_EQ(w->list()->GetCellText(r, wells::WC_EBOTTOM), QString());
    // The inserted row ends up as the only selected one, so the person can see where it landed.
    EXPECT_EQ(w->list()->GetSelectedRows(), std::vector<int>{r});
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Wells  (6/6)"));
}

TEST_P(TableWellsTest, ReloadCountsTheRowsAddedOrRemovedSinceTheListing) {
    // Rows come through the window's five-column import or from another program (the sqlite3 tool),
    // with and without a filter; "Reload table" then shows both counts as the table holds them.
    const struct {
        const char* country;   // the country filter chosen before, or none
        const char* imported;  // a five-column file read through the window
        const char* elsewhere; // a statement of the sqlite3 tool
        // With the Hungary filter, New-1 raises the listed count from 3 to 4 while New-2, in
        // Austria, raises only the total, giving 4/7. Deleting W-5, also in Austria, leaves 3
        // listed of 4.
        const char* title;
    } cases[] = {
        {nullptr, "New-1\tHungary\tEOV\t65000000\t25000000\nNew-2\tAustria\tGK\t1\t2\n", nullptr,
         "Wells  (7/7)"},
        {"Hungary", "New-1\tHungary\tEOV\t65000000\t25000000\nNew-2\tAustria\tGK\t1\t2\n", nullptr,
         "Wells in Hungary (4/7)"},
        {nullptr, nullptr,
         "INSERT INTO wells (well,country_id,projection_id,easting,northing) VALUES ('X',1,1,1,2)",
         "Wells  (6/6)"},
        {"Hungary", nullptr, "DELETE FROM wells WHERE well='W-5'", "Wells in Hungary (3/4)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Rows and saved filter are both put back for each case, since the previous one changed
        // the table and may have saved a country filter.
        exec(QStringLiteral("DELETE FROM wells"));
        exec(QString::fromLatin1(kSeededWells));
        wells::WellsFilter::keys().save({});
        auto w = openWindow();
        if (c.country) {
            pick("countries", "1", c.country);
            w->commandAction(CTableWells::ID_FILTER_BYCOUNTRY)->trigger();
            ASSERT_EQ(w->windowTitle(), QStringLiteral("Wells in Hungary (3/5)"));
        }
        if (c.imported) {
            const QString path = m_dir.file(QStringLiteral("five.txt"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.imported);
            // Closing flushes the text to disk before the import opens the same path.
            file.close();
            // The file name and the closing message are queued before the command is triggered,
            // because the import asks for both while it runs.
            m_ui.queueOpenFileName(path);
            m_ui.expectMessage(
                QStringLiteral("2 wells are inserted into database from 2 wells in the text file."));
            w->commandAction(CTableWells::ID_EDIT_READ5COLUMNS)->trigger();
        }
        if (c.elsewhere) {
            // A separate process commits through its own connection, so the window learns of the
            // change only by reading the table again. The sqlite3 tool must be on the search path.
            QProcess tool;
            tool.start(QStringLiteral("sqlite3"),
                       {m_app->m_seismicDatabase, QString::fromLatin1(c.elsewhere)});
            ASSERT_TRUE(tool.waitForFinished(30000));
            ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        }
        w->commandAction(CTableWells::ID_RELOAD)->trigger();
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(c.title));
        EXPECT_EQ(w->listedCount(), w->list()->GetItemCount());
    }
}

// Wells 2 and 3 are both named W-2, so an update keyed on the name would change two rows. Only row
// 3 may become 150, the centimetres of the typed 1.5.
TEST_P(TableWellsTest, UpdateOfTheSecondSameNamedWellChangesThatRowOnly) {
    auto w = openWindow();
    selectOnly(*w, {"3"});
    m_ui.onModal<CEditWell>([](CEditWell& dlg) {
        EXPECT_EQ(dlg.m_rowid, QStringLiteral("3"));
        dlg.edit(CEditWell::IDC_EASTING_TOP)->setText(QStringLiteral("1.5"));
        dlg.OnOK();
        return platform::IDOK;
    });
    w->OnUpdate();
    EXPECT_EQ(query(QStringLiteral("SELECT xid,easting FROM wells WHERE well='W-2' ORDER BY xid")),
              QStringLiteral("2|65010000\n3|150"));
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("3")), wells::WC_EASTING),
              QStringLiteral("1.5"));
}

// Another program on the same file as the window, and a change of the well editor made through its
// widgets.
struct OtherProgram {
    // The library is the one named by the test parameter. A failed open is recorded as a test
    // failure, but construction goes on.
    explicit OtherProgram(const QString& path, const char* library) : db(QString::fromLatin1(library)) {
        // Its commits are another program's, never counted as this program's own.
        db.m_countsOwnCommits = false;
        EXPECT_EQ(db.Open(path, QString()), 0) << db.m_errorText.toStdString();
    }
    // Every call uses the same connection, so a transaction begun in one call is still open in the
    // next. The locked-file test depends on this.
    void exec(const char* sql) { support::execOrFail(db, QString::fromLatin1(sql)); }
    CSqliteDB db;
};

// The comment is a multi-line box with its own accessor and setter; the other ids lead to
// single-line edits.
void typeInto(CEditWell& dlg, int box, const char* text) {
    if (box == CEditWell::IDC_COMMENT)
        dlg.commentEdit()->setPlainText(QString::fromLatin1(text));
    else
        dlg.edit(box)->setText(QString::fromLatin1(text));
}

TEST_P(TableWellsTest, AnEditWritesOnlyTheFieldsThePersonChanged) {
    // Another program changes well 1 after the list was filled (before the editor opens, or while it is
    // open); the person changes one field. What the person did not change keeps what the file holds,
    // centimetres included.
    const struct {
        const char* name;
        const char* before; // the other program, after the list was filled
        const char* during; // the other program, while the editor is open
        int box;
        const char* typed;
        const char* message;
        const char* stored;  // well, easting, northing, comment
        const char* easting; // the list afterwards
        const char* comment;
    } cases[] = {
        {"a rename keeps another user's comment and easting",
         "UPDATE wells SET comment='re-surveyed 2024', easting=65000750 WHERE xid=1", nullptr,
         CEditWell::IDC_WELL, "W-1a", nullptr, "W-1a|65000750|24000000|re-surveyed 2024", "650007.5",
         "re-surveyed 2024"},
        {"a comment alone keeps the centimetres",
         "UPDATE wells SET easting=65000123, northing=24000077 WHERE xid=1", nullptr, CEditWell::IDC_COMMENT,
         "cased", nullptr, "W-1|65000123|24000077|cased", "650001.2", "cased"},
        {"a field another user changed meanwhile is not overwritten", nullptr,
         "UPDATE wells SET comment='re-surveyed 2024' WHERE xid=1", CEditWell::IDC_COMMENT, "cased",
         "Another user changed Well W-1 since it was read: comment is now 're-surveyed 2024'",
         "W-1|65000000|24000000|re-surveyed 2024", "650000.0", "re-surveyed 2024"},
    };
    // The second case shows why unchanged boxes must be left out of the write: 65000123 is
    // displayed as 650001.2, and writing that text back would store 65000120 and lose the last 3
    // centimetres.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM wells"));
        exec(QString::fromLatin1(kSeededWells));
        auto w = openWindow();
        OtherProgram other(m_app->m_seismicDatabase, GetParam());
        // The list is already filled here, so its cells are out of date when the editor opens.
        if (c.before) other.exec(c.before);
        selectOnly(*w, {"1"});
        m_ui.onModal<CEditWell>([&](CEditWell& dlg) {
            // Runs after the editor has opened and before OnOK, so the change falls between what
            // the editor read and what it writes.
            if (c.during) other.exec(c.during);
            typeInto(dlg, c.box, c.typed);
            // The person leaves the box: a coordinate shown is reformatted as it was shown.
            for (const int box : {CEditWell::IDC_EASTING_TOP, CEditWell::IDC_NORTHING_TOP,
                                  CEditWell::IDC_EASTING_BOTTOM, CEditWell::IDC_NORTHING_BOTTOM})
                dlg.ReformatCoordinate(*dlg.edit(box));
            dlg.OnOK();
            return platform::IDOK;
        });
        if (c.message) m_ui.expectMessage(QString::fromLatin1(c.message));
        w->OnUpdate();
        // In the conflict case the typed 'cased' is not stored: the other user's comment stays and
        // the message names it.
        EXPECT_EQ(query(QStringLiteral("SELECT well,easting,northing,comment FROM wells WHERE xid=1")),
                  QString::fromLatin1(c.stored));
        EXPECT_EQ(query(QStringLiteral("SELECT country_id,projection_id,e_bottom,n_bottom FROM wells "
                                       "WHERE xid=1")),
                  QStringLiteral("1|1|0|0"));
        const int r = rowOf(*w, QStringLiteral("1"));
        ASSERT_GE(r, 0);
        // The cells must match the file after the update, including values that only the other
        // program wrote.
        EXPECT_EQ(w->list()->GetCellText(r, wells::WC_EASTING), QString::fromLatin1(c.easting));
        EXPECT_EQ(w->list()->GetCellText(r, wells::WC_COMMENT), QString::fromLatin1(c.comment));
    }
}

TEST_P(TableWellsTest, ATypedCoordinateIsStoredAsTypedOrRefusedNamingItsBox) {
    // The easting top of well 1: a decimal comma and centimetres are taken as typed, whether the person
    // leaves the box first or not; a letter or a second comma is refused, the box keeps what was typed and
    // nothing is written.
    const struct {
        const char* typed;
        bool leaveBox;
        const char* message;
        const char* stored;
    } cases[] = {
        {"650001.23", true, nullptr, "65000123|24000000"},
        {"650001,23", false, nullptr, "65000123|24000000"},
        {"650001,2", true, nullptr, "65000120|24000000"},
        {"52OOOO.2", true, "easting top: '52OOOO.2' is not a number", "65000000|24000000"},
        {"650,001,2", false, "easting top: '650,001,2' is not a number", "65000000|24000000"},
    };
    // Leaving the box reformats it before OnOK runs. The first case proves that this does not
    // round: 650001.23 still gives 65000123, although the list shows a single decimal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        exec(QStringLiteral("UPDATE wells SET easting=65000000 WHERE xid=1"));
        auto w = openWindow();
        selectOnly(*w, {"1"});
        m_ui.onModal<CEditWell>([&](CEditWell& dlg) {
            QLineEdit& box = *dlg.edit(CEditWell::IDC_EASTING_TOP);
            box.setText(QString::fromLatin1(c.typed));
            if (c.leaveBox) dlg.ReformatCoordinate(box);
            // The message is announced only after the box has been left, because the refusal is
            // expected from OnOK.
            if (c.message) m_ui.expectMessage(QString::fromLatin1(c.message));
            dlg.OnOK();
            if (!c.message) return dlg.result();
            // A refused OnOK leaves the result at 0, meaning the dialog has not closed, so the
            // handler ends it by cancelling. The cast gives both returns the type int, which the
            // deduced return type of the lambda requires.
            EXPECT_EQ(dlg.result(), 0);
            EXPECT_EQ(box.text(), QString::fromLatin1(c.typed));
            return int(platform::IDCANCEL);
        });
        w->OnUpdate();
        EXPECT_EQ(query(QStringLiteral("SELECT easting,northing FROM wells WHERE xid=1")),
                  QString::fromLatin1(c.stored));
    }
}

TEST_P(TableWellsTest, ARefusedOrVanishedEditIsSaidAndTheListShowsTheFile) {
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "another program holds the file" : "another program deleted the well");
        exec(QStringLiteral("DELETE FROM wells"));
        exec(QString::fromLatin1(kSeededWells));
        auto w = openWindow();
        OtherProgram other(m_app->m_seismicDatabase, GetParam());
        selectOnly(*w, {"1"});
        m_ui.onModal<CEditWell>([&](CEditWell& dlg) {
            if (held) {
                // Takes the write lock at once. The window's own write then fails immediately,
                // because the fixture sets the lock wait to 0.
                other.exec("BEGIN IMMEDIATE");
                // This value is never committed, so neither the file nor the list may show it
                // later.
                other.exec("UPDATE wells SET comment='uncommitted' WHERE xid=1");
            } else {
                other.exec("DELETE FROM wells WHERE xid=1");
            }
            typeInto(dlg, CEditWell::IDC_COMMENT, "cased");
            typeInto(dlg, CEditWell::IDC_EASTING_TOP, "650009.5");
            dlg.OnOK();
            return platform::IDOK;
        });
        m_ui.expectMessage(
            held ? QStringLiteral("database is locked")
                 : QStringLiteral("Well W-1 was deleted by another user; the list is refreshed"));
        w->OnUpdate();
        if (held) {
            // The message keeps what the person gave; the list shows what the file holds.
            const QString said = m_ui.messageTexts().constLast();
            EXPECT_TRUE(said.contains(QStringLiteral("'cased'")) && said.contains(QStringLiteral("650009.5")))
                << said.toStdString();
            // Releases the lock, so that the next pass can delete and seed the rows again.
            other.exec("ROLLBACK");
            EXPECT_EQ(query(QStringLiteral("SELECT easting,comment FROM wells WHERE xid=1")),
                      QStringLiteral("65000000|first"));
            // Nothing reloads the list after the rollback, so these cells are what OnUpdate left:
            // the committed values, neither the typed ones nor the uncommitted comment.
            const int r = rowOf(*w, QStringLiteral("1"));
            ASSERT_GE(r, 0);
            EXPECT_EQ(w->list()->GetCellText(r, wells::WC_EASTING), QStringLiteral("650000.0"));
            EXPECT_EQ(w->list()->GetCellText(r, wells::WC_COMMENT), QStringLiteral("first"));
        } else {
            EXPECT_EQ(rowOf(*w, QStringLiteral("1")), -1);
            EXPECT_EQ(w->listedCount(), 4);
        }
    }
}

TEST_P(TableWellsTest, DeleteUnlinksVspsAndAFailingUnlinkKeepsBoth) {
    exec(QStringLiteral("INSERT INTO avsp (xid,vsp_name,well_id) VALUES (1,'V1',2)"));
    auto w = openWindow();
    selectOnly(*w, {"2"});
    // The trigger aborts the unlinking of the VSP. The well must then survive too, or V1 would
    // point to a well that no longer exists; the two changes succeed or fail together.
    exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON avsp BEGIN SELECT RAISE(ABORT,'refused'); END"));
    // The messages are expected in this order: first the question, answered with yes, then the
    // database's own error text.
    m_ui.expectMessage(QStringLiteral("Really want to delete W-2 (2) well?"), platform::IDYES);
    m_ui.expectMessage(QStringLiteral("refused"));
    w->OnDelete();
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM wells WHERE xid=2")), QStringLiteral("1"));
    EXPECT_EQ(query(QStringLiteral("SELECT well_id FROM avsp")), QStringLiteral("2"));
    EXPECT_GE(rowOf(*w, QStringLiteral("2")), 0);

    exec(QStringLiteral("DROP TRIGGER refuse"));
    // Selects the row again, so the second attempt does not depend on what selection the failed
    // delete left.
    selectOnly(*w, {"2"});
    m_ui.expectMessage(QStringLiteral("Really want to delete W-2 (2) well?"), platform::IDYES);
    w->OnDelete();
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM wells WHERE xid=2")), QStringLiteral("0"));
    EXPECT_EQ(query(QStringLiteral("SELECT well_id FROM avsp")), QString());
    EXPECT_EQ(rowOf(*w, QStringLiteral("2")), -1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Wells  (4/4)"));
}

TEST_P(TableWellsTest, ChecksWriteTheirReports) {
    auto w = openWindow();
    w->OnCheckSameName();
    const QString path = reportPath(m_dir.path(), QStringLiteral("wellssamename_"));
    ASSERT_FALSE(path.isEmpty());
    const QString text = QString::fromUtf8(readAll(path));
    EXPECT_TRUE(text.contains(QStringLiteral("     2 W-2                   650100.0       240100.0\r\n"
                                             "     3 W-2                   650200.0       240200.0\r\n")));
    // The count is of repeated names, not rows: the two W-2 wells make 1.
    EXPECT_TRUE(text.endsWith(QStringLiteral("1 wells have same name")));

    w->OnSelectAll();
    w->OnListThreeColumns();
    // The underscore matters, as the earlier report starts with "wellssamename_" and does not
    // match this prefix.
    const QString listing = reportPath(m_dir.path(), QStringLiteral("wells_"));
    ASSERT_FALSE(listing.isEmpty());
    EXPECT_EQ(body(readAll(listing)), golden("wells3.txt"));
}

TEST_P(TableWellsTest, ACancelledProjectionQuestionRequestsNothing) {
    app::DisplayRequests requests;
    // A view without a widget that only counts reloads. It refers to the test's own request
    // object, so the test can read what the window asked to display.
    struct View : app::View {
        explicit View(app::DisplayRequests& r) : requests_(r) {}
        QWidget* widget() override { return nullptr; }
        app::DisplayRequests& requests() override { return requests_; }
        bool ReloadDisplayedObjects() override {
            ++reloads;
            return true;
        }
        void ListLineCrossings(const QString&) override {}
        bool canLoad(app::ObjectKind) const override { return true; }
        app::DisplayRequests& requests_;
        int reloads = 0;
    } view(requests);
    app::Windows::setView(&view);
    {
        auto w = openWindow();
        m_app->m_currentProjectionId = QStringLiteral("1");
        // Well 1 is in projection 1, the current one, and well 4 in projection 3, so the selection
        // mixes projections. Nothing may be requested or reloaded, and result 0 shows that the
        // window has not closed.
        selectOnly(*w, {"1", "4"});
        w->OnDisplaySelected();
        EXPECT_TRUE(requests.m_wellIdsToDisplay.empty());
        EXPECT_EQ(view.reloads, 0);
        EXPECT_EQ(w->result(), 0);

        // "All listed wells" with one listed row shows it.
        pick("countries", "2", "Austria");
        w->OnFilterByCountry();
        m_ui.onModal<CGetString>([](CGetString& dlg) {
            dlg.m_text = QStringLiteral("W-5");
            return platform::IDOK;
        });
        // Austria AND 'W-5' leaves well 5 alone. Its projection is 3, so the current projection is
        // set to 3 below to match it.
        m_ui.onModal<CFilter>([](CFilter&) { return int(controls::FILTER_AND); });
        w->OnFilterSubstring();
        ASSERT_EQ(w->listedCount(), 1);
        m_app->m_currentProjectionId = QStringLiteral("3");
        w->OnDisplayAll();
        EXPECT_EQ(view.reloads, 1);
        EXPECT_EQ(w->result(), platform::IDOK);
    }
    // The registered view is a local of this test, so the pointer must be withdrawn before it goes
    // out of scope. The block above has already destroyed the window that used it.
    app::Windows::setView(nullptr);
}

TEST_P(TableWellsTest, TheMapHoldsTheDisplayedWellsAndTheWindowHasClosed) {
    // Both registrations come before the frame is made and the window is opened by its kind, since
    // the frame's view and the modal window are obtained through app::Windows.
    wells::registerWells();
    mapview::registerMapView();
    makeFrame();
    auto* view = dynamic_cast<CzelmorView*>(app::Windows::view());
    ASSERT_NE(view, nullptr);
    m_ui.onModal<CTableWells>([this](CTableWells& w) {
        EXPECT_EQ(m_app->m_wellsOpen, 1);
        selectOnly(w, {"1", "2"});
        w.OnDisplaySelected();
        return w.result();
    });
    EXPECT_EQ(app::Windows::runModal(app::ModalWindow::Wells, nullptr), platform::IDOK);
    // The open count was 1 inside the handler and must return to 0, while the map keeps both wells
    // after the window has gone.
    EXPECT_EQ(m_app->m_wellsOpen, 0);
    EXPECT_EQ(view->state().m_wells.size(), 2u);
}

TEST_P(TableWellsTest, TheShapeDialogGivesCircleUntouched) {
    CWellShape dlg;
    dlg.m_caption = QStringLiteral("Select shape of VSP wells!");
    m_ui.onModal<CWellShape>([](CWellShape& d) {
        // With no names supplied the dialog offers its own 12 shapes. The box is not editable, so
        // the answer is one of them, and accepting it untouched gives index 0, circle.
        EXPECT_EQ(d.combo()->count(), 12);
        EXPECT_FALSE(d.combo()->isEditable());
        d.OnOK();
        return d.result();
    });
    dlg.OnInitDialog();
    EXPECT_EQ(platform::ui().runModal(dlg), platform::IDOK);
    EXPECT_EQ(dlg.m_shapeIndex, 0);
    EXPECT_EQ(dlg.m_shape, QStringLiteral("circle"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Select shape of VSP wells!"));
}

TEST_P(TableWellsTest, TheDxfPagePicksItsWellShapeThroughTheRegisteredDialog) {
    wells::registerWells();
    ASSERT_TRUE(app::Windows::has<app::WellShapeFields>());
    app::WellShapeFields fields;
    fields.title = QStringLiteral("Select shape of non-VSP wells!");
    fields.shapeNames = QStringList{QStringLiteral("ring"), QStringLiteral("box"), QStringLiteral("star")};
    m_ui.onModal<CWellShape>([](CWellShape& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Select shape of non-VSP wells!"));
        // The three names given by the caller replace the built-in list. Index 2 is therefore
        // star, and on OK both the index and the name are copied back into the fields.
        EXPECT_EQ(d.combo()->count(), 3);
        d.combo()->setCurrentIndex(2);
        d.OnOK();
        return d.result();
    });
    EXPECT_EQ(app::Windows::run(nullptr, fields), platform::IDOK);
    EXPECT_EQ(fields.shapeIndex, 2);
    EXPECT_EQ(fields.shapeName, QStringLiteral("star"));

    // Cancel leaves the page's choice alone.
    fields.shapeIndex = 1;
    // The dialog is moved to index 0 while the fields hold 1, so any copying back on cancel would
    // show up in the check.
    m_ui.onModal<CWellShape>([](CWellShape& d) {
        d.combo()->setCurrentIndex(0);
        d.reject();
        return d.result();
    });
    EXPECT_EQ(app::Windows::run(nullptr, fields), platform::IDCANCEL);
    EXPECT_EQ(fields.shapeIndex, 1);
}

// Parameterised tests run only once they are instantiated; this runs the suite above with each of
// the two database libraries.
INSTANTIATE_WELLS_ON_BOTH_LIBRARIES(TableWellsTest);

// The wells, permits, upholes and VSP windows on the seeded wells, each with its menu bar above its controls.
class WellsWindowsTest : public TableWellsTest {};

TEST_P(WellsWindowsTest, EachWindowShowsItsMenuBarWholeAboveTheControls) {
    std::unique_ptr<CTableWindow> windows[] = {
        std::make_unique<CTableWells>(app()), std::make_unique<CTablePermits>(app()),
        std::make_unique<CTableUpholes>(app()), std::make_unique<CTableVsps>(app())};
    for (const std::unique_ptr<CTableWindow>& window : windows) {
        // Names the window class in a failure, since all four pass through the same check.
        SCOPED_TRACE(window->metaObject()->className());
        // Qt settles the layout when a widget is shown, so positions compared before that would
        // not be the final ones.
        window->show();
        support::ExpectMenuBarAboveControls(*window);
    }
}

// A derived fixture forms a suite of its own and needs its own instantiation. The tests written
// for TableWellsTest are not repeated under it.
INSTANTIATE_WELLS_ON_BOTH_LIBRARIES(WellsWindowsTest);

} // namespace
