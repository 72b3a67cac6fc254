// The main window on a real main database: its commands, the table windows they open, the links,
// the modification time, the about box and Ctrl+E.
#include "app/MainFrame.h"
#include "app/AboutDlg.h"
#include "app/CommandTable.h"
#include "app/RibbonBar.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "db/SqliteDBRecordSet.h"
#include "platform/Profile.h"
#include "support/DbFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using app::GlobalTable;
using app::ModalWindow;
using app::Windows;

namespace {

// A global table window that records what was asked of it.
struct RecordingTable : app::GlobalTableWindow {
    // The overrides count their calls and make no widget, so a test reads from the numbers which
    // steps the main window took and how often.
    int creates = 0;
    int shows = 0;
    int refreshes = 0;
    int destroys = 0;
    QWidget* parent = nullptr;
    void Create(QWidget* p) override {
        ++creates;
        parent = p;
    }
    void ShowRestored() override { ++shows; }
    void RefreshTable() override { ++refreshes; }
    void DestroyWindow() override { ++destroys; }
};

// A global table window whose opening fails while failing is set: it makes a window and keeps none.
struct FailingTable : RecordingTable {
    // Read when Create runs, so clearing it later affects the next attempt and not the one already
    // made.
    bool failing = true;
    bool made = false;
    void Create(QWidget* p) override {
        // Counts the attempt even when it is going to fail, so creates is the number of tries and
        // not of windows.
        RecordingTable::Create(p);
        made = !failing;
    }
    // This is how the caller learns that an opening failed, as Create itself returns nothing.
    bool IsCreated() const override { return made; }
    void DestroyWindow() override {
        RecordingTable::DestroyWindow();
        made = false;
    }
};

// Sends a key press (or release) to a widget the way the window system would deliver it.
void sendKey(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack;
    // postEvent would need one from the heap.
    QKeyEvent event(type, key, modifiers);
    QApplication::sendEvent(target, &event);
}

struct MainFrameFixture : ::testing::Test {
    // The order of the members matters. The directory comes first because path is built from it,
    // and it is destroyed last, after app has let go of the database in it. The scripted ui
    // likewise outlives app.
    support::TempDir dir;
    support::ScriptedUi ui;
    CzelmorApp app;
    QString path = dir.file(QStringLiteral("seismic.db"));

    MainFrameFixture() {
        // The registry of windows is static and outlives a test. It is cleared here and again in
        // the destructor, when the tables a test registered as locals are already gone and their
        // pointers would dangle.
        Windows::reset();
        support::createMainDatabase(path);
        app.m_seismicDatabase = path;
        app.m_workingDirectory = dir.path();
        // Opens the connection directly, without the checks of OpenMainDatabase; 0 means success
        // here.
        EXPECT_EQ(app.m_mainDb->Open(path, QString()), 0);
        // The rights decide which commands are enabled, so they are granted before a test builds
        // its frame. The group name is what the title shows in brackets.
        app.m_mayEdit = 1;
        app.m_isRoot = 1;
        app.m_groupName = QStringLiteral("root");
    }
    ~MainFrameFixture() override { Windows::reset(); }

    // Runs a command as the ribbon would; false when it was disabled.
    static bool run(CMainFrame& frame, int id) {
        // An unknown id gives false just like a disabled command. True says that the action was
        // triggered, not that its work succeeded.
        QAction* action = frame.commands().action(id);
        if (!action || !action->isEnabled()) return false;
        action->trigger();
        return true;
    }
};

} // namespace

TEST_F(MainFrameFixture, EveryStartWritesTheOfficeXpLook) {
    // Stores another value first, so that the 206 read below can come only from the frame's
    // constructor and not from an earlier run.
    platform::Profile::writeInt(QStringLiteral("Workspace"), QStringLiteral("ApplicationLook"), 215);
    CMainFrame frame;
    EXPECT_EQ(platform::Profile::getInt(QStringLiteral("Workspace"), QStringLiteral("ApplicationLook"), 0),
              206);
}

