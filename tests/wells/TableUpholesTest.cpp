/*
 * Exercises the upholes table window against a real SQLite database: listing, filtering, bulk
 * edits, insert, update, delete, layer checks, the closeness report and display requests. A test
 * usually seeds rows, opens the window by calling OnInitDialog directly, queues answers in m_ui
 * for the dialogs and messages to come, calls a menu handler, and then compares the list cells,
 * the window title and the stored rows. Answers must be queued before the handler runs, because
 * the handler opens its dialogs synchronously. Coordinates are stored as whole centimetres and
 * elevations as tenths, while the list shows both with two decimals. Failures are provoked with
 * SQLite triggers that abort a write, so the tests can see whether earlier writes of the same
 * action were undone.
 */
#include "wells/TableUpholes.h"
#include "wells/Registration.h"
#include "wells/UpholeLayers.h"
#include "wells/UpholeWrite.h"
#include "wells/UpholesListing.h"

#include "WellsTestSupport.h"
#include "app/EditorRequests.h"
#include "controls/Filter.h"
#include "controls/GetString.h"
#include "controls/SelectOne.h"
#include "platform/Profile.h"
#include "support/RecordingView.h"
#include "wells/CountryProjection.h"
#include "wells/EditUphole.h"
#include "wells/ReadWells.h"

#include <QComboBox>
#include <QLineEdit>

#include <climits>

using namespace wellstest;

namespace {

// A stand-in map that records what it was asked to show.
class TableUpholesTest : public WellsAppTest {
protected:
    // The tests lean on the gaps in these rows: U-3 has no elevation, U-2 alone starts with a
    // layer count and a verdict, and the two GK upholes are also the two Austrian ones. Changing a
    // value here shifts the counts, titles and cells expected further down.
    void seed() override {
        // Hungary/EOV, Hungary/HD72 and Austria/GK upholes; one with an apostrophe.
        exec(QStringLiteral(
            "INSERT INTO upholes (xid,uphole,country_id,year,source,projection_id,easting,northing,elevation,"
            "receiver,comment,line,numoflayers,control) VALUES "
            "(1,'U-1',1,1998,'dyn',1,12345,24000000,1234,101.5,'first','L1',NULL,NULL),"
            "(2,'U-2',1,1999,'vib',1,65010000,24010000,0,NULL,'','L1',2,'OK'),"
            "(3,'U-3',1,2000,NULL,2,65020000,24020000,NULL,NULL,NULL,'L2',NULL,NULL),"
            "(4,'O''Neil',2,2001,NULL,3,50000000,40000000,10,NULL,NULL,NULL,NULL,NULL),"
            "(5,'U-5',2,2002,NULL,3,50010000,40010000,20,NULL,NULL,NULL,NULL,NULL)"));
    }

    // Each call builds a new window that reads the table and the saved filter at that moment, so
    // rows and settings a test needs at opening must be in place before it.
    std::unique_ptr<CTableUpholes> openWindow() {
        auto window = std::make_unique<CTableUpholes>(app());
        window->OnInitDialog();
        return window;
    }
    // Cells come back in list order, so comparing with a QStringList checks the sorting as well as
    // the content.
    static QStringList column(const CTableUpholes& w, int c) {
        QStringList cells;
        for (int r = 0; r < w.list()->GetItemCount(); ++r)
            cells.append(w.list()->GetCellText(r, c));
        return cells;
    }
    // Finds a row by the text of its rowid cell, because list positions can shift after a refresh
    // or filter. Gives -1 when the uphole is not listed, which the tests also use to prove that a
    // row has left.
    static int rowOf(const CTableUpholes& w, const QString& rowid) {
        for (int r = 0; r < w.list()->GetItemCount(); ++r)
            if (w.list()->GetCellText(r, wells::UC_ROWID) == rowid) return r;
        return -1;
    }
    // Replaces the selection instead of adding to it. The rowids must be listed at the time of the
    // call, since rowOf gives -1 for one that is filtered out or deleted.
    static void selectOnly(CTableUpholes& w, std::initializer_list<const char*> rowids) {
        w.list()->clearSelection();
        for (const char* id : rowids)
            w.list()->SetItemSelected(rowOf(w, QString::fromLatin1(id)), true);
    }
    // Queues the answer to the next selection dialog and checks that it asks about the expected
    // table. The lambda copies only the pointers, so the arguments must outlive the call that
    // opens the dialog; string literals do.
    void pick(const char* table, const char* rowid, const char* value) {
        m_ui.onModal<CSelectOne>([=](CSelectOne& dlg) {
            EXPECT_EQ(dlg.m_table, QString::fromLatin1(table));
            dlg.m_rowid = QString::fromLatin1(rowid);
            dlg.m_value = QString::fromLatin1(value);
            return platform::IDOK;
        });
    }
    // Queues typed text for the next text prompt. Matching the caption proves that the right
    // question was asked, so rewording a prompt in the window breaks these tests.
    void type(const char* caption, const char* text) {
        m_ui.onModal<CGetString>([=](CGetString& dlg) {
            EXPECT_EQ(dlg.m_caption, QString::fromLatin1(caption));
            dlg.m_text = QString::fromUtf8(text);
            return platform::IDOK;
        });
    }
};

// Row 1 shows the two scales side by side: easting 12345 reads 123.45 as hundredths, while
// elevation 1234 reads 123.40 as tenths. Its NULL layer count and verdict come out as empty cells,
// not as 0.
TEST_P(TableUpholesTest, ListsTheFourteenColumnsWithHundredthsAndTenthsOfElevation) {
    auto w = openWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Upholes  (5/5)"));
    EXPECT_EQ(w->list()->GetColumnCount(), 14);
    QStringList cells;
    // Walks the column constants in order, so the expected list also pins the position of each
    // column.
    for (int c = 0; c < wells::UC_COUNT; ++c)
        cells.append(w->list()->GetCellText(rowOf(*w, QStringLiteral("1")), c));
    EXPECT_EQ(cells, QStringList({"1", "U-1", "L1", "101.5", "Hungary", "EOV", "1998", "dyn", "123.45",
                                  "240000.00", "123.40", "", "", "first"}));
    // A missing value reads as 0 in the formatted columns.
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("3")), wells::UC_ELEVATION),
              QStringLiteral("0.00"));
}

