// The reference windows as a family: the commands that open them, and what each window lists, marks and
// allows with and without the edit right.
#include "ReferenceFixture.h"

#include "app/AppCommands.h"
#include "app/CommandTable.h"
#include "app/RibbonLayout.h"
#include "controls/GetString.h"
#include "controls/MarkedColumn.h"
#include "reference/Contractors.h"
#include "reference/EditCode.h"
#include "reference/EditUser.h"
#include "reference/Registration.h"
#include "reference/TableCodes.h"
#include "reference/TableGroups.h"
#include "reference/TableInstruments.h"
#include "reference/TableProcessingTypes.h"
#include "reference/TableProcessors.h"
#include "reference/TableUsers.h"
#include "support/MenuBarCheck.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>
#include <functional>

namespace {

using referencetest::ReferenceTest;

class ReferenceWindows : public ReferenceTest {
protected:
    // The kind must be one of the seven names below; with another one w stays null when
    // OnInitDialog is called. Tests set the rights before they call this, so that the window is
    // initialised under them.
    std::unique_ptr<CReferenceTable> make(const std::string& kind) {
        std::unique_ptr<CReferenceTable> w;
        if (kind == "processors") w = std::make_unique<CTableProcessors>(app());
        if (kind == "contractors") w = std::make_unique<CContractors>(app());
        if (kind == "processingtypes") w = std::make_unique<CTableProcessingTypes>(app());
        if (kind == "instruments") w = std::make_unique<CTableInstruments>(app());
        if (kind == "codes") w = std::make_unique<CTableCodes>(app());
        if (kind == "users") w = std::make_unique<CTableUsers>(app());
        if (kind == "groups") w = std::make_unique<CTableGroups>(app());
        w->OnInitDialog();
        return w;
    }

    void bindCommands(app::CommandTable& commands) {
        m_appCommands.registerIn(commands);
        // The rights are read from m_app at each call instead of being copied once, so a table
        // that is already bound follows a later change of m_mayEdit or m_isRoot. The lambda holds
        // this, so the table must not be used after the fixture is gone.
        commands.setRightsSource([this] {
            return app::Rights{m_app->m_mayEdit, m_app->m_isRoot, QString(), 0};
        });
    }

