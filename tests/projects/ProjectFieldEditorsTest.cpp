/*
 * Drives the two project editors, CEditProjectOther and CEditProjectVSP, and checks what they
 * show, what they report and what reaches the database. The fixture seeds extra rows, loads the
 * lookup caches and offers helpers that open an editor by calling OnInitDialog directly, without
 * an event loop. A test then changes controls or calls command methods; a dialog opened by a
 * command is answered by a handler queued with m_ui.onModal, and an expected message is queued
 * with m_ui.expectMessage, both before the call that triggers them. Results are read back through
 * the fixture's connection or through a separate sqlite3 process.
 */
#include "ProjectsFixture.h"

#include "app/Windows.h"
#include "controls/ColorStatic.h"
#include "controls/Comment.h"
#include "controls/Datum.h"
#include "controls/SelectMore.h"
#include "controls/SelectOne.h"
#include "controls/SelectTwo.h"
#include "db/ListedRow.h"
#include "projects/EditProjectOther.h"
#include "projects/EditProjectVSP.h"
#include "projects/Registration.h"
#include "projects/SelectAVSP.h"
#include "support/DbFixture.h"
#include "support/RealModalLoop.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using projects::ProjectEditors;
using projects::ProjectFields;
using projectstest::ProjectsTest;

namespace {

// The seeded projects with type codes, a project without dates, another country without projections,
// VSP acquisitions (two of one name, one without a well), their wells and offset points.
class ProjectFieldEditorsTest : public ProjectsTest {
protected:
    void SetUp() override {
        ProjectsTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the inserts would go on against a fixture that was not completely set up.
        if (HasFatalFailure()) return;
        // Project 6 is stored with code A and shows its description, project 5 is a V project and
        // opens the VSP editor, and X is the code picked as a change of type.
        exec(QStringLiteral("INSERT INTO projectcodes (projectcode,description,projecttype_id) VALUES "
                            "('A','Other kind',1),('V','VSP kind',2),('X','Extra kind',1)"));
        // Poland gets no row in projections, which is what lets a test see the projection
        // reference become empty when this country is picked.
        exec(QStringLiteral("INSERT INTO countries (xid,country) VALUES (3,'Poland')"));
        exec(QStringLiteral("UPDATE projects SET startDate=NULL, planDate=NULL, endDate=NULL WHERE rowid=7"));
        // The editor shows these coordinates divided by 100 with one decimal: 12340 appears as
        // 123.4, 56789 (567.89) is rounded to 567.9 and 100 appears as 1.0. The 0 in e_bottom is
        // shown as an empty field, not as 0.0.
        exec(QStringLiteral("INSERT INTO wells (xid,well,country_id,projection_id,easting,northing,e_bottom,"
                            "n_bottom,comment) VALUES (31,'W-1',1,1,12340,56789,0,100,'well note')"));
        // Acquisitions 23 and 24 share a name but differ in offset (7 and 8) and comment, so a
        // lookup by name instead of by row would show up as a wrong offset. The order of the ids
        // matters to tests that expect the lower one first in the combo box.
        exec(QStringLiteral(
            "INSERT INTO avsp (xid,vsp_name,well_id,type_id,source_id,year,offset,lowerdepth,upperdepth,"
            "depthinterval,comment) VALUES (21,'VA',31,4,5,2016,120,1500,100,15,'first acq'),"
            "(22,'VB',NULL,1,2,2017,0,900,50,10,'second acq'),(23,'Same',NULL,2,3,2018,7,1,2,3,'one'),"
            "(24,'Same',NULL,3,1,2019,8,4,5,6,'two')"));
        // Offset points use the same hundredths as the wells: the second point of acquisition 21
        // has easting 100150 and is listed as 1001.5, and northing 400000 of acquisition 22 as
        // 4000.0.
        exec(QStringLiteral("INSERT INTO vspcoords (vsp_id,easting,northing) VALUES (21,100050,200000),"
                            "(21,100150,200100),(22,300000,400000)"));
        // Comes after the inserts so that the caches include the new codes and the new country. A
        // test that adds lookup rows of its own has to load the caches again before it opens an
        // editor.
        ASSERT_EQ(app().LoadLookupCaches(), 1);
    }
    // ProjectEditors and Windows are reset through static calls, so what a test registers there
    // would otherwise still be present when the next one starts.
    void TearDown() override {
        ProjectEditors::reset();
        app::Windows::reset();
        ProjectsTest::TearDown();
    }

