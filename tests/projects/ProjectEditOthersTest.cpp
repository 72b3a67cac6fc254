// The projects window's Update of a VSP project while another program changes, holds or deletes the row:
// the editor opens on the stored row, only the fields the person changed are written, and after a refusal
// or a row deleted elsewhere a message says so and the grid shows what the file holds; on both libraries.
#include "ProjectsFixture.h"

#include "controls/Comment.h"
#include "db/RowEdit.h"
#include "projects/EditProjectVSP.h"
#include "support/LockWait.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using projects::ProjectEditors;
using projectstest::ProjectsTest;

namespace {

// Two connections work on one database file: db() is the program's own, which the window and the
// editor use, and m_other plays the other program. GetParam() names the library for the second
// connection.
class ProjectEditOthersTest : public ProjectsTest {
protected:
    // Other programs' locks are held here on purpose: a write meets them at once, without the program's wait.
    const support::LockWait m_quick{0};
    void SetUp() override {
        ProjectsTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before m_app is used.
        if (HasFatalFailure()) return;
        ProjectEditors::provide(QLatin1Char('V'), projects::RunEditProjectVSP);
        m_other = std::make_unique<CSqliteDB>(QString::fromLatin1(GetParam()));
        m_other->m_countsOwnCommits = false; // another copy of the program, in a process of its own
        ASSERT_EQ(m_other->Open(m_app->m_seismicDatabase, QString()), 0);
    }
    // m_other is still null when SetUp returned early, hence the test before closing it.
    void TearDown() override {
        ProjectEditors::reset();
        if (m_other) m_other->Close();
        ProjectsTest::TearDown();
    }
    void other(const QString& sql) { support::execOrFail(*m_other, sql); }
    // Reads project 5 through the program's connection as "project|reportnumber|comment", the
    // order in which the editor's fields and the grid's cells are joined below. A deleted row
    // gives an empty string.
    QString stored() {
        return projectstest::dump(
            db(), QStringLiteral("SELECT project,reportnumber,comment FROM projects WHERE rowid=5"));
    }
    std::unique_ptr<CSqliteDB> m_other;
};

} // namespace