// The filter outlives the window through the profile setting. The inner block destroys the first
// window before the second opens, so the second can only have the condition from the saved
// setting.
TEST_P(TableUpholesTest, ASavedFilterAppliesAtOpeningAndUnfilteredLoadingIgnoresIt) {
    {
        auto w = openWindow();
        pick("projections", "3", "GK");
        w->OnFilterByProjection();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Upholes in GK projection system (2/5)"));
    }
    EXPECT_FALSE(platform::Profile::settingString(QStringLiteral("upholes_condition_new")).isEmpty());
    // No question: the saved filter is applied as it was.
    auto again = openWindow();
    EXPECT_EQ(again->windowTitle(), QStringLiteral("Upholes in GK projection system (2/5)"));

    // Loading unfiltered does more than skip the saved filter: it also clears the setting, so a
    // later opening has no condition to restore.
    m_app->m_load_unfiltered = 1;
    auto unfiltered = openWindow();
    EXPECT_EQ(unfiltered->listedCount(), 5);
    EXPECT_EQ(platform::Profile::settingString(QStringLiteral("upholes_condition_new")), QString());
}

// Covers the three ways a new filter can meet an existing one: joined after a question, replacing
// it without one, and cancelled.
TEST_P(TableUpholesTest, JoiningCountryAndProjectionFilters) {
    auto w = openWindow();
    pick("countries", "1", "Hungary");
    w->OnFilterByCountry();
    pick("projections", "1", "EOV");
    // The projection is picked first, and only then does the join question appear, with the old
    // condition and the new one side by side. The old condition is put in parentheses when joined,
    // which keeps its meaning if it already contains an AND or OR.
    m_ui.onModal<CFilter>([](CFilter& dlg) {
        EXPECT_EQ(dlg.m_condition, QStringLiteral("in Hungary"));
        EXPECT_EQ(dlg.m_newCondition, QStringLiteral("in EOV projection system"));
        return int(controls::FILTER_AND);
    });
    w->OnFilterByProjection();
    EXPECT_EQ(column(*w, wells::UC_ROWID), QStringList({"1", "2"}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Upholes (in Hungary) AND in EOV projection system (2/5)"));

    // A second country filter replaces the whole joined condition without a question.
    pick("countries", "2", "Austria");
    // No CFilter answer is queued here, because the existing condition already contains a country
    // part. Austria replaces all of it, EOV included, and leaves upholes 4 and 5.
    w->OnFilterByCountry();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Upholes in Austria (2/5)"));

    // A country filter after a projection filter asks; Cancel changes nothing.
    w->OnFilterUnfiltered();
    // Starting from an unfiltered list makes the projection the only condition, so the country
    // filter that follows has something of another kind to join with.
    pick("projections", "2", "HD72");
    w->OnFilterByProjection();
    pick("countries", "1", "Hungary");
    m_ui.onModal<CFilter>([](CFilter&) { return int(platform::IDCANCEL); });
    // Taken before the cancelled filter, so the last check can show that Cancel leaves the saved
    // setting alone as well as the title and the rows.
    const QString saved = platform::Profile::settingString(QStringLiteral("upholes_condition_new"));
    w->OnFilterByCountry();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Upholes in HD72 projection system (1/5)"));
    EXPECT_EQ(column(*w, wells::UC_ROWID), QStringList({"3"}));
    EXPECT_EQ(platform::Profile::settingString(QStringLiteral("upholes_condition_new")), saved);
}

// An apostrophe ends a string literal in SQL unless it is doubled, so this search works only if
// the typed text is escaped or bound. The title still shows the text as it was typed.
TEST_P(TableUpholesTest, SubstringFindsAnApostrophe) {
    auto w = openWindow();
    type("Give the substring in the uphole name!", "O'N");
    w->OnFilterSubstring();
    EXPECT_EQ(column(*w, wells::UC_UPHOLE), QStringList({"O'Neil"}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Upholes 'O'N' in uphole name (1/5)"));
}

// The expected speed is dh / dt * 1000, so 10 and 5 give 2000. A stored v of 2001 passes and 1998
// fails, and one bad layer makes the whole uphole wrong. An uphole without layers gets count 0 and
// the verdict OK.
TEST_P(TableUpholesTest, LayersCheckAsATable) {
    const struct {
        const char* layers; // dh,dt,v triples
        const char* count;
        const char* control;
    } cases[] = {
        {"10,5,2000", "1", "OK"}, {"10,5,1998", "1", "wrong!"},
        {"10,5,2001", "1", "OK"}, {"10,0,2000", "1", "wrong!"},
        {"", "0", "OK"},          {"10,5,2000;12,6,1999;1,1,5", "3", "wrong!"},
    };
    for (const auto& c : cases) {
        // Clears the layers of the previous case, whose verdicts stay in upholes until the next
        // check overwrites them.
        exec(QStringLiteral("DELETE FROM uphole_layers"));
        for (const QString& layer : QString::fromLatin1(c.layers).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            exec(QStringLiteral("INSERT INTO uphole_layers (uphole_id,dh,dt,v) VALUES (2,%1)").arg(layer));
        // Layers of another uphole never count for this one.
        exec(QStringLiteral("INSERT INTO uphole_layers (uphole_id,dh,dt,v) VALUES (1,1,0,0)"));
        // Opened after the layers are in place. The check is then expected to update the list
        // cells and the stored columns alike, without reopening the window.
        auto w = openWindow();
        w->OnLayersCheck();
        const int r = rowOf(*w, QStringLiteral("2"));
        EXPECT_EQ(w->list()->GetCellText(r, wells::UC_LAYERS), QString::fromLatin1(c.count)) << c.layers;
        EXPECT_EQ(w->list()->GetCellText(r, wells::UC_CONTROL), QString::fromLatin1(c.control)) << c.layers;
        EXPECT_EQ(query(QStringLiteral("SELECT numoflayers,control FROM upholes WHERE xid=2")),
                  QStringLiteral("%1|%2").arg(QString::fromLatin1(c.count), QString::fromLatin1(c.control)));
        // Uphole 1 has the single layer 1,0,0. Its dt of zero gives no usable speed, so it is
        // wrong in each case, whatever uphole 2 holds.
        EXPECT_EQ(query(QStringLiteral("SELECT numoflayers,control FROM upholes WHERE xid=1")),
                  QStringLiteral("1|wrong!"));
        // After the check the selection covers the whole list of five, not just the upholes with a
        // wrong verdict.
        EXPECT_EQ(int(w->list()->GetSelectedRows().size()), 5);
    }
}

// The layers check writes its results for the whole list in one transaction. Uphole 4 has no
// layers, yet its row is updated too, so the trigger on it stops the action.
TEST_P(TableUpholesTest, AFailingLayersUpdateStoresNothing) {
    exec(QStringLiteral("INSERT INTO uphole_layers (uphole_id,dh,dt,v) VALUES (1,10,5,2000),(3,10,5,1)"));
    auto w = openWindow();
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON upholes WHEN NEW.xid=4 BEGIN "
                        "SELECT RAISE(ABORT,'refused'); END"));
    m_ui.expectMessage(QStringLiteral("refused"));
    w->OnLayersCheck();
    // query joins columns with a bar and rows with a line break, and a NULL reads as nothing. So
    // 1|| means that uphole 1 has neither count nor verdict, although its own layer 10,5,2000 is
    // right.
    EXPECT_EQ(
        query(QStringLiteral("SELECT xid,numoflayers,control FROM upholes WHERE xid IN (1,3) ORDER BY xid")),
        QStringLiteral("1||\n3||"));
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("1")), wells::UC_CONTROL), QString());
    // This OK is the seeded value, which the failed check must not wipe from the list.
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("2")), wells::UC_CONTROL),
              QStringLiteral("OK"));
    // The transaction was closed: a plain write succeeds.
    exec(QStringLiteral("DROP TRIGGER refuse"));
    // SQLite refuses BEGIN inside an open transaction, so this line would fail if the aborted
    // check had left one behind on the connection.
    exec(QStringLiteral("BEGIN; COMMIT;"));
}