TEST_F(MainFrameFixture, SizePositionAndMaximisedStateComeBackAfterARestart) {
    using platform::Profile;
    // The profile outlives the test, so the five keys are removed before it, to start without a
    // stored place, and after it, to leave none for other tests.
    const QString workspace = QString::fromLatin1(Profile::kWorkspace);
    for (const char* key :
         {"MainWindowLeft", "MainWindowTop", "MainWindowWidth", "MainWindowHeight", "MainWindowMaximized"})
        Profile::remove(workspace, QString::fromLatin1(key));
    const QRect placed(40, 30, 640, 480);
    {
        CMainFrame frame;
        frame.show();
        // Placed after show, and checked before closing: if the platform moved the window, the
        // comparison with the second frame would mean nothing.
        frame.setGeometry(placed);
        ASSERT_EQ(frame.geometry(), placed);
        EXPECT_TRUE(frame.close());
    }
    EXPECT_EQ(Profile::getInt(workspace, QStringLiteral("MainWindowWidth"), 0), 640);
    // The default of -1 tells a stored 0 from a missing entry.
    EXPECT_EQ(Profile::getInt(workspace, QStringLiteral("MainWindowMaximized"), -1), 0);
    {
        CMainFrame frame;
        // The constructor has already taken the rectangle back; the frame has not been shown yet.
        EXPECT_EQ(frame.geometry(), placed);
        EXPECT_FALSE(frame.windowState() & Qt::WindowMaximized);
        frame.show();
        // Maximising changes the frame's geometry, but what must be stored is the rectangle it
        // returns to. So only the maximised entry changes, from 0 to 1, while left stays 40 and
        // height 480.
        frame.showMaximized();
        EXPECT_TRUE(frame.close());
    }
    EXPECT_EQ(Profile::getInt(workspace, QStringLiteral("MainWindowMaximized"), 0), 1);
    EXPECT_EQ(Profile::getInt(workspace, QStringLiteral("MainWindowLeft"), 0), 40)
        << "the normal rectangle is kept";
    EXPECT_EQ(Profile::getInt(workspace, QStringLiteral("MainWindowHeight"), 0), 480);
    {
        CMainFrame frame;
        EXPECT_TRUE(frame.windowState() & Qt::WindowMaximized);
        frame.show();
        EXPECT_TRUE(frame.isMaximized());
    }
    // A rectangle that no screen shows any more is not taken back.
    Profile::writeInt(workspace, QStringLiteral("MainWindowLeft"), 100000);
    // With the maximised state still on, the position would say nothing about the stored
    // rectangle.
    Profile::writeInt(workspace, QStringLiteral("MainWindowMaximized"), 0);
    CMainFrame frame;
    EXPECT_NE(frame.geometry().x(), 100000);
    for (const char* key :
         {"MainWindowLeft", "MainWindowTop", "MainWindowWidth", "MainWindowHeight", "MainWindowMaximized"})
        Profile::remove(workspace, QString::fromLatin1(key));
}

TEST_F(MainFrameFixture, StatusBarHasItsThreePanes) {
    CMainFrame frame;
    // The panes are found by object name, which is the pane's number as text.
    const auto* pane1 = frame.findChild<QLabel*>(QStringLiteral("120"));
    ASSERT_NE(pane1, nullptr);
    // Empty until something writes there: no placeholder text.
    EXPECT_EQ(pane1->text(), QString());
    QStringList extended;
    for (const QLabel* pane : frame.findChildren<QLabel*>(QStringLiteral("121")))
        extended << pane->text();
    // Two labels share the name 121, so one comparison checks both their number and their empty
    // text; with 120 that makes three panes.
    EXPECT_EQ(extended, (QStringList{QString(), QString()}));
}

TEST_F(MainFrameFixture, MapAreaHostsTheRegisteredViewOrAnEmptyOne) {
    {
        CMainFrame frame;
        // Nothing was registered, so this view was put there by the frame's constructor.
        ASSERT_NE(Windows::view(), nullptr);
        EXPECT_EQ(frame.centralWidget(), Windows::view()->widget());
        // The empty view loads nothing and says so.
        Windows::view()->requests().m_lineIdsToDisplay.push_back(7);
        // The pending line ids and the projection are filled in first, so that the checks below
        // can see them cleared by a reload that fails.
        app.m_currentProjectionId = QStringLiteral("21");
        ui.expectMessage(QStringLiteral("No data to display!"));
        EXPECT_FALSE(Windows::view()->ReloadDisplayedObjects());
        EXPECT_TRUE(Windows::view()->requests().m_lineIdsToDisplay.empty());
        EXPECT_TRUE(app.m_currentProjectionId.isEmpty());
    }
    // The registry must not keep a pointer to a view that went with its frame.
    EXPECT_EQ(Windows::view(), nullptr);
}

