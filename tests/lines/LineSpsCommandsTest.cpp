// The SPS and profile commands of the line editor and the lines table's SPS import, seen by recording
// runners in place of the SPS windows and a recording view in place of the map.
#include "EditLineFixture.h"
#include "support/RecordingView.h"
#include "TableLinesFixture.h"
#include "app/Windows.h"
#include "lines/EditLine.h"

#include <QAction>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The line editor's L1 linked to the acquired line A-70000 of rowid 70,000.
class EditLineSps : public linestest::EditLineTest {
protected:
    void SetUp() override {
        // Runners are registered for the whole process, so those of an earlier test are dropped
        // before the editor's fixture starts.
        app::Windows::reset();
        linestest::EditLineTest::SetUp();
        // 70000 does not fit in 16 bits: cut to them it would be 4464, so a narrowed id would show
        // in the tests below.
        exec(QStringLiteral("INSERT INTO alines (xid,line,country_id) VALUES (70000,'A-70000',1)"));
        exec(QStringLiteral("UPDATE lines SET aline_id=70000 WHERE rowid=1"));
        // The view starts without any loadable kind and is not registered yet; each test decides
        // whether the application sees it.
        m_view = std::make_unique<support::RecordingView>(m_dir.path(), support::RecordingView::LoadsNothing);
    }
    void TearDown() override {
        // The runners capture this fixture, so they must be gone before it is destroyed.
        app::Windows::reset();
        linestest::EditLineTest::TearDown();
    }

    // Every runner and the profiles, recording what they get.
    void provideAll() {
        app::Windows::provide<app::SpsExportFields>([this](QWidget*, app::SpsExportFields& f) {
            m_exports.push_back(f);
            // The answer is read when the runner is called, so a test can change m_exportAnswer
            // after provideAll().
            return m_exportAnswer;
        });
        app::Windows::provide<app::SpsRecordTableFields>([this](QWidget*, app::SpsRecordTableFields& f) {
            m_tables.push_back(f);
            return int(platform::IDCANCEL);
        });
        // Being registered is not enough for a view: the elevation and spread commands need
        // Profiles among its loadable kinds.
        m_view->loadable = {app::ObjectKind::Profiles};
        app::Windows::setView(m_view.get());
    }
    // Runs OnInitDialog() directly, without a modal loop, so the test keeps the editor and can
    // send it commands. The rowid is set first, and the tests put their runners or view in place
    // before calling this.
    std::unique_ptr<CEditLine> open(const QString& rowid = QStringLiteral("1")) {
        auto dlg = std::make_unique<CEditLine>(app());
        dlg->m_rowid = rowid;
        dlg->OnInitDialog();
        return dlg;
    }

    // Owned here; app::Windows is given only the raw pointer.
    std::unique_ptr<support::RecordingView> m_view;
    // Both vectors hold copies of the fields, so they can be checked after the command has
    // returned.
    std::vector<app::SpsExportFields> m_exports;
    std::vector<app::SpsRecordTableFields> m_tables;
    int m_exportAnswer = platform::IDOK;
};

// The six commands depend on three things: the first on the export runner, the next three on the
// record table runner, and the last two on the view.
constexpr int kEditorCommands[] = {CEditLine::ID_SPS_CREATE,        CEditLine::ID_SPS_RECEIVERS,
                                   CEditLine::ID_SPS_SOURCES,       CEditLine::ID_SPS_RELATIONS,
                                   CEditLine::ID_DISPLAY_ELEVATION, CEditLine::ID_DISPLAY_SPREAD};

