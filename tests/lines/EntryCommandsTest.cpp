// The processed-lines table's commands that open the line-name and CDP-coordinate imports and write the
// selected lines' CDP coordinates, reached from the window's menus and from the "Lines" ribbon button.
#include "TableLinesFixture.h"

#include "app/AppCommands.h"
#include "app/CommandTable.h"
#include "app/RibbonLayout.h"
#include "app/Windows.h"
#include "controls/GetString.h"
#include "controls/ListCtrlEx.h"
#include "lines/GlobalTableLines.h"
#include "lines/LinesFilter.h"
#include "lines/ReadLines.h"
#include "lines/ReadUKOOA.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <algorithm>

namespace {

const QString kUkooaCaption = QStringLiteral("Insert\\replace lines and CDP coordinates from UKOOA files");

class EntryCommandsTest : public linestest::TableLinesTest {
protected:
    void TearDown() override { app::Windows::reset(); }

    QString file(const char* name, const QByteArray& bytes) {
        const QString path = m_dir.file(QString::fromLatin1(name));
        linestest::writeAll(path, bytes);
        return path;
    }

    // The next CReadUKOOA reads files in free mode for Hungary and MOL and writes with OK when ok is set.
    void importCdps(const QString& path, bool ok) {
        m_ui.onModal<CReadUKOOA>([this, path, ok](CReadUKOOA& dlg) {
            EXPECT_EQ(dlg.windowTitle(), kUkooaCaption);
            EXPECT_TRUE(dlg.m_projectId.isEmpty());
            EXPECT_TRUE(dlg.informationText().contains(QStringLiteral("do not belong to any project")));
            dlg.SetCountry(QStringLiteral("1"), QStringLiteral("Hungary"));
            dlg.SetClient(QStringLiteral("1"), QStringLiteral("MOL"));
            m_ui.queueOpenFileNames({path});
            dlg.OnSelectFiles();
            if (!ok) return int(platform::IDCANCEL);
            dlg.OnInsertCoordinates();
            return int(platform::IDOK);
        });
    }

    // The next CReadLines reads the names of path in free mode for Hungary and MOL and executes them.
    void importNames(const QString& path) {
        m_ui.onModal<CReadLines>([this, path](CReadLines& dlg) {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Insert lines into processed lines table!"));
            EXPECT_TRUE(dlg.m_projectId.isEmpty());
            dlg.SetCountry(QStringLiteral("1"), QStringLiteral("Hungary"));
            dlg.SetClient(QStringLiteral("1"), QStringLiteral("MOL"));
            m_ui.queueOpenFileName(path);
            dlg.OnSelectFile();
            dlg.OnExecute();
            // The dialog ends with its Exit button.
            return int(platform::IDCANCEL);
        });
    }

    static void selectLines(CTableLines& window, const QStringList& rowids) {
        window.list()->clearSelection();
        for (const QString& rowid : rowids)
            window.list()->SetItemSelected(displayRow(window, rowid), true);
    }

    // The next CGetString must ask for the output name; it answers name, or cancels when name is null.
    void answerFileName(const QString& name) {
        m_ui.onModal<CGetString>([name](CGetString& dlg) {
            EXPECT_EQ(dlg.m_caption, QStringLiteral("Give the name of the UKOOA output file!"));
            if (name.isNull()) return int(platform::IDCANCEL);
            dlg.m_text = name;
            return int(platform::IDOK);
        });
    }

    void addCdp(int line, int cdp, int easting, int northing) {
        support::insertRow(
            db(),
            QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) "
                           "VALUES (?,?,?,?)"),
            {std::int64_t(line), std::int64_t(cdp), std::int64_t(easting), std::int64_t(northing)});
    }
};

TEST_P(EntryCommandsTest, TheCommandsSitInTheirPopupsAndTheEditOneNeedsTheEditRight) {
    auto window = openWindow();
    struct Case {
        int id;
        const char* popup;
        const char* label;
    };
    const Case cases[] = {
        {CTableLines::ID_EDIT_INSERTFROMTEXTFILE, "Edit", "Insert lines form text fille"},
        {CTableLines::ID_UKOOA_INSERT, "UKOOA", "Insert CDP from more UKOOA files"},
        {CTableLines::ID_UKOOA_CREATE, "UKOOA", "Create UKOOA file from selected lines"},
    };
    for (const Case& c : cases) {
        QAction* action = window->commandAction(c.id);
        ASSERT_NE(action, nullptr) << c.id;
        EXPECT_EQ(action->text(), QString::fromLatin1(c.label));
        EXPECT_TRUE(window->menu(QString::fromLatin1(c.popup))->actions().contains(action)) << c.id;
        EXPECT_TRUE(action->isEnabled()) << c.id;
    }

    // Without the edit right the Edit popup is greyed and the name import does not open; the UKOOA
    // popup has no such rule.
    app().m_mayEdit = 0;
    auto readOnly = openWindow();
    EXPECT_FALSE(readOnly->runCommand(CTableLines::ID_EDIT_INSERTFROMTEXTFILE));
    m_ui.onModal<CReadUKOOA>([](CReadUKOOA&) { return int(platform::IDCANCEL); });
    EXPECT_TRUE(readOnly->runCommand(CTableLines::ID_UKOOA_INSERT));
}