TEST_F(MainFrameFixture, GlobalTableWindowIsCreatedOnceThenOnlyShown) {
    // Declared before the frame, so it is destroyed after it and the frame does not outlive a
    // table it may still use.
    RecordingTable projects;
    CMainFrame frame;
    EXPECT_FALSE(frame.commands().action(32774)->isEnabled()); // nothing registered yet
    Windows::setTable(GlobalTable::Projects, &projects);
    // The frame was built before the table was registered, so the command states have to be worked
    // out again. Tests that register first do without this call.
    frame.UpdateCommandStates();
    ASSERT_TRUE(run(frame, 32774));
    ASSERT_TRUE(run(frame, 32774));
    EXPECT_EQ(projects.creates, 1);
    // The first command creates and shows, the second only shows: one creation, two showings.
    EXPECT_EQ(projects.shows, 2);
    EXPECT_EQ(projects.parent, &frame);
    EXPECT_EQ(app.m_projectsCreated, 1);
    EXPECT_EQ(projects.refreshes, 0);
}

TEST_F(MainFrameFixture, AWindowWhoseOpeningFailedIsOpenedAnewByTheNextCommand) {
    FailingTable projects;
    Windows::setTable(GlobalTable::Projects, &projects);
    CMainFrame frame;
    // The command counts as run although the opening fails. What shows the failure is that nothing
    // is shown and the created flag stays 0.
    ASSERT_TRUE(run(frame, 32774));
    EXPECT_EQ(projects.creates, 1);
    EXPECT_EQ(projects.shows, 0);
    EXPECT_EQ(app.m_projectsCreated, 0);
    projects.failing = false;
    ASSERT_TRUE(run(frame, 32774));
    ASSERT_TRUE(run(frame, 32774));
    // One failed and one successful attempt make two creations. The failed one shows nothing and
    // the last two commands show once each, which makes two showings.
    EXPECT_EQ(projects.creates, 2);
    EXPECT_EQ(projects.shows, 2);
    EXPECT_EQ(app.m_projectsCreated, 1);
}

TEST_F(MainFrameFixture, ATableCommandBeforeTheMainDatabaseIsOpenSaysSoAndMakesNoWindow) {
    RecordingTable projects;
    int modalRuns = 0;
    Windows::setTable(GlobalTable::Projects, &projects);
    Windows::setModal(ModalWindow::Countries, [&modalRuns](QWidget*) {
        ++modalRuns;
        return platform::IDOK;
    });
    CMainFrame frame;
    // Closed after the frame was built, so the commands are still enabled and the check has to
    // happen when they run.
    app.m_mainDb->Close();
    ui.expectMessage(QStringLiteral("The main database is not open yet."));
    ASSERT_TRUE(run(frame, 32774));
    // An expectation is queued again for the second command, since both the global and the modal
    // path report the closed database.
    ui.expectMessage(QStringLiteral("The main database is not open yet."));
    ASSERT_TRUE(run(frame, 32848));
    EXPECT_EQ(projects.creates, 0);
    EXPECT_EQ(modalRuns, 0);
    EXPECT_EQ(app.m_projectsCreated, 0);

    // Once it is open the same commands open their windows.
    ASSERT_EQ(app.m_mainDb->Open(path, QString()), 0);
    ASSERT_TRUE(run(frame, 32774));
    ASSERT_TRUE(run(frame, 32848));
    EXPECT_EQ(projects.creates, 1);
    EXPECT_EQ(modalRuns, 1);
}

