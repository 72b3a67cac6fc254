/*
 * Drives the projects window's filter commands over the seeded projects and checks the listed
 * rowids, the window title and the filter left in the settings. A test queues an answer for each
 * dialog a command will open, then calls OnFilterCommand, which uses those answers while it runs.
 * Window and settings must agree: a command that goes through changes both, one that is cancelled
 * or fails leaves both as they were. The stored filter outlives its window, so a second window in
 * a test starts from what the first one saved.
 */
#include "ProjectsFixture.h"

#include "controls/Filter.h"
#include "controls/GetString.h"
#include "controls/SelectOne.h"
#include "controls/SelectYear.h"
#include "projects/ProjectsFilter.h"
#include "projects/SelectProjectnumber.h"

using projects::ProjectsFilter;
using projectstest::ProjectsTest;

namespace {

// The helpers are public because the case table's lambdas receive a ProjectsFilterTest&. A TEST_P
// body is a class derived from this one, and C++ lets it use protected members through its own
// type but not through a reference to the base. ui() gives those lambdas the same reach to the
// scripted Ui.
class ProjectsFilterTest : public ProjectsTest {
public:
    // The next CSelectOne answers with this row; it must have been asked for table and column.
    void pick(const char* table, const char* column, const char* caption, const QString& rowid,
              const QString& value) {
        // Captures by value, since the handler runs later, inside OnFilterCommand, when the
        // parameters of pick are gone. The char pointers are copied as pointers, so callers must
        // pass strings that live on, such as literals.
        m_ui.onModal<CSelectOne>([=](CSelectOne& dlg) {
            EXPECT_EQ(dlg.m_table, QString::fromLatin1(table));
            EXPECT_EQ(dlg.m_column, QString::fromLatin1(column));
            EXPECT_EQ(dlg.m_caption, QString::fromLatin1(caption));
            dlg.m_rowid = rowid;
            dlg.m_value = value;
            return platform::IDOK;
        });
    }
    // The column is the date the dialog is asked about; the filter may test more. ID_FILTER_ACTIVE
    // asks over startdate but also goes by the end date.
    void pickYear(const char* column, const QString& year) {
        m_ui.onModal<CSelectYear>([=](CSelectYear& dlg) {
            EXPECT_EQ(dlg.m_table, QStringLiteral("projects"));
            EXPECT_EQ(dlg.m_column, QString::fromLatin1(column));
            EXPECT_EQ(dlg.m_mode, int(CSelectYear::ModeUnixTime));
            dlg.m_year = year;
            return platform::IDOK;
        });
    }
    // The next CFilter must show these texts; it answers with answer.
    void join(const QString& current, const QString& added, int answer) {
        m_ui.onModal<CFilter>([=](CFilter& dlg) {
            EXPECT_EQ(dlg.m_condition, current);
            EXPECT_EQ(dlg.m_newCondition, added);
            return answer;
        });
    }
    controls::TableFilter saved() { return ProjectsFilter::keys().load(); }
    support::ScriptedUi& ui() { return m_ui; }
};

// Expected rows follow from the fixture's seed. Current means started with no end date, which
// takes 2, 7 and 8 but not 6, where both dates are unset. This year gives the same three because
// the projects with an end date had finished by January 2017, so that case relies on the clock
// standing after that year.
TEST_P(ProjectsFilterTest, EachCommandListsItsProjectsWithItsCaption) {
    // answer queues the dialog a command will open and is null where none opens. rowids stand in
    // display order, and their number makes the count in the expected title.
    const struct {
        int id;
        std::function<void(ProjectsFilterTest&)> answer;
        const char* text;
        QStringList rowids;
    } cases[] = {
        {CTableProjects::ID_FILTER_HUNGARY,
         nullptr,
         "Processing projects in Hungary",
         {"1", "2", "3", "6", "7", "8", "9", "11"}},
        {CTableProjects::ID_FILTER_NOTHUNGARY, nullptr, "Processing projects in abroad", {"4", "5", "10"}},
        {CTableProjects::ID_FILTER_2D, nullptr, "2D processing projects", {"1", "2", "8", "9", "10"}},
        // "2r" and "2R" are regional, "2R1" is not.
        {CTableProjects::ID_FILTER_2DREGIONAL, nullptr, "2D regional processing projects", {"2", "8"}},
        {CTableProjects::ID_FILTER_3D, nullptr, "3D processing projects", {"3", "11"}},
        {CTableProjects::ID_FILTER_VSP, nullptr, "VSP processing projects", {"5"}},
        {CTableProjects::ID_FILTER_OTHER, nullptr, "Other projects", {"4", "6", "7"}},
        {CTableProjects::ID_FILTER_CURRENT, nullptr, "Current processing projects", {"2", "7", "8"}},
        {CTableProjects::ID_FILTER_THISYEAR, nullptr, "Processing projects in this year", {"2", "7", "8"}},
        {CTableProjects::ID_FILTER_BYCOUNTRY,
         [](ProjectsFilterTest& t) { t.pick("countries", "country", "Select country!", "2", "Austria"); },
         "Processing projects in Austria",
         {"4", "5", "10"}},
        {CTableProjects::ID_FILTER_BYPROJECTION,
         [](ProjectsFilterTest& t) {
             t.pick("projections", "projection", "Select projection system!", "2", "GK");
         },
         "Processing projects in GK projection system",
         {"4", "5", "10"}},
        {CTableProjects::ID_FILTER_BYPROJECTTYPE,
         [](ProjectsFilterTest& t) {
             // The seed gives project xid the type 1 + xid % 2, so type 1 falls to the even ones:
             // 2 gives 1 + 0 = 1, 3 gives 1 + 1 = 2.
             t.pick("projecttypes", "projecttype", "Select type of projects!", "1", "exploration");
         },
         "exploration type processing projects",
         {"2", "4", "6", "8", "10"}},
        {CTableProjects::ID_FILTER_BYCLIENT,
         [](ProjectsFilterTest& t) { t.pick("clients", "client", "Select client!", "2", "OMV"); },
         "Processing projects ordered by OMV",
         {"3", "4", "10"}},
        {CTableProjects::ID_FILTER_BYPROCESSOR,
         [](ProjectsFilterTest& t) { t.pick("processors", "processor", "Select processor!", "3", "Nagy"); },
         "Project processed by Nagy",
         {"4"}},
        {CTableProjects::ID_FILTER_BYTYPECODE,
         [](ProjectsFilterTest& t) {
             t.ui().onModal<CSelectProjectnumber>([](CSelectProjectnumber& dlg) {
                 // Sets the chosen code without filling the dialog's list. Despite the caption's
                 // "begin with" the filter compares for equality, so "2R" finds project 2 but
                 // neither "2r" (8) nor "2R1" (9).
                 dlg.m_chosenTypeCode = QStringLiteral("2R");
                 return platform::IDOK;
             });
         },
         "Processing projectnumbers begin with 2R",
         {"2"}},
        {CTableProjects::ID_FILTER_INNAME,
         [](ProjectsFilterTest& t) {
             t.ui().onModal<CGetString>([](CGetString& dlg) {
                 EXPECT_EQ(dlg.m_caption, QStringLiteral("Give a substring in the processing project name!"));
                 // SQLite's LIKE ignores case for ASCII letters, so "MA" finds the "ma" in
                 // "Regional small".
                 dlg.m_text = QStringLiteral("MA");
                 return platform::IDOK;
             });
         },
         "'MA' in processing project name",
         {"8"}},
        // A project finished on the first of January counts in that year.
        {CTableProjects::ID_FILTER_FINISHED,
         [](ProjectsFilterTest& t) { t.pickYear("enddate", "2015"); },
         "Processing projects finished in 2015.",
         {"3", "4", "11"}},
        {CTableProjects::ID_FILTER_STARTED,
         [](ProjectsFilterTest& t) { t.pickYear("startdate", "2015"); },
         "Processing projects started in 2015.",
         {"3", "8"}},
        // An unset end date is never 1970.
        {CTableProjects::ID_FILTER_FINISHED,
         [](ProjectsFilterTest& t) { t.pickYear("enddate", "1970"); },
         "Processing projects finished in 1970.",
         {}},
        {CTableProjects::ID_FILTER_STARTED,
         [](ProjectsFilterTest& t) { t.pickYear("startdate", "1970"); },
         "Processing projects started in 1970.",
         {}},
        // Unfinished since 2013 and 2015, started or finished in 2015; not the one finished in 2014.
        {CTableProjects::ID_FILTER_ACTIVE,
         [](ProjectsFilterTest& t) { t.pickYear("startdate", "2015"); },
         "Processing projects active in 2015.",
         {"2", "3", "4", "7", "8", "11"}},
    };
    auto window = openWindow();
    for (const auto& c : cases) {
        // One window serves all cases. With the filter of the case before still active, a command
        // such as ID_FILTER_2D would open the join question, for which no answer is queued here.
        window->OnFilterCommand(CTableProjects::ID_FILTER_UNFILTERED);
        ASSERT_EQ(window->windowTitle(), QStringLiteral("all processing projects (11/11)"));
        if (c.answer) c.answer(*this);
        window->OnFilterCommand(c.id);
        EXPECT_EQ(column(*window, projects::PC_ROWID), c.rowids) << c.text;
        EXPECT_EQ(window->windowTitle(),
                  QStringLiteral("%1 (%2/11)").arg(QString::fromUtf8(c.text)).arg(c.rowids.size()));
        EXPECT_EQ(saved().text, QString::fromUtf8(c.text));
        EXPECT_EQ(saved().index, 2);
        EXPECT_EQ(saved().condition, window->filter().condition);
    }
}

TEST_P(ProjectsFilterTest, ACancelledPickerChangesNothing) {
    auto window = openWindow();
    window->OnFilterCommand(CTableProjects::ID_FILTER_VSP);
    // The number of progress displays stands in for reloads. VSP is active, yet no CFilter answer
    // is queued either: the picker comes before the join question, and cancelling it ends the
    // command.
    const std::size_t progresses = m_ui.progresses().size();
    m_ui.onModal<CSelectOne>([](CSelectOne&) { return platform::IDCANCEL; });
    window->OnFilterCommand(CTableProjects::ID_FILTER_BYCLIENT);
    m_ui.onModal<CSelectYear>([](CSelectYear&) { return platform::IDCANCEL; });
    window->OnFilterCommand(CTableProjects::ID_FILTER_ACTIVE);
    EXPECT_EQ(m_ui.progresses().size(), progresses);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VSP processing projects (1/11)"));
    EXPECT_EQ(saved().text, QStringLiteral("VSP processing projects"));
}

TEST_P(ProjectsFilterTest, ASecondFilterJoinsAsTheQuestionSays) {
    const QString hungary = QStringLiteral("projects.country_id ='1'");
    // Matches codes that start with 3, so projects 3 and 11 but not 4, whose code is "X3". Both
    // are in Hungary, so OR gives the eight Hungarian projects and AND just these two.
    const QString threeD = QStringLiteral("projects.projectnumber1 LIKE ('3%')");
    const struct {
        int answer;
        QString condition;
        QString text;
        QStringList rowids;
    } cases[] = {
        {controls::FILTER_OR,
         QStringLiteral("(%1) OR (%2)").arg(hungary, threeD),
         QStringLiteral("(Processing projects in Hungary) OR 3D processing projects"),
         {"1", "2", "3", "6", "7", "8", "9", "11"}},
        {controls::FILTER_AND,
         QStringLiteral("(%1) AND (%2)").arg(hungary, threeD),
         QStringLiteral("(Processing projects in Hungary) AND 3D processing projects"),
         {"3", "11"}},
        {controls::FILTER_ONLY_NEW, threeD, QStringLiteral("3D processing projects"), {"3", "11"}},
    };
    for (const auto& c : cases) {
        ProjectsFilter::keys().save({});
        auto window = openWindow();
        window->OnFilterCommand(CTableProjects::ID_FILTER_HUNGARY);
        join(QStringLiteral("Processing projects in Hungary projects"),
             QStringLiteral("3D processing projects projects"), c.answer);
        window->OnFilterCommand(CTableProjects::ID_FILTER_3D);
        EXPECT_EQ(window->filter().condition, c.condition);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("%1 (%2/11)").arg(c.text).arg(c.rowids.size()));
        EXPECT_EQ(column(*window, projects::PC_ROWID), c.rowids);
        EXPECT_EQ(saved(), (controls::TableFilter{c.condition, c.text, 2}));
    }