TEST_P(EntryCommandsTest, CdpImportRunsInFreeModeAndRefillsTheListOnlyWhenItInsertedALine) {
    auto window = openWindow();
    // A line another program stored, that only a refill brings into the list.
    execElsewhere(
        QStringLiteral("INSERT INTO lines (line,country_id,client_id,projection_id) VALUES ('X-1',1,1,1)"));

    // Replacing the coordinates of a line without project inserts nothing: the list is not refilled.
    importCdps(file("replace.uko", "L-03 1 10 20\r\nL-03 2 11 21\r\n"), true);
    window->commandAction(CTableLines::ID_UKOOA_INSERT)->trigger();
    EXPECT_EQ(linestest::dump(db(), QStringLiteral("SELECT line_id,cdpnumber,easting,northing FROM cdpcoords "
                                                   "ORDER BY rowid")),
              QStringLiteral("3|1|1000|2000\n3|2|1100|2100"));
    EXPECT_EQ(window->list()->GetItemCount(), 10);
    EXPECT_EQ(displayRow(*window, QStringLiteral("11")), -1);

    // Cancel after reading writes nothing and refills nothing.
    importCdps(file("cancel.uko", "N-9 1 5 5\r\n"), false);
    window->commandAction(CTableLines::ID_UKOOA_INSERT)->trigger();
    EXPECT_EQ(lineCount(), 11);
    EXPECT_EQ(window->list()->GetItemCount(), 10);

    // A new line: the list is refilled and shows it, with every line added meanwhile.
    importCdps(file("insert.uko", "N-1 1 5 5\r\nN-1 2 6 6\r\n"), true);
    window->commandAction(CTableLines::ID_UKOOA_INSERT)->trigger();
    EXPECT_EQ(linestest::dump(db(), QStringLiteral("SELECT rowid,line,quote(project_id),country_id,client_id,"
                                                   "projection_id,cdpcoords FROM lines WHERE line='N-1'")),
              QStringLiteral("12|N-1|''|1|1|1|2"));
    EXPECT_EQ(window->list()->GetItemCount(), 12);
    const QStringList added = rowOf(*window, QStringLiteral("12"));
    ASSERT_EQ(added.size(), lines::LC_COUNT);
    EXPECT_EQ(added[lines::LC_LINE], QStringLiteral("N-1"));
    EXPECT_EQ(added[lines::LC_CDPXY], QStringLiteral("2"));
    EXPECT_NE(displayRow(*window, QStringLiteral("11")), -1);
}

TEST_P(EntryCommandsTest, RefillAfterAnImportKeepsTheFilterAsksNothingAndCountsAgain) {
    // A filter that is not a country filter is in force: a refill must neither ask how to join it with
    // itself nor join it twice, and the caption's total must count the new line.
    lines::LinesFilter::save(lines::LinesFilter::inLineName(QStringLiteral("N-")));
    auto window = openWindow();
    const int before = window->list()->GetItemCount();
    importCdps(file("filtered.uko", "N-7 1 5 5\r\nN-7 2 6 6\r\n"), true);
    window->commandAction(CTableLines::ID_UKOOA_INSERT)->trigger();
    EXPECT_EQ(window->list()->GetItemCount(), before + 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines %1 (%2/%3)")
                                         .arg(lines::LinesFilter::saved().text)
                                         .arg(before + 1)
                                         .arg(lineCount()));
    EXPECT_EQ(lines::LinesFilter::saved(), lines::LinesFilter::inLineName(QStringLiteral("N-")));
}