TEST_P(EditLineSps, CommandsAreEnabledOnlyWithTheirRunnerOrView) {
    {
        // A view that cannot show profiles counts as none.
        app::Windows::setView(m_view.get());
        auto dlg = open();
        for (const int id : kEditorCommands) {
            SCOPED_TRACE(id);
            EXPECT_FALSE(dlg->commandAction(id)->isEnabled());
            // Running a disabled command must do nothing at all, not even show a message.
            dlg->RunCommand(id);
        }
        EXPECT_TRUE(m_ui.messages().empty());
    }
    struct Case {
        int id;
        const char* seam;
    };
    // Each command is paired with the one seam that should enable it.
    const Case cases[] = {
        {CEditLine::ID_SPS_CREATE, "export"},      {CEditLine::ID_SPS_RECEIVERS, "tables"},
        {CEditLine::ID_SPS_SOURCES, "tables"},     {CEditLine::ID_SPS_RELATIONS, "tables"},
        {CEditLine::ID_DISPLAY_ELEVATION, "view"}, {CEditLine::ID_DISPLAY_SPREAD, "view"},
    };
    // One seam is in place per turn, and all six commands are checked each time. With "export" one
    // command is enabled, with "tables" three and with "view" two, so a command tied to the wrong
    // seam fails in two turns.
    for (const char* seam : {"export", "tables", "view"}) {
        SCOPED_TRACE(seam);
        app::Windows::reset();
        // The view object is shared by the turns, so its kinds are cleared as well as the
        // registrations.
        m_view->loadable.clear();
        if (QLatin1String(seam) == QLatin1String("export"))
            app::Windows::provide<app::SpsExportFields>([](QWidget*, app::SpsExportFields&) { return 1; });
        if (QLatin1String(seam) == QLatin1String("tables"))
            app::Windows::provide<app::SpsRecordTableFields>(
                [](QWidget*, app::SpsRecordTableFields&) { return 1; });
        if (QLatin1String(seam) == QLatin1String("view")) {
            m_view->loadable = {app::ObjectKind::Profiles};
            app::Windows::setView(m_view.get());
        }
        // A fresh editor is opened in each turn, after the seam is in place.
        auto dlg = open();
        for (const Case& c : cases)
            EXPECT_EQ(dlg->commandAction(c.id)->isEnabled(), QLatin1String(c.seam) == QLatin1String(seam))
                << c.id;
    }
}

TEST_P(EditLineSps, CreateSpsFilesHandsTheAcquiredLineInFull) {
    provideAll();
    auto dlg = open();
    dlg->RunCommand(CEditLine::ID_SPS_CREATE);
    ASSERT_EQ(m_exports.size(), 1u);
    const app::SpsExportFields& f = m_exports.front();
    ASSERT_EQ(f.items.size(), 1u);
    EXPECT_FALSE(f.items[0].swath);
    // Only the line's name and rowid are filled in. The project and swath parts stay 0 or empty,
    // which together with swath being false marks a single 2D line.
    EXPECT_EQ(f.items[0].lineName, QStringLiteral("A-70000"));
    EXPECT_EQ(f.items[0].lineRowid, 70000);
    EXPECT_EQ(f.items[0].projectRowid, 0);
    EXPECT_EQ(f.items[0].swathRowid, 0);
    EXPECT_TRUE(f.items[0].projectName.isEmpty());
    EXPECT_TRUE(f.items[0].swathName.isEmpty());
    EXPECT_EQ(f.offerConversion, 1);

    // A run cancelled in its parameters is still one run of the one item; the editor stays as it was.
    m_exportAnswer = platform::IDCANCEL;
    // The result is set to a known value first, so a command that ended the editor would show.
    dlg->setResult(0);
    dlg->RunCommand(CEditLine::ID_SPS_CREATE);
    EXPECT_EQ(m_exports.size(), 2u);
    EXPECT_EQ(dlg->result(), 0);
}

TEST_P(EditLineSps, WithoutAnAcquiredLineEachCommandSaysSoInItsOwnWords) {
    provideAll();
    struct Case {
        int id;
        const char* message;
    };
    // The texts are compared letter by letter, and the one for sources differs from the other
    // five, so each command has its own entry.
    const Case cases[] = {
        {CEditLine::ID_SPS_CREATE, "No acquired line belongs to the processed line!"},
        {CEditLine::ID_SPS_RECEIVERS, "No acquired line belongs to the processed line!"},
        {CEditLine::ID_SPS_SOURCES, "No acquired line belong to the processed line!"},
        {CEditLine::ID_SPS_RELATIONS, "No acquired line belongs to the processed line!"},
        {CEditLine::ID_DISPLAY_ELEVATION, "No acquired line belongs to the processed line!"},
        {CEditLine::ID_DISPLAY_SPREAD, "No acquired line belongs to the processed line!"},
    };
    // NULL, an empty string and text that is not a number all count as no acquired line.
    for (const char* link : {"NULL", "''", "'x12'"}) {
        SCOPED_TRACE(link);
        exec(QStringLiteral("UPDATE lines SET aline_id=%1 WHERE rowid=1").arg(QLatin1String(link)));
        auto dlg = open();
        for (const Case& c : cases) {
            // The expectation has to be set before the command runs, because the message is
            // answered while the command is still running.
            m_ui.expectMessage(QString::fromLatin1(c.message));
            dlg->RunCommand(c.id);
            // Verifying inside the loop ties a message that did not appear to its own command and
            // link value.
            m_ui.verify();
            EXPECT_EQ(m_ui.messages().back().text, QString::fromLatin1(c.message));
        }
    }
    // All the commands were enabled here, so empty records show that they stopped before reaching
    // a runner or the view.
    EXPECT_TRUE(m_exports.empty());
    EXPECT_TRUE(m_tables.empty());
    EXPECT_EQ(m_view->reloads, 0);
}