TEST_F(MainFrameFixture, ModalLinesGiveAWindowPerCommandAndNeverTheGlobalOne) {
    RecordingTable lines;
    int modalRuns = 0;
    Windows::setTable(GlobalTable::Lines, &lines);
    Windows::setModal(ModalWindow::Lines, [&modalRuns](QWidget*) {
        ++modalRuns;
        return platform::IDCANCEL;
    });
    // With 0 the lines command runs the modal window and leaves the registered global table alone.
    // Both are registered here, so a wrong choice would show in the counts.
    app.m_modelessLines = 0;
    CMainFrame frame;
    ASSERT_TRUE(run(frame, 33663));
    ASSERT_TRUE(run(frame, 33663));
    // Nothing is kept between two modal runs, so the second command runs the window again instead
    // of showing the first.
    EXPECT_EQ(modalRuns, 2);
    EXPECT_EQ(lines.creates, 0);
    EXPECT_EQ(app.m_linesCreated, 0);
    // Refreshes of the global lines window are skipped while lines are modal.
    Windows::refreshIfCreated(GlobalTable::Lines);
    EXPECT_EQ(lines.refreshes, 0);
}

TEST_F(MainFrameFixture, ReferenceTableReloadsItsCacheWhenItsWindowCloses) {
    Windows::setModal(ModalWindow::Countries, [this](QWidget* parent) {
        EXPECT_NE(parent, nullptr);
        // Stands for the user's edit: the row is added while the modal window is open, directly in
        // the database and past the cache.
        support::execOrFail(*app.m_mainDb,
                            QStringLiteral("INSERT INTO countries (country) VALUES ('Newland')"));
        return platform::IDOK;
    });
    // The cache is filled before the row exists, so finding Newland at the end proves a reload
    // after the window closed.
    ASSERT_EQ(app.LoadCountries(), 1);
    app.m_mayEdit = 0;
    CMainFrame frame;
    EXPECT_FALSE(run(frame, 32848)); // the edit right is off
    app.m_mayEdit = 1;
    // Changing the right does not enable the command by itself; the states are worked out again on
    // this call.
    frame.UpdateCommandStates();
    ASSERT_TRUE(run(frame, 32848));
    EXPECT_FALSE(app.GetCountryId(QStringLiteral("Newland")).isEmpty());
}

TEST_F(MainFrameFixture, ModificationTimeSetsTheTitleAndSaysSo) {
    QFile file(path);
    // setFileTime needs an open file. ReadWrite leaves the content alone, whereas WriteOnly by
    // itself would empty the database.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime when(QDate(2021, 3, 5), QTime(10, 20, 30));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();
    CMainFrame frame;
    ui.expectMessage(
        QStringLiteral("The last modification time of the main\ndatabase is updated in the title bar."));
    ASSERT_TRUE(run(frame, 34108));
    EXPECT_EQ(
        frame.windowTitle(),
        QStringLiteral("zelmor v. 6.6.0.29 - Seismic processing database (%1 2021.03.05 10:20:30) -  (root)")
            .arg(path));
    ASSERT_EQ(ui.messages().size(), 1u);
    // The mask keeps the icon bits alone, so the buttons in the same flags do not affect the
    // comparison.
    EXPECT_EQ(ui.messages()[0].flags & platform::MB_ICONMASK, unsigned(platform::MB_ICONINFORMATION));

    // United SPS databases and a regional project show in the title as well.
    app.m_separated = 0;
    app.m_regionalProject = QStringLiteral("R-1");
    ui.expectMessage(QString());
    ASSERT_TRUE(run(frame, 34108));
    // With m_separated at 0 the word UNITED stands between the path and the date, where the title
    // above had a space.
    EXPECT_TRUE(frame.windowTitle().contains(QStringLiteral("-UNITED-2021.03.05")));
    EXPECT_TRUE(frame.windowTitle().endsWith(QStringLiteral(" - regional project: R-1")));
}

TEST_F(MainFrameFixture, EveryEmailLinkOpensTheTargetOfTheFirst) {
    CMainFrame frame;
    // Three widgets of the ribbon share this id, so all of them are fetched and not just the
    // first.
    const QList<QWidget*> links = frame.ribbon().elements(34344);
    ASSERT_EQ(links.size(), 3);
    // The signal is emitted as a click would do it. The link text passed is just a placeholder, so
    // the address has to come from somewhere else.
    for (QWidget* link : links)
        emit qobject_cast<QLabel*>(link)->linkActivated(QStringLiteral("#"));
    ASSERT_EQ(ui.openedDocuments().size(), 3);
    for (const QString& opened : ui.openedDocuments())
        EXPECT_TRUE(opened.startsWith(QStringLiteral("mailto:"))) << opened.toStdString();

    // This command adds a fourth document to the same list, a web page and not a mail address.
    ASSERT_TRUE(run(frame, 34343));
    ASSERT_EQ(ui.openedDocuments().size(), 4);
    EXPECT_TRUE(ui.openedDocuments().last().startsWith(QStringLiteral("https://")));
}