TEST_P(EntryCommandsTest, NameImportRunsInFreeModeAndTheListIsRefilledHoweverItEnded) {
    auto window = openWindow();
    importNames(file("names.txt", "L-03\r\nN-1 first\r\nN-2\r\n"));
    m_ui.expectMessage(QStringLiteral(
        "hold a blank: the line name taken from each is its first word:\nN-1 first \u2192 N-1"));
    window->commandAction(CTableLines::ID_EDIT_INSERTFROMTEXTFILE)->trigger();
    EXPECT_EQ(linestest::dump(db(), QStringLiteral("SELECT rowid,line,quote(project_id),country_id,client_id,"
                                                   "projection_id FROM lines WHERE rowid>10 ORDER BY rowid")),
              QStringLiteral("11|N-1|''|1|1|1\n12|N-2|''|1|1|1"));
    EXPECT_EQ(window->list()->GetItemCount(), 12);
    EXPECT_EQ(rowOf(*window, QStringLiteral("12")).value(lines::LC_LINE), QStringLiteral("N-2"));

    // Closed without executing: the list is refilled all the same.
    exec(QStringLiteral("INSERT INTO lines (line) VALUES ('X-1')"));
    m_ui.onModal<CReadLines>([](CReadLines&) { return int(platform::IDCANCEL); });
    ASSERT_TRUE(window->runCommand(CTableLines::ID_EDIT_INSERTFROMTEXTFILE));
    EXPECT_EQ(window->list()->GetItemCount(), 13);
}

TEST_P(EntryCommandsTest, CdpFileOfTheSelectedLinesFollowsTheListOrderAndOpensInTheEditor) {
    exec(QStringLiteral("UPDATE lines SET line='ABCDEFGHIJKLMNOPQRST' WHERE rowid=3"));
    exec(QStringLiteral("UPDATE lines SET line='L-02\u0151' WHERE rowid=2"));
    addCdp(10, 1, 123456, -789);
    addCdp(1, 5, 435, 1229);
    addCdp(3, 1, 100, 200);
    addCdp(1, 6, 50000000, 60000000);
    addCdp(2, 1, -1, 1);
    app().m_texteditor = QCoreApplication::applicationFilePath();
    auto window = openWindow();
    // L-05 has no CDP rows and adds nothing; L-04 is not selected.
    selectLines(*window, {"10", "5", "3", "1", "2"});
    answerFileName(QStringLiteral("out"));
    window->commandAction(CTableLines::ID_UKOOA_CREATE)->trigger();

    const QString path = m_dir.file(QStringLiteral("out.ukooa"));
    EXPECT_EQ(linestest::readAll(path), QByteArray("ABCDEFGHIJKLMNOPQRST          1.00          2.00\r\n"
                                                   "L-01                         4.35         12.29\r\n"
                                                   "L-01                    500000.00     600000.00\r\n"
                                                   "L-02\xf5"
                                                   "                       -0.01          0.01\r\n"
                                                   "L-10                      1234.56         -7.89\r\n"));
    ASSERT_EQ(m_ui.startedPrograms().size(), 1u);
    EXPECT_EQ(m_ui.startedPrograms().front().first, QCoreApplication::applicationFilePath());
    EXPECT_EQ(m_ui.startedPrograms().front().second, QStringList{path});

    // A second export of the same name asks first: No asks for the name again and writes nothing under it.
    selectLines(*window, {"3"});
    const QByteArray first = linestest::readAll(path);
    const QString question = path + QStringLiteral(" already exists.\nReplace it?");
    answerFileName(QStringLiteral("out"));
    m_ui.expectMessage(question, platform::IDNO);
    answerFileName(QString());
    ASSERT_TRUE(window->runCommand(CTableLines::ID_UKOOA_CREATE));
    EXPECT_EQ(linestest::readAll(path), first);
    EXPECT_EQ(m_ui.startedPrograms().size(), 1u);
    // Yes replaces the file.
    answerFileName(QStringLiteral("out"));
    m_ui.expectMessage(question, platform::IDYES);
    ASSERT_TRUE(window->runCommand(CTableLines::ID_UKOOA_CREATE));
    EXPECT_EQ(linestest::readAll(path), QByteArray("ABCDEFGHIJKLMNOPQRST          1.00          2.00\r\n"));
    EXPECT_EQ(m_ui.startedPrograms().size(), 2u);
}

TEST_P(EntryCommandsTest, CdpFileNeedsASelectionAStatedNameAndAWorkingQuery) {
    app().m_texteditor = QCoreApplication::applicationFilePath();
    auto window = openWindow();
    window->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No line is selected to display!"));
    ASSERT_TRUE(window->runCommand(CTableLines::ID_UKOOA_CREATE));
    EXPECT_EQ(m_ui.messageTexts(), QStringList{"No line is selected to display!"});

    selectLines(*window, {"1"});
    answerFileName(QString());
    ASSERT_TRUE(window->runCommand(CTableLines::ID_UKOOA_CREATE));
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("*.ukooa")}, QDir::Files).isEmpty());

    // A failing query ends the command with its error box: the earlier file stays as it was and
    // nothing is opened.
    const QString path = file("out.ukooa", "earlier\r\n");
    exec(QStringLiteral("DROP TABLE cdpcoords"));
    answerFileName(QStringLiteral("out"));
    m_ui.expectMessage(QStringLiteral("out.ukooa already exists.\nReplace it?"), platform::IDYES);
    m_ui.expectMessage(QStringLiteral("no such table: cdpcoords"));
    ASSERT_TRUE(window->runCommand(CTableLines::ID_UKOOA_CREATE));
    EXPECT_EQ(linestest::readAll(path), QByteArray("earlier\r\n"));
    EXPECT_TRUE(m_ui.startedPrograms().empty());
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*.ukooa*")}, QDir::Files | QDir::Hidden),
              QStringList{"out.ukooa"});
}