    // Reads through the fixture's own connection, which also sees changes it has not committed
    // yet; use cli() where the point is that a value has reached the file.
    QString q(const QString& sql) { return projectstest::dump(db(), sql); }
    // The database as the sqlite3 program sees it in the file.
    QString cli(const QString& sql) {
        // A separate process sees committed data alone, so a write left in an open transaction
        // makes the expectation fail. The sqlite3 program must be on the search path. It separates
        // columns with a vertical bar and prints NULL and an empty string alike, as nothing, so a
        // test that must tell them apart asks for quote() or typeof().
        QProcess process;
        process.start(QStringLiteral("sqlite3"), {app().m_seismicDatabase, sql});
        EXPECT_TRUE(process.waitForFinished(30000));
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
    // An SQLite trigger fires once per updated row, even if the new values equal the old ones, so
    // a count of 0 proves that no UPDATE touched a project. Updates a test makes itself are
    // counted too and have to be cleared before the part being measured. Call this once in a test,
    // since the table can be created only once.
    void countProjectUpdates() {
        exec(QStringLiteral("CREATE TABLE writes (n INT)"));
        exec(QStringLiteral("CREATE TRIGGER count_writes AFTER UPDATE ON projects BEGIN INSERT INTO writes "
                            "VALUES (1); END"));
    }
    QString writes() { return q(QStringLiteral("SELECT count() FROM writes")); }

    // The members are set before OnInitDialog, which reads the stored row by m_rowid. The editor
    // comes back neither shown nor running, so its result stays 0 until a command or the test sets
    // it.
    std::unique_ptr<CEditProjectOther> openOther(const char* rowid, const QString& preset = QString()) {
        auto dlg = std::make_unique<CEditProjectOther>(app());
        dlg->m_rowid = QString::fromLatin1(rowid);
        dlg->m_projectNumber2 = preset;
        dlg->OnInitDialog();
        return dlg;
    }
    // The VSP editor as the projects window opens it: the row's values from its list.
    std::unique_ptr<CEditProjectVSP> openVsp(const char* rowid = "5") {
        auto window = openWindow();
        // These fields keep their default values when no list row carries the rowid, so the rowid
        // passed in has to be one that the projects window lists.
        ProjectFields f;
        for (int r = 0; r < window->list()->GetItemCount(); ++r)
            if (window->list()->GetCellText(r, projects::PC_ROWID) == QLatin1String(rowid))
                f = window->LoadRowFields(r);
        auto dlg = std::make_unique<CEditProjectVSP>(app());
        // The fields have to be in place before OnInitDialog, because the editor builds its first
        // display from them and from the linked acquisitions.
        dlg->setFields(f);
        dlg->OnInitDialog();
        return dlg;
    }
    // Queues the answer to the next CSelectOne as if the person had chosen an entry. Name and
    // rowid are not compared with the picker's list, so the caller must pass a pair that belongs
    // together. It is static and takes the fixture as an argument because the lambdas in the case
    // tables capture nothing and have no this to call it on.
    static void pickOne(ProjectFieldEditorsTest& t, const char* caption, const char* name,
                        const char* rowid) {
        t.m_ui.onModal<CSelectOne>([=](CSelectOne& picker) {
            EXPECT_EQ(picker.m_caption, QString::fromLatin1(caption));
            picker.m_value = QString::fromUtf8(name);
            picker.m_rowid = QString::fromLatin1(rowid);
            return int(platform::IDOK);
        });
    }
    // Has to run before the VSP editor is opened, or before a command that makes it read its links
    // again, for the acquisition to appear in its combo box.
    void link(const char* project, const char* avsp) {
        exec(QStringLiteral("INSERT INTO ppLinkVSP (project_id,avsp_id) VALUES (%1,%2)")
                 .arg(QLatin1String(project), QLatin1String(avsp)));
    }
    // The listing a command wrote (one new file matching pattern), with the lines that change from run to
    // run masked.
    QString listing(const QString& pattern, const std::function<void()>& run) {
        // A listing of the same second has the same name.
        for (const QString& file : QDir(m_dir.path()).entryList({pattern}))
            QFile::remove(QDir(m_dir.path()).filePath(file));
        // The name of the new file contains a time and cannot be predicted, so it is found by
        // comparing the directory before and after the command.
        const QStringList before = QDir(m_dir.path()).entryList({pattern});
        run();
        const QStringList after = QDir(m_dir.path()).entryList({pattern});
        EXPECT_EQ(after.size(), before.size() + 1);
        QString name;
        for (const QString& file : after)
            if (!before.contains(file)) name = file;
        const QString path = QDir(m_dir.path()).filePath(name);
        // Writing the file is not all a listing command does: it must also have started a program,
        // which m_ui records.
        EXPECT_FALSE(m_ui.startedPrograms().empty());
        // Splitting and joining on CR LF keeps the line ends part of the comparison: a listing
        // written with bare line feeds would stay one long line and not match.
        QStringList lines = QString::fromUtf8(projectstest::fileBytes(path)).split(QStringLiteral("\r\n"));
        // A line is replaced whole, not just the changing part, so the length of a date or of the
        // temporary path has no influence on the result.
        for (QString& line : lines) {
            if (line.contains(QLatin1String("Listing date:")))
                line = QStringLiteral("<listing date>");
            else if (line.contains(QLatin1String("zelmor v.")))
                line = QStringLiteral("<version>");
            else if (line.contains(app().m_seismicDatabase))
                line = QStringLiteral("<database>");
        }
        return lines.join(QStringLiteral("\r\n"));
    }
    // The directory comes from a macro that the build must define as a string literal. The stored
    // text is compared with the masked output of listing(), so it has to contain the three
    // placeholder lines literally and use CR LF line ends.
    static QString golden(const char* name) {
        return QString::fromUtf8(projectstest::fileBytes(
            QDir(QStringLiteral(ZELMOR_PROJECTS_TEST_DATA)).filePath(QString::fromLatin1(name))));
    }

public:
    using ProjectsTest::m_ui;
};

// ----- the other-type editor

TEST_P(ProjectFieldEditorsTest, OtherEditorWritesOnlyWhatDiffersFromTheStoredRow) {
    // The seven columns come back joined by vertical bars. The bar at the end of
    // "Misc|1|1|1|A|106|" is therefore followed by the empty comment.
    const QString row = QStringLiteral(
        "SELECT project,country_id,projection_id,client_id,projectnumber1,projectnumber2,comment FROM "
        "projects "
        "WHERE rowid=6");
    // The expected number of UPDATEs and the expected row are separate because either can be right
    // while the other is wrong: rewriting unchanged values would leave the row as it was but raise
    // the count.
    struct Case {
        const char* name;
        std::function<void(ProjectFieldEditorsTest&, CEditProjectOther&)> change;
        const char* writes;
        const char* row;
    };
    const Case cases[] = {
        {"untouched", [](ProjectFieldEditorsTest&, CEditProjectOther&) {}, "0", "Misc|1|1|1|A|106|"},
        {"comment",
         [](ProjectFieldEditorsTest&, CEditProjectOther& d) {
             qobject_cast<QPlainTextEdit*>(d.control(CEditProjectOther::IDC_COMMENT))
                 ->setPlainText("it's new");
         },
         "1", "Misc|1|1|1|A|106|it's new"},
        {"country with projections",
         [](ProjectFieldEditorsTest& t, CEditProjectOther& d) {
             // The projection follows the country here. Project 6 starts with country 1 and
             // projection 1, and picking Austria alone is expected to store 2 for both, in a
             // single UPDATE.
             pickOne(t, "Select country!", "Austria", "2");
             d.OnCountry();
         },
         "1", "Misc|2|2|1|A|106|"},
        {"country without projections",
         [](ProjectFieldEditorsTest& t, CEditProjectOther& d) {
             // With no projection to offer for the country, the old reference must not survive:
             // the row becomes "Misc|3||1|A|106|", with nothing between the bars where the
             // projection was.
             pickOne(t, "Select country!", "Poland", "3");
             d.OnCountry();
         },
         "1", "Misc|3||1|A|106|"},
        {"other processors only",
         [](ProjectFieldEditorsTest& t, CEditProjectOther& d) {
             // This handler operates the real picker instead of filling in its result, because the
             // picker itself writes the processor links. The project row is not involved, hence
             // the expected count of 0. m_ui can be reached through the reference t only because
             // the fixture makes it public; a protected member would be refused here.
             t.m_ui.onModal<CSelectMore>([](CSelectMore& more) {
                 more.OnInitDialog();
                 more.availableList()->SetItemSelected(0, true);
                 more.OnAdd();
                 more.OnOK();
                 return more.result();
             });
             d.OnMoreProcessors();
         },
         "0", "Misc|1|1|1|A|106|"},
        {"type code only",
         [](ProjectFieldEditorsTest& t, CEditProjectOther& d) {
             // The code and its description change in the editor as soon as the picker returns,
             // before OK, while the stored row still has code A.
             t.m_ui.onModal<CSelectTwo>([](CSelectTwo& two) {
                 EXPECT_EQ(two.m_caption, QStringLiteral("Select type of project!"));
                 EXPECT_EQ(two.m_matchValue, QStringLiteral("A"));
                 two.m_value1 = QStringLiteral("X");
                 two.m_value2 = QStringLiteral("Extra kind");
                 return int(platform::IDOK);
             });
             d.OnProjectTypeCode();
             EXPECT_EQ(d.m_projectNumber1, QStringLiteral("X"));
             EXPECT_EQ(d.controlText(CEditProjectOther::IDC_DESCRIPTION), QStringLiteral("Extra kind"));
         },
         "1", "Misc|1|1|1|X|106|"},
    };
    // Created once, ahead of the loop, because the table and the trigger stay in place for all the
    // cases.
    countProjectUpdates();
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM writes"));
        // Puts the project back to the same starting row, since OK in the case before may have
        // written to it.
        exec(QStringLiteral("UPDATE projects SET project='Misc',country_id=1,projection_id=1,client_id=1,"
                            "projectnumber1='A',projectnumber2=106,comment='' WHERE rowid=6"));
        // The reset above is itself an UPDATE and fires the trigger, so the count has to be
        // emptied after it and before the editor opens.
        exec(QStringLiteral("DELETE FROM writes"));
        auto dlg = openOther("6");
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Misc")) << c.name;
        EXPECT_EQ(dlg->controlText(CEditProjectOther::IDC_DESCRIPTION), QStringLiteral("Other kind"))
            << c.name;
        c.change(*this, *dlg);
        dlg->OnClickedOk();
        EXPECT_EQ(dlg->result(), int(platform::IDOK)) << c.name;
        EXPECT_EQ(writes(), QLatin1String(c.writes)) << c.name;
        EXPECT_EQ(cli(row), QString::fromUtf8(c.row)) << c.name;
    }
}

TEST_P(ProjectFieldEditorsTest, OtherEditorKeepsAnotherProgramsValueAndNamesAFieldBothChanged) {
    struct Case {
        const char* name;
        // What the other program writes while the editor is open.
        const char* other;
        const char* message;
        int result;
        const char* stored;
    };
    // Three values decide the outcome: the one read when the editor opened, the one stored now and
    // the one typed. In the second case the comment was read as empty, is now 'theirs' and was
    // typed as 'mine', so nothing is written. In the first case the other program changed a
    // different column and both changes survive. The case that deletes the project must stay last,
    // because the UPDATE that starts a round cannot bring the row back.
    const Case cases[] = {
        {"another field", "UPDATE projects SET reportnumber='R-7' WHERE rowid=6", "", platform::IDOK,
         "Misc|R-7|mine"},
        {"the same field", "UPDATE projects SET comment='theirs' WHERE rowid=6",
         "Another user changed Project Misc since it was read: comment is now 'theirs'.\n"
         "Nothing was written; the list is refreshed.\nNot written: comment 'mine'",
         0, "Misc|R-1|theirs"},
        {"the project deleted", "DELETE FROM projects WHERE rowid=6",
         "Project Misc was deleted by another user", platform::IDCANCEL, ""},
    };
    CSqliteDB other(QString::fromLatin1(GetParam()));
    other.m_countsOwnCommits = false; // another copy of the program
    ASSERT_EQ(other.Open(app().m_seismicDatabase, QString()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE projects SET reportnumber='R-1', comment='' WHERE rowid=6"));
        auto dlg = openOther("6");
        // Must come after the editor has read the row and before OK; any earlier, the editor would
        // simply open on the other program's value and there would be no conflict.
        support::execOrFail(other, QString::fromLatin1(c.other));
        qobject_cast<QPlainTextEdit*>(dlg->control(CEditProjectOther::IDC_COMMENT))->setPlainText("mine");
        if (*c.message) m_ui.expectMessage(QString::fromLatin1(c.message));
        // Gives the result a known value, so that a 0 after OnClickedOk means the editor stayed
        // open with the typed text still in it.
        dlg->setResult(0);
        dlg->OnClickedOk();
        m_ui.verify();
        EXPECT_EQ(dlg->result(), c.result);
        // For the deleted project the SELECT finds no row and the output is an empty string.
        EXPECT_EQ(cli(QStringLiteral("SELECT project,reportnumber,comment FROM projects WHERE rowid=6")),
                  QString::fromLatin1(c.stored));
        // The projects window is told which columns the editor wrote, and only those.
        if (c.result == platform::IDOK) {
            const ProjectFields f = dlg->fields(ProjectFields{});
            ASSERT_EQ(f.writtenAtOnce.size(), 1u);
            EXPECT_EQ(f.writtenAtOnce.front().first, QStringLiteral("comment"));
        }
    }
    other.Close();
}

TEST_P(ProjectFieldEditorsTest,
       OtherEditorOpenedOnAGoneProjectNamesAnotherUserOnlyAfterItsWrite) {
    // The project deleted between the projects window's listing and the editor's opening, by another copy
    // of the program or by another window of this one.
    const std::unique_ptr<CSqliteDB> otherCopy =
        support::openAsAnotherProgram(app().m_seismicDatabase, QString(), QString::fromLatin1(GetParam()));
    // Unlike the connection in the test above, this one keeps the default of m_countsOwnCommits.
    // Its delete therefore passes for one made by this program, and the message must say "since it
    // was listed" instead of blaming another user.
    CSqliteDB otherWindow(QString::fromLatin1(GetParam()));
    ASSERT_EQ(otherWindow.Open(app().m_seismicDatabase, QString()), 0);
    const struct {
        const char* name;
        CSqliteDB* writer;
        const char* message;
    } cases[] = {
        {"another copy", otherCopy.get(), "Project 40 was deleted by another user; the list is refreshed"},
        {"another window", &otherWindow, "Project 40 was deleted since it was listed; the list is refreshed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Inserted anew in each round, because the round before ended with the project deleted.
        exec(QStringLiteral("INSERT INTO projects (xid,project,projectnumber1) VALUES (40,'Gone','A')"));
        ProjectFields fields;
        fields.rowid = QStringLiteral("40");
        // Stands for the moment the projects window read its list. It has to lie between the
        // insert and the delete, because the editor judges from this mark whether another program
        // has written since.
        fields.listedAt = db::MarkListing(*app().m_mainDb);
        support::execOrFail(*c.writer, QStringLiteral("DELETE FROM projects WHERE rowid=40"));
        m_ui.expectMessage(QString::fromLatin1(c.message));
        m_ui.onModal<CEditProjectOther>([](CEditProjectOther& d) {
            // Nothing was read: nothing OK could write back.
            EXPECT_FALSE(d.okButton()->isEnabled());
            return int(platform::IDCANCEL);
        });
        EXPECT_EQ(projects::RunEditProjectOther(nullptr, app(), fields), int(platform::IDCANCEL));
        m_ui.verify();
    }
    otherWindow.Close();
}

TEST_P(ProjectFieldEditorsTest, OtherEditorKeepsTheStoredProjectionOnACommentOnlyEdit) {
    // HD72 is Hungary's second projection; the country's first one is EOV.
    exec(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (3,1,'HD72')"));
    // Project 6 keeps country 1 but now uses projection 3. An editor that derived the projection
    // from the country would fall back to the first one and write 1 over it, although only the
    // comment was edited.
    exec(QStringLiteral("UPDATE projects SET projection_id=3 WHERE rowid=6"));
    ASSERT_EQ(app().LoadLookupCaches(), 1);
    auto dlg = openOther("6");
    qobject_cast<QPlainTextEdit*>(dlg->control(CEditProjectOther::IDC_COMMENT))->setPlainText("checked");
    dlg->OnClickedOk();
    EXPECT_EQ(dlg->result(), int(platform::IDOK));
    EXPECT_EQ(cli(QStringLiteral("SELECT projection_id,comment FROM projects WHERE rowid=6")),
              QStringLiteral("3|checked"));
    // The values handed back to the projects window must name the stored projection too, or the
    // window could put the wrong one back into the row.
    ProjectFields f = dlg->fields(ProjectFields{});
    EXPECT_EQ(f.projectionId, QStringLiteral("3"));
    EXPECT_EQ(f.projectionName, QStringLiteral("HD72"));
}

TEST_P(ProjectFieldEditorsTest, OtherEditorOkFollowsTheNumberAndANewProjectStoresItsPreset) {
    auto dlg = openOther("6");
    // Shown for real, unlike in the tests that only call methods, because the focus changes and
    // key presses below need an exposed window.
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    auto* number = qobject_cast<QLineEdit*>(dlg->control(CEditProjectOther::IDC_PROJECTNUMBER));
    EXPECT_TRUE(dlg->okButton()->isEnabled());
    number->setFocus();
    number->clear();
    // The focus is moved out of the number field before the button is looked at, so the test makes
    // no claim about its state while the person is still typing.
    dlg->control(CEditProjectOther::IDC_PROJECT)->setFocus();
    EXPECT_FALSE(dlg->okButton()->isEnabled());
    number->setFocus();
    // Typed as key presses so that the input limit takes part: of nine digits the first seven are
    // kept.
    QTest::keyClicks(number, QStringLiteral("123456789"));
    EXPECT_EQ(number->text(), QStringLiteral("1234567"));
    dlg->control(CEditProjectOther::IDC_PROJECT)->setFocus();
    EXPECT_TRUE(dlg->okButton()->isEnabled());
    dlg->hide();

    // A stored empty number opens with OK disabled; a longer stored one shows whole and OK refuses it.
    exec(QStringLiteral("UPDATE projects SET projectnumber2='' WHERE rowid=7"));
    EXPECT_FALSE(openOther("7")->okButton()->isEnabled());
    exec(QStringLiteral("UPDATE projects SET projectnumber2='123456789' WHERE rowid=7"));
    auto longer = openOther("7");
    EXPECT_EQ(longer->controlText(CEditProjectOther::IDC_PROJECTNUMBER), QStringLiteral("123456789"));
    // The refusal is a message and not a disabled button, and the result must still be 0
    // afterwards, which shows that the editor was not closed.
    m_ui.expectMessage(QStringLiteral("Enter no more than 7 characters."));
    longer->OnClickedOk();
    EXPECT_EQ(longer->result(), 0);

    // A new project confirmed untouched stores its preset number.
    exec(QStringLiteral("INSERT INTO projects (xid) VALUES (40)"));
    // The number 42 is passed in the fields and is not in the inserted row. The person changes
    // nothing, yet OK has to store it, so for a new project the preset must count as a difference
    // from the stored row.
    ProjectFields fields;
    fields.rowid = QStringLiteral("40");
    fields.runningNumber = QStringLiteral("42");
    fields.isNew = true;
    m_ui.onModal<CEditProjectOther>([](CEditProjectOther& d) {
        EXPECT_EQ(d.controlText(CEditProjectOther::IDC_PROJECTNUMBER), QStringLiteral("42"));
        d.OnClickedOk();
        return d.result();
    });
    EXPECT_EQ(projects::RunEditProjectOther(nullptr, app(), fields), int(platform::IDOK));
    // Asks for typeof because sqlite3 prints NULL and an empty text alike; "text" shows that the
    // start date is not NULL after OK.
    EXPECT_EQ(cli(QStringLiteral("SELECT projectnumber2, typeof(startDate) FROM projects WHERE rowid=40")),
              QStringLiteral("42|text"));
    EXPECT_EQ(fields.runningNumber, QStringLiteral("42"));
}

TEST_P(ProjectFieldEditorsTest, OtherEditorAfterAFailedReadKeepsOkDisabled) {
    // Renaming the table makes the editor's first read fail while the database itself stays open
    // and usable.
    exec(QStringLiteral("ALTER TABLE projects RENAME TO projects_away"));
    m_ui.expectMessage(QStringLiteral("no such table: projects"));
    auto dlg = openOther("6");
    EXPECT_FALSE(dlg->okButton()->isEnabled());
    // Calling the method directly bypasses the disabled button, so the method must also refuse by
    // itself when there is no row it could compare with.
    dlg->OnClickedOk();
    EXPECT_EQ(dlg->result(), 0);
    exec(QStringLiteral("ALTER TABLE projects_away RENAME TO projects"));
}

TEST_P(ProjectFieldEditorsTest, TheLabelVariantShowsAPickInTheStaticUntilOk) {
    auto dlg = openOther("6");
    pickOne(*this, "Select client!", "OMV", "2");
    dlg->OnClient();
    EXPECT_EQ(dlg->controlText(CEditProjectOther::IDC_CLIENT), QStringLiteral("OMV"));
    // After a pick the id and the visible label are new, but m_client still holds the old name
    // until OK copies it. Code that reads the name from the member before OK gets the old client.
    EXPECT_EQ(dlg->m_client, QStringLiteral("MOL"));
    EXPECT_EQ(dlg->m_clientId, QStringLiteral("2"));
    dlg->OnClickedOk();
    EXPECT_EQ(dlg->m_client, QStringLiteral("OMV"));
    EXPECT_EQ(cli(QStringLiteral("SELECT client_id FROM projects WHERE rowid=6")), QStringLiteral("2"));

    // Clear empties the reference.
    auto again = openOther("6");
    // The picker opens on the current client, and its own OnClear and result are used here so that
    // the real clearing path is tested.
    m_ui.onModal<CSelectOne>([](CSelectOne& picker) {
        EXPECT_EQ(picker.m_value, QStringLiteral("OMV"));
        picker.OnClear();
        return picker.result();
    });
    again->OnClient();
    EXPECT_EQ(again->m_clientId, QString());
    EXPECT_EQ(again->controlText(CEditProjectOther::IDC_CLIENT), QString());
    again->OnClickedOk();
    // quote() tells the two kinds of empty apart: a cleared reference is stored as an empty
    // string, not as NULL.
    EXPECT_EQ(cli(QStringLiteral("SELECT quote(client_id) FROM projects WHERE rowid=6")),
              QStringLiteral("''"));
}

TEST_P(ProjectFieldEditorsTest, DatesOpenOnTodayClearToZeroAndKeepDatesAfter2038) {
    countProjectUpdates();
    auto dlg = openOther("7");
    EXPECT_EQ(dlg->controlText(CEditProjectOther::IDC_STARTDATE), QString());
    // A missing date reaches the picker as time 0. Cancelling must leave the member empty, so that
    // OK later finds nothing to write for it and the column stays NULL.
    m_ui.onModal<CDatum>([](CDatum& picker) {
        EXPECT_EQ(picker.m_caption, QStringLiteral("Date of start:"));
        EXPECT_EQ(picker.m_time, 0);
        return int(platform::IDCANCEL);
    });
    dlg->OnStartDate();
    EXPECT_EQ(dlg->m_startDate, QString());
    // Clearing is different from cancelling: the member becomes "0", although the label looks as
    // empty as it did before. The output of quote() below shows that 0 without quotation marks, so
    // the column holds a number.
    m_ui.onModal<CDatum>([](CDatum& picker) {
        EXPECT_EQ(picker.m_caption, QStringLiteral("Planed deadline:"));
        picker.OnClear();
        return int(platform::IDOK);
    });
    dlg->OnPlanDate();
    EXPECT_EQ(dlg->m_planDate, QStringLiteral("0"));
    EXPECT_EQ(dlg->controlText(CEditProjectOther::IDC_PLANDATE), QString());
    dlg->OnClickedOk();
    // A cleared date is stored as "0"; one the person left keeps what is stored.
    EXPECT_EQ(cli(QStringLiteral("SELECT quote(startDate), quote(planDate) FROM projects WHERE rowid=7")),
              QStringLiteral("NULL|0"));

    // This value is larger than 2147483647, the greatest signed 32-bit number, which is reached in
    // January 2038. Anything that narrowed the time to 32 bits would show another date or hand the
    // picker another number.
    exec(QStringLiteral("UPDATE projects SET endDate=2200000000 WHERE rowid=6"));
    // The OK on project 7 and the UPDATE just above were both counted, so the table is emptied
    // before the edit that is to be measured.
    exec(QStringLiteral("DELETE FROM writes"));
    auto late = openOther("6");
    EXPECT_EQ(late->controlText(CEditProjectOther::IDC_ENDDATE), QStringLiteral("2039.09.19"));
    m_ui.onModal<CDatum>([](CDatum& picker) {
        EXPECT_EQ(picker.m_caption, QStringLiteral("Finished:"));
        EXPECT_EQ(picker.m_time, 2200000000LL);
        return int(platform::IDOK);
    });
    late->OnEndDate();
    qobject_cast<QPlainTextEdit*>(late->control(CEditProjectOther::IDC_COMMENT))->setPlainText("later");
    late->OnClickedOk();
    // The comment accounts for the one UPDATE; confirming the unchanged end date must neither add
    // another nor alter the stored number.
    EXPECT_EQ(writes(), QStringLiteral("1"));
    EXPECT_EQ(cli(QStringLiteral("SELECT endDate FROM projects WHERE rowid=6")),
              QStringLiteral("2200000000"));
}

TEST_P(ProjectFieldEditorsTest, OtherProcessorsLeaveOutTheLeaderAndAreWrittenByThePicker) {
    // Project 1: leader Geo (1) is also linked, beside Kovács and Nagy.
    auto dlg = openOther("1");
    // Three processors are linked, but the leader is left out of the combo box, which leaves two.
    EXPECT_EQ(dlg->processorsCombo()->count(), 2);
    EXPECT_EQ(dlg->processorsCombo()->currentText(), QStringLiteral("Kovács"));
    // The picker gets the leader's name as the value to exclude, so the leader is missing from its
    // linked list. OK then stores that list, and the leader's own link disappears: processors 1, 2
    // and 3 become 2 and 3.
    m_ui.onModal<CSelectMore>([](CSelectMore& more) {
        EXPECT_EQ(more.m_caption, QStringLiteral("Select processors!"));
        EXPECT_EQ(more.m_excludedValue, QStringLiteral("Geo"));
        more.OnInitDialog();
        QStringList linked;
        for (int r = 0; r < more.linkedList()->GetItemCount(); ++r)
            linked.append(more.linkedList()->GetCellText(r, 0));
        EXPECT_FALSE(linked.contains(QStringLiteral("Geo")));
        more.OnOK();
        return more.result();
    });
    dlg->OnMoreProcessors();
    // The inner query sorts the ids before they are joined, so the text compared does not depend
    // on the order in which the links were written.
    EXPECT_EQ(
        q(QStringLiteral("SELECT group_concat(processor_id) FROM (SELECT processor_id FROM ppLink WHERE "
                         "project_id=1 ORDER BY processor_id)")),
        QStringLiteral("2,3"));
    // Cancel later keeps what the picker wrote.
    m_ui.onModal<CSelectMore>([](CSelectMore&) { return int(platform::IDCANCEL); });
    dlg->OnMoreProcessors();
    dlg->reject();
    EXPECT_EQ(dlg->result(), int(platform::IDCANCEL));
    EXPECT_EQ(q(QStringLiteral("SELECT count() FROM ppLink WHERE project_id=1")), QStringLiteral("2"));
    EXPECT_EQ(dlg->processorsCombo()->count(), 2);
}

TEST_P(ProjectFieldEditorsTest, OtherListingNamesEveryFieldAndReadsTheReportNumberByItsDigits) {
    // The new processor is added after SetUp filled the caches, which is why they are loaded once
    // more before the editor opens.
    exec(QStringLiteral("INSERT INTO processors (xid,processor) VALUES (4,'Szabó')"));
    exec(QStringLiteral("INSERT INTO ppLink (project_id,processor_id) VALUES (1,4)"));
    // The slash cannot be part of a file name, so the listing of "A/B" is looked for under A_B_
    // below. The report number starts with digits and ends with a letter, to test how it is turned
    // into a number.
    exec(QStringLiteral("UPDATE projects SET project='A/B', reportnumber='12a', projectnumber1='A', "
                        "comment='note' WHERE rowid=1"));
    ASSERT_EQ(app().LoadLookupCaches(), 1);
    auto dlg = openOther("1");
    EXPECT_EQ(listing(QStringLiteral("A_B_*.txt"), [&] { dlg->OnListProject(); }),
              golden("other_listing.txt"));

    // This text is put in the control and never saved, so the 0 expected below also shows that the
    // listing uses what the editor displays and not the stored "12a". A text without digits counts
    // as 0.
    qobject_cast<QLineEdit*>(dlg->control(CEditProjectOther::IDC_REPORTNUMBER))
        ->setText(QStringLiteral("abc"));
    const QString text = listing(QStringLiteral("A_B_*.txt"), [&] { dlg->OnListProject(); });
    EXPECT_TRUE(text.contains(QStringLiteral("report number:             0\r\n"))) << text.toStdString();
}

// ----- the VSP editor

TEST_P(ProjectFieldEditorsTest, VspEditorWithoutLinksShowsNoAcquisitionAndKeepsTheProjectsProjection) {
    auto dlg = openVsp();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("VSP-1 VSP processing project"));
    EXPECT_EQ(dlg->vspCombo()->count(), 0);
    EXPECT_EQ(dlg->offsetList()->GetItemCount(), 0);
    for (const int id : {CEditProjectVSP::IDC_VSPTYPE, CEditProjectVSP::IDC_WELLNAME,
                         CEditProjectVSP::IDC_EASTING_TOP, CEditProjectVSP::IDC_WELLPROJECTION})
        EXPECT_EQ(dlg->controlText(id), QString()) << id;
    // With no acquisition there is no well to take a projection from, so the project's own one
    // remains in force, and it must also be what fields() returns after OK.
    EXPECT_EQ(dlg->m_projection, QStringLiteral("GK"));
    // The labels that open the comment editors are disabled because there is no acquisition or
    // well row to write a comment to.
    EXPECT_FALSE(dlg->control(CEditProjectVSP::IDC_LABEL_ACQUISITION_COMMENT)->isEnabled());
    EXPECT_FALSE(dlg->control(CEditProjectVSP::IDC_LABEL_WELL_COMMENT)->isEnabled());
    EXPECT_EQ(dlg->controlText(CEditProjectVSP::IDC_DESCRIPTION), QStringLiteral("VSP kind"));
    dlg->OnClickedOk();
    const ProjectFields f = dlg->fields(ProjectFields{});
    EXPECT_EQ(f.projectionName, QStringLiteral("GK"));
    EXPECT_EQ(f.projectionId, QStringLiteral("2"));
}

TEST_P(ProjectFieldEditorsTest, UnderTheRealLoopTheVspEditorRunsOnAfterItsAcquisitionsPickerWithWhatWasTyped) {
    link("5", "21");
    auto dlg = openVsp();
    auto* report = qobject_cast<QLineEdit*>(dlg->control(CEditProjectVSP::IDC_REPORTNUMBER));
    ASSERT_NE(report, nullptr);
    // Here the editor and the picker run in real nested event loops instead of being answered by
    // m_ui. The steps queued below run later, inside loop.run, so the objects their lambdas
    // capture by reference must live until it returns.
    support::RealModalLoop loop;
    using Loop = support::RealModalLoop;
    loop.step(QStringLiteral("type a report number"), Loop::is(dlg.get()),
              [&](QWidget*) { report->setText(QStringLiteral("77")); });
    // The acquisitions picker opened, closed and opened again.
    for (int time = 1; time <= 2; ++time)
        loop.step(QStringLiteral("VSP name:"), Loop::is(dlg.get()), [&](QWidget*) { dlg->OnSelectVspAcquisitions(); })
            .step(QStringLiteral("Cancel in the picker"), Loop::ofClass<CSelectAVSP>(),
                  [](QWidget* picker) { qobject_cast<QDialog*>(picker)->done(platform::IDCANCEL); });
    // Reached after the picker has been opened and cancelled twice. The editor must still be open,
    // with the typed report number not overwritten from its member and the linked acquisition
    // still listed.
    loop.step(QStringLiteral("Cancel in the editor"), Loop::is(dlg.get()), [&](QWidget*) {
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(report->text(), QStringLiteral("77"));
        EXPECT_EQ(dlg->vspCombo()->count(), 1);
        dlg->done(platform::IDCANCEL);
    });
    EXPECT_EQ(loop.run(*dlg), int(platform::IDCANCEL));
    // Makes sure that neither the picker nor the editor is left behind as a modal window, which
    // would block the rest of the program.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_P(ProjectFieldEditorsTest, VspEditorShowsEachLinkedAcquisitionWithItsWellAndOffsets) {
    link("5", "21");
    link("5", "22");
    auto dlg = openVsp();
    ASSERT_EQ(dlg->vspCombo()->count(), 2);
    EXPECT_EQ(dlg->vspCombo()->currentIndex(), 0);
    // The expected texts come from acquisition 21 and well 31 as seeded. The source is expected to
    // be empty although the row has a source_id, and the bottom easting is empty because it is
    // stored as 0.
    const std::pair<int, const char*> first[] = {
        {CEditProjectVSP::IDC_VSPTYPE, "walk away"},
        {CEditProjectVSP::IDC_SOURCE, ""},
        {CEditProjectVSP::IDC_OFFSET, "120"},
        {CEditProjectVSP::IDC_LOWERDEPTH, "1500"},
        {CEditProjectVSP::IDC_UPPERDEPTH, "100"},
        {CEditProjectVSP::IDC_STEP, "15"},
        {CEditProjectVSP::IDC_WELLNAME, "W-1"},
        {CEditProjectVSP::IDC_WELLPROJECTION, "EOV"},
        {CEditProjectVSP::IDC_EASTING_TOP, "123.4"},
        {CEditProjectVSP::IDC_NORTHING_TOP, "567.9"},
        {CEditProjectVSP::IDC_EASTING_BOTTOM, ""},
        {CEditProjectVSP::IDC_NORTHING_BOTTOM, "1.0"},
        {CEditProjectVSP::IDC_ACQUISITION_COMMENT, "first acq"},
        {CEditProjectVSP::IDC_WELL_COMMENT, "well note"},
    };
    for (const auto& [id, text] : first)
        EXPECT_EQ(dlg->controlText(id), QString::fromUtf8(text)) << id;
    // A well's projection takes the place of the project's while its acquisition is shown: EOV
    // here instead of GK. Further down, the acquisition without a well must bring GK back, so the
    // project's own value has to be remembered.
    EXPECT_EQ(dlg->m_projection, QStringLiteral("EOV"));
    ASSERT_EQ(dlg->offsetList()->GetItemCount(), 2);
    // Column 1 is a running number that starts at 1 within the acquisition shown, so the second
    // row has 2, and the list of the next acquisition starts at 1 again.
    EXPECT_EQ(dlg->offsetList()->GetCellText(1, 1), QStringLiteral("2"));
    EXPECT_EQ(dlg->offsetList()->GetCellText(1, 2), QStringLiteral("1001.5"));

    // The second has no well: the well fields empty and its comment cannot be written.
    dlg->vspCombo()->setCurrentIndex(1);
    EXPECT_EQ(dlg->controlText(CEditProjectVSP::IDC_VSPTYPE), QStringLiteral("zero offset"));
    EXPECT_EQ(dlg->controlText(CEditProjectVSP::IDC_SOURCE), QStringLiteral("vibrator"));
    EXPECT_EQ(dlg->controlText(CEditProjectVSP::IDC_WELLNAME), QString());
    EXPECT_EQ(dlg->controlText(CEditProjectVSP::IDC_EASTING_TOP), QString());
    EXPECT_EQ(dlg->controlText(CEditProjectVSP::IDC_WELL_COMMENT), QString());
    EXPECT_FALSE(dlg->control(CEditProjectVSP::IDC_LABEL_WELL_COMMENT)->isEnabled());
    EXPECT_TRUE(dlg->control(CEditProjectVSP::IDC_LABEL_ACQUISITION_COMMENT)->isEnabled());
    EXPECT_EQ(dlg->m_projection, QStringLiteral("GK"));
    ASSERT_EQ(dlg->offsetList()->GetItemCount(), 1);
    EXPECT_EQ(dlg->offsetList()->GetCellText(0, 1), QStringLiteral("1"));
    EXPECT_EQ(dlg->offsetList()->GetCellText(0, 3), QStringLiteral("4000.0"));
}

TEST_P(ProjectFieldEditorsTest, VspAcquisitionsOfOneNameKeepTheirOwnDataAndComments) {
    link("5", "23");
    link("5", "24");
    auto dlg = openVsp();
    // Acquisition 23 comes first, with offset 7. After the switch to the second entry of the same
    // name the offset must be 8, so the entry has to lead to its row by position or id.
    EXPECT_EQ(dlg->controlText(CEditProjectVSP::IDC_OFFSET), QStringLiteral("7"));
    m_ui.onModal<CComment>([](CComment& c) {
        EXPECT_EQ(c.m_caption, QStringLiteral("Comment on VSP-1 VSP acquisition project"));
        EXPECT_EQ(c.m_comment, QStringLiteral("one"));
        c.m_comment = QStringLiteral("it's one");
        return int(platform::IDOK);
    });
    // Writes the comment to the acquisition's row at once, without waiting for OK in the editor.
    dlg->OnAcquisitionComment();
    dlg->vspCombo()->setCurrentIndex(1);
    EXPECT_EQ(dlg->controlText(CEditProjectVSP::IDC_OFFSET), QStringLiteral("8"));
    EXPECT_EQ(dlg->controlText(CEditProjectVSP::IDC_ACQUISITION_COMMENT), QStringLiteral("two"));
    m_ui.onModal<CComment>([](CComment& c) {
        c.m_comment = QStringLiteral("it's two");
        return int(platform::IDOK);
    });
    dlg->OnAcquisitionComment();
    // Both comments contain an apostrophe, which would break an UPDATE that pasted the text in
    // unescaped, and each must have reached its own row.
    EXPECT_EQ(
        cli(QStringLiteral("SELECT group_concat(comment,'/') FROM (SELECT comment FROM avsp WHERE rowid IN "
                           "(23,24) ORDER BY rowid)")),
        QStringLiteral("it's one/it's two"));

    // A refused update puts the old text back.
    exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON avsp BEGIN SELECT raise(ABORT,'no comment'); END"));
    m_ui.onModal<CComment>([](CComment& c) {
        c.m_comment = QStringLiteral("lost");
        return int(platform::IDOK);
    });
    // The text passed to raise() in the trigger is what the person gets to see, so the database's
    // own error message has to be handed on unchanged.
    m_ui.expectMessage(QStringLiteral("no comment"));
    dlg->OnAcquisitionComment();
    // The member and the control are checked separately: if one kept "lost" while the other went
    // back, the editor would show or later use a comment that was never stored.
    EXPECT_EQ(dlg->m_acquisitionComment, QStringLiteral("it's two"));
    EXPECT_EQ(dlg->controlText(CEditProjectVSP::IDC_ACQUISITION_COMMENT), QStringLiteral("it's two"));
}

TEST_P(ProjectFieldEditorsTest, VspWellCommentIsWrittenAtOnceAndThePickerReloadsTheAcquisitions) {
    link("5", "22");
    auto dlg = openVsp();
    EXPECT_EQ(dlg->controlText(CEditProjectVSP::IDC_WELLNAME), QString());
    m_ui.onModal<CSelectAVSP>([](CSelectAVSP& picker) {
        EXPECT_EQ(picker.windowTitle(),
                  QStringLiteral("Select VSP acqusitions for VSP-1 processing project!"));
        EXPECT_EQ(picker.m_projectId, QStringLiteral("5"));
        picker.linkedList()->selectAll();
        picker.MoveToAvailable();
        // Sets the selection of each row explicitly, on or off, so that acquisition 21 is the one
        // moved even if moving 22 over left it selected.
        for (int r = 0; r < picker.availableList()->GetItemCount(); ++r)
            picker.availableList()->SetItemSelected(r, picker.availableList()->GetCellText(r, 0) == "21");
        picker.MoveToLinked();
        picker.OnOkButton();
        return picker.result();
    });
    dlg->OnSelectVspAcquisitions();
    // The editor reads its links again once the picker has closed with OK: acquisition 22 is gone,
    // and 21 is shown together with its well.
    ASSERT_EQ(dlg->vspCombo()->count(), 1);
    EXPECT_EQ(dlg->vspCombo()->currentText(), QStringLiteral("VA"));
    EXPECT_EQ(dlg->controlText(CEditProjectVSP::IDC_WELLNAME), QStringLiteral("W-1"));
    m_ui.onModal<CComment>([](CComment& c) {
        EXPECT_EQ(c.m_caption, QStringLiteral("Comment on W-1 well"));
        c.m_comment = QStringLiteral("the well's note");
        return int(platform::IDOK);
    });
    // The comment belongs to the well and not to the project, so it goes straight to the wells
    // table, where another acquisition of the same well would find it too.
    dlg->OnWellComment();
    EXPECT_EQ(cli(QStringLiteral("SELECT comment FROM wells WHERE rowid=31")),
              QStringLiteral("the well's note"));
    // OK and Cancel write nothing of the project.
    countProjectUpdates();
    // The trigger was created after the comment edits, so it measures OK alone. This editor leaves
    // writing the project row to the window that opened it, which takes the values from fields().
    dlg->OnClickedOk();
    EXPECT_EQ(dlg->result(), int(platform::IDOK));
    EXPECT_EQ(writes(), QStringLiteral("0"));
}

TEST_P(ProjectFieldEditorsTest, TheRefreshVariantShowsTheMembersAgainAfterAPick) {
    auto dlg = openVsp();
    qobject_cast<QLineEdit*>(dlg->control(CEditProjectVSP::IDC_PROJECT))->setText(QStringLiteral("typed"));
    pickOne(*this, "Select client!", "OMV", "2");
    dlg->OnClient();
    // The refresh after a pick fills the controls from the members, so a name typed but not yet
    // taken over into its member is replaced by the old one. CEditProjectOther behaves
    // differently: there the label changes and m_client waits for OK.
    EXPECT_EQ(dlg->controlText(CEditProjectVSP::IDC_PROJECT), QStringLiteral("VSP-1"));
    EXPECT_EQ(dlg->m_client, QStringLiteral("OMV"));
    EXPECT_EQ(dlg->controlText(CEditProjectVSP::IDC_CLIENT), QStringLiteral("OMV"));
    // The country picker leaves the projection alone.
    pickOne(*this, "Select country!", "Hungary", "1");
    dlg->OnCountry();
    EXPECT_EQ(dlg->m_country, QStringLiteral("Hungary"));
    EXPECT_EQ(dlg->m_projection, QStringLiteral("GK"));
    m_ui.onModal<CComment>([](CComment& c) {
        EXPECT_EQ(c.m_caption, QStringLiteral("Comment on VSP-1 VSP processing project"));
        c.m_comment = QStringLiteral("held");
        return int(platform::IDOK);
    });
    dlg->OnComment();
    EXPECT_EQ(dlg->controlText(CEditProjectVSP::IDC_COMMENT), QStringLiteral("held"));
    // The project's comment is merely held in the editor, in contrast to the comments on the
    // acquisition and the well, which are written at once.
    EXPECT_EQ(q(QStringLiteral("SELECT comment FROM projects WHERE rowid=5")), QString());
}

TEST_P(ProjectFieldEditorsTest, VspListingNamesTheProjectItsProcessorsAndTheWell) {
    // The processors and the acquisition are linked before the editor opens, so that the listing
    // has both to name.
    exec(QStringLiteral("INSERT INTO ppLink (project_id,processor_id) VALUES (5,1),(5,3)"));
    link("5", "21");
    auto dlg = openVsp();
    EXPECT_EQ(listing(QStringLiteral("VSP-1_*.txt"), [&] { dlg->OnListProject(); }),
              golden("vsp_listing.txt"));
}

// ----- registration in the editor table

TEST_P(ProjectFieldEditorsTest, TheProjectsWindowInsertsAndUpdatesThroughTheRegisteredEditors) {
    // Enters the editors in the table that the window's insert and update commands use, before the
    // window opens; the insert command is expected to be enabled afterwards. TearDown empties the
    // table again.
    projects::registerProjects();
    auto window = openWindow();
    ASSERT_TRUE(window->commandAction(CTableProjects::ID_EDIT_INSERT)->isEnabled());
    m_ui.onModal<CEditProjectOther>([](CEditProjectOther& d) {
        EXPECT_EQ(d.controlText(CEditProjectOther::IDC_PROJECTNUMBER), QStringLiteral("112"));
        qobject_cast<QLineEdit*>(d.control(CEditProjectOther::IDC_PROJECT))->setText(QStringLiteral("Fresh"));
        d.OnClickedOk();
        return d.result();
    });
    const int before = window->list()->GetItemCount();
    EXPECT_TRUE(window->runCommand(CTableProjects::ID_EDIT_INSERT));
    EXPECT_EQ(window->list()->GetItemCount(), before + 1);
    // SQLite normally gives a new row a rowid one above the largest, so the highest one belongs to
    // the project just inserted.
    EXPECT_EQ(
        cli(QStringLiteral("SELECT project, projectnumber2 FROM projects WHERE rowid=(SELECT max(rowid) FROM "
                           "projects)")),
        QStringLiteral("Fresh|112"));

    // A 'V' project opens the VSP editor; its projection comes back with the well shown.
    link("5", "21");
    window->list()->clearSelection();
    for (int r = 0; r < window->list()->GetItemCount(); ++r)
        window->list()->SetItemSelected(r, window->list()->GetCellText(r, projects::PC_ROWID) == "5");
    // Acquisition 21 was linked just before, so the editor opens with its well's projection
    // instead of the one stored in the project.
    m_ui.onModal<CEditProjectVSP>([](CEditProjectVSP& d) {
        EXPECT_EQ(d.m_projection, QStringLiteral("EOV"));
        d.OnClickedOk();
        return d.result();
    });
    EXPECT_TRUE(window->runCommand(CTableProjects::ID_EDIT_UPDATE));
    // The VSP editor does not write the project itself. The window does so after OK with the
    // values it gets back, so the well's projection, EOV with id 1, replaces the project's former
    // GK with id 2.
    EXPECT_EQ(cli(QStringLiteral("SELECT projection_id FROM projects WHERE rowid=5")), QStringLiteral("1"));
    // Another code goes to the other-type editor.
    for (int r = 0; r < window->list()->GetItemCount(); ++r)
        window->list()->SetItemSelected(r, window->list()->GetCellText(r, projects::PC_ROWID) == "6");
    window->list()->clearSelection();
    for (int r = 0; r < window->list()->GetItemCount(); ++r)
        if (window->list()->GetCellText(r, projects::PC_ROWID) == "6")
            window->list()->SetItemSelected(r, true);
    m_ui.onModal<CEditProjectOther>([](CEditProjectOther& d) {
        EXPECT_EQ(d.m_rowid, QStringLiteral("6"));
        return int(platform::IDCANCEL);
    });
    // The command counts as run even though the editor was cancelled.
    EXPECT_TRUE(window->runCommand(CTableProjects::ID_EDIT_UPDATE));
}

// Supplies the parameter that the tests pass to CSqliteDB through GetParam, so the whole set runs
// against both libraries. Without an instantiation the TEST_P bodies would compile but not run.
INSTANTIATE_ON_BOTH_LIBRARIES(ProjectFieldEditorsTest);

} // namespace