    app::AppCommands m_appCommands{nullptr};
};

TEST_P(ReferenceWindows, EachWindowListsTitlesMarksAndAllowsAsItsFamilyMemberDoes) {
    struct Case {
        std::string kind;
        QString title;
        // The list column whose cells, from top to bottom, must equal order.
        int orderColumn;
        QStringList order;
        int marked; // -1: no colours
        // True when the window opens with its first row selected, false when it opens with no
        // selection.
        bool rowSelected;
        bool editMenuGreyedWithoutRight;
        bool contextMenuWithoutRight;
    };
    // The ids are expected in text order, where "10" comes before "2".
    const QStringList instrumentOrder = {"1", "10", "2", "3", "4", "5", "6", "7", "8", "9"};
    // The expected orders differ by window: the processors come by name, so Alpha with id 2
    // precedes Geo with id 1, while the contractors keep Western (1) before CGG (2) and the users
    // keep the order in which they were inserted.
    const std::vector<Case> cases = {
        {"processors", "3 processors", 1, {"Alpha", "Geo", "Zeta"}, 1, true, true, false},
        {"contractors", "Contractors (2)", 1, {"Western", "CGG"}, 0, true, true, true},
        {"processingtypes", "List of processing types", 0, {"1", "2", "3"}, 0, true, true, false},
        {"instruments", "Instruments (10)", 0, instrumentOrder, -1, true, true, true},
        {"codes", "Project codes", 0, {"2D", "3D", "V"}, -1, false, false, true},
        {"users", "3 users", 2, {"zoe", "bob", "cy"}, 0, true, true, false},
        {"groups", "3 groups", 1, {"root", "editor", "query"}, -1, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        m_app->m_mayEdit = 1;
        auto w = make(c.kind);
        EXPECT_EQ(w->windowTitle(), c.title);
        EXPECT_EQ(column(*w, c.orderColumn), c.order);
        EXPECT_EQ(w->selectedRow(), c.rowSelected ? 0 : -1);
        // Only the first two columns are looked at. A marked value of -1 matches neither, so both
        // must then keep the default colours.
        for (int col = 0; col < 2; ++col) {
            CellColors colors;
            w->getColumnColors(*w->list(), col, colors);
            const bool marked = col == c.marked;
            EXPECT_EQ(colors.background,
                      marked ? controls::kMarkedColumnBackground : CellColors().background);
            EXPECT_EQ(colors.text, marked ? controls::kMarkedColumnText : CellColors().text);
        }
        // The groups window has neither a menu bar nor a context menu, so the value of
        // editMenuGreyedWithoutRight in its case is never read.
        const bool hasMenu = c.kind != "groups";
        EXPECT_EQ(w->menuBar() != nullptr, hasMenu);
        if (hasMenu) {
            EXPECT_TRUE(w->menu(QStringLiteral("Edit"))->menuAction()->isEnabled());
            // The window is shown first because Qt settles the positions of child widgets when
            // their parent is shown.
            w->show();
            support::ExpectMenuBarAboveControls(*w);
        }
        EXPECT_EQ(w->CreateContextMenu() != nullptr, hasMenu);

        m_app->m_mayEdit = 0;
        // A second window is made after the right is withdrawn, so the whole initialisation runs
        // without it. The first one is still open at that point.
        auto readOnly = make(c.kind);
        if (hasMenu) {
            EXPECT_EQ(readOnly->menu(QStringLiteral("Edit"))->menuAction()->isEnabled(),
                      !c.editMenuGreyedWithoutRight);
        }
        EXPECT_EQ(readOnly->CreateContextMenu() != nullptr, c.contextMenuWithoutRight);
    }
}

TEST_P(ReferenceWindows, WithoutTheEditRightOnlyTheProcessorsRefuseTheirEditor) {
    m_app->m_mayEdit = 0;
    auto processors = make("processors");
    // No dialog is scripted before these calls, because neither of them may open one.
    processors->OnUpdate();
    processors->OnInsert();
    EXPECT_FALSE(processors->runCommand(33006));

    auto contractors = make("contractors");
    m_ui.onModal<CGetString>([](CGetString& dlg) {
        EXPECT_EQ(dlg.m_caption, QStringLiteral("Update contractor"));
        return int(platform::IDCANCEL);
    });
    // Emitting the signal stands in for a double click on the first row. The prompt opens although
    // the right is missing, and its handler cancels, so the contractor is not renamed.
    emit contractors->list()->doubleClicked(contractors->list()->model()->index(0, 1));

    auto users = make("users");
    // These are the Insert, Update and Delete commands of the users window. They are disabled, yet
    // the double click below still reaches the editor.
    for (const int id : {32867, 32868, 32869})
        EXPECT_FALSE(users->commandAction(id)->isEnabled()) << id;
    m_ui.onModal<CEditUser>([](CEditUser&) { return int(platform::IDCANCEL); });
    emit users->list()->doubleClicked(users->list()->model()->index(0, 1));

    // The project codes make no rights test at all.
    auto codes = make("codes");
    // This window opens with no row selected, so one has to be chosen before the command can
    // modify it.
    codes->selectOnly(0);
    m_ui.onModal<CEditCode>([](CEditCode& dlg) {
        // The title is read after OnInitDialog, which the handler has to call itself.
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Modify processing code!"));
        return int(platform::IDCANCEL);
    });
    EXPECT_TRUE(codes->runCommand(33006));
}

TEST_P(ReferenceWindows, TheContextMenuGreysUpdateAndDeleteWithoutASelection) {
    auto processors = make("processors");
    // The processors open with their first row selected, so the selection is cleared explicitly.
    processors->selectOnly(-1);
    auto popup = processors->CreateContextMenu();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->objectName(), QStringLiteral("440"));
    ASSERT_EQ(popup->actions().size(), 2);
    for (QAction* action : popup->actions())
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    processors->selectOnly(1);
    // The menu is created anew after the selection changes, since the state of its actions is
    // checked as it was set at creation.
    popup = processors->CreateContextMenu();
    for (QAction* action : popup->actions())
        EXPECT_TRUE(action->isEnabled());

    auto users = make("users");
    popup = users->CreateContextMenu();
    EXPECT_EQ(popup->objectName(), QStringLiteral("33384"));
    QStringList labels;
    // The object name of each action carries its command id, so one string checks label, id and
    // order together.
    for (QAction* action : popup->actions())
        labels.append(action->text() + QLatin1Char('=') + action->objectName());
    EXPECT_EQ(labels, QStringList({"Insert=32867", "Update=32868", "Delete=32869"}));
}

TEST_P(ReferenceWindows, EnterEndsTheRunAndAFailedListingKeepsListAndTitle) {
    auto w = make("processors");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the result can be read on the next line.
    QCoreApplication::sendEvent(w->list(), &enter);
    EXPECT_EQ(w->result(), int(platform::IDOK));

    exec(QStringLiteral("DROP TABLE processors"));
    // The expected text is the failed statement, a line break and SQLite's own error. It is
    // scripted before FillList, which reports the failure while it runs.
    m_ui.expectMessage(QStringLiteral("SELECT rowid,* FROM processors\nno such table: processors"));
    w->FillList();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("3 processors"));
    EXPECT_EQ(w->list()->GetItemCount(), 3);
}

