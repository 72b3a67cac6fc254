/*
 * Plays a write by someone else into the time between a dialog's reading of its lists and the
 * user's OK, then checks what is stored and what the user is told. Each case pairs an SQL step
 * with an action on a picker or on the 2D editor; the action opens its dialog, runs the step,
 * makes the user's moves, queues the expected message and confirms. Every case runs twice from
 * freshly seeded rows, once with the step on m_other and once on m_own, because the wording, and
 * for renamed rows also the outcome, depends on who wrote.
 */
#include "ProjectsFixture.h"

#include "app/Windows.h"
#include "projects/SelectAVSP.h"
#include "projects/SelectLinesToProject.h"
#include "projects/SelectSwathes.h"
#include "support/DbFixture.h"

#include <functional>
#include <memory>
#include <string>

using projectstest::ProjectsTest;

namespace {

// The project pickers and the 2D editor's unlink with a second copy of the program on the same main
// database, or another window of the program itself: the other copy's or window's step falls between the
// listing and the person's OK. Only the other copy's is said as another program's; a row the program itself
// only renamed is still the row the person moved.
class PickersAgainstAnotherCopyTest : public ProjectsTest {
protected:
    void SetUp() override {
        ProjectsTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the database is used.
        if (HasFatalFailure()) return;
        // Project 12 has projection 1, the same as the free lines of seed, which is what lets the
        // line picker offer them.
        exec(QStringLiteral("INSERT INTO projects "
                            "(xid,project,projectnumber1,projectnumber2,country_id,client_id,processor_id,"
                            "projection_id,projecttype_id,startDate,comment) VALUES "
                            "(12,'Regio','2R','1201',1,1,2,1,1,0,'c')"));
        seed();
        m_other = support::openAsAnotherProgram(app().m_seismicDatabase, QString(),
                                                QString::fromLatin1(GetParam()));
        // Another window of this program: a connection of its own whose commits it counts.
        m_own = std::make_unique<CSqliteDB>(QString::fromLatin1(GetParam()));
        ASSERT_EQ(m_own->Open(app().m_seismicDatabase, QString()), 0);
    }
    void TearDown() override {
        // TearDown also runs after a SetUp that stopped early, when either connection may still be
        // null. Both are closed before the base class tears down its part.
        if (m_other) m_other->Close();
        if (m_own) m_own->Close();
        app::Windows::reset();
        ProjectsTest::TearDown();
    }

    // The rows every case starts from: project 12's lines L1, L2 and its regional line R1 paired with
    // both, the free lines F1 and F2 of its projection, swathes 1 and 2 linked to project 3 and swath 2 to
    // project 4, VSP 9 linked to project 5 and VSP 10 not.
    void seed() {
        // Deleting comes first so that seed can run again before every run of a case and undo what
        // the last one left. The link tables and avsp are emptied whole, while from lines only the
        // five rowids used here go. F1 and F2 are free in two different ways, with an empty
        // project_id and with NULL, and both must count as free.
        for (const char* sql :
             {"DELETE FROM lines WHERE rowid IN (101,102,103,201,202)", "DELETE FROM rlLink2D",
              "DELETE FROM link3Dpps", "DELETE FROM avsp", "DELETE FROM ppLinkVSP",
              "INSERT INTO lines (xid,line,project_id,projection_id,processingtype_id) VALUES "
              "(101,'L1',12,1,1),(102,'L2',12,1,1),(103,'R1',12,1,5),(201,'F1','',1,NULL),(202,'F2',NULL,1,"
              "NULL)",
              "INSERT INTO rlLink2D (rline_id,line_id) VALUES (103,101),(103,102)",
              "INSERT INTO link3Dpps (project_id,swath_id) VALUES (3,1),(3,2),(4,2)",
              "INSERT INTO avsp (xid,vsp_name,year) VALUES (9,'V9',2001),(10,'V10',2002)",
              "INSERT INTO ppLinkVSP (project_id,avsp_id) VALUES (5,9)"})
            exec(QString::fromLatin1(sql));
    }

    // Matches whole cell texts, not parts, and drops the earlier selection first. With empty texts
    // nothing stays selected, so a move that follows has nothing to move.
    static void select(CListCtrlEx& list, int column, const QStringList& texts) {
        list.clearSelection();
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (texts.contains(list.GetCellText(r, column))) list.SetItemSelected(r, true);
    }

