// The 2D project editor's writes on its listed lines with a second copy of the program on the same main
// database: the other copy's step falls between the listing and the person's command, and each line is
// looked at again inside the write.
#include "ProjectsFixture.h"

#include "controls/Comment.h"
#include "controls/GetString.h"
#include "projects/EditProject2D.h"

#include <functional>

using projectstest::ProjectsTest;

namespace {

// The editor is opened and its lines selected first, then a second connection changes the
// database, then the command runs. The dialog's listing is therefore out of date by exactly one
// known update, and each case checks both what the person is told and what ends up stored.
class Editor2DAgainstAnotherCopyTest : public ProjectsTest {};

TEST_P(Editor2DAgainstAnotherCopyTest,
       AWriteOnTheListedLinesTouchesOnlyLinesStillTheProjectsAndBuildsOnWhatIsStored) {
    const struct {
        const char* name;
        const char* otherStep;
        // Runs after the other connection is closed. Commands that open a dialog register its
        // answer here first, because the modal call happens inside RunCommand.
        std::function<void(CEditProject2D&)> act;
        const char* said; // empty: nothing said
        const char* check;
        const char* stored;
    } cases[] = {
        {"OK writes the project's country and client on its own lines only",
         "UPDATE lines SET project_id=4, client_id=2 WHERE rowid=302",
         [](CEditProject2D& dlg) { EXPECT_TRUE(dlg.OnOkButton(false)); },
         "The project's country and client are not written on these lines:\nLine L2 (302): changed by "
         "another "
         "program since it was listed (now project_id '4').",
         "SELECT group_concat(ifnull(country_id,'')||'|'||ifnull(client_id,''),';') FROM (SELECT * FROM "
         "lines "
         "WHERE rowid IN (301,302) ORDER BY rowid)",
         "1|1;|2"},
        {"a setting on the selected lines leaves a line the other copy moved",
         "UPDATE lines SET project_id=4 WHERE rowid=302",
         [this](CEditProject2D& dlg) {
             m_ui.onModal<CGetString>([](CGetString& d) {
                 d.m_text = QStringLiteral("25");
                 return int(platform::IDOK);
             });
             EXPECT_TRUE(dlg.RunCommand(CEditProject2D::ID_SET_GFP_GAP));
         },
         "These lines are left as stored:\nLine L2 (302): changed by another program since it was listed "
         "(now "
         "project_id '4').",
         "SELECT group_concat(ifnull(gfpgap,''),';') FROM (SELECT * FROM lines WHERE rowid IN (301,302) "
         "ORDER BY "
         "rowid)",
         "25;"},
        {"a comment is added to the comment as stored now",
         "UPDATE lines SET comment='checked by B' WHERE rowid=301",
         [this](CEditProject2D& dlg) {
             // The listing was read while the comment was still empty. Appending to that would
             // store just "A" and lose the other copy's text; the expected value has "checked by
             // B", a line break, then "A".
             m_ui.onModal<CComment>([](CComment& d) {
                 d.m_comment = QStringLiteral("A");
                 return int(platform::IDOK);
             });
             EXPECT_TRUE(dlg.RunCommand(CEditProject2D::ID_ADD_COMMENT));
         },
         "", "SELECT comment FROM lines WHERE rowid=301", "checked by B\r\nA"},
        {"GFP data come from the link as stored now",
         "UPDATE lines SET aline_id=50, numberofrecords=7, gfpgap=25, mingfp=100, maxgfp=3100 WHERE "
         "rowid=301",
         [](CEditProject2D& dlg) { EXPECT_TRUE(dlg.RunCommand(CEditProject2D::ID_SET_GFP_DATA)); }, "",
         "SELECT numberofrecords||'|'||gfpgap||'|'||mingfp||'|'||maxgfp FROM lines WHERE rowid=301",
         "7|25|100|3100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one database, so each starts by removing the rows of the previous one.
        // Deleting lines by rowid also catches 302 after a case has moved it to project 4. Rows
        // are inserted by xid and looked up by rowid, so the two must be the same number.
        for (const char* sql :
             {"DELETE FROM projects WHERE rowid=12", "DELETE FROM lines WHERE rowid IN (301,302)",
              "DELETE FROM alines WHERE rowid=50",
              "INSERT INTO projects (xid,project,projectnumber1,projectnumber2,country_id,client_id) VALUES "
              "(12,'Regio','2','1201',1,1)",
              "INSERT INTO lines (xid,line,project_id) VALUES (301,'L1',12),(302,'L2',12)",
              "INSERT INTO alines (xid,line,numberofrecords,gfpgap,mingfp,maxgfp) VALUES "
              "(50,'A50',7,25,100,3100)"})
            exec(QString::fromLatin1(sql));
        // Has to come before the other copy's update; an editor opened afterwards would list the
        // new values and the case would test nothing.
        auto dlg = openEditor2D(QStringLiteral("12"));
        select(*dlg, {"301", "302"});
        {
            // The other copy, on its own connection.
            CSqliteDB other{QString::fromLatin1(GetParam())};
            other.m_countsOwnCommits = false; // another copy of the program, in a process of its own
            ASSERT_EQ(other.Open(app().m_seismicDatabase, QString()), 0);
            support::execOrFail(other, QString::fromLatin1(c.otherStep));
            // The update runs outside any explicit transaction, so it is already committed when
            // the command starts.
            other.Close();
        }
        if (*c.said) m_ui.expectMessage(QString::fromLatin1(c.said));
        c.act(*dlg);
        EXPECT_EQ(projectstest::dump(db(), QString::fromLatin1(c.check)), QString::fromUtf8(c.stored));
    }
}

INSTANTIATE_ON_BOTH_LIBRARIES(Editor2DAgainstAnotherCopyTest);

} // namespace
