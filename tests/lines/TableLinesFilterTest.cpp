/*
 * Drives the processed lines window through its filter commands and checks what they leave behind:
 * the condition and text it holds, the listed rows, the title and the filter in the settings.
 * Dialog answers are queued in m_ui, so a test scripts the picker and, where a join question is
 * due, its answer before calling the command that opens them. An accepted filter passes from
 * picker to join to query and is then saved, and the next window starts from the saved one. Tests
 * opening several windows must therefore reset that setting or rely on it. Expected rows follow
 * from the ten seeded lines.
 */
#include "TableLinesFixture.h"

#include "controls/Filter.h"
#include "controls/GetString.h"
#include "controls/SelectOne.h"
#include "controls/SelectProject.h"
#include "controls/SelectYear.h"
#include "platform/Profile.h"

#include <QDir>

using lines::LinesFilter;

namespace {

// Adds scripted dialog answers to the seeded database of the base fixture. The expectations sit
// inside the handlers, so a wrong table, caption or text fails when the window opens the dialog,
// not when the answer is queued.
class TableLinesFilterTest : public linestest::TableLinesTest {
protected:
    // The next CSelectOne answers with this row; it must have been asked for table and column.
    void pick(const char* table, const char* column, const char* caption, const QString& rowid,
              const QString& value) {
        // The handler runs after pick has returned, when a filter command opens the dialog. It
        // must capture by value, because rowid and value are references to the caller's
        // temporaries.
        m_ui.onModal<CSelectOne>([=](CSelectOne& dlg) {
            EXPECT_EQ(dlg.m_table, QString::fromLatin1(table));
            EXPECT_EQ(dlg.m_column, QString::fromLatin1(column));
            EXPECT_EQ(dlg.m_caption, QString::fromLatin1(caption));
            // The picker has to arrive without a restriction and without a preselected value, even
            // when a filter is already in force.
            EXPECT_TRUE(dlg.m_condition.isEmpty());
            EXPECT_TRUE(dlg.m_value.isEmpty());
            dlg.m_rowid = rowid;
            dlg.m_value = value;
            return platform::IDOK;
        });
    }
    void pickCountry(const QString& rowid, const QString& name) {
        pick("countries", "country", "Select country!", rowid, name);
    }
    void pickClient(const QString& rowid, const QString& name) {
        pick("clients", "client", "Select client!", rowid, name);
    }
    // The next CFilter must show these texts; it answers with answer.
    void join(const QString& current, const QString& added, int answer) {
        // The two members hold the readable texts of the filters, not their SQL, in spite of their
        // names. The returned code decides the outcome: one of the FILTER_ values picks the
        // resulting condition, IDCANCEL keeps the old one. Captured by value for the same reason
        // as in pick.
        m_ui.onModal<CFilter>([=](CFilter& dlg) {
            EXPECT_EQ(dlg.m_condition, current);
            EXPECT_EQ(dlg.m_newCondition, added);
            return answer;
        });
    }
};

// A new country drops the old one because both conditions test lines.country_id; joined with AND
// they would list nothing. No join answer is scripted here, which is how the test states that no
// question is due.
TEST_P(TableLinesFilterTest, ASecondCountryReplacesTheFirstWithoutAQuestion) {
    auto window = openWindow();
    pickCountry(QStringLiteral("1"), QStringLiteral("Hungary"));
    window->OnFilterByCountry();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines from Hungary (7/10)"));
    pickCountry(QStringLiteral("2"), QStringLiteral("Austria"));
    window->OnFilterByCountry();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines from Austria (3/10)"));
    EXPECT_EQ(window->filter().condition, QStringLiteral("lines.country_id='2'"));
    EXPECT_EQ(column(*window, lines::LC_LINE), QStringList({"L-02", "L-06", "L-09"}));
    // The third member is the index of the filter kind: 2 for a country here, 5 for a client
    // further down.
    EXPECT_EQ(savedFilter(), (LinesFilter{"lines.country_id='2'", "from Austria", 2}));
}

// Runs the three join answers from the same start. Client 1 has seven lines and country 1 has
// seven, with five in common (1, 3, 4, 7 and 10), so AND lists 5, OR lists 7 + 7 - 5 = 9, and the
// new condition alone lists 7.
TEST_P(TableLinesFilterTest, ACountryAfterAClientAsksHowToJoin) {
    const struct {
        int answer;
        int listed;
        const char* condition;
        const char* text;
    } cases[] = {
        {controls::FILTER_AND, 5, "(client_id='1') AND (lines.country_id='1')",
         "client: MOL AND from Hungary"},
        {controls::FILTER_OR, 9, "(client_id='1') OR (lines.country_id='1')", "client: MOL OR from Hungary"},
        {controls::FILTER_ONLY_NEW, 7, "lines.country_id='1'", "from Hungary"},
    };
    for (const auto& c : cases) {
        // Each case has to start unfiltered. The previous case saved its joined filter, and
        // openWindow would restore that instead of listing all ten lines.
        LinesFilter::save({QString(), QString(), 0});
        auto window = openWindow();
        pickClient(QStringLiteral("1"), QStringLiteral("MOL"));
        window->OnFilterByClient();
        // An ASSERT, since the join texts and counts below mean nothing unless the client filter
        // is in force.
        ASSERT_EQ(window->windowTitle(), QStringLiteral("Processed lines client: MOL (7/10)"));
        pickCountry(QStringLiteral("1"), QStringLiteral("Hungary"));
        // Queued after the picker because the window asks in that order: first which country, then
        // how to join it.
        join(QStringLiteral("client: MOL"), QStringLiteral("from Hungary"), c.answer);
        window->OnFilterByCountry();
        EXPECT_EQ(window->filter().condition, QString::fromLatin1(c.condition)) << c.answer;
        EXPECT_EQ(window->filter().text, QString::fromLatin1(c.text)) << c.answer;
        EXPECT_EQ(window->list()->GetItemCount(), c.listed) << c.answer;
        // The chained arg calls fill %1 first and %2 second. A filter text containing a marker
        // such as %2 itself would upset the second call; none of these texts has one.
        EXPECT_EQ(
            window->windowTitle(),
            QStringLiteral("Processed lines %1 (%2/10)").arg(QString::fromLatin1(c.text)).arg(c.listed));
        // A joined filter is saved with the index of the filter added last, so it is 2 for the
        // country although the client's condition is still part of it.
        EXPECT_EQ(savedFilter(),
                  (LinesFilter{QString::fromLatin1(c.condition), QString::fromLatin1(c.text), 2}));
        m_ui.verify();
    }
}

// Cancelling at the join comes after the picker was already accepted, so the window holds a new
// filter that never took effect. The test separates the two: filter() stays the client filter
// while pendingFilter() holds the country.
TEST_P(TableLinesFilterTest, CancellingTheJoinChangesNothing) {
    auto window = openWindow();
    pickClient(QStringLiteral("1"), QStringLiteral("MOL"));
    window->OnFilterByClient();
    // Taken after the client filter ran, so that only a query started by the country command could
    // raise the count.
    const std::size_t progresses = m_ui.progresses().size();
    pickCountry(QStringLiteral("1"), QStringLiteral("Hungary"));
    join(QStringLiteral("client: MOL"), QStringLiteral("from Hungary"), platform::IDCANCEL);
    window->OnFilterByCountry();
    EXPECT_EQ(m_ui.progresses().size(), progresses); // no query ran
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines client: MOL (7/10)"));
    EXPECT_EQ(window->list()->GetItemCount(), 7);
    EXPECT_EQ(window->filter().condition, QStringLiteral("client_id='1'"));
    EXPECT_EQ(window->pendingFilter().condition, QStringLiteral("lines.country_id='1'"));
    // The index stays 5 as well, so a window opened later would restore the client filter whole.
    EXPECT_EQ(savedFilter(), (LinesFilter{"client_id='1'", "client: MOL", 5}));
}

// The replacement rule looks at the whole current condition, not at its parts. Once a country is
// anywhere in a joined condition, another country replaces all of it, and the client part goes
// too: three lines remain, the same as for Austria alone.
TEST_P(TableLinesFilterTest, ACountryOntoAJoinedCountryConditionDropsTheWholeCondition) {
    auto window = openWindow();
    pickClient(QStringLiteral("1"), QStringLiteral("MOL"));
    window->OnFilterByClient();
    pickCountry(QStringLiteral("1"), QStringLiteral("Hungary"));
    join(QStringLiteral("client: MOL"), QStringLiteral("from Hungary"), controls::FILTER_AND);
    window->OnFilterByCountry();
    pickCountry(QStringLiteral("2"), QStringLiteral("Austria"));
    // Only the picker is scripted for this second country, as no join question may appear.
    window->OnFilterByCountry();
    EXPECT_EQ(window->filter().condition, QStringLiteral("lines.country_id='2'"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines from Austria (3/10)"));
}

// Removing the filter must clear three things: the filter in force, the pending one and the saved
// one. A leftover in the settings would come back with the next window.
TEST_P(TableLinesFilterTest, UnfilteredListsEveryLineAndSavesTheEmptyFilter) {
    auto window = openWindow();
    pickCountry(QStringLiteral("2"), QStringLiteral("Austria"));
    window->OnFilterByCountry();
    ASSERT_TRUE(window->runCommand(CTableLines::ID_FILTER_UNFILTERED));
    // The two blanks are the title pattern with an empty filter text: "Processed lines %1 (%2/10)"
    // leaves one blank on either side of %1.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines  (10/10)"));
    EXPECT_EQ(savedFilter(), (LinesFilter{QString(), QString(), 0}));
    EXPECT_TRUE(window->pendingFilter().condition.isEmpty());
    // The next opening lists all lines with an empty text.
    auto reopened = openWindow();
    EXPECT_EQ(reopened->windowTitle(), QStringLiteral("Processed lines  (10/10)"));
}

TEST_P(TableLinesFilterTest, ReopeningRestoresTheSavedJoinedFilter) {
    {
        // The window lives in its own block and is destroyed before the next one opens, so the
        // filter can reach the second window only through the settings.
        auto window = openWindow();
        pickClient(QStringLiteral("1"), QStringLiteral("MOL"));
        window->OnFilterByClient();
        pickCountry(QStringLiteral("1"), QStringLiteral("Hungary"));
        join(QStringLiteral("client: MOL"), QStringLiteral("from Hungary"), controls::FILTER_AND);
        window->OnFilterByCountry();
    }
    auto reopened = openWindow(); // asks nothing
    EXPECT_EQ(reopened->windowTitle(), QStringLiteral("Processed lines client: MOL AND from Hungary (5/10)"));
    // Rows come in name order, which puts O'Brien-7 last although its rowid is 7 and that of L-10
    // is 10.
    EXPECT_EQ(column(*reopened, lines::LC_LINE), QStringList({"L-01", "L-03", "L-04", "L-10", "O'Brien-7"}));
    EXPECT_EQ(reopened->filter().condition, QStringLiteral("(client_id='1') AND (lines.country_id='1')"));
}

TEST_P(TableLinesFilterTest, UnfilteredLoadingOverridesTheSavedFilter) {
    // Both the saved filter and the flag below must be set before openWindow, because the window
    // loads its list while it is being initialised.
    LinesFilter::save({"lines.country_id='2'", "from Austria", 2});
    app().m_load_unfiltered = 1;
    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines  (10/10)"));
    // The flag does more than skip the saved filter for one window: the empty filter is written
    // over it, so Austria is gone from the settings too.
    EXPECT_EQ(savedFilter(), (LinesFilter{QString(), QString(), 0}));
}

// A condition that the database rejects must leave the last accepted filter untouched in the
// window, the list, the title and the settings. The filter is handed to ApplyFilter directly,
// since no picker would produce a column that does not exist.
TEST_P(TableLinesFilterTest, ARefusedConditionIsNeitherCurrentNorSaved) {
    auto window = openWindow();
    pickClient(QStringLiteral("1"), QStringLiteral("MOL"));
    window->OnFilterByClient();

    join(QStringLiteral("client: MOL"), QStringLiteral("broken"), controls::FILTER_AND);
    // The message carries the full statement, which shows that the join had already been built,
    // with each side in parentheses, when the query failed.
    m_ui.expectMessage(QStringLiteral("SELECT DISTINCT rowid,*,typeof(project_id) FROM lines WHERE "
                                      "(client_id='1') AND (lines.nosuchcolumn=1)\n"));
    EXPECT_EQ(window->ApplyFilter(LinesFilter{"lines.nosuchcolumn=1", "broken", 2}),
              CTableLines::FILTER_FAILED);
    EXPECT_EQ(window->filter().condition, QStringLiteral("client_id='1'"));
    EXPECT_EQ(window->filter().text, QStringLiteral("client: MOL"));
    EXPECT_EQ(window->list()->GetItemCount(), 7);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines client: MOL (7/10)"));
    EXPECT_EQ(savedFilter(), (LinesFilter{"client_id='1'", "client: MOL", 5}));

    // The next filter joins onto the last accepted condition.
    pickCountry(QStringLiteral("1"), QStringLiteral("Hungary"));
    // The question must name "client: MOL" as the current text. If the refused filter had stuck,
    // it would show up here or in the condition below.
    join(QStringLiteral("client: MOL"), QStringLiteral("from Hungary"), controls::FILTER_AND);
    window->OnFilterByCountry();
    EXPECT_EQ(window->filter().condition, QStringLiteral("(client_id='1') AND (lines.country_id='1')"));
    EXPECT_EQ(window->list()->GetItemCount(), 5);
}

// Typed text is searched for literally. Each apostrophe is doubled inside the quoted pattern, so
// O'B becomes '%O''B%' and finds one line, while the last case stays a single odd text that no
// line contains. Empty input gives '%%', which matches all ten names. L-0 matches eight, as L-10
// and O'Brien-7 do not contain it.
TEST_P(TableLinesFilterTest, ALineNameWithAnApostropheIsFoundByInLineName) {
    const struct {
        const char* typed;
        int listed;
        const char* condition;
    } cases[] = {
        {"O'B", 1, "lines.line LIKE '%O''B%'"},
        {"L-0", 8, "lines.line LIKE '%L-0%'"},
        {"", 10, "lines.line LIKE '%%'"},
        {"x' OR '1'='1", 0, "lines.line LIKE '%x'' OR ''1''=''1%'"},
    };
    for (const auto& c : cases) {
        auto window = openWindow();
        // Capturing by reference is enough here, because the dialog opens before the loop moves on
        // to another case.
        m_ui.onModal<CGetString>([&](CGetString& dlg) {
            EXPECT_EQ(dlg.m_caption, QStringLiteral("Give a substring in the line name!"));
            dlg.m_text = QString::fromLatin1(c.typed);
            return platform::IDOK;
        });
        window->OnFilterInLineName();
        EXPECT_TRUE(m_ui.messages().empty()) << c.typed;
        EXPECT_EQ(window->filter().condition, QString::fromLatin1(c.condition)) << c.typed;
        EXPECT_EQ(window->list()->GetItemCount(), c.listed) << c.typed;
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines '%1' in line name (%2/10)")
                                             .arg(QString::fromLatin1(c.typed))
                                             .arg(c.listed));
        // Saves the empty filter, so that the next window does not start from the substring of
        // this case.
        window->OnFilterUnfiltered();
    }
    // The loop checks how many lines are found; this last window checks which one.
    auto window = openWindow();
    m_ui.onModal<CGetString>([](CGetString& dlg) {
        dlg.m_text = QStringLiteral("O'B");
        return platform::IDOK;
    });
    window->OnFilterInLineName();
    EXPECT_EQ(column(*window, lines::LC_LINE), QStringList{QStringLiteral("O'Brien-7")});
}

// The saved condition is text from the settings, so it may hold more than one statement. Each of
// these must be reported, replaced by the empty filter and leave the ten lines as they were. The
// third text closes a parenthesis and opens another, to fit a query that wraps the condition in a
// pair.
TEST_P(TableLinesFilterTest, ATamperedSavedConditionCannotChangeTheDatabaseAndIsDropped) {
    const char* tampered[] = {
        "1; DELETE FROM lines",
        "lines.rowid>0; DROP TABLE lines; --",
        "1) ; UPDATE lines SET line='x' WHERE (1",
    };
    for (const char* condition : tampered) {
        LinesFilter::save({QString::fromLatin1(condition), QStringLiteral("tampered"), 2});
        // Must be queued before the window opens, since the saved condition is tried during
        // opening.
        m_ui.expectMessage(QString::fromLatin1(condition));
        auto window = openWindow();
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines  (10/10)")) << condition;
        EXPECT_EQ(savedFilter(), (LinesFilter{QString(), QString(), 0})) << condition;
        EXPECT_EQ(lineCount(), 10) << condition;
        // The row count would not notice an UPDATE, so this looks for the name the third condition
        // tries to set.
        EXPECT_EQ(linestest::dump(db(), QStringLiteral("SELECT count() FROM lines WHERE line='x'")),
                  QStringLiteral("0"));
        m_ui.verify();
        // Dropped: the next opening asks nothing.
        auto reopened = openWindow();
        EXPECT_EQ(reopened->windowTitle(), QStringLiteral("Processed lines  (10/10)"));
    }
}

// Covers single expressions that contain no second statement but call functions or read tables a
// filter has no use for. Comparing rows would miss small changes, so the database file is compared
// byte for byte and the directory is checked for additional files.
TEST_P(TableLinesFilterTest, ASavedConditionCallingFunctionsThatWriteLeavesTheFileByteIdentical) {
    // Gives cdpcoords two rows, so that the DELETE named in the first condition would have
    // something to remove.
    exec(QStringLiteral(
        "INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES (1,100,1,2),(1,101,3,4)"));
    const char* tampered[] = {
        "sqlcipher_export('x'' WHERE 0 UNION ALL SELECT ''DELETE FROM cdpcoords'' --') IS NULL",
        "sqlcipher_export('main') IS NULL",
        "load_extension('libnothing.so') IS NULL",
        "randomblob(2000000000) IS NULL",
        "lines.rowid IN (SELECT 1 FROM temp.sqlite_master)",
    };
    const QString path = db().m_fileName;
    const QStringList files = QDir(m_dir.path()).entryList(QDir::Files, QDir::Name);
    // The bytes are read while this connection is closed, before and after the loop, so both
    // readings see the file in the same state.
    db().Close();
    const QByteArray before = linestest::fileBytes(path);
    // Zero means the database opened. Nothing below can work without it, hence ASSERT.
    ASSERT_EQ(db().Open(path, QString()), 0);
    for (const char* condition : tampered) {
        LinesFilter::save({QString::fromLatin1(condition), QStringLiteral("tampered"), 2});
        m_ui.expectMessage(QString::fromLatin1(condition));
        auto window = openWindow();
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines  (10/10)")) << condition;
        EXPECT_EQ(savedFilter(), (LinesFilter{QString(), QString(), 0})) << condition;
        m_ui.verify();
    }
    db().Close();
    EXPECT_EQ(linestest::fileBytes(path), before);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files, QDir::Name), files) << "nothing attached or exported";
    ASSERT_EQ(db().Open(path, QString()), 0);