// Tests the arithmetic without a window. INT_MIN stands for a speed that cannot be given: dt is
// zero, or the result does not fit an int, as with 1e12 / 1 * 1000 = 1e15. Such a layer is never
// right, even when its stored v is 0.
TEST(UpholeLayers, CheckValuesAndVerdicts) {
    EXPECT_EQ(wells::UpholeCheckValue(12, 6), 2000);
    EXPECT_EQ(wells::UpholeCheckValue(10, 0), INT_MIN);
    EXPECT_EQ(wells::UpholeCheckValue(1e12, 1), INT_MIN);
    EXPECT_TRUE(wells::UpholeLayerIsRight(10, 5, 2001));
    EXPECT_FALSE(wells::UpholeLayerIsRight(10, 5, 1998));
    EXPECT_FALSE(wells::UpholeLayerIsRight(10, 0, 0));
    EXPECT_FALSE(wells::UpholeLayerIsRight(1e12, 1, 0));
}

// Spaces around the number are accepted, but trailing text, an empty answer and a fraction are
// refused with a message and nothing is written.
TEST_P(TableUpholesTest, SetSelectedYearAcceptsOnlyWholeNumbers) {
    const struct {
        const char* typed;
        const char* message;
        const char* stored;
    } cases[] = {
        {"1998", nullptr, "1998|1998"},
        {" 2005 ", nullptr, "2005|2005"},
        {"1998; DROP TABLE upholes", "The year must be a whole number!", "1998|1999"},
        {"", "The year must be a whole number!", "1998|1999"},
        {"19.5", "The year must be a whole number!", "1998|1999"},
    };
    for (const auto& c : cases) {
        // The two rows start with different years, so a refused entry shows as 1998|1999 and an
        // accepted one as the same year twice.
        exec(QStringLiteral("UPDATE upholes SET year=1998 WHERE xid=1"));
        exec(QStringLiteral("UPDATE upholes SET year=1999 WHERE xid=2"));
        auto w = openWindow();
        selectOnly(*w, {"1", "2"});
        type("Give year to set selected upholes!", c.typed);
        if (c.message) m_ui.expectMessage(QString::fromLatin1(c.message));
        w->OnSetYear();
        // The inner SELECT sorts by xid before group_concat joins the years, which keeps uphole 1
        // on the left.
        EXPECT_EQ(query(QStringLiteral("SELECT group_concat(year,'|') FROM (SELECT year FROM upholes "
                                       "WHERE xid IN (1,2) ORDER BY xid)")),
                  QString::fromLatin1(c.stored))
            << c.typed;
        // section takes everything after the first bar, which is the year expected for uphole 2:
        // 1999 from 1998|1999.
        EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("2")), wells::UC_YEAR),
                  QString::fromLatin1(c.stored).section(QLatin1Char('|'), 1))
            << c.typed;
    }
    // The table still exists with its five rows, so the typed DROP TABLE was not run as SQL.
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM upholes")), QStringLiteral("5"));
}