TEST_P(ProjectEditOthersTest, AnEditWritesOnlyWhatThePersonChangedAndTheGridShowsTheFile) {
    // The cases run in order on project 5, "VSP-1" with report number 9 and no comment.
    enum class Meanwhile { Nothing, Hold, SameField, Delete };
    struct Case {
        const char* name;
        // Another program's change after the grid was filled, before Update.
        const char* afterFill;
        // Carried out while the editor is open, after its fields were filled and before OK.
        Meanwhile meanwhile;
        // Null here or in typedComment leaves that field as the editor showed it, so it must not
        // be among the fields written.
        const char* typedName;
        const char* typedComment;
        // Empty when OK is to pass without a message.
        QString message;
        // Expected both in the file and in the grid's cells; empty when the row is gone.
        const char* stored;
    };
    // The outcome the second case should run into. The expected text is built from it with the
    // message function of db, so the test does not repeat that wording.
    db::RowEditOutcome theirs;
    theirs.otherColumns << QStringLiteral("comment");
    theirs.otherValues.push_back(QStringLiteral("theirs"));
    // Each case starts from what the one before left: the first leaves the row alone, the second
    // leaves the comment 'theirs', the third renames the project to VSP-1b, and the fourth's
    // message uses that name. Reordering them breaks the expectations.
    const Case cases[] = {
        {"refused while another program writes", nullptr, Meanwhile::Hold, nullptr, "mine",
         QStringLiteral("BEGIN IMMEDIATE\nAnother program is holding %1.\ndatabase is locked\nNot written: comment 'mine'")
             .arg(db().m_fileName),
         "VSP-1|9|"},
        {"the same field changed meanwhile", nullptr, Meanwhile::SameField, nullptr, "mine",
         db::ChangedByAnotherUserMessage(QStringLiteral("Project VSP-1"), theirs) +
             QStringLiteral("\nNot written: comment 'mine'"),
         "VSP-1|9|theirs"},
        {"other fields changed before the editor opened",
         "UPDATE projects SET reportnumber='R-77', comment='other' WHERE rowid=5", Meanwhile::Nothing,
         "VSP-1b", nullptr, QString(), "VSP-1b|R-77|other"},
        {"deleted meanwhile", nullptr, Meanwhile::Delete, nullptr, "mine",
         db::DeletedByAnotherUserMessage(QStringLiteral("Project VSP-1b")), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = openWindow();
        // The window is already filled, so its grid is out of date now. In the third case it lacks
        // R-77, and an editor filled from the grid would show the wrong report number.
        if (c.afterFill) other(QString::fromUtf8(c.afterFill));
        window->list()->clearSelection();
        window->list()->SetItemSelected(displayRow(*window, QStringLiteral("5")), true);
        // Taken after the change above: the third case expects the editor to open with
        // "VSP-1|R-77|other".
        const QString before = stored();
        m_ui.onModal<CEditProjectVSP>([&](CEditProjectVSP& dlg) {
            auto* name = qobject_cast<QLineEdit*>(dlg.control(CEditProjectVSP::IDC_PROJECT));
            auto* report = qobject_cast<QLineEdit*>(dlg.control(CEditProjectVSP::IDC_REPORTNUMBER));
            auto* comment = qobject_cast<QPlainTextEdit*>(dlg.control(CEditProjectVSP::IDC_COMMENT));
            // The editor shows the row as stored when it opened.
            EXPECT_EQ(
                QStringList({name->text(), report->text(), comment->toPlainText()}).join(QLatin1Char('|')),
                before);
            if (c.typedName) name->setText(QString::fromUtf8(c.typedName));
            if (c.typedComment) comment->setPlainText(QString::fromUtf8(c.typedComment));
            switch (c.meanwhile) {
            case Meanwhile::Nothing:
                break;
            case Meanwhile::Hold:
                // Takes the write lock and keeps it until OnUpdate has returned, so the write on
                // OK is refused while reading still works.
                other(QStringLiteral("BEGIN IMMEDIATE"));
                break;
            case Meanwhile::SameField:
                other(QStringLiteral("UPDATE projects SET comment='theirs' WHERE rowid=5"));
                break;
            case Meanwhile::Delete:
                other(QStringLiteral("DELETE FROM projects WHERE rowid=5"));
                break;
            }
            dlg.OnClickedOk();
            return dlg.result();
        });
        if (!c.message.isEmpty()) m_ui.expectMessage(c.message);
        window->OnUpdate();
        // Without this the next case's change by the other program would stay inside the open
        // transaction and not reach the file.
        if (c.meanwhile == Meanwhile::Hold) other(QStringLiteral("ROLLBACK"));
        EXPECT_EQ(stored(), QString::fromUtf8(c.stored));
        const QStringList row = rowOf(*window, QStringLiteral("5"));
        if (c.meanwhile == Meanwhile::Delete) {
            EXPECT_TRUE(row.isEmpty());
        } else {
            // Has to stop the test: the cells below are taken by index, which an empty row does
            // not have.
            ASSERT_FALSE(row.isEmpty());
            EXPECT_EQ(QStringList({row[projects::PC_PROJECT], row[projects::PC_REPORTNUMBER],
                                   row[projects::PC_COMMENT]})
                          .join(QLatin1Char('|')),
                      QString::fromUtf8(c.stored));
        }
    }
}

// The acquisition's comment is written from its own small dialog while the project editor stays
// open, so conflicts show up there and not on the project's OK. The box in the editor must then
// follow the file.
TEST_P(ProjectEditOthersTest, AnAcquisitionCommentChangedOrDeletedElsewhereIsSaidAndShownAsStored) {
    exec(QStringLiteral("INSERT INTO avsp (xid,vsp_name,comment) VALUES (1,'V1','old')"));
    exec(QStringLiteral("INSERT INTO ppLinkVSP (project_id,avsp_id) VALUES (5,1)"));
    auto window = openWindow();
    window->list()->clearSelection();
    window->list()->SetItemSelected(displayRow(*window, QStringLiteral("5")), true);
    m_ui.onModal<CEditProjectVSP>([&](CEditProjectVSP& dlg) {
        auto* shown = qobject_cast<QPlainTextEdit*>(dlg.control(CEditProjectVSP::IDC_ACQUISITION_COMMENT));
        EXPECT_EQ(shown->toPlainText(), QStringLiteral("old"));
        // Prepares the answer of the comment dialog, "mine" with OK; called anew before each
        // OnAcquisitionComment.
        auto typeComment = [this] {
            m_ui.onModal<CComment>([](CComment& c) {
                c.m_comment = QStringLiteral("mine");
                return int(platform::IDOK);
            });
        };
        // Comes after the editor has shown 'old', so the comment the person started from is no
        // longer the stored one.
        other(QStringLiteral("UPDATE avsp SET comment='theirs' WHERE rowid=1"));
        typeComment();
        db::RowEditOutcome theirs;
        theirs.otherColumns << QStringLiteral("comment");
        theirs.otherValues.push_back(QStringLiteral("theirs"));
        m_ui.expectMessage(db::ChangedByAnotherUserMessage(QStringLiteral("VSP acquisition V1"), theirs) +
                           QStringLiteral("\nNot written: comment 'mine'"));
        dlg.OnAcquisitionComment();
        EXPECT_EQ(shown->toPlainText(), QStringLiteral("theirs"));

        other(QStringLiteral("DELETE FROM avsp WHERE rowid=1"));
        typeComment();
        m_ui.expectMessage(db::DeletedByAnotherUserMessage(QStringLiteral("VSP acquisition V1")));
        dlg.OnAcquisitionComment();
        EXPECT_EQ(shown->toPlainText(), QString());
        // Leaving with Cancel keeps the project's own save out of this test.
        return int(platform::IDCANCEL);
    });
    window->OnUpdate();
    // The refused write must not have brought the deleted acquisition back.
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT count() FROM avsp")), QStringLiteral("0"));
}

INSTANTIATE_ON_BOTH_LIBRARIES(ProjectEditOthersTest);