    // Conditions of the filters still run: LIKE, a date of a project through strftime, a subquery.
    const struct {
        const char* condition;
        int listed;
    } allowed[] = {
        {"lines.line LIKE '%L-0%'", 8},
        {"strftime('%Y',(SELECT endDate FROM projects WHERE "
         "projects.rowid=lines.project_id),'unixepoch')='2020'",
         4},
        {"lines.project_id IN (SELECT rowid FROM projects WHERE project LIKE 'Pan%')", 4},
    };
    for (const auto& c : allowed) {
        LinesFilter::save({QString::fromLatin1(c.condition), QStringLiteral("kept"), 2});
        auto window = openWindow();
        EXPECT_EQ(window->list()->GetItemCount(), c.listed) << c.condition;
        // An unchanged saved condition shows that it was accepted rather than dropped.
        EXPECT_EQ(savedFilter().condition, QString::fromLatin1(c.condition));
    }
}

// Cancelling the load of a saved filter drops it, so a condition that takes too long does not have
// to be sat through at every opening.
TEST_P(TableLinesFilterTest, CancellingALongSavedConditionDropsIt) {
    // Seven copies of a ten-row table give ten million combinations. Seven names joined together
    // never equal 'none', so the search cannot end early.
    const QString slow = QStringLiteral(
        "lines.rowid IN (SELECT a.rowid FROM lines a, lines b, lines c, lines d, lines e, lines f, lines g "
        "WHERE a.line||b.line||c.line||d.line||e.line||f.line||g.line = 'none')");
    LinesFilter::save({slow, QStringLiteral("slow"), 2});
    m_ui.cancelProgressAtStep(2);
    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines  (10/10)"));
    EXPECT_EQ(savedFilter(), (LinesFilter{QString(), QString(), 0}));
    // The first progress of the test belongs to the slow query, and it ended at the step where it
    // was cancelled.
    EXPECT_EQ(m_ui.progresses().front()->steps(), 2);
}