// The bulk setters share one pattern: refuse an empty selection, ask for the value, write the
// selected rows together, then refresh their cells.
TEST_P(TableUpholesTest, SetSelectedCountryProjectionAndCommentAreOneTransaction) {
    auto w = openWindow();
    // No country answer is queued, because the empty selection has to be reported before the
    // question is asked.
    m_ui.expectMessage(QStringLiteral("No upholes are selected!"));
    w->list()->clearSelection();
    w->OnSetCountry();

    // This selection is made once and used by each setter below, so the test also relies on the
    // selection surviving a successful change and a failed one.
    selectOnly(*w, {"1", "4"});
    pick("countries", "2", "Austria");
    w->OnSetCountry();
    EXPECT_EQ(query(QStringLiteral("SELECT country_id FROM upholes WHERE xid IN (1,4) ORDER BY xid")),
              QStringLiteral("2\n2"));
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("1")), wells::UC_COUNTRY),
              QStringLiteral("Austria"));

    pick("projections", "3", "GK");
    w->OnSetProjection();
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("1")), wells::UC_PROJECTION),
              QStringLiteral("GK"));

    // A failing row leaves every row as it was, in the table and in the list.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON upholes WHEN NEW.xid=4 BEGIN "
                        "SELECT RAISE(ABORT,'refused'); END"));
    // Uphole 1 accepts the update and uphole 4 refuses it. Without a shared transaction, uphole 1
    // would keep the new comment while uphole 4 kept its old one.
    type("Type comments for selected upholes!", "it's new");
    m_ui.expectMessage(QStringLiteral("refused"));
    w->OnSetComment();
    EXPECT_EQ(query(QStringLiteral("SELECT comment FROM upholes WHERE xid=1")), QStringLiteral("first"));
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("1")), wells::UC_COMMENT),
              QStringLiteral("first"));
    exec(QStringLiteral("DROP TRIGGER refuse"));
    // The same text goes through once the trigger is gone, so the earlier failure came from the
    // trigger and not from the apostrophe.
    type("Type comments for selected upholes!", "it's new");
    w->OnSetComment();
    EXPECT_EQ(query(QStringLiteral("SELECT comment FROM upholes WHERE xid IN (1,4) ORDER BY xid")),
              QStringLiteral("it's new\nit's new"));
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("4")), wells::UC_COMMENT),
              QStringLiteral("it's new"));
}

