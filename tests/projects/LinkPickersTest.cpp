/*
 * Tests the two dialogs that link swathes or VSP acquisitions to a project, and the command that
 * imports SPS files into a 2D project. A picker reads its linked and available lists when it is
 * initialised; moves change only these lists, and OK replaces the stored links in one step that is
 * undone as a whole if an insert fails. The tests therefore compare the lists after moves and the
 * link tables after OK. The import is replaced by a function that records the fields it is given.
 */
#include "ProjectsFixture.h"

#include "app/EditorRequests.h"
#include "app/Windows.h"
#include "controls/ColorStatic.h"
#include "projects/EditProject2D.h"
#include "projects/SelectAVSP.h"
#include "projects/SelectSwathes.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using projectstest::ProjectsTest;

namespace {

// The seeded 3D projects 3 and 4 with their swath links, a second acquisition project of the name "Acq A"
// holding a swath 1 too, a link to a swath that is gone, and VSP acquisitions of which two share a
// name and one has none.
class LinkPickersTest : public ProjectsTest {
protected:
    void SetUp() override {
        ProjectsTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function. Without this check the
        // statements below would run on a database that may not be open.
        if (HasFatalFailure()) return;
        exec(QStringLiteral("INSERT INTO aprojects3D (xid,project,year) VALUES (8,'Acq A',2010)"));
        exec(QStringLiteral("UPDATE aprojects3D SET year=2008 WHERE rowid=5"));
        // Swathes are numbered; the list sorts them as numbers.
        exec(QStringLiteral("UPDATE swathes SET swath=substr(swath,2)"));
        // Has to follow the UPDATE above, which cuts the first character off each swath and would
        // turn this '1' into an empty name. Swath 10 is there to show number order, as text it
        // would come before 2.
        exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath) VALUES (4,8,'1'),(5,7,'10')"));
        // Swath 99 has no row of its own, so this link leads nowhere.
        exec(QStringLiteral("INSERT INTO link3Dpps (project_id,swath_id) VALUES (3,99)"));
        exec(QStringLiteral("INSERT INTO avsp (xid,vsp_name,year) VALUES (9,'V9',2001),(10,'V10',2002),"
                            "(11,'Same',2003),(12,'Same',2004),(13,'',2005)"));
        // Acquisition 11 is one of the two named Same, and 77 does not exist.
        exec(QStringLiteral("INSERT INTO ppLinkVSP (project_id,avsp_id) VALUES (5,11),(5,77)"));
    }
    void TearDown() override {
        app::Windows::reset();
        ProjectsTest::TearDown();
    }

    static QStringList cells(const CListCtrlEx& list, int column) {
        QStringList out;
        for (int r = 0; r < list.GetItemCount(); ++r)
            out.append(list.GetCellText(r, column));
        return out;
    }
    // Gives each row as one string with all its columns, hidden ones included. A swath row reads
    // project|year|swath|rowid, so two swathes that look alike on screen still differ at the end.
    static QStringList rows(const CListCtrlEx& list) {
        QStringList out;
        for (int r = 0; r < list.GetItemCount(); ++r) {
            QStringList row;
            for (int c = 0; c < list.GetColumnCount(); ++c)
                row.append(list.GetCellText(r, c));
            out.append(row.join(QLatin1Char('|')));
        }
        return out;
    }
    // Replaces the current selection by the rows whose cell text is in values. A value that
    // matches no row is passed over silently, so the callers check the lists after the move.
    static void selectByCell(CListCtrlEx& list, int column, const QStringList& values) {
        list.clearSelection();
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (values.contains(list.GetCellText(r, column))) list.SetItemSelected(r, true);
    }
    // Caption and project id are set before OnInitDialog, because that call reads them to title
    // the window and fill both lists.
    template <class Picker> std::unique_ptr<Picker> open(const char* projectId) {
        auto picker = std::make_unique<Picker>(app());
        picker->m_caption = QStringLiteral("caption");
        picker->m_projectId = QString::fromLatin1(projectId);
        picker->OnInitDialog();
        return picker;
    }
    // The inner query sorts the ids before they are joined, so the result does not depend on the
    // order of insertion. A project without links yields an empty string.
    QString links(const char* table, const char* column, const char* projectId) {
        return projectstest::dump(
            db(), QStringLiteral("SELECT group_concat(%2) FROM (SELECT %2 FROM %1 WHERE "
                                 "project_id=%3 ORDER BY %2)")
                      .arg(QLatin1String(table), QLatin1String(column), QLatin1String(projectId)));
    }
};