TEST_P(ReferenceWindows, TheCommandsOpenTheRegisteredWindowsUnderTheirRules) {
    const std::vector<int> ids = {33133, 33132, 33665, 34069, 34034, 33706, 33704};
    {
        // This table is bound before registerReferenceWindows has run, when the commands are known
        // but have no window to open, so all of them are disabled.
        app::CommandTable commands;
        bindCommands(commands);
        for (const int id : ids)
            EXPECT_FALSE(commands.isEnabled(id)) << id;
    }
    reference::registerReferenceWindows();
    app::CommandTable commands;
    bindCommands(commands);
    const std::vector<int> ribbon = app::ribbonCommandIds();
    for (const int id : ids) {
        EXPECT_NE(std::find(ribbon.begin(), ribbon.end(), id), ribbon.end()) << id;
        EXPECT_TRUE(commands.isEnabled(id)) << id;
    }
    // Without the edit right four commands go grey. 34034 needs no edit right, and the last two
    // ids depend on the root right, which is withdrawn next.
    m_app->m_mayEdit = 0;
    for (const int id : {33133, 33132, 33665, 34069})
        EXPECT_FALSE(commands.isEnabled(id)) << id;
    EXPECT_TRUE(commands.isEnabled(34034));
    m_app->m_isRoot = 0;
    EXPECT_FALSE(commands.isEnabled(33706));
    EXPECT_FALSE(commands.isEnabled(33704));
    m_app->m_mayEdit = 1;
    m_app->m_isRoot = 1;

    // Each command runs its window; the processors, contractors and processing types caches are loaded
    // again when it closes, the instruments cache not.
    exec(QStringLiteral("INSERT INTO processors (processor) VALUES ('Later')"));
    exec(QStringLiteral("INSERT INTO contractors (contractor) VALUES ('Later')"));
    exec(QStringLiteral("INSERT INTO processingtypes (processingtype) VALUES ('Later')"));
    exec(QStringLiteral("INSERT INTO instruments (instrument) VALUES ('Later')"));
    // Builds a handler that checks the number of rows and then cancels, so the caches are seen to
    // reload even when a window is not closed with OK.
    const auto closes = [](int rows) {
        return [rows](CReferenceTable& w) {
            EXPECT_EQ(w.list()->GetItemCount(), rows);
            return int(platform::IDCANCEL);
        };
    };
    // The counts are the seeded rows plus the one just inserted: 3+1, 2+1, 3+1 and 10+1. The other
    // three tables got no new row and stay at 3.
    m_ui.onModal<CTableProcessors>(closes(4));
    m_ui.onModal<CContractors>(closes(3));
    m_ui.onModal<CTableProcessingTypes>(closes(4));
    m_ui.onModal<CTableInstruments>(closes(11));
    m_ui.onModal<CTableCodes>(closes(3));
    m_ui.onModal<CTableUsers>(closes(3));
    m_ui.onModal<CTableGroups>(closes(3));
    for (const int id : ids)
        EXPECT_TRUE(commands.execute(id)) << id;
    // The rows were inserted with SQL, behind the caches, so an id is found only where the cache
    // was loaded again. The instrument is in its table, as the 11 listed rows show, but its lookup
    // still comes back empty.
    EXPECT_FALSE(app().GetProcessorId(QStringLiteral("Later")).isEmpty());
    EXPECT_FALSE(app().GetContractorId(QStringLiteral("Later")).isEmpty());
    EXPECT_FALSE(app().GetProcessingTypeId(QStringLiteral("Later")).isEmpty());
    EXPECT_TRUE(app().GetInstrumentId(QStringLiteral("Later")).isEmpty());
}

TEST_P(ReferenceWindows, GroupsOnAnEmptyTableShowNone) {
    // With no rows the title still gives a count, and the window must not select a first row that
    // does not exist.
    exec(QStringLiteral("DELETE FROM groups"));
    auto groups = make("groups");
    EXPECT_EQ(groups->windowTitle(), QStringLiteral("0 groups"));
    EXPECT_EQ(groups->list()->GetItemCount(), 0);
    EXPECT_EQ(groups->selectedRow(), -1);
}

} // namespace

// The TEST_P bodies above run only through this instantiation, once for each library.
INSTANTIATE_ON_BOTH_LIBRARIES(ReferenceWindows);