TEST_F(MainFrameFixture, ALinkThatCannotBeOpenedSaysLinkClicked) {
    // Built after the fixture's ui, this object receives the calls from here on, as the message
    // counted below shows.
    struct FailingShell : support::ScriptedUi {
        bool openDocument(const QString&) override { return false; }
    } failing;
    CMainFrame frame;
    failing.expectMessage(QStringLiteral("Link clicked."));
    ASSERT_TRUE(run(frame, 34344));
    EXPECT_EQ(failing.messages().size(), 1u);
}

TEST_F(MainFrameFixture, ExitClosesTheMainWindow) {
    CMainFrame frame;
    // Shown first, because a frame that was never shown would pass the check at the end without
    // closing.
    frame.show();
    ASSERT_TRUE(run(frame, 57665));
    EXPECT_FALSE(frame.isVisible());
}

TEST_F(MainFrameFixture, AboutShowsTheDatabaseAndItsLibrary) {
    // The number is written into the database itself, so the box can get it only by asking the
    // connection.
    support::execOrFail(*app.m_mainDb, QStringLiteral("PRAGMA user_version = 7"));
    app.m_buildDate = QStringLiteral("2024.01.02 03:04:05");
    CMainFrame frame;
    // The checks sit in a callback; without this flag the test would pass if the box never opened.
    bool shown = false;
    ui.onModal<CAboutDlg>([&](CAboutDlg& about) {
        shown = true;
        EXPECT_EQ(about.fieldText(CAboutDlg::IDC_VERSION), QStringLiteral("6.6.0.29"));
        EXPECT_EQ(about.fieldText(CAboutDlg::IDC_BUILT), QStringLiteral("2024.01.02 03:04:05"));
        EXPECT_EQ(about.fieldText(CAboutDlg::IDC_DATABASE), path);
        EXPECT_EQ(about.fieldText(CAboutDlg::IDC_USER_VERSION), QStringLiteral("7"));
        EXPECT_EQ(about.fieldText(CAboutDlg::IDC_SQLITE_VERSION), app.m_mainDb->GetLibVersion());
        const QString sourceId = about.fieldText(CAboutDlg::IDC_SQLITE_SOURCE_ID);
        // Date and time as in 2024-01-02 03:04:05 take 10 + 1 + 8 = 19 characters.
        EXPECT_EQ(sourceId.size(), 19);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                        .match(sourceId)
                        .hasMatch())
            << sourceId.toStdString();
        // The full id goes on with the check-in hash, which the box leaves out.
        EXPECT_GT(about.m_sqliteSourceId.size(), 19);
        EXPECT_TRUE(about.m_sqliteSourceId.startsWith(sourceId));
        return platform::IDOK;
    });
    ASSERT_TRUE(run(frame, 57664));
    EXPECT_TRUE(shown);
}

TEST_F(MainFrameFixture, AboutOnAFailedQueryShowsTheErrorAndNoFields) {
    // On a closed connection the first query fails, which is the error the box has to deal with.
    app.m_mainDb->Close();
    CAboutDlg about(app);
    ui.expectMessage(QStringLiteral("SELECT sqlite_source_id()\n"));
    EXPECT_FALSE(about.OnInitDialog());
    for (int id :
         {CAboutDlg::IDC_VERSION, CAboutDlg::IDC_BUILT, CAboutDlg::IDC_DATABASE, CAboutDlg::IDC_USER_VERSION,
          CAboutDlg::IDC_SQLITE_VERSION, CAboutDlg::IDC_SQLITE_SOURCE_ID})
        EXPECT_TRUE(about.fieldText(id).isEmpty()) << id;
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith(QStringLiteral("SELECT sqlite_source_id()\n")));
    // The engine's own wording is left open: the text has to start with the statement and go on
    // with something.
    EXPECT_GT(ui.messages()[0].text.size(), QStringLiteral("SELECT sqlite_source_id()\n").size());
}