TEST_P(LinkPickersTest, SwathListsKeepGoneSwathesOutAndTellSameNamedSwathesApartByRowid) {
    struct Case {
        const char* project;
        QStringList linked;
        QStringList available;
    };
    // Project 3 links the gone swath 99, and it shows in neither list. Rows sort by project name
    // and then by swath number, with the year coming after the swath: swath 1 of 2010 stands
    // before swath 3 of 2008, and 10 after 2. Project 11 has no links and is offered all five.
    const Case cases[] = {
        {"3", {"Acq A|2008|1|1", "Acq A|2008|3|3", "Acq B||2|2"}, {"Acq A|2010|1|4", "Acq B||10|5"}},
        {"4", {"Acq B||2|2"}, {"Acq A|2008|1|1", "Acq A|2010|1|4", "Acq A|2008|3|3", "Acq B||10|5"}},
        {"11", {}, {"Acq A|2008|1|1", "Acq A|2010|1|4", "Acq A|2008|3|3", "Acq B||2|2", "Acq B||10|5"}},
    };
    for (const Case& c : cases) {
        auto picker = open<CSelectSwathes>(c.project);
        EXPECT_EQ(rows(*picker->linkedList()), c.linked) << c.project;
        EXPECT_EQ(rows(*picker->availableList()), c.available) << c.project;
    }
    auto picker = open<CSelectSwathes>("3");
    EXPECT_EQ(picker->objectName(), QStringLiteral("33173"));
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("caption"));
    QStringList headings;
    for (int c = 0; c < picker->linkedList()->GetColumnCount(); ++c)
        headings.append(picker->linkedList()->GetColumnHeading(c));
    EXPECT_EQ(headings, QStringList({"project", "year", "swath", ""}));
    EXPECT_TRUE(picker->linkedList()->isColumnHidden(CSelectSwathes::SC_ROWID));
    EXPECT_EQ(picker->availableList()->m_sortable, 0);

    // The second "Acq A" swath 1 joins the first one; the gone swath is dropped by OK.
    picker->availableList()->selectAll();
    picker->MoveToLinked();
    EXPECT_EQ(picker->availableList()->GetItemCount(), 0);
    // Moved rows are sorted in, not appended: swath 4 lands beside swath 1, whose project name and
    // number it shares.
    EXPECT_EQ(cells(*picker->linkedList(), CSelectSwathes::SC_ROWID), QStringList({"1", "4", "3", "2", "5"}));
    picker->OnOkButton();
    EXPECT_EQ(picker->result(), int(platform::IDOK));
    // OK stores what the list holds, so 99 is gone from the table although nobody removed it by
    // hand.
    EXPECT_EQ(links("link3Dpps", "swath_id", "3"), QStringLiteral("1,2,3,4,5"));
    // Swath 2 is linked to both projects. Saving project 3 must leave the link of project 4 alone.
    EXPECT_EQ(links("link3Dpps", "swath_id", "4"), QStringLiteral("2"));
}

TEST_P(LinkPickersTest, SwathOkWithAnEmptyListDeletesEveryLinkAndAFailingInsertKeepsTheOldLinks) {
    // Refuses swath 4 alone, so the other inserts of the same OK can succeed before or after it
    // and still have to be undone.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON link3Dpps WHEN new.swath_id=4 BEGIN "
                        "SELECT raise(ABORT,'insert refused'); END"));
    auto picker = open<CSelectSwathes>("3");
    selectByCell(*picker->linkedList(), CSelectSwathes::SC_ROWID, {"2"});
    picker->MoveToAvailable();
    EXPECT_EQ(cells(*picker->availableList(), CSelectSwathes::SC_ROWID), QStringList({"4", "2", "5"}));
    // Swath 2 out, swath 4 in: the refused insert comes after the delete, which goes back with it.
    selectByCell(*picker->availableList(), CSelectSwathes::SC_ROWID, {"4"});
    picker->MoveToLinked();
    m_ui.expectMessage(QStringLiteral("insert refused"));
    picker->OnOkButton();
    EXPECT_EQ(picker->result(), 0);
    // Even the dead link 99 is back, which shows that the old rows were restored and not written
    // again from the list.
    EXPECT_EQ(links("link3Dpps", "swath_id", "3"), QStringLiteral("1,2,3,99"));
    // The person's choice of 1, 3 and 4 stays in the dialog, which remains open for another try.
    EXPECT_EQ(picker->linkedList()->GetItemCount(), 3);

    // With an empty list there is nothing to insert, so the trigger does not fire and only the
    // delete takes effect.
    picker->linkedList()->selectAll();
    picker->MoveToAvailable();
    picker->OnOkButton();
    EXPECT_EQ(picker->result(), int(platform::IDOK));
    EXPECT_EQ(links("link3Dpps", "swath_id", "3"), QString());
    EXPECT_EQ(links("link3Dpps", "swath_id", "4"), QStringLiteral("2"));
}