    std::unique_ptr<CSqliteDB> m_other;
    std::unique_ptr<CSqliteDB> m_own;
};

TEST_P(PickersAgainstAnotherCopyTest, TheWriteLooksAtTheRowsAgainAndLeavesTheOtherCopysStepAsItMadeIt) {
    // otherStep runs the other copy's step; told queues what the person is told after the write.
    using Act =
        std::function<void(const std::function<void()>& otherStep, const std::function<void()>& told)>;
    // Lines to project: F2 moved in, or L2 moved out, then OK.
    const auto linesToProject = [this](const QString& moveIn, const QString& moveOut) -> Act {
        // The strings are captured by copy because the returned action runs later, from the case
        // table, when the arguments of linesToProject are gone.
        return [=, this](const std::function<void()>& otherStep, const std::function<void()>& told) {
            CSelectLinesToProject picker(app());
            picker.m_projectName = QStringLiteral("Regio");
            picker.m_projectId = QStringLiteral("12");
            picker.m_projectionId = QStringLiteral("1");
            // The project's name, id and projection are set before this call, which fills the
            // lists from them.
            picker.OnInitDialog();
            // From here on the lists are out of date. The moves below work on what was listed, and
            // only OK meets the changed rows.
            otherStep();
            if (!moveIn.isEmpty()) {
                select(*picker.availableList(), 0, {moveIn});
                picker.MoveToProject();
            }
            if (!moveOut.isEmpty()) {
                select(*picker.projectList(), 0, {moveOut});
                picker.MoveToAvailable();
            }
            told();
            picker.OnOkButton();
            // The dialog closes with IDOK even when one of the changes was left out; the message
            // alone tells of it.
            EXPECT_EQ(picker.result(), int(platform::IDOK));
        };
    };
    // An empty rowids stands for the command that unlinks all lines, otherwise the given rows are
    // selected and unlinked.
    const auto unlink = [this](const QStringList& rowids) -> Act {
        return [=, this](const std::function<void()>& otherStep, const std::function<void()>& told) {
            auto dlg = openEditor2D(QStringLiteral("12"));
            otherStep();
            if (rowids.isEmpty()) {
                // The question comes up before the write and the report after it, so the two are
                // queued in this order.
                m_ui.expectMessage(QStringLiteral("delete all lines from the project"), platform::IDYES);
                told();
                EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_UNLINK_ALL));
                return;
            }
            select(*dlg->list(), CEditProject2D::LC_ROWID, rowids);
            // The question counts the selected rows, not those that will be changed: with 101 and
            // 102 selected it says 2 lines, although the other step has already moved 101 away.
            m_ui.expectMessage(QStringLiteral("unlink %1 lines").arg(rowids.size()), platform::IDYES);
            told();
            EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_UNLINK_SELECTED));
        };
    };
    // A link picker of project; the rows of the rowid column texts moved in and out.
    const auto links = [this](bool swathes, const QStringList& moveIn, const QStringList& moveOut) -> Act {
        return [=, this](const std::function<void()>& otherStep, const std::function<void()>& told) {
            // Both pickers are driven through their common base, so one action serves swathes and
            // VSPs. They differ in the project, 3 or 5 as linked in seed, and in the column that
            // holds the rowid.
            std::unique_ptr<CSelectLinkedRows> picker;
            if (swathes)
                picker = std::make_unique<CSelectSwathes>(app());
            else
                picker = std::make_unique<CSelectAVSP>(app());
            picker->m_caption = QStringLiteral("caption");
            picker->m_projectId = swathes ? QStringLiteral("3") : QStringLiteral("5");
            picker->OnInitDialog();
            const int rowidColumn = swathes ? int(CSelectSwathes::SC_ROWID) : int(CSelectAVSP::VC_ROWID);
            otherStep();
            // Both moves are made in every case; the one whose list is empty selects nothing and
            // changes nothing.
            select(*picker->availableList(), rowidColumn, moveIn);
            picker->MoveToLinked();
            select(*picker->linkedList(), rowidColumn, moveOut);
            picker->MoveToAvailable();
            told();
            picker->OnOkButton();
            EXPECT_EQ(picker->result(), int(platform::IDOK));
        };
    };
    // A NULL project is written as '-' and an empty one as nothing, so the two kinds of free line
    // can be told apart. Right after seed this gives 101:12,102:12,103:12,201:,202:- and a deleted
    // line is simply absent. The inner query sorts the rows so that the text can be compared.
    const QString projectLines = QStringLiteral(
        "SELECT group_concat(rowid||':'||ifnull(project_id,'-')) FROM (SELECT rowid, project_id FROM lines "
        "WHERE rowid IN (101,102,103,201,202) ORDER BY rowid)");
    // Each pair is the regional line, then the line it is paired with: 103-101,103-102 after seed.
    const QString pairs = QStringLiteral(
        "SELECT group_concat(p) FROM (SELECT rline_id||'-'||line_id AS p FROM rlLink2D ORDER BY p)");
    const QString swathLinks = QStringLiteral(
        "SELECT group_concat(l) FROM (SELECT project_id||'-'||swath_id AS l FROM link3Dpps ORDER BY l)");
    // The links are sorted as text, so 5-10 stands before 5-9 in the expected values.
    const QString vspLinks = QStringLiteral(
        "SELECT group_concat(l) FROM (SELECT project_id||'-'||avsp_id AS l FROM ppLinkVSP ORDER BY l)");
    struct Case {
        const char* name;
        const char* other; // the other copy's step
        Act act;
        QString state;
        const char* stored;
        const char* message; // what the person is told afterwards; empty: nothing
        // The same step made by another window of the program: what is stored and told then (null: as
        // above).
        const char* ownStored = nullptr;
        // Null and empty differ here: null takes over message, while an empty text means that
        // nothing is told when the program's own window made the step.
        const char* ownMessage = nullptr;
    };
    // The opening of the message after a write that left rows, by who wrote meanwhile.
    const QString byOther = QStringLiteral(
        "1 of your changes was not made: another program changed what it depended on since the list was "
        "read. The lists show what is stored now.\n\n");
    // Used when the step came through m_own: it says that something changed, without naming
    // another program.
    const QString byNobody = QStringLiteral(
        "1 of your changes was not made: what it depended on changed since the list was read. The lists "
        "show what is stored now.\n\n");
    // The stored texts show which write took place. A line moved out by the dialog gets an empty
    // project, so 102: means it was released, while F2 left alone keeps its NULL and shows as
    // 202:-. In the unlink case L1 was moved to project 1 meanwhile: it ends as 101:1 and keeps
    // its pair 103-101, while L2 ends as 102: and loses 103-102. In the first swath case the
    // dialog removes 3-1 and the step removes 3-2; only 4-2 remains, so OK does not write back a
    // link it merely had listed.
    const Case cases[] = {
        {"a line the other copy added stays in the project", "UPDATE lines SET project_id=12 WHERE rowid=201",
         linesToProject(QStringLiteral("F2"), QString()), projectLines, "101:12,102:12,103:12,201:12,202:12",
         ""},
        {"a line the other copy gave another project stays there",
         "UPDATE lines SET project_id=1 WHERE rowid=202", linesToProject(QStringLiteral("F2"), QString()),
         projectLines, "101:12,102:12,103:12,201:,202:1",
         "line F2: another program gave it to project Pannon; it stays there.", nullptr,
         "line F2: given to project Pannon since the list was read; it stays there."},
        {"a line moved out that the other copy moved to another project stays there",
         "UPDATE lines SET project_id=1 WHERE rowid=102", linesToProject(QString(), QStringLiteral("L2")),
         projectLines, "101:12,102:1,103:12,201:,202:-",
         "line L2: another program moved it to project Pannon; it stays there.", nullptr,
         "line L2: moved to project Pannon since the list was read; it stays there."},
        {"a line the other copy deleted is not given the project", "DELETE FROM lines WHERE rowid=202",
         linesToProject(QStringLiteral("F2"), QString()), projectLines, "101:12,102:12,103:12,201:",
         "line F2: deleted by another program.", nullptr, "line F2: deleted since the list was read."},
        {"a line the other copy put in another projection is not taken",
         "UPDATE lines SET projection_id=2 WHERE rowid=202", linesToProject(QStringLiteral("F2"), QString()),
         projectLines, "101:12,102:12,103:12,201:,202:-",
         "line F2: changed by another program, now stored as F2, 2.", nullptr,
         "line F2: changed since the list was read, now stored as F2, 2."},
        {"a line renamed meanwhile is given the project only where the program renamed it",
         "UPDATE lines SET line='F2b' WHERE rowid=202", linesToProject(QStringLiteral("F2"), QString()),
         projectLines, "101:12,102:12,103:12,201:,202:-",
         "line F2: changed by another program, now stored as F2b, 1.", "101:12,102:12,103:12,201:,202:12",
         ""},
        {"a line renamed meanwhile leaves the project only where the program renamed it",
         "UPDATE lines SET line='L2b' WHERE rowid=102", linesToProject(QString(), QStringLiteral("L2")),
         projectLines, "101:12,102:12,103:12,201:,202:-",
         "line L2: changed by another program, now stored as L2b.", "101:12,102:,103:12,201:,202:-", ""},
        {"unlink leaves a line the other copy moved to another project, with its pairs",
         "UPDATE lines SET project_id=1 WHERE rowid=101",
         unlink({QStringLiteral("101"), QStringLiteral("102")}),
         QStringLiteral("SELECT (%1) || ' ' || (%2)").arg(projectLines, pairs),
         "101:1,102:,103:12,201:,202:- 103-101",
         "line L1: another program moved it to project Pannon; it stays there.", nullptr,
         "line L1: moved to project Pannon since the list was read; it stays there."},
        {"unlink all leaves a line the other copy added meanwhile",
         "UPDATE lines SET project_id=12 WHERE rowid=201", unlink({}), projectLines,
         "101:,102:,103:,201:12,202:-", ""},
        {"a swath link the other copy took stays taken",
         "DELETE FROM link3Dpps WHERE project_id=3 AND swath_id=2", links(true, {}, {QStringLiteral("1")}),
         swathLinks, "4-2", ""},
        {"a swath link the other copy made is not doubled",
         "INSERT INTO link3Dpps (project_id,swath_id) VALUES (3,3)", links(true, {QStringLiteral("3")}, {}),
         swathLinks, "3-1,3-2,3-3,4-2", ""},
        {"a VSP the other copy linked too is linked once",
         "INSERT INTO ppLinkVSP (project_id,avsp_id) VALUES (5,10)", links(false, {QStringLiteral("10")}, {}),
         vspLinks, "5-10,5-9", ""},
        {"a VSP the other copy deleted is not linked", "DELETE FROM avsp WHERE rowid=10",
         links(false, {QStringLiteral("10")}, {}), vspLinks, "5-9", "VSP V10: deleted by another program.",
         nullptr, "VSP V10: deleted since the list was read."},
        {"a VSP renamed meanwhile is linked only where the program renamed it",
         "UPDATE avsp SET vsp_name='V10b' WHERE rowid=10", links(false, {QStringLiteral("10")}, {}), vspLinks,
         "5-9", "VSP V10: changed by another program, now stored as V10b, 2002.", "5-10,5-9", ""},
    };
    for (const Case& c : cases) {
        // The rename cases are where the two runs part: F2 renamed to F2b by the other copy is
        // left alone and reported, but renamed by the program's own window it is still given
        // project 12, without a message.
        for (const bool own : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (own ? ", by another window" : ", by another copy"));
            // Seeded before the action opens its dialog, so the lists show the starting rows and
            // not the last run's result.
            seed();
            const char* message = own && c.ownMessage ? c.ownMessage : c.message;
            // The step goes through a separate connection in both runs, never through the one the
            // test itself reads with.
            c.act([&] { support::execOrFail(own ? *m_own : *m_other, QString::fromLatin1(c.other)); },
                  [&] {
                      // Nothing is queued for an empty message, so such a case expects the write
                      // to pass in silence.
                      if (!*message) return;
                      // Another program is named only after its own write.
                      m_ui.expectMessage((own ? byNobody : byOther) + QString::fromLatin1(message));
                  });
            m_ui.verify();
            // Read after the dialog is done, and compared with ownStored only when the case has
            // one.
            EXPECT_EQ(projectstest::dump(db(), c.state),
                      QString::fromLatin1(own && c.ownStored ? c.ownStored : c.stored));
        }
    }
}

INSTANTIATE_ON_BOTH_LIBRARIES(PickersAgainstAnotherCopyTest);

} // namespace