// Follows one uphole through its life, with rowid 6 coming right after the five seeded rows.
TEST_P(TableUpholesTest, InsertUpdateAndDeleteWithItsLayers) {
    auto w = openWindow();
    m_ui.onModal<CEditUphole>([this](CEditUphole& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Insert uphole!"));
        dlg.edit(CEditUphole::IDC_UPHOLE)->setText(QStringLiteral("New"));
        // Only the country is clicked, yet the stored row below has projection_id 1, so choosing
        // Hungary also settles the projection.
        clickCountry(dlg.countryProjection().countryName(), "1", "Hungary");
        dlg.edit(CEditUphole::IDC_EASTING)->setText(QStringLiteral("650000.7"));
        dlg.edit(CEditUphole::IDC_NORTHING)->setText(QStringLiteral("100.019"));
        dlg.OnOK();
        return dlg.result();
    });
    w->OnInsert();
    // Metres become centimetres by rounding, not by cutting off: 650000.7 is stored as 65000070
    // and 100.019 as 10002, where truncation would give 10001.
    EXPECT_EQ(query(QStringLiteral("SELECT xid,uphole,country_id,projection_id,easting,northing FROM upholes "
                                   "WHERE xid=6")),
              QStringLiteral("6|New|1|1|65000070|10002"));
    const int r = rowOf(*w, QStringLiteral("6"));
    ASSERT_GE(r, 0);
    EXPECT_EQ(w->list()->GetCellText(r, wells::UC_EASTING), QStringLiteral("650000.70"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Upholes  (6/6)"));

    selectOnly(*w, {"6"});
    m_ui.onModal<CEditUphole>([](CEditUphole& dlg) {
        EXPECT_EQ(dlg.m_rowid, QStringLiteral("6"));
        EXPECT_EQ(dlg.m_easting, QStringLiteral("650000.70"));
        dlg.edit(CEditUphole::IDC_NORTHING)->setText(QStringLiteral("1.5"));
        dlg.OnOK();
        return dlg.result();
    });
    w->OnUpdate();
    // Only the northing was retyped. The easting went out to the editor as 650000.70 and is still
    // 65000070, so the round trip loses nothing.
    EXPECT_EQ(query(QStringLiteral("SELECT easting,northing FROM upholes WHERE xid=6")),
              QStringLiteral("65000070|150"));
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("6")), wells::UC_NORTHING),
              QStringLiteral("1.50"));

    // Delete takes the layers along, so a new uphole on the same rowid starts without any.
    exec(QStringLiteral(
        "INSERT INTO uphole_layers (uphole_id,dh,dt,v) VALUES (6,1,1,1000),(6,2,1,2000),(2,1,1,1)"));
    // The extra layer belongs to uphole 2 and must survive, which shows that the delete is limited
    // to the layers of the chosen uphole.
    selectOnly(*w, {"6"});
    m_ui.expectMessage(QStringLiteral("Really want to delete New uphole?"), platform::IDYES);
    w->OnDelete();
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM upholes WHERE xid=6")), QStringLiteral("0"));
    EXPECT_EQ(query(QStringLiteral("SELECT uphole_id FROM uphole_layers")), QStringLiteral("2"));
    EXPECT_EQ(rowOf(*w, QStringLiteral("6")), -1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Upholes  (5/5)"));

    // With nothing selected, both handlers stop at the message: no editor answer and no delete
    // confirmation are queued.
    w->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No selected uphole!"));
    w->OnUpdate();
    m_ui.expectMessage(QStringLiteral("No selected uphole!"));
    w->OnDelete();
}

// Another program deleted the last uphole and left its layers: a new uphole takes an id they do not refer
// to, and the layers check finds none for it.
TEST_P(TableUpholesTest, ANewUpholeAfterItsRowWasDeletedElsewhereInheritsNoLayers) {
    // After uphole 5 is removed the highest uphole id is 4, but layers still refer to 5 and 7.
    // Numbering from the upholes alone would give 5 and attach three foreign layers to the new
    // uphole, so the next id must clear both tables: 7 + 1 = 8.
    exec(QStringLiteral("INSERT INTO uphole_layers (uphole_id,dh,dt,v) VALUES (5,1,1,1000),(5,2,1,2000),"
                        "(5,3,1,3000),(7,1,1,1)"));
    exec(QStringLiteral("DELETE FROM upholes WHERE xid=5"));
    auto w = openWindow();
    m_ui.onModal<CEditUphole>([this](CEditUphole& dlg) {
        dlg.edit(CEditUphole::IDC_UPHOLE)->setText(QStringLiteral("New"));
        clickCountry(dlg.countryProjection().countryName(), "1", "Hungary");
        dlg.edit(CEditUphole::IDC_EASTING)->setText(QStringLiteral("650000"));
        dlg.edit(CEditUphole::IDC_NORTHING)->setText(QStringLiteral("240000"));
        dlg.OnOK();
        return dlg.result();
    });
    w->OnInsert();
    // Above the layers of 5 and of 7.
    ASSERT_EQ(query(QStringLiteral("SELECT xid FROM upholes WHERE uphole='New'")), QStringLiteral("8"));
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM uphole_layers WHERE uphole_id=8")), QStringLiteral("0"));
    // The leftover layers are stepped around and not cleaned up, since they are not the new
    // uphole's to delete.
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM uphole_layers WHERE uphole_id=5")), QStringLiteral("3"));
    const wells::LayersCheckResult checked = wells::CheckUpholeLayers(*app().m_mainDb, {8});
    ASSERT_TRUE(checked.ok) << checked.error.toStdString();
    ASSERT_EQ(checked.verdicts.size(), 1u);
    EXPECT_EQ(checked.verdicts.front().layers, 0);
}

