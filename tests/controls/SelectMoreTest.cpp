/*
 * Drives the dialog that links rows of a master table to a key through a link table, with a list
 * of linked rows and a list of available ones. Fields set beforehand tell it which tables and
 * columns to use, OnInitDialog reads both lists, OnAdd and OnRemove move the selected rows, and
 * OnOK writes the result. Most tests call these methods directly and then look at the lists, at
 * the joined text in m_linkedValues and at the link table itself. The later ones cover failed
 * writes, changes made by others while the dialog is open, and keyboard focus.
 */
#include "controls/SelectMore.h"
#include "controls/ListCtrlEx.h"

#include "ReportTestSupport.h"
#include "db/SqliteDBRecordSet.h"
#include "support/DbFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

namespace {

using namespace controlstest;
using platform::IDCANCEL;
using platform::IDOK;

// Reads the rows in the order the list shows them, so comparing the result also checks the
// sorting.
QStringList columnTexts(const CListCtrlEx& list, int column) {
    QStringList texts;
    for (int r = 0; r < list.GetItemCount(); ++r)
        texts.append(list.GetCellText(r, column));
    return texts;
}

// Selects the row with this text in the list.
void selectText(CListCtrlEx& list, const QString& text) {
    // The old selection is dropped first, so the next move takes only rows with this text. If no
    // row matches, the list is left without a selection.
    list.clearSelection();
    for (int r = 0; r < list.GetItemCount(); ++r)
        if (list.GetCellText(r, 0) == text) list.SetItemSelected(r, true);
}

// Adds six processors and two links to the report fixture's database. Key 7 is the one the dialog
// edits; key 8 is there to show that other keys keep their links.
class SelectMore : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        // The names go in unsorted, so a sorted list cannot come from the row order by accident.
        // The empty one is for the default exclusion.
        for (const char* name : {"D", "B", "C", "A", "", "E"})
            m_ids[QString::fromUtf8(name)] =
                support::insertRow(db(), QStringLiteral("INSERT INTO processors (processor) VALUES (?)"),
                                   {QString::fromUtf8(name)});
        link(QStringLiteral("7"), "C");
        link(QStringLiteral("8"), "A");
    }
    CSqliteDB& db() { return *app().m_mainDb; }

    void link(const QString& project, const char* processor) {
        // The processor must be one that SetUp inserted: looking up an unknown name in the map
        // would add it with id 0 and link to a row that does not exist.
        support::insertRow(db(), QStringLiteral("INSERT INTO ppLink (project_id, processor_id) VALUES (?,?)"),
                           {project, std::int64_t(m_ids[QString::fromUtf8(processor)])});
    }

    // Has to run before OnInitDialog, which reads these fields. A test that needs another column
    // or exclusion changes the field in between.
    void prepare(CSelectMore& dlg, const QString& key = QStringLiteral("7")) {
        dlg.m_caption = QStringLiteral("Select processors!");
        dlg.m_masterTable = QStringLiteral("processors");
        // The link table's column is derived from this name by adding "_id", here processor_id.
        dlg.m_masterColumn = QStringLiteral("processor");
        dlg.m_linkTable = QStringLiteral("ppLink");
        dlg.m_keyColumn = QStringLiteral("project_id");
        dlg.m_keyValue = key;
    }

    // The processor names linked to a key in the link table, by name.
    QStringList linkedNames(const QString& keyColumn, const QString& key) {
        // A column name cannot be bound as a parameter, so it is put into the text. The key is
        // bound, which lets it contain quotes.
        Statement st(db(),
                     QStringLiteral("SELECT processors.processor FROM ppLink, processors WHERE ppLink.%1 = ? "
                                    "AND ppLink.processor_id = processors.rowid ORDER BY 1")
                         .arg(keyColumn));
        st.bind(1, key);
        CSqliteDBRecordSet set;
        EXPECT_EQ(set.Query(st), CSqliteDBRecordSet::SRS_OK) << set.m_errorText.toStdString();
        QStringList names;
        for (int r = 0; r < set.GetRowCount(); ++r)
            names.append(set.cell(r, 0).toString());
        return names;
    }
    // Counts the link rows without joining the processors, so a link to a deleted processor would
    // be counted here although linkedNames leaves it out.
    int linkRows(const QString& key) {
        Statement st(db(), QStringLiteral("SELECT count(*) FROM ppLink WHERE project_id = ?"));
        st.bind(1, key);
        CSqliteDBRecordSet set;
        EXPECT_EQ(set.Query(st), CSqliteDBRecordSet::SRS_OK);
        return set.cell(0, 0).toInt();
    }

    // Row ids by processor name, filled in SetUp.
    std::map<QString, long long> m_ids;
};