TEST_P(EntryCommandsTest, TheLinesRibbonButtonLeadsToTheCommandsInBothWindowModes) {
    app::Windows::reset();
    lines::registerTableLines();
    app::CommandTable commands;
    app::AppCommands appCommands(nullptr);
    appCommands.registerIn(commands);
    const std::vector<int> ribbon = app::ribbonCommandIds();
    ASSERT_NE(std::find(ribbon.begin(), ribbon.end(), int(app::AppCommands::ID_LINES)), ribbon.end());

    // Modeless: the one window opens, and its menu reaches the name import.
    app().m_modelessLines = 1;
    ASSERT_TRUE(commands.execute(app::AppCommands::ID_LINES));
    CTableLines* window = lines::GlobalTableLines::instance().window();
    ASSERT_NE(window, nullptr);
    importNames(file("names.txt", "N-1\r\n"));
    window->commandAction(CTableLines::ID_EDIT_INSERTFROMTEXTFILE)->trigger();
    EXPECT_EQ(window->list()->GetItemCount(), 11);
    app::Windows::destroyCreatedTables();
    app().m_linesCreated = 0;

    // Modal: each command runs a fresh window, and its menu reaches the CDP-coordinate import.
    app().m_modelessLines = 0;
    importCdps(file("insert.uko", "N-2 1 5 5\r\n"), true);
    m_ui.onModal<CTableLines>([](CTableLines& table) {
        EXPECT_EQ(table.list()->GetItemCount(), 11);
        table.commandAction(CTableLines::ID_UKOOA_INSERT)->trigger();
        EXPECT_EQ(table.list()->GetItemCount(), 12);
        return int(platform::IDCANCEL);
    });
    ASSERT_TRUE(commands.execute(app::AppCommands::ID_LINES));
    EXPECT_EQ(lineCount(), 12);
}

TEST_P(EntryCommandsTest, OtherWindowsRunTheImportsByKindWithTheirProject) {
    app::Windows::reset();
    EXPECT_FALSE(app::Windows::has<app::LineNameImportFields>());
    lines::registerTableLines();
    ASSERT_TRUE(app::Windows::has<app::LineNameImportFields>());
    ASSERT_TRUE(app::Windows::has<app::CdpImportFields>());
    exec(QStringLiteral("UPDATE projects SET country_id=1,client_id=1,projection_id=1 WHERE rowid=1"));

    app::CdpImportFields fields;
    fields.title =
        QStringLiteral("Insert\\update lines and cdp coordinates from UKOOA file in project Pannon "
                       "(2019001)");
    fields.projectRowid = QStringLiteral("1");
    m_ui.onModal<CReadUKOOA>([&fields](CReadUKOOA& dlg) {
        EXPECT_EQ(dlg.m_projectId, QStringLiteral("1"));
        EXPECT_EQ(dlg.windowTitle(), fields.title);
        return int(platform::IDOK);
    });
    EXPECT_EQ(app::Windows::run(nullptr, fields), platform::IDOK);

    m_ui.onModal<CReadLines>([](CReadLines& dlg) {
        EXPECT_EQ(dlg.m_projectId, QStringLiteral("1"));
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Insert lines to 2D project Pannon (2019001)"));
        return int(platform::IDCANCEL);
    });
    app::LineNameImportFields names;
    names.projectRowid = fields.projectRowid;
    EXPECT_EQ(app::Windows::run(nullptr, names), platform::IDCANCEL);

    // Without a title the CDP-coordinate import keeps its own caption; without a project it runs free.
    app::CdpImportFields free;
    m_ui.onModal<CReadUKOOA>([](CReadUKOOA& dlg) {
        EXPECT_TRUE(dlg.m_projectId.isEmpty());
        EXPECT_EQ(dlg.windowTitle(),
                  QStringLiteral("Select one ore more UKOOA files and insert CDP coordinates "
                                 "into corresponding line!"));
        return int(platform::IDCANCEL);
    });
    EXPECT_EQ(app::Windows::run(nullptr, free), platform::IDCANCEL);
}

INSTANTIATE_ON_BOTH_LIBRARIES(EntryCommandsTest);

} // namespace