// The other program is played by a second connection to the same database file, which changes rows
// behind the window's back.
TEST_P(TableUpholesTest, AnEditWritesOnlyWhatThePersonChangedAndAVanishedUpholeLeavesTheList) {
    auto w = openWindow();
    // Another program changes the comment and the easting of U-2 after the list was filled.
    CSqliteDB other{QString::fromLatin1(GetParam())};
    other.m_countsOwnCommits = false; // another program: its commits are never the program's own
    ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
    support::execOrFail(other,
                        QStringLiteral("UPDATE upholes SET comment='moved', easting=65010077 WHERE xid=2"));
    selectOnly(*w, {"2"});
    m_ui.onModal<CEditUphole>([](CEditUphole& dlg) {
        // The editor reads the row again when it opens: the list was filled while the easting was
        // still 650100.00, but the box already has the new value.
        EXPECT_EQ(dlg.m_easting, QStringLiteral("650100.77"));
        dlg.edit(CEditUphole::IDC_UPHOLE)->setText(QStringLiteral("U-2a"));
        dlg.OnOK();
        return dlg.result();
    });
    w->OnUpdate();
    // Only the name was edited, so the comment and easting from the other connection must still be
    // there. Writing back the values from the list would have undone both.
    EXPECT_EQ(
        query(QStringLiteral("SELECT uphole,country_id,projection_id,easting,northing,comment FROM upholes "
                             "WHERE xid=2")),
        QStringLiteral("U-2a|1|1|65010077|24010000|moved"));
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("2")), wells::UC_COMMENT),
              QStringLiteral("moved"));

    // Deleted by the other program while the editor is open: said, nothing written, the row leaves.
    selectOnly(*w, {"3"});
    // The delete happens inside the dialog handler, after the editor has loaded the row and before
    // OK, which is the moment when an update finds no row to change.
    m_ui.onModal<CEditUphole>([&other](CEditUphole& dlg) {
        support::execOrFail(other, QStringLiteral("DELETE FROM upholes WHERE xid=3"));
        dlg.edit(CEditUphole::IDC_UPHOLE)->setText(QStringLiteral("U-3a"));
        dlg.OnOK();
        return dlg.result();
    });
    // The message gives the stored name U-3 and not the typed U-3a, which never reached the
    // database.
    m_ui.expectMessage(QStringLiteral("Uphole U-3 was deleted by another user; the list is refreshed"));
    w->OnUpdate();
    EXPECT_EQ(rowOf(*w, QStringLiteral("3")), -1);
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM upholes")), QStringLiteral("4"));
}

// The combo normally offers the projections of the uphole's country, so a foreign one has to be
// added to it. Otherwise opening the editor and pressing OK could silently move the uphole to
// another projection.
TEST_P(TableUpholesTest, AProjectionOfAnotherCountryIsShownAndKeptUnlessAnotherIsPicked) {
    // U-2 lies in Hungary but is stored in France's L2E (a "Set selected" of the country, or another
    // program).
    exec(QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES (3,'France','FR')"));
    exec(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (4,3,'L2E')"));
    exec(QStringLiteral("UPDATE upholes SET projection_id=4 WHERE xid=2"));
    // The new country and projection were inserted directly into the tables, so the lookup caches
    // must be reloaded before the window can show the name L2E.
    ASSERT_EQ(m_app->LoadLookupCaches(), 1);
    const QString row = QStringLiteral("SELECT uphole,country_id,projection_id,easting,northing,comment FROM "
                                       "upholes WHERE xid=2");
    const QString before = query(row);
    const struct {
        const char* name;
        const char* comment;
        const char* picked;
        const char* stored;
    } cases[] = {
        {"OK without a change", nullptr, nullptr, "U-2|1|4|65010000|24010000|"},
        {"a comment typed", "typed", nullptr, "U-2|1|4|65010000|24010000|typed"},
        {"HD72 picked", nullptr, "HD72", "U-2|1|2|65010000|24010000|typed"},
    };
    // The cases build on each other, because the row is not reset in between: the comment typed in
    // the second case is still expected in the third.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = openWindow();
        selectOnly(*w, {"2"});
        m_ui.onModal<CEditUphole>([&](CEditUphole& dlg) {
            QComboBox& combo = *dlg.projectionCombo();
            EXPECT_EQ(combo.currentText(), QStringLiteral("L2E"));
            EXPECT_TRUE(combo.isEnabled());
            // The projections of Hungary are offered next to the foreign one, so the person can
            // still correct it.
            EXPECT_GE(combo.findText(QStringLiteral("EOV")), 0);
            if (c.comment) dlg.edit(CEditUphole::IDC_COMMENT)->setText(QString::fromLatin1(c.comment));
            if (c.picked) combo.setCurrentIndex(combo.findText(QString::fromLatin1(c.picked)));
            dlg.OnOK();
            return dlg.result();
        });
        w->OnUpdate();
        EXPECT_EQ(query(row), QString::fromLatin1(c.stored));
        EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("2")), wells::UC_PROJECTION),
                  QString::fromLatin1(c.picked ? c.picked : "L2E"));
    }
    // Equal to the result of the first case, which confirms that OK without a change left the row
    // as it was.
    EXPECT_EQ(before, QStringLiteral("U-2|1|4|65010000|24010000|"));
}