TEST_F(SelectMore, ListsLinkedAndAvailableRowsSorted) {
    CSelectMore dlg(app());
    prepare(dlg);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Select processors!"));
    EXPECT_EQ(columnTexts(*dlg.linkedList(), 0), QStringList{QStringLiteral("C")});
    // The second column carries the row id, which tells apart rows with the same text.
    EXPECT_EQ(columnTexts(*dlg.linkedList(), 1), QStringList{QString::number(m_ids[QStringLiteral("C")])});
    // The empty text is hidden by the default exclusion.
    EXPECT_EQ(columnTexts(*dlg.availableList(), 0), (QStringList{QStringLiteral("A"), QStringLiteral("B"),
                                                                 QStringLiteral("D"), QStringLiteral("E")}));
    // The first available row is already selected when the dialog opens.
    EXPECT_EQ(dlg.availableList()->GetSelectedRows(), std::vector<int>{0});
    EXPECT_TRUE(dlg.availableList()->horizontalHeader()->isHidden());
}

TEST_F(SelectMore, LinkingBAndAGivesTwoRowsInListOrder) {
    // Plays the person's part: the scripted Ui calls it when runModal is asked to show the dialog,
    // and the returned value becomes the result of runModal.
    m_ui.onModal<CSelectMore>([](CSelectMore& d) {
        d.OnInitDialog();
        selectText(*d.availableList(), QStringLiteral("B"));
        d.OnAdd();
        selectText(*d.availableList(), QStringLiteral("A"));
        d.OnAdd();
        selectText(*d.linkedList(), QStringLiteral("C"));
        d.OnRemove();
        // B was added before A, yet A stands first, so a moved row is sorted in and not appended.
        EXPECT_EQ(columnTexts(*d.linkedList(), 0), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        EXPECT_EQ(columnTexts(*d.availableList(), 0),
                  (QStringList{QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")}));
        d.OnOK();
        return d.result();
    });
    CSelectMore dlg(app());
    prepare(dlg);
    EXPECT_EQ(platform::ui().runModal(dlg), IDOK);
    // The joined text follows the order of the linked list, not the order in which the rows were
    // added.
    EXPECT_EQ(dlg.m_linkedValues, QStringLiteral("A,B"));
    EXPECT_EQ(linkRows(QStringLiteral("7")), 2);
    EXPECT_EQ(linkedNames(QStringLiteral("project_id"), QStringLiteral("7")),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // Another key's links are not touched.
    EXPECT_EQ(linkedNames(QStringLiteral("project_id"), QStringLiteral("8")),
              QStringList{QStringLiteral("A")});
}

TEST_F(SelectMore, NothingLinkedDeletesAllLinksOfTheKey) {
    CSelectMore dlg(app());
    prepare(dlg);
    dlg.OnInitDialog();
    selectText(*dlg.linkedList(), QStringLiteral("C"));
    dlg.OnRemove();
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), IDOK);
    // An empty list is a valid answer to OK: the text for the caller is empty and the key is left
    // without link rows.
    EXPECT_TRUE(dlg.m_linkedValues.isEmpty());
    EXPECT_EQ(linkRows(QStringLiteral("7")), 0);
    EXPECT_EQ(linkRows(QStringLiteral("8")), 1);
}

TEST_F(SelectMore, ExcludedValueIsInNeitherList) {
    link(QStringLiteral("7"), "D");
    CSelectMore dlg(app());
    prepare(dlg);
    // Setting a value replaces the default exclusion of the empty text. That is why the empty name
    // turns up below, sorted first, while D is missing from both lists although it is linked.
    dlg.m_excludedValue = QStringLiteral("D");
    dlg.OnInitDialog();
    EXPECT_EQ(columnTexts(*dlg.linkedList(), 0), QStringList{QStringLiteral("C")});
    EXPECT_EQ(columnTexts(*dlg.availableList(), 0),
              (QStringList{QString(), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("E")}));
}

TEST_F(SelectMore, SameTextTwiceIsHiddenOnceEitherIsLinked) {
    // The new row has the same text as the linked C but another id. It is hidden all the same, so
    // the available list leaves out rows by text, not by id.
    support::insertRow(db(), QStringLiteral("INSERT INTO processors (processor) VALUES (?)"),
                       {QStringLiteral("C")});
    CSelectMore dlg(app());
    prepare(dlg);
    dlg.OnInitDialog();
    EXPECT_FALSE(columnTexts(*dlg.availableList(), 0).contains(QStringLiteral("C")));
}

TEST_F(SelectMore, FailureMidRewriteLeavesTheLinksAndKeepsTheDialogOpen) {
    // The insert of B fails after the delete and the insert of A went through.
    support::execOrFail(
        db(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ppLink WHEN NEW.processor_id = %1 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                  .arg(m_ids[QStringLiteral("B")]));
    CSelectMore dlg(app());
    prepare(dlg);
    // A value the dialog would not produce itself, so the check after the failure can tell whether
    // the field was touched.
    dlg.m_linkedValues = QStringLiteral("before");
    dlg.OnInitDialog();
    selectText(*dlg.availableList(), QStringLiteral("A"));
    dlg.OnAdd();
    selectText(*dlg.availableList(), QStringLiteral("B"));
    dlg.OnAdd();
    m_ui.expectMessage(QStringLiteral("INSERT INTO ppLink (project_id,processor_id) VALUES ('7',%1)\nrefused")
                           .arg(m_ids[QStringLiteral("B")]));
    dlg.OnOK();
    EXPECT_NE(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_linkedValues, QStringLiteral("before"));
    // The link to A had already been inserted, so finding C alone shows that the whole write was
    // rolled back and not just the failing statement.
    EXPECT_EQ(linkedNames(QStringLiteral("project_id"), QStringLiteral("7")),
              QStringList{QStringLiteral("C")});
    EXPECT_EQ(linkRows(QStringLiteral("7")), 1);

    // The person takes B back out and tries again: the connection is usable, no transaction is left open.
    selectText(*dlg.linkedList(), QStringLiteral("B"));
    dlg.OnRemove();
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), IDOK);
    // The moves outlive the failure: A is still in the linked list, and only B had to be taken
    // out.
    EXPECT_EQ(dlg.m_linkedValues, QStringLiteral("A,C"));
    EXPECT_EQ(linkedNames(QStringLiteral("project_id"), QStringLiteral("7")),
              (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
}

// OK applies the person's own moves to what is stored at that moment; it does not write back the
// list as it was read. In each case C is linked at the start and the person adds A, while someone
// else writes in between. When the other side links B, the result is A,B,C. When it removes the
// links of key 7, the result is A alone, because C was only listed and not moved.
TEST_F(SelectMore, OkWritesWhatThePersonMovedAgainstTheLinksAnotherCopyLeft) {
    // Another copy of the program, and another window of this one (its commits are the program's own).
    const std::unique_ptr<CSqliteDB> other = support::openAsAnotherProgram(db().m_fileName);
    CSqliteDB own;
    ASSERT_EQ(own.Open(db().m_fileName, QString()), 0);
    const struct {
        const char* name;
        QString other; // the other copy's step between the listing and OK
        // The names expected to be linked after OK, joined by commas. The message after it is
        // empty where no box is expected.
        const char* linked;
        const char* message;
        // The same step made by another window of the program: what is linked and told then (null: as
        // above).
        const char* ownLinked = nullptr;
        // Null and empty differ here. Null falls back to the message above, while the empty text
        // in the last case means that no box comes: a rename by the program's own window is
        // accepted and the link is made under the new name, A2.
        const char* ownMessage = nullptr;
    } cases[] = {
        {"a link the other copy made stays",
         QStringLiteral("INSERT INTO ppLink (project_id,processor_id) VALUES (7,%1)")
             .arg(m_ids[QStringLiteral("B")]),
         "A,B,C", ""},
        {"a link the other copy took stays taken", QStringLiteral("DELETE FROM ppLink WHERE project_id=7"),
         "A", ""},
        {"a processor the other copy deleted is not linked",
         QStringLiteral("DELETE FROM processors WHERE rowid=%1").arg(m_ids[QStringLiteral("A")]), "C",
         "processor A: deleted by another program.", nullptr,
         "processor A: deleted since the list was read."},
        {"a processor the other copy renamed is not linked",
         QStringLiteral("UPDATE processors SET processor='A2' WHERE rowid=%1")
             .arg(m_ids[QStringLiteral("A")]),
         "C", "processor A: changed by another program, now stored as A2.", "A2,C", ""},
    };
    for (const auto& c : cases)
        for (const bool byOwn : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byOwn ? ", by another window" : ", by another copy"));
            const char* linked = byOwn && c.ownLinked ? c.ownLinked : c.linked;
            const char* message = byOwn && c.ownMessage ? c.ownMessage : c.message;
            // Each round starts from the same state, with C as the only link of key 7.
            support::execOrFail(db(), QStringLiteral("DELETE FROM ppLink WHERE project_id=7"));
            link(QStringLiteral("7"), "C");
            // Brings A back under its old row id, whether the previous round deleted or renamed
            // it, so the ids kept in m_ids stay valid.
            support::execOrFail(
                db(), QStringLiteral("INSERT OR REPLACE INTO processors (rowid,processor) VALUES (%1,'A')")
                          .arg(m_ids[QStringLiteral("A")]));
            CSelectMore dlg(app());
            prepare(dlg);
            dlg.OnInitDialog();
            // The order matters: the lists have been read, the other connection commits its
            // change, and only then does the person move A and press OK. Any earlier, and the
            // dialog would simply list the new state.
            support::execOrFail(byOwn ? own : *other, c.other);
            selectText(*dlg.availableList(), QStringLiteral("A"));
            dlg.OnAdd();
            // Another program is named only after its own write.
            if (*message)
                m_ui.expectMessage(
                    QStringLiteral(
                        "1 of your changes was not made: %1 since the list was read. The lists show what "
                        "is stored now.\n\n%2")
                        .arg(byOwn ? QStringLiteral("what it depended on changed")
                                   : QStringLiteral("another program changed what it depended on"),
                             QString::fromLatin1(message)));
            dlg.OnOK();
            // Checked in each round, so a message that did not come is reported under the case it
            // belongs to.
            m_ui.verify();
            // A refused change does not keep the dialog open: it is reported, the rest is stored
            // and the result is still OK. A database error, as in the test above, leaves it open.
            EXPECT_EQ(dlg.result(), IDOK);
            // What the combo shows is what is linked now.
            EXPECT_EQ(dlg.m_linkedValues, QString::fromLatin1(linked));
            EXPECT_EQ(linkedNames(QStringLiteral("project_id"), QStringLiteral("7")).join(QLatin1Char(',')),
                      QString::fromLatin1(linked));
        }
    other->Close();
    own.Close();
}

TEST_F(SelectMore, KeyWithAnApostropheWorks) {
    const QString key = QStringLiteral("2D'01 \"x\"");
    // link() cannot be used here because it fills project_id, and this key belongs in the
    // projectnumber column.
    support::insertRow(db(), QStringLiteral("INSERT INTO ppLink (projectnumber, processor_id) VALUES (?,?)"),
                       {key, std::int64_t(m_ids[QStringLiteral("E")])});
    CSelectMore dlg(app());
    prepare(dlg, key);
    // Replaces the column that prepare has set, so both the reading and the writing go through
    // projectnumber.
    dlg.m_keyColumn = QStringLiteral("projectnumber");
    dlg.OnInitDialog();
    EXPECT_EQ(columnTexts(*dlg.linkedList(), 0), QStringList{QStringLiteral("E")});
    selectText(*dlg.availableList(), QStringLiteral("D"));
    dlg.OnAdd();
    // The key contains an apostrophe, double quotes and a blank, so the write would fail or miss
    // its rows if the key were put into the SQL unescaped.
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_linkedValues, QStringLiteral("D,E"));
    EXPECT_EQ(linkedNames(QStringLiteral("projectnumber"), key),
              (QStringList{QStringLiteral("D"), QStringLiteral("E")}));
}

TEST_F(SelectMore, MovingWithoutSelectionDoesNothingAndCancelChangesNothing) {
    CSelectMore dlg(app());
    prepare(dlg);
    dlg.OnInitDialog();
    // Makes sure nothing is selected, whatever the dialog selected when it opened.
    dlg.linkedList()->clearSelection();
    dlg.OnRemove();
    EXPECT_EQ(dlg.linkedList()->GetItemCount(), 1);
    selectText(*dlg.availableList(), QStringLiteral("E"));
    dlg.OnAdd();
    // E has been moved in the lists by now. Since the link table is written on OK only, rejecting
    // the dialog loses the move and C stays the only link.
    dlg.reject();
    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_EQ(linkedNames(QStringLiteral("project_id"), QStringLiteral("7")),
              QStringList{QStringLiteral("C")});
}

TEST_F(SelectMore, QueryFailuresShowTwoBoxes) {
    CSelectMore dlg(app());
    prepare(dlg);
    // The wrong column breaks both queries that fill the lists. It also shows up as nosuch_id in
    // the first one, where the link column is built from it.
    dlg.m_masterColumn = QStringLiteral("nosuch");
    m_ui.expectMessage(QStringLiteral("no such column: nosuch"));
    m_ui.expectMessage(
        QStringLiteral("SELECT processors.rowid,processors.nosuch FROM processors,ppLink WHERE "
                       "ppLink.project_id='7' AND ppLink.nosuch_id=processors.rowid"));
    // Each failed query gives two boxes, but in a different order: the linked list shows the error
    // and then the statement, the available list the statement and then the error.
    m_ui.expectMessage(QStringLiteral("SELECT rowid,nosuch FROM processors"));
    m_ui.expectMessage(QStringLiteral("no such column: nosuch"));
    dlg.OnInitDialog();
    // The dialog survives the failure and comes up with two empty lists.
    EXPECT_EQ(dlg.linkedList()->GetItemCount(), 0);
    EXPECT_EQ(dlg.availableList()->GetItemCount(), 0);
}

TEST_F(SelectMore, FocusDecidesWhichWayRowsMove) {
    CSelectMore dlg(app());
    prepare(dlg);
    dlg.show();
    dlg.activateWindow();
    // Focus only works in an active window, so this test shows the dialog for real and cannot go
    // on until the window system has activated it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_EQ(QApplication::focusWidget(), dlg.searchEdit());
    dlg.linkedList()->setFocus();
    // Lets pending events run, so that the buttons have followed the focus before they are
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(dlg.removeButton()->isEnabled());
    EXPECT_FALSE(dlg.addButton()->isEnabled());
    // The search works on the available list, so it is switched off while the linked list has the
    // focus.
    EXPECT_FALSE(dlg.searchEdit()->isEnabled());
    dlg.availableList()->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(dlg.removeButton()->isEnabled());
    EXPECT_TRUE(dlg.addButton()->isEnabled());
    EXPECT_TRUE(dlg.searchEdit()->isEnabled());
    // Typing searches the available list; leaving the search hands the keys to that list.
    dlg.searchEdit()->setFocus();
    QTest::keyClicks(dlg.searchEdit(), QStringLiteral("D"));
    // The row itself is checked by its text, since typing moves the selection and leaves the rows
    // in place.
    EXPECT_EQ(columnTexts(*dlg.availableList(), 0)[dlg.availableList()->GetSelectedRows().at(0)],
              QStringLiteral("D"));
    // Stands for leaving the search with the Tab key. The focus does not stay on the button but
    // ends up in the available list, where the found row is selected.
    dlg.addButton()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), dlg.availableList());
}

} // namespace