// Ctrl+E pressed in a modal reference window: the created global windows go, the process ends with 1.
TEST_F(MainFrameFixture, CtrlEInAModalWindowEndsTheProgramWithCodeOne) {
    RecordingTable projects;
    RecordingTable sps2D;
    RecordingTable sps3D;
    Windows::setTable(GlobalTable::Projects, &projects);
    Windows::setTable(GlobalTable::Sps2D, &sps2D);
    Windows::setTable(GlobalTable::Sps3D, &sps3D);
    // The flags are set by hand in place of running the commands. Sps3D is registered but not
    // flagged, so it must be left alone when the others are destroyed.
    app.m_projectsCreated = 1;
    app.m_sps2DCreated = 1;
    Windows::setModal(ModalWindow::Clients, [](QWidget* parent) {
        QDialog clients(parent);
        auto* edit = new QLineEdit(&clients);
        (new QVBoxLayout(&clients))->addWidget(edit);
        // The dialog is real and goes through the ui, which passes it to the handler registered
        // below.
        return platform::ui().runModal(clients);
    });
    ui.onModal<QDialog>([](QDialog& dialog) {
        // A real modal loop: the key arrives while the dialog runs.
        QTimer::singleShot(0, &dialog, [&dialog] {
            auto* edit = dialog.findChild<QLineEdit*>();
            edit->setFocus();
            // Ctrl goes down first, as on a keyboard; that press alone must not end the program.
            sendKey(edit, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
            sendKey(edit, QEvent::KeyPress, Qt::Key_E, Qt::ControlModifier);
            // The scripted ui records the exit code and the program runs on, so the dialog has to
            // be closed here or exec would not return.
            dialog.reject();
        });
        return dialog.exec();
    });
    CMainFrame frame;
    ASSERT_TRUE(run(frame, 33129));
    // Exactly one exit is expected, although two key presses were sent.
    ASSERT_EQ(ui.exitCodes(), std::vector<int>{1});
    EXPECT_EQ(projects.destroys, 1);
    EXPECT_EQ(sps2D.destroys, 1);
    EXPECT_EQ(sps3D.destroys, 0); // never created
}

TEST_F(MainFrameFixture, OnlyAKeyPressOfECarryingCtrlEndsTheProgram) {
    // What counts is the modifier carried by the press of E itself, not a Ctrl press remembered
    // from before. The case of the missed release depends on this: Ctrl was seen going down, but E
    // arrives without it.
    struct Key {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const struct {
        const char* name;
        std::vector<Key> keys;
        bool exits;
    } cases[] = {
        {"E alone", {{QEvent::KeyPress, Qt::Key_E, none}}, false},
        {"Ctrl pressed and released, then E",
         {{QEvent::KeyPress, Qt::Key_Control, ctrl},
          {QEvent::KeyRelease, Qt::Key_Control, none},
          {QEvent::KeyPress, Qt::Key_E, none}},
         false},
        // The release happened while another program had the focus: only the press was seen.
        {"Ctrl release missed, then E",
         {{QEvent::KeyPress, Qt::Key_Control, ctrl}, {QEvent::KeyPress, Qt::Key_E, none}},
         false},
        {"Ctrl+D", {{QEvent::KeyPress, Qt::Key_D, ctrl}}, false},
        {"Ctrl+E released", {{QEvent::KeyRelease, Qt::Key_E, ctrl}}, false},
        {"Ctrl+E", {{QEvent::KeyPress, Qt::Key_Control, ctrl}, {QEvent::KeyPress, Qt::Key_E, ctrl}}, true},
        {"Ctrl+Shift+E", {{QEvent::KeyPress, Qt::Key_E, ctrl | Qt::ShiftModifier}}, true},
    };
    CMainFrame frame;
    // The keys go to a child widget and not to the frame, so the shortcut has to work wherever the
    // focus is.
    QWidget* target = frame.ribbon().elements(33911).first(); // an editable combo of the ribbon
    for (const auto& c : cases) {
        // A new ui for each case starts with no exit codes, so a case that exits cannot affect the
        // next one.
        support::ScriptedUi local;
        for (const Key& k : c.keys)
            sendKey(target, k.type, k.key, k.modifiers);
        EXPECT_EQ(local.exitCodes(), c.exits ? std::vector<int>{1} : std::vector<int>{}) << c.name;
    }
}