    // A top-level OR in the newer filter keeps its meaning inside an AND.
    auto window = openWindow();
    // openWindow has restored the last case's 3D filter; clearing it lets ID_FILTER_3D apply
    // without a question.
    window->OnFilterCommand(CTableProjects::ID_FILTER_UNFILTERED);
    window->OnFilterCommand(CTableProjects::ID_FILTER_3D);
    join(QStringLiteral("3D processing projects projects"),
         QStringLiteral("Processing projects in this year projects"), controls::FILTER_AND);
    // AND binds tighter than OR in SQL, so without brackets "a AND b OR c" would let in rows that
    // meet c alone. With them nothing is left: projects 3 and 11 both finished in 2015, and the
    // unfinished 2, 7 and 8 are not 3D.
    window->OnFilterCommand(CTableProjects::ID_FILTER_THISYEAR);
    EXPECT_TRUE(column(*window, projects::PC_ROWID).isEmpty());
}

TEST_P(ProjectsFilterTest, CancelAndEscKeepTheListTheFilterAndSettings) {
    for (const int answer : {int(controls::FILTER_CANCEL), int(platform::IDCANCEL)}) {
        auto window = openWindow();
        // The second round opens with the 2D filter the first one saved; without this reset
        // ID_FILTER_2D would ask whether to join it.
        window->OnFilterCommand(CTableProjects::ID_FILTER_UNFILTERED);
        window->OnFilterCommand(CTableProjects::ID_FILTER_2D);
        const controls::TableFilter before = saved();
        join(QStringLiteral("2D processing projects projects"),
             QStringLiteral("VSP processing projects projects"), answer);
        window->OnFilterCommand(CTableProjects::ID_FILTER_VSP);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("2D processing projects (5/11)"));
        EXPECT_EQ(window->filter(), before);
        EXPECT_EQ(saved(), before);
    }
}