TEST_P(TableLinesFilterTest, TheYesNoFiltersListWhatTheirConditionsKeep) {
    const struct {
        LinesFilter filter;
        int command;
        // In name order, which is why 7, O'Brien-7, comes after 10.
        QStringList rowids;
    } cases[] = {
        {LinesFilter::noCdpCoordinates(), CTableLines::ID_FILTER_NOCDPCOORDS, {"2", "3", "4", "6", "8", "9"}},
        {LinesFilter::withCdpCoordinates(), CTableLines::ID_FILTER_HAVECDPCOORDS, {"1", "5", "10", "7"}},
        // An empty text as acquired-line id counts both as having and as not having SPS.
        {LinesFilter::noSps(), CTableLines::ID_FILTER_NOSPS, {"2", "3", "4", "5", "6", "9", "10", "7"}},
        {LinesFilter::withSps(), CTableLines::ID_FILTER_HAVESPS, {"1", "6", "8"}},
        // A NULL project id is in neither of the project filters.
        {LinesFilter::belongingToProject(),
         CTableLines::ID_FILTER_BELONGINGTOPROJECT,
         {"1", "4", "5", "8", "9", "10", "7"}},
        {LinesFilter::notBelongingToProject(), CTableLines::ID_FILTER_NOTBELONGINGTOPROJECT, {"2", "6"}},
    };
    for (const auto& c : cases) {
        auto window = openWindow();
        ASSERT_TRUE(window->runCommand(c.command));
        EXPECT_EQ(column(*window, lines::LC_ROWID), c.rowids) << c.filter.text.toStdString();
        // All six filters share this index, so it cannot tell them apart; the command and the text
        // do.
        EXPECT_EQ(window->filter().index, 7);
        EXPECT_EQ(window->windowTitle(),
                  QStringLiteral("Processed lines %1 (%2/10)").arg(c.filter.text).arg(c.rowids.size()));
        EXPECT_EQ(savedFilter(), c.filter);
        // Without this the next window would open with this filter, and its command would start
        // from a filtered list.
        window->OnFilterUnfiltered();
    }
}