TEST_P(EditLineSps, TablesGetTheAcquiredLinesSettings) {
    provideAll();
    auto dlg = open();
    // The order of this list fixes the indexes below: 0 for receivers, 1 for sources, 2 for
    // relations.
    for (const int id : {CEditLine::ID_SPS_RECEIVERS, CEditLine::ID_SPS_SOURCES, CEditLine::ID_SPS_RELATIONS})
        dlg->RunCommand(id);
    ASSERT_EQ(m_tables.size(), 3u);
    // Receivers and sources share one kind and are told apart only by their table name, checked
    // after the loop.
    const app::SpsRecordTableFields::Kind kinds[] = {app::SpsRecordTableFields::Kind::PointRecords,
                                                     app::SpsRecordTableFields::Kind::PointRecords,
                                                     app::SpsRecordTableFields::Kind::Relations};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const app::SpsRecordTableFields& f = m_tables[std::size_t(i)];
        EXPECT_EQ(f.kind, kinds[i]);
        EXPECT_EQ(f.dimension, QStringLiteral("2D"));
        // No project is passed as the text "0", while the line's id is a number and must arrive as
        // the full 70000.
        EXPECT_EQ(f.aprojectId, QStringLiteral("0"));
        EXPECT_EQ(f.id, 70000);
        EXPECT_EQ(f.lineName, QStringLiteral("A-70000"));
        EXPECT_TRUE(f.projectName.isEmpty());
        EXPECT_TRUE(f.swathName.isEmpty());
    }
    EXPECT_EQ(m_tables[0].table, QStringLiteral("receivers"));
    EXPECT_EQ(m_tables[1].table, QStringLiteral("sources"));
}

// A view that keeps the profiles asked for.
class ProfileView : public support::RecordingView {
public:
    using RecordingView::RecordingView;
    // Both overrides note which profile was asked for and the id, then report success without
    // drawing anything.
    bool DisplayElevations(std::int64_t alineId) override {
        calls.emplace_back("elevations", alineId);
        return true;
    }
    bool DisplaySpread(std::int64_t alineId) override {
        calls.emplace_back("spread", alineId);
        return true;
    }
    // Kept in call order, so a test can compare the whole sequence at once.
    std::vector<std::pair<std::string, std::int64_t>> calls;
};

TEST_P(EditLineSps, ProfilesClearTheFlagsCallTheViewAndEndTheEditor) {
    ProfileView view(m_dir.path());
    view.loadable = {app::ObjectKind::Profiles};
    app::Windows::setView(&view);
    for (const int id : {CEditLine::ID_DISPLAY_ELEVATION, CEditLine::ID_DISPLAY_SPREAD}) {
        // Both flags are raised before each command, so finding 0 afterwards shows that this
        // command cleared them.
        app().m_reshowParent = 1;
        app().m_reshowParent2 = 1;
        auto dlg = open();
        // Starting from 0 makes the IDOK below the work of the command.
        dlg->setResult(0);
        dlg->RunCommand(id);
        EXPECT_EQ(dlg->result(), int(platform::IDOK));
        EXPECT_EQ(app().m_reshowParent, 0);
        EXPECT_EQ(app().m_reshowParent2, 0);
    }
    using Call = std::pair<std::string, std::int64_t>;
    // One call per command, each with the acquired line's id and not the rowid 1 of the edited
    // line.
    EXPECT_EQ(view.calls, (std::vector<Call>{{"elevations", 70000}, {"spread", 70000}}));
    // The view is a local object, so its pointer is withdrawn before it goes out of scope.
    app::Windows::setView(nullptr);
}

// The lines table with the import and the profiles provided.
class TableLinesSpsImport : public linestest::TableLinesTest {
protected:
    void SetUp() override {
        // A leftover import runner would enable the command that the first test expects to be
        // disabled.
        app::Windows::reset();
        linestest::TableLinesTest::SetUp();
    }
    void TearDown() override {
        // Some runners capture the fixture or variables of the test body, so none may outlive the
        // test.
        app::Windows::reset();
        linestest::TableLinesTest::TearDown();
    }
};