TEST_P(ProjectsFilterTest, CountryCommandsReplaceWithoutAskingAndUnfilteredEndsACombination) {
    auto window = openWindow();
    window->OnFilterCommand(CTableProjects::ID_FILTER_2D);
    // Hungary, abroad and by country each take the place of the active filter, so no CFilter
    // answer is queued for these three commands.
    window->OnFilterCommand(CTableProjects::ID_FILTER_HUNGARY);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processing projects in Hungary (8/11)"));
    window->OnFilterCommand(CTableProjects::ID_FILTER_NOTHUNGARY);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processing projects in abroad (3/11)"));
    pick("countries", "country", "Select country!", QStringLiteral("1"), QStringLiteral("Hungary"));
    window->OnFilterCommand(CTableProjects::ID_FILTER_BYCOUNTRY);
    EXPECT_EQ(window->filter().condition, QStringLiteral("projects.country_id=='1'"));

    window->OnFilterCommand(CTableProjects::ID_FILTER_UNFILTERED);
    EXPECT_EQ(saved(), (controls::TableFilter{QString(), QStringLiteral("all processing projects"), 0}));
    window->OnFilterCommand(CTableProjects::ID_FILTER_VSP);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VSP processing projects (1/11)"));
}

TEST_P(ProjectsFilterTest, TheTypeCodePickerOffersTheSecondCodeAndRefusesOkWithoutASelection) {
    // Starts at -1 so that a handler that never ran fails the check for 9 below. The seed has nine
    // distinct codes: 2, 2R, 2r, 2R1, 3, X3, V, A and the empty one.
    int rows = -1;
    m_ui.onModal<CSelectProjectnumber>([&](CSelectProjectnumber& dlg) {
        // Runs the dialog's own code instead of setting its result: OnInitDialog fills the list
        // and selects row 1, counted from 0, and OnOK takes the code of that row, here "2R".
        dlg.OnInitDialog();
        rows = dlg.list()->GetItemCount();
        EXPECT_EQ(dlg.list()->GetSelectedRows(), std::vector<int>{1});
        dlg.OnOK();
        return dlg.result();
    });
    auto window = openWindow();
    window->OnFilterCommand(CTableProjects::ID_FILTER_BYTYPECODE);
    EXPECT_EQ(rows, 9);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processing projectnumbers begin with 2R (1/11)"));

    // One distinct code: nothing is selected, and OK says so.
    exec(QStringLiteral("UPDATE projects SET projectnumber1='3'"));
    m_ui.onModal<CSelectProjectnumber>([&](CSelectProjectnumber& dlg) {
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.list()->GetItemCount(), 1);
        EXPECT_TRUE(dlg.list()->GetSelectedRows().empty());
        dlg.OnOK();
        return platform::IDCANCEL;
    });
    m_ui.expectMessage(QStringLiteral("No selected project number!"));
    window->OnFilterCommand(CTableProjects::ID_FILTER_BYTYPECODE);
    // Still 1 of 11, although no project has the code 2R after the update: the cancelled picker
    // did not query again.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processing projectnumbers begin with 2R (1/11)"));
}