TEST_P(LinkPickersTest, SwathButtonsFollowTheFocusAndTheSearchFindsByProject) {
    auto picker = open<CSelectSwathes>("4");
    picker->show();
    // Keyboard focus, on which the buttons depend, is given only to a window that is really on
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
    picker->linkedList()->setFocus();
    EXPECT_TRUE(picker->toAvailableButton()->isEnabled());
    EXPECT_FALSE(picker->toLinkedButton()->isEnabled());
    EXPECT_FALSE(picker->searchEdit()->isEnabled());
    picker->availableList()->setFocus();
    EXPECT_FALSE(picker->toAvailableButton()->isEnabled());
    EXPECT_TRUE(picker->toLinkedButton()->isEnabled());
    EXPECT_TRUE(picker->searchEdit()->isEnabled());

    picker->searchEdit()->setText(QStringLiteral("Acq A"));
    // Three available rows belong to a project of that name; the search selects the first of them
    // and no more.
    EXPECT_EQ(picker->availableList()->GetSelectedRows(), std::vector<int>({0}));
    EXPECT_EQ(picker->m_searchText, QStringLiteral("Acq A"));
    // Tab out of the search goes on in the available list.
    picker->searchEdit()->setFocus();
    QTest::keyClick(picker->searchEdit(), Qt::Key_Tab);
    EXPECT_TRUE(picker->availableList()->hasFocus());
    picker->hide();
}

TEST_P(LinkPickersTest, VspListsSortByNameAndAMoveSortsByTheRowidAsText) {
    auto picker = open<CSelectAVSP>("5");
    QStringList headings;
    for (int c = 0; c < picker->availableList()->GetColumnCount(); ++c)
        headings.append(picker->availableList()->GetColumnHeading(c));
    EXPECT_EQ(headings, QStringList({"rowid", "VSP", "year"}));
    EXPECT_EQ(picker->availableList()->m_sortable, 1);
    EXPECT_EQ(picker->availableList()->m_keepSorted, 1);
    EXPECT_EQ(picker->linkedList()->m_sortable, 0);
    // The gone acquisition 77 shows by its id; the second "Same" is offered beside the linked one.
    EXPECT_EQ(rows(*picker->linkedList()), QStringList({"77||", "11|Same|2003"}));
    // Names sort as text here, unlike the swath numbers: the empty name comes first and V10 before
    // V9.
    EXPECT_EQ(rows(*picker->availableList()),
              QStringList({"13||2005", "12|Same|2004", "10|V10|2002", "9|V9|2001"}));

    selectByCell(*picker->availableList(), CSelectAVSP::VC_ROWID, {"9", "10", "12", "13"});
    picker->MoveToLinked();
    // After a move the order is that of the rowid as text, which puts 9 behind 77. The names no
    // longer matter.
    EXPECT_EQ(cells(*picker->linkedList(), CSelectAVSP::VC_ROWID),
              QStringList({"10", "11", "12", "13", "77", "9"}));
    selectByCell(*picker->linkedList(), CSelectAVSP::VC_ROWID, {"9"});
    picker->MoveToAvailable();
    selectByCell(*picker->availableList(), CSelectAVSP::VC_ROWID, {"9"});
    picker->MoveToLinked();

    // The search looks at the name; a click on its label goes on in the available list.
    selectByCell(*picker->linkedList(), CSelectAVSP::VC_ROWID, {"10", "9"});
    picker->MoveToAvailable();
    picker->searchEdit()->setText(QStringLiteral("V9"));
    EXPECT_EQ(cells(*picker->availableList(), CSelectAVSP::VC_ROWID), QStringList({"10", "9"}));
    // The search must pick V9 in row 1 and not V10, which stands before it.
    EXPECT_EQ(picker->availableList()->GetSelectedRows(), std::vector<int>({1}));
    picker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
    // The focus is put in the other list first, so the click on the label has something to change.
    picker->linkedList()->setFocus();
    QTest::mouseClick(picker->searchLabel(), Qt::LeftButton);
    EXPECT_TRUE(picker->availableList()->hasFocus());
    picker->hide();

    // The empty-named acquisition is linked; the gone one is not.
    picker->OnOkButton();
    EXPECT_EQ(picker->result(), int(platform::IDOK));
    // Acquisitions 9 and 10 were moved back out before OK, so 11, 12 and 13 remain.
    EXPECT_EQ(links("ppLinkVSP", "avsp_id", "5"), QStringLiteral("11,12,13"));
}