TEST_P(TableLinesSpsImport, InsertSpsFilesNeedsTheImport) {
    // This window is opened while no import is registered: the command is greyed and runCommand()
    // reports false.
    auto without = openWindow();
    EXPECT_FALSE(without->commandAction(CTableLines::ID_SPS_INSERT)->isEnabled());
    EXPECT_FALSE(without->runCommand(CTableLines::ID_SPS_INSERT));

    app::Windows::provide<app::SpsImport2DFields>([](QWidget*, app::SpsImport2DFields&) { return 1; });
    ASSERT_TRUE(app::Windows::has<app::SpsImport2DFields>());
    // A second window is opened after the import was provided, so the result does not depend on
    // whether an open window notices a new runner.
    auto with = openWindow();
    EXPECT_TRUE(with->runCommand(CTableLines::ID_SPS_INSERT));
    EXPECT_TRUE(with->commandAction(CTableLines::ID_SPS_INSERT)->isEnabled());
    EXPECT_EQ(with->commandAction(CTableLines::ID_SPS_INSERT)->text(), QStringLiteral("Insert SPS files"));
}

TEST_P(TableLinesSpsImport, TheImportGetsNoProjectAndItsTitleAndTheListShowsWhatItInserted) {
    std::vector<app::SpsImport2DFields> runs;
    // The import is run once answering OK and once answering Cancel, and the list must show the
    // new line both times.
    for (const int answer : {int(platform::IDOK), int(platform::IDCANCEL)}) {
        SCOPED_TRACE(answer);
        // Each turn stores its own name, so the line found in the second turn cannot be the one
        // left by the first.
        const QString name = answer == platform::IDOK ? QStringLiteral("NEW-1") : QStringLiteral("NEW-2");
        app::Windows::provide<app::SpsImport2DFields>(
            [this, &runs, answer, name](QWidget*, app::SpsImport2DFields& f) {
                runs.push_back(f);
                // The runner stores a line itself, standing for what an import would have written
                // before it returned.
                exec(QStringLiteral("INSERT INTO lines (line,country_id,client_id,projection_id) VALUES "
                                    "('%1',1,1,1)")
                         .arg(name));
                return answer;
            });
        auto window = openWindow();
        // Taken after the window is filled, so in the second turn it already includes NEW-1 and
        // the difference is again exactly 1.
        const int before = window->list()->GetItemCount();
        ASSERT_TRUE(window->runCommand(CTableLines::ID_SPS_INSERT));
        EXPECT_EQ(window->list()->GetItemCount(), before + 1);
        EXPECT_TRUE(column(*window, lines::LC_LINE).contains(name));
    }
    ASSERT_EQ(runs.size(), 2u);
    for (const app::SpsImport2DFields& f : runs) {
        EXPECT_EQ(f.spsOnly, 0);
        // An empty project id tells the import that it was started from the table of all lines and
        // not from a project.
        EXPECT_TRUE(f.projectId.isEmpty());
        EXPECT_TRUE(f.projectName.isEmpty());
        EXPECT_EQ(f.m_titleAfterPick,
                  QStringLiteral("Insert or replace SPS files bellow and create processed "
                                 "line with same names and link SPS to them"));
    }
}

TEST_P(TableLinesSpsImport, AProfileFromTheEditorClosesTheModalTableThatOpenedIt) {
    exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (70000,'A-70000')"));
    exec(QStringLiteral("UPDATE lines SET aline_id=70000 WHERE xid=1"));
    ProfileView view(m_dir.path());
    view.loadable = {app::ObjectKind::Profiles};
    app::Windows::setView(&view);
    auto window = openWindow();
    window->list()->clearSelection();
    // The row is looked up by its rowid, because the position in the list need not follow the
    // rowid.
    ASSERT_TRUE(window->list()->SetItemSelected(displayRow(*window, QStringLiteral("1")), true));
    // The editor is answered from inside: the profile command ends it with IDOK, and returning
    // e.result() hands that on to the table as the dialog's answer.
    m_ui.onModal<CEditLine>([](CEditLine& e) {
        e.RunCommand(CEditLine::ID_DISPLAY_SPREAD);
        return e.result();
    });
    // Cleared first, so the IDOK below can only come from the update command. It shows that the
    // end of the editor was carried on to the table, which would otherwise stay open over the
    // view.
    window->setResult(0);
    ASSERT_TRUE(window->runCommand(CTableLines::ID_EDIT_UPDATE));
    EXPECT_EQ(window->result(), int(platform::IDOK));
    using Call = std::pair<std::string, std::int64_t>;
    EXPECT_EQ(view.calls, (std::vector<Call>{{"spread", 70000}}));
    // As with any local view, the registration must end before the object does.
    app::Windows::setView(nullptr);
}

} // namespace

// Parameterised tests run only once their suite is instantiated, so a new fixture in this program
// needs its own line here.
INSTANTIATE_ON_BOTH_LIBRARIES(EditLineSps);
INSTANTIATE_ON_BOTH_LIBRARIES(TableLinesSpsImport);