TEST_P(ProjectsFilterTest, ReopeningRestoresTheFilterUnlessUnfilteredLoadingIsOn) {
    {
        auto window = openWindow();
        window->OnFilterCommand(CTableProjects::ID_FILTER_2D);
    }
    auto reopened = openWindow();
    EXPECT_EQ(reopened->windowTitle(), QStringLiteral("2D processing projects (5/11)"));
    // Restored without a question: the next filter still asks.
    join(QStringLiteral("2D processing projects projects"),
         QStringLiteral("Current processing projects projects"), controls::FILTER_AND);
    reopened->OnFilterCommand(CTableProjects::ID_FILTER_CURRENT);
    EXPECT_EQ(column(*reopened, projects::PC_ROWID), QStringList({"2", "8"}));

    app().m_load_unfiltered = 1;
    auto unfiltered = openWindow();
    EXPECT_EQ(unfiltered->windowTitle(), QStringLiteral("all processing projects (11/11)"));
    // The switch does more than skip the stored filter: opening overwrites it, so the combination
    // saved above is gone for later windows too.
    EXPECT_EQ(saved(), (controls::TableFilter{QString(), QStringLiteral("all processing projects"), 0}));
}

TEST_P(ProjectsFilterTest, ASubstringWithAnApostropheFindsItsProject) {
    auto window = openWindow();
    m_ui.onModal<CGetString>([](CGetString& dlg) {
        dlg.m_text = QStringLiteral("o'b");
        return platform::IDOK;
    });
    window->OnFilterCommand(CTableProjects::ID_FILTER_INNAME);
    EXPECT_EQ(column(*window, projects::PC_ROWID), QStringList({"10"}));
    EXPECT_EQ(saved().condition, QStringLiteral("projects.project LIKE '%o''b%'"));
    auto reopened = openWindow();
    EXPECT_EQ(column(*reopened, projects::PC_ROWID), QStringList({"10"}));
}