TEST_P(LinkPickersTest, VspOkRollsBackAFailingInsert) {
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ppLinkVSP WHEN new.avsp_id=12 BEGIN "
                        "SELECT raise(ABORT,'vsp refused'); END"));
    auto picker = open<CSelectAVSP>("5");
    selectByCell(*picker->availableList(), CSelectAVSP::VC_ROWID, {"12"});
    picker->MoveToLinked();
    m_ui.expectMessage(QStringLiteral("vsp refused"));
    picker->OnOkButton();
    EXPECT_EQ(picker->result(), 0);
    // The list at OK holds 11, 12 and the dead 77. Its survival shows that the delete of the old
    // links was rolled back with the refused insert.
    EXPECT_EQ(links("ppLinkVSP", "avsp_id", "5"), QStringLiteral("11,77"));
}

INSTANTIATE_ON_BOTH_LIBRARIES(LinkPickersTest);

// ----- SPS files into a 2D project

class SpsImportCommandTest : public LinkPickersTest {
protected:
    // Each call builds a new editor on project 1, so a test may spoil the fields of one without
    // touching another.
    std::unique_ptr<CEditProject2D> openEditor() { return openEditor2D(QStringLiteral("1")); }
};

TEST_P(SpsImportCommandTest, WithoutTheImportTheCommandStaysDisabled) {
    // Nothing has been provided for the import in this test, which is what keeps the command off.
    auto dlg = openEditor();
    EXPECT_FALSE(dlg->commandAction(CEditProject2D::ID_INSERT_SPS_FILES)->isEnabled());
    EXPECT_FALSE(dlg->RunCommand(CEditProject2D::ID_INSERT_SPS_FILES));
}

TEST_P(SpsImportCommandTest, EachMissingFieldIsNamedAndOtherwiseTheImportGetsTheProjectAndTheListIsReread) {
    std::vector<app::SpsImport2DFields> calls;
    // Provided before an editor is opened, since the command is enabled only when there is an
    // import to run. The fields are copied because the reference is good only during the call.
    app::Windows::provide<app::SpsImport2DFields>([&](QWidget*, app::SpsImport2DFields& f) {
        calls.push_back(f);
        // The import made a line before the person cancelled it.
        exec(QStringLiteral("INSERT INTO lines (line,project_id) VALUES ('SPS-1',1)"));
        // Cancelling does not undo the line just stored, so the editor has to read its list again
        // whatever the import returns.
        return int(platform::IDCANCEL);
    });
    auto dlg = openEditor();
    EXPECT_TRUE(dlg->commandAction(CEditProject2D::ID_INSERT_SPS_FILES)->isEnabled());
    EXPECT_EQ(dlg->list()->GetItemCount(), 2);

    struct Case {
        QString CEditProject2D::*member;
        const char* message;
    };
    const Case cases[] = {
        {&CEditProject2D::m_projectionId, "First specify projection of the project!"},
        {&CEditProject2D::m_countryId, "First specify country of the project!"},
        {&CEditProject2D::m_clientId, "First specify client of the project!"},
    };
    for (const Case& c : cases) {
        // A fresh editor per case keeps exactly one field empty; in a shared one the fields
        // cleared earlier would bring up the wrong message.
        auto missing = openEditor();
        (missing.get()->*c.member).clear();
        m_ui.expectMessage(QString::fromLatin1(c.message));
        // True although the import did not start: the command was enabled and handled, and the
        // message was its outcome.
        EXPECT_TRUE(missing->RunCommand(CEditProject2D::ID_INSERT_SPS_FILES));
        EXPECT_EQ(missing->list()->GetItemCount(), 2);
    }
    EXPECT_TRUE(calls.empty());

    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_INSERT_SPS_FILES));
    ASSERT_EQ(calls.size(), 1u);
    const app::SpsImport2DFields& f = calls[0];
    EXPECT_EQ(f.spsOnly, 0);
    EXPECT_EQ(f.projectId, QStringLiteral("1"));
    EXPECT_EQ(f.projectName, QStringLiteral("Pannon"));
    EXPECT_EQ(f.projectionId, QStringLiteral("1"));
    EXPECT_EQ(f.projectionName, QStringLiteral("EOV"));
    EXPECT_EQ(f.countryId, QStringLiteral("1"));
    EXPECT_EQ(f.countryName, QStringLiteral("Hungary"));
    EXPECT_EQ(f.clientId, QStringLiteral("1"));
    EXPECT_EQ(f.clientName, QStringLiteral("MOL"));
    EXPECT_EQ(f.m_titleAfterPick,
              QStringLiteral("Insert SPS files and create processed lines with same names "
                             "for Pannon (101) project and link SPS to the processed lines"));
    // The third line is the one the cancelled import stored.
    EXPECT_EQ(dlg->list()->GetItemCount(), 3);
}

INSTANTIATE_ON_BOTH_LIBRARIES(SpsImportCommandTest);

} // namespace