// Goes through the remaining pickers on one window. The filter is removed between them, as
// otherwise the next picker would meet a condition in force and no join answer is scripted.
TEST_P(TableLinesFilterTest, ThePickerFiltersBuildTheirConditionsAndTexts) {
    auto window = openWindow();
    pick("projections", "projection", "Select projection system!", QStringLiteral("2"), QStringLiteral("GK"));
    window->OnFilterByProjection();
    EXPECT_EQ(savedFilter(), (LinesFilter{"lines.projection_id='2'", "in projection system GK", 7}));
    EXPECT_EQ(column(*window, lines::LC_ROWID), QStringList({"2", "6", "9"}));
    window->OnFilterUnfiltered();

    pick("processingtypes", "processingtype", "Select line type!", QStringLiteral("2"),
         QStringLiteral("migration"));
    window->OnFilterByLineType();
    EXPECT_EQ(savedFilter(), (LinesFilter{"lines.processingtype_id='2'", "migration", 8}));
    EXPECT_EQ(column(*window, lines::LC_ROWID), QStringList({"2", "6"}));
    window->OnFilterUnfiltered();

    pick("processors", "processor", "Select processor!", QStringLiteral("1"), QStringLiteral("Geo"));
    window->OnFilterByProcessor();
    EXPECT_EQ(savedFilter(), (LinesFilter{"lines.processor_id=='1'", "processed by Geo", 6}));
    EXPECT_EQ(window->list()->GetItemCount(), 9);
    window->OnFilterUnfiltered();

    m_ui.onModal<CSelectProject>([](CSelectProject& dlg) {
        EXPECT_EQ(dlg.m_mode, CSelectProject::Mode2D);
        dlg.m_rowid = QStringLiteral("1");
        dlg.m_project = QStringLiteral("Pannon");
        return platform::IDOK;
    });
    window->OnFilterByProject();
    EXPECT_EQ(savedFilter(), (LinesFilter{"lines.project_id=='1'", "belonging to Pannon project", 4}));
    EXPECT_EQ(column(*window, lines::LC_ROWID), QStringList({"1", "8", "10", "7"}));
    window->OnFilterUnfiltered();

    m_ui.onModal<CSelectYear>([](CSelectYear& dlg) {
        EXPECT_EQ(dlg.m_table, QStringLiteral("projects"));
        EXPECT_EQ(dlg.m_column, QStringLiteral("enddate"));
        EXPECT_EQ(dlg.m_mode, CSelectYear::ModeUnixTime);
        dlg.m_year = QStringLiteral("2019");
        return platform::IDOK;
    });
    window->OnFilterByYear();
    EXPECT_EQ(savedFilter(), (LinesFilter{"year=='2019'", "processed in 2019.", 3}));
    EXPECT_EQ(column(*window, lines::LC_ROWID), QStringList{"1"});
}