TEST_P(ProjectsFilterTest, AStoredConditionThatWritesIsRefusedAndTheWindowOpensUnfiltered) {
    ProjectsFilter::keys().save({QStringLiteral("1=1; DELETE FROM projects"), QStringLiteral("bad"), 2});
    m_ui.expectMessage(QStringLiteral("DELETE FROM projects"));
    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("all processing projects (11/11)"));
    // Counts in the database itself, since the list could show eleven rows loaded before a
    // deletion.
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT count() FROM projects")), QStringLiteral("11"));
    EXPECT_EQ(saved(), (controls::TableFilter{QString(), QStringLiteral("all processing projects"), 0}));
    // Reported once: the next opening asks nothing.
    auto reopened = openWindow();
    EXPECT_EQ(reopened->list()->GetItemCount(), 11);
}

TEST_P(ProjectsFilterTest, AFailingQueryKeepsTheListTheFilterAndSettings) {
    auto window = openWindow();
    window->OnFilterCommand(CTableProjects::ID_FILTER_HUNGARY);
    const controls::TableFilter before = saved();
    // Makes the next query fail while the window's eight rows are already in memory. The join
    // question still comes first, and its FILTER_AND lets the command go on to the query, so it is
    // the error that stops it.
    exec(QStringLiteral("ALTER TABLE projects RENAME TO projects_away"));
    join(QStringLiteral("Processing projects in Hungary projects"),
         QStringLiteral("3D processing projects projects"), controls::FILTER_AND);
    m_ui.expectMessage(QStringLiteral("no such table"));
    window->OnFilterCommand(CTableProjects::ID_FILTER_3D);
    exec(QStringLiteral("ALTER TABLE projects_away RENAME TO projects"));
    EXPECT_EQ(window->list()->GetItemCount(), 8);
    EXPECT_EQ(window->filter(), before);
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processing projects in Hungary (8/11)"));
}