TEST_P(TableUpholesTest, ATypedCoordinateIsStoredAsTypedOrRefusedNamingItsBox) {
    // U-2's coordinates as the person types them: centimetres stored exactly; a decimal comma (this
    // editor turns none into a point) or a letter refused with the box named, nothing written.
    const struct {
        int box;
        const char* typed;
        const char* message;
        const char* stored;
    } cases[] = {
        {CEditUphole::IDC_EASTING, "650100.23", nullptr, "65010023|24010000"},
        {CEditUphole::IDC_EASTING, "650100,23", "easting: '650100,23' is not a number", "65010000|24010000"},
        {CEditUphole::IDC_NORTHING, "24O100", "northing: '24O100' is not a number", "65010000|24010000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Puts back the easting that the first case stores as 65010023, so the refused cases can
        // be compared with a known value.
        exec(QStringLiteral("UPDATE upholes SET easting=65010000 WHERE xid=2"));
        auto w = openWindow();
        selectOnly(*w, {"2"});
        m_ui.onModal<CEditUphole>([&](CEditUphole& dlg) {
            dlg.edit(c.box)->setText(QString::fromLatin1(c.typed));
            if (c.message) m_ui.expectMessage(QString::fromLatin1(c.message));
            dlg.OnOK();
            // A refused entry keeps the editor open: result stays 0 and the box still has the
            // typed text for correction. The handler then answers Cancel itself to let OnUpdate
            // finish.
            if (!c.message) return dlg.result();
            EXPECT_EQ(dlg.result(), 0);
            EXPECT_EQ(dlg.edit(c.box)->text(), QString::fromLatin1(c.typed));
            return int(platform::IDCANCEL);
        });
        w->OnUpdate();
        EXPECT_EQ(query(QStringLiteral("SELECT easting,northing FROM upholes WHERE xid=2")),
                  QString::fromLatin1(c.stored));
    }
}

// The trigger refuses the delete from upholes, and the layer must still be there afterwards. Both
// deletes therefore stand or fall together, whichever runs first.
TEST_P(TableUpholesTest, AFailingLayerDeleteKeepsTheUphole) {
    exec(QStringLiteral("INSERT INTO uphole_layers (uphole_id,dh,dt,v) VALUES (2,1,1,1000)"));
    auto w = openWindow();
    exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE DELETE ON upholes BEGIN SELECT RAISE(ABORT,'refused'); END"));
    selectOnly(*w, {"2"});
    m_ui.expectMessage(QStringLiteral("Really want to delete U-2 uphole?"), platform::IDYES);
    m_ui.expectMessage(QStringLiteral("refused"));
    w->OnDelete();
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM uphole_layers")), QStringLiteral("1"));
    EXPECT_GE(rowOf(*w, QStringLiteral("2")), 0);
}

// Distances are in centimetres: 200080 - 200000 = 80 is close, and exactly 100 still counts.
// Comparing only the neighbours 8-9, 10-11 and 12-13 would miss both pairs, so 9-10 and 11-12 have
// to be compared as well.
TEST_P(TableUpholesTest, UpholesCloseReportsEveryPairWithinOneMetre) {
    // 9 and 10 are 0.8 m apart but sort into different disjoint pairs; 11 and 12 are exactly 1 m apart.
    exec(QStringLiteral("DELETE FROM upholes"));
    exec(QStringLiteral("INSERT INTO upholes (xid,uphole,easting,northing) VALUES "
                        "(8,'A',100000,100000),(9,'B',200000,200000),(10,'C',200080,200000),"
                        "(11,'D',300000,300000),(12,'E',300000,300100),(13,'F',400000,400000)"));
    auto w = openWindow();
    w->OnCheckClose();
    const QString path = reportPath(m_dir.path(), QStringLiteral("wellscoordinates_"));
    ASSERT_FALSE(path.isEmpty());
    // Upholes 8 and 13 have no neighbour within a metre and stay out of the report. The closing 2
    // matches the two pairs, not the four upholes listed.
    EXPECT_EQ(body(readAll(path)),
              QStringLiteral("Upholes closer then 1 meter\r\n\r\n"
                             "rowid  uphole                 easting       northing\r\n"
                             "     9 B                      2000.00        2000.00\r\n"
                             "    10 C                      2000.80        2000.00\r\n\r\n"
                             "    11 D                      3000.00        3000.00\r\n"
                             "    12 E                      3000.00        3001.00\r\n\r\n"
                             "\r\n\r\n2 upholes are closer then 1 meter"));
}

TEST_P(TableUpholesTest, FilterSelectedShowsThoseRows) {
    auto w = openWindow();
    selectOnly(*w, {"1", "3", "5"});
    w->OnFilterSelected();
    EXPECT_EQ(column(*w, wells::UC_ROWID), QStringList({"1", "3", "5"}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Upholes selected (3/5)"));
}

// Uphole 1 is already in the current projection 1, while uphole 4 is in projection 3. The question
// is therefore asked once, and about O'Neil only.
TEST_P(TableUpholesTest, DisplayAsksForAnotherProjectionAndCancelRequestsNothing) {
    support::RecordingView view;
    app::Windows::setView(&view);
    int asked = 0;
    int answer = platform::IDCANCEL;
    // The handler captures answer by reference, so the test can switch from Cancel to OK between
    // two calls without registering it again.
    app::Windows::provide<app::ProjectionQuestionFields>(
        [&](QWidget*, app::ProjectionQuestionFields& fields) {
            ++asked;
            EXPECT_EQ(fields.objectName, QStringLiteral("O'Neil"));
            fields.choice = 0;
            return answer;
        });
    {
        auto w = openWindow();
        m_app->m_currentProjectionId = QStringLiteral("1");
        selectOnly(*w, {"1", "4"});
        w->OnDisplaySelected();
        EXPECT_EQ(asked, 1);
        // Cancel drops the whole request, including uphole 1 which needed no question, and leaves
        // the window open with result 0.
        EXPECT_TRUE(view.requests().m_upholeIdsToDisplay.empty());
        EXPECT_EQ(view.reloads, 0);
        EXPECT_EQ(w->result(), 0);

        answer = platform::IDOK;
        w->OnDisplaySelected();
        // Both ids are handed over, the view reloads once, and the window ends with IDOK so that
        // the map can show them.
        EXPECT_EQ(view.requests().m_upholeIdsToDisplay, (std::vector<std::int64_t>{1, 4}));
        EXPECT_EQ(view.reloads, 1);
        EXPECT_EQ(w->result(), platform::IDOK);

        w->list()->clearSelection();
        m_ui.expectMessage(QStringLiteral("No well are selected to display!"));
        w->OnDisplaySelected();
    }
    // The view lives on this function's stack, so it is unregistered before it goes out of scope.
    // The inner block has destroyed the window by then.
    app::Windows::setView(nullptr);
}

// Opens the window through the application's registry, so registerWells has to come before
// runModal.
TEST_P(TableUpholesTest, TheRegisteredWindowOpensAndTheImportListsEverything) {
    wells::registerWells();
    m_ui.onModal<CTableUpholes>([this](CTableUpholes& w) {
        pick("countries", "2", "Austria");
        w.OnFilterByCountry();
        EXPECT_EQ(w.listedCount(), 2);
        // Nested inside the outer handler because the import dialog opens from within the upholes
        // window. Its handler adds a row and then returns Cancel, yet the list is still expected
        // to reload.
        m_ui.onModal<CReadWells>([this](CReadWells& dlg) {
            EXPECT_EQ(dlg.m_upholeMode, 1);
            exec(QStringLiteral("INSERT INTO upholes (uphole,country_id) VALUES ('Read',1)"));
            return int(platform::IDCANCEL);
        });
        w.OnInsertFromTextFile();
        // The import drops the Austria filter, so the new Hungarian uphole is visible at once, and
        // the saved condition is cleared along with it.
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Upholes  (6/6)"));
        return int(platform::IDCANCEL);
    });
    EXPECT_EQ(app::Windows::runModal(app::ModalWindow::Upholes, nullptr), platform::IDCANCEL);
    EXPECT_EQ(platform::Profile::settingString(QStringLiteral("upholes_condition_new")), QString());
}

// The parameterised tests need this to run at all, and each library name reaches them through
// GetParam. The plain UpholeLayers test does not depend on it.
INSTANTIATE_WELLS_ON_BOTH_LIBRARIES(TableUpholesTest);

} // namespace