// Cancelling and clearing a picker are different answers: the first runs no query and keeps the
// list, the second is accepted and filters by an empty reference.
TEST_P(TableLinesFilterTest, ACancelledPickerChangesNothingAndClearListsTheEmptyReference) {
    auto window = openWindow();
    m_ui.onModal<CSelectOne>([](CSelectOne&) { return platform::IDCANCEL; });
    const std::size_t progresses = m_ui.progresses().size();
    window->OnFilterByCountry();
    EXPECT_EQ(m_ui.progresses().size(), progresses);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines  (10/10)"));

    // Clear gives an empty rowid and name: the quoted empty value keeps no line and is no error.
    pickCountry(QString(), QString());
    // The cancelled picker left no condition behind, so no join question comes up here.
    window->OnFilterByCountry();
    EXPECT_EQ(window->filter().condition, QStringLiteral("lines.country_id=''"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines from  (0/10)"));
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_P(TableLinesFilterTest, AJoinOntoAProjectsConditionListsAllLines) {
    LinesFilter::save(
        {"lines.project_id IN (SELECT rowid FROM projects WHERE projects.projectnumber2=2019001)",
         "of 2019001", 4});
    auto window = openWindow();
    EXPECT_EQ(window->list()->GetItemCount(), 4);
    pickClient(QStringLiteral("2"), QStringLiteral("Other"));
    join(QStringLiteral("of 2019001"), QStringLiteral("client: Other"), controls::FILTER_AND);
    window->OnFilterByClient();
    EXPECT_EQ(window->filter().condition, QString());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines  (10/10)"));
}

// Runs each test above once per database library; the parameter is the library name that the base
// fixture opens the main database with.
INSTANTIATE_ON_BOTH_LIBRARIES(TableLinesFilterTest);

} // namespace