TEST_P(ProjectsFilterTest, AStoredPpLinkFilterRunsItsJoinAndSavesTheConditionItRan) {
    // Names a second table, so the query has to read ppLink as well as projects. Processor 3
    // stands in ppLink for projects 1 and 4, whereas ID_FILTER_BYPROCESSOR goes by the project's
    // own processor and finds just 4.
    const QString condition = QStringLiteral("ppLink.project_id=projects.rowid AND ppLink.processor_id='3'");
    ProjectsFilter::keys().save({condition, QStringLiteral("with Nagy"), 1});
    auto window = openWindow();
    EXPECT_EQ(column(*window, projects::PC_ROWID), QStringList({"1", "4"}));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("with Nagy (2/11)"));
    EXPECT_EQ(saved(), (controls::TableFilter{condition, QStringLiteral("with Nagy"), 1}));
    auto reopened = openWindow();
    EXPECT_EQ(reopened->list()->GetItemCount(), 2);
    // The next filter command replaces it.
    reopened->OnFilterCommand(CTableProjects::ID_FILTER_3D);
    // No CFilter answer is queued: unlike the filters stored with index 2, this one gives way
    // without a question.
    EXPECT_EQ(reopened->windowTitle(), QStringLiteral("3D processing projects (2/11)"));
}

TEST_P(ProjectsFilterTest, WithAnEmptyClientsTableByProcessorStillListsProjects) {
    // Projects keep their client ids, now without matching rows, so a listing that required a
    // client row would come out empty.
    exec(QStringLiteral("DELETE FROM clients"));
    ASSERT_EQ(app().LoadClients(), 1);
    auto window = openWindow();
    pick("processors", "processor", "Select processor!", QStringLiteral("1"), QStringLiteral("Geo"));
    window->OnFilterCommand(CTableProjects::ID_FILTER_BYPROCESSOR);
    EXPECT_EQ(column(*window, projects::PC_ROWID), QStringList({"1", "3", "6", "7", "8", "9", "10", "11"}));
}

TEST(ProjectsFilterConditions, EveryLiteralIsQuoted) {
    // Each quote in the value is doubled: 1' OR '1 becomes '1'' OR ''1', one string to compare
    // with, instead of a condition with an OR in it.
    EXPECT_EQ(ProjectsFilter::byCountry(QStringLiteral("1' OR '1"), QStringLiteral("x")).condition,
              QStringLiteral("projects.country_id=='1'' OR ''1'"));
    EXPECT_EQ(ProjectsFilter::byTypeCode(QStringLiteral("2'")).condition,
              QStringLiteral("projects.projectnumber1=='2'''"));
    // An unset date is stored as 0, which strftime would turn into 1970, hence the test for != 0.
    // localtime matters at the turn of the year: midnight on 1 January 2015 in Budapest is 23:00
    // UTC on 31 December 2014. The year is quoted because strftime returns text, which SQLite does
    // not find equal to a number.
    EXPECT_EQ(ProjectsFilter::startedIn(QStringLiteral("2015")).condition,
              QStringLiteral("(projects.startdate!=0 AND "
                             "strftime('%Y',projects.startdate,'unixepoch','localtime')=='2015')"));
    EXPECT_EQ(ProjectsFilter::unfiltered().index, 0);
    EXPECT_EQ(ProjectsFilter::hungary().index, 2);
}

// Runs each TEST_P above twice, as SetUp opens the main database with the library the parameter
// names; the plain TEST runs once.
INSTANTIATE_ON_BOTH_LIBRARIES(ProjectsFilterTest);

} // namespace
