// The processors window and its editor: writing, reloading, refreshing the open lines window, deleting.
#include "ReferenceFixture.h"

#include "app/Windows.h"
#include "lines/GlobalTableLines.h"
#include "lines/TableLines.h"
#include "reference/EditProcessor.h"
#include "reference/TableProcessors.h"

#include <QLineEdit>

#include <functional>

namespace {

using referencetest::ReferenceTest;

// Drives the processors window and its editor, and checks the outcome in the table, in the list,
// in the app's lookups by name and id and in an open lines window. The helper edit queues a script
// for the next editor, so it comes before OnUpdate or OnInsert, which open that editor. The tests
// rely on three processors present from the start and listed by name: Alpha with rowid 2, Geo with
// 1 and Zeta with 3.
class TableProcessors : public ReferenceTest {
protected:
    // The next editor gets name and initials typed; Tab out of the name box when tab is set; then OK.
    void edit(const QString& name, const QString& initials, bool tab = false,
              std::function<void(CEditProcessor&)> check = {}) {
        // The script runs after edit has returned, so the lambda holds copies of the arguments;
        // references to them would dangle.
        m_ui.onModal<CEditProcessor>([=](CEditProcessor& dlg) {
            dlg.OnInitDialog();
            if (check) check(dlg);
            // A null string leaves the box as loaded, while an empty one would clear it.
            if (!name.isNull()) dlg.nameEdit()->setText(name);
            if (!initials.isNull()) dlg.initialsEdit()->setText(initials);
            if (tab) dlg.OnFieldChanged();
            dlg.OnOK();
            return dlg.result();
        });
    }

    // The processors window's row of name; -1 when none.
    static int rowOf(const CReferenceTable& w, const QString& name) { return w.findRow(1, name); }

    // The open modeless lines window.
    CTableLines* openLines() {
        // The line refers to processor 2, so its processor cell reads Alpha; it is stored before
        // the window opens so that the first listing holds it.
        exec(QStringLiteral("INSERT INTO lines (xid,line,processor_id) VALUES (1,'L-1',2)"));
        lines::registerTableLines();
        m_app->m_modelessLines = 1;
        EXPECT_TRUE(app::Windows::open(app::GlobalTable::Lines, nullptr));
        // Callers check the pointer with ASSERT_NE, since the EXPECT above does not stop the test
        // when opening fails.
        return lines::GlobalTableLines::instance().window();
    }
    static constexpr int kLinesProcessorColumn = 12;
};

TEST_P(TableProcessors, EnterAfterTypingInTheFirstBoxWritesTheRow) {
    auto w = openWindow<CTableProcessors>();
    w->selectOnly(rowOf(*w, "Geo"));
    edit(QStringLiteral("Geo Kft"), QString(), false, [](CEditProcessor& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Update processor"));
        EXPECT_EQ(dlg.nameEdit()->text(), QStringLiteral("Geo"));
        EXPECT_EQ(dlg.initialsEdit()->text(), QStringLiteral("G"));
    });
    w->OnUpdate();
    EXPECT_EQ(value(QStringLiteral("SELECT processor FROM processors WHERE rowid=1")),
              QStringLiteral("Geo Kft"));
    EXPECT_EQ(column(*w, 1), QStringList({"Alpha", "Geo Kft", "Zeta"}));
    EXPECT_EQ(w->selectedRow(), 1);
    EXPECT_EQ(app().GetProcessorId(QStringLiteral("Geo Kft")), QStringLiteral("1"));
}

TEST_P(TableProcessors, UntouchedOkWritesNothingAndTabThenOkReloadsAndRefreshesTheLinesWithoutAWrite) {
    CTableLines* lines = openLines();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->list()->GetCellText(0, kLinesProcessorColumn), QStringLiteral("Alpha"));
    auto w = openWindow<CTableProcessors>();
    // Counting starts after the setup, so writes() covers what the editor does to processors from
    // here on.
    countWrites(QStringLiteral("processors"));

    w->selectOnly(rowOf(*w, "Alpha"));
    edit(QString(), QString());
    w->OnUpdate();
    EXPECT_EQ(writes(), 0);

    // A Tab through the untouched box writes nothing, since no field changed (a rewrite would put back
    // what another user stored meanwhile), and the open lines window is listed again: the line added
    // meanwhile appears.
    exec(QStringLiteral("INSERT INTO lines (line,processor_id) VALUES ('L-2',2)"));
    edit(QString(), QString(), true);
    w->OnUpdate();
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(lines->list()->GetItemCount(), 2);

    w->selectOnly(rowOf(*w, "Alpha"));
    // With a name typed, the same path changes the row, and both the app's lookup and the lines
    // window must show the new name.
    edit(QStringLiteral("Beta"), QString(), true);
    w->OnUpdate();
    EXPECT_EQ(app().GetProcessorName(QStringLiteral("2")), QStringLiteral("Beta"));
    EXPECT_EQ(lines->list()->GetCellText(0, kLinesProcessorColumn), QStringLiteral("Beta"));
}

TEST_P(TableProcessors, AnInsertRefreshesNoOtherWindowAndIsSelected) {
    CTableLines* lines = openLines();
    ASSERT_NE(lines, nullptr);
    exec(QStringLiteral("INSERT INTO lines (line) VALUES ('L-2')"));
    auto w = openWindow<CTableProcessors>();
    edit(QStringLiteral("New"), QStringLiteral("N"), false, [](CEditProcessor& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Insert new processor"));
        EXPECT_TRUE(dlg.nameEdit()->text().isEmpty());
    });
    w->OnInsert();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("4 processors"));
    EXPECT_EQ(w->cellText(w->selectedRow(), 1), QStringLiteral("New"));
    EXPECT_EQ(app().GetProcessorId(QStringLiteral("New")), QStringLiteral("4"));
    // The lines window was not listed again: the line added meanwhile is not there.
    EXPECT_EQ(lines->list()->GetItemCount(), 1);
}

TEST_P(TableProcessors, AFailingInsertKeepsTheEditorOpenWithTheTypedValues) {
    // From here an insert into processors fails in the database with the text "refused", which
    // then appears in a message box.
    refuse(QStringLiteral("INSERT"), QStringLiteral("processors"));
    auto w = openWindow<CTableProcessors>();
    m_ui.expectMessage(QStringLiteral("refused"));
    m_ui.onModal<CEditProcessor>([](CEditProcessor& dlg) {
        dlg.OnInitDialog();
        dlg.nameEdit()->setText(QStringLiteral("Nope"));
        dlg.initialsEdit()->setText(QStringLiteral("N"));
        dlg.OnOK();
        // A result of 0 means that OK has not closed the dialog, so the typed values can be
        // corrected and tried again.
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_EQ(dlg.nameEdit()->text(), QStringLiteral("Nope"));
        EXPECT_EQ(dlg.initialsEdit()->text(), QStringLiteral("N"));
        // The script ends the modal call itself, since the failed OK left no result to return.
        return int(platform::IDCANCEL);
    });
    w->OnInsert();
    EXPECT_EQ(value(QStringLiteral("SELECT count() FROM processors")), QStringLiteral("3"));
}

TEST_P(TableProcessors, ValuesThatReadAsSqlAreStoredLiterally) {
    auto w = openWindow<CTableProcessors>();
    // Pasted into an INSERT, this text would end the statement early and empty projects; the count
    // of 2 below shows that it did not run.
    const QString evil = QStringLiteral("x','y'); DELETE FROM projects; --");
    edit(evil, QStringLiteral("O'Neil"));
    w->OnInsert();
    EXPECT_EQ(value(QStringLiteral("SELECT processor FROM processors WHERE rowid=4")), evil);
    EXPECT_EQ(value(QStringLiteral("SELECT initials FROM processors WHERE rowid=4")),
              QStringLiteral("O'Neil"));
    EXPECT_EQ(value(QStringLiteral("SELECT count() FROM projects")), QStringLiteral("2"));
}

TEST_P(TableProcessors, AReferencedProcessorIsDeletedAfterTheCountQuestionAndProjectsKeepTheId) {
    auto w = openWindow<CTableProcessors>();
    w->selectOnly(rowOf(*w, "Geo"));
    // Two projects hold Geo's rowid 1, hence the question with the count. The first answer is No,
    // and all three rows stay.
    m_ui.expectMessage(QStringLiteral("Geo processor is referenced in 2 projects.\nStill want to delete it?"),
                       platform::IDNO);
    w->OnDelete();
    EXPECT_EQ(w->list()->GetItemCount(), 3);

    m_ui.expectMessage(QStringLiteral("Geo processor is referenced in 2 projects.\nStill want to delete it?"),
                       platform::IDYES);
    w->OnDelete();
    EXPECT_EQ(column(*w, 1), QStringList({"Alpha", "Zeta"}));
    EXPECT_EQ(w->selectedRow(), 0);
    EXPECT_EQ(values(QStringLiteral("SELECT processor_id FROM projects")), QStringList({"1", "1"}));

    w->selectOnly(rowOf(*w, "Zeta"));
    // No project refers to Zeta, so the plain question with name and rowid comes instead of the
    // count.
    m_ui.expectMessage(QStringLiteral("Do you really want to delete processor Zeta (3) ?"), platform::IDYES);
    w->OnDelete();
    EXPECT_EQ(values(QStringLiteral("SELECT processor FROM processors")), QStringList({"Alpha"}));
}

TEST_P(TableProcessors, DeletingTheFirstRowLeavesNoSelectionAndAFailedDeleteShowsTwoBoxes) {
    auto w = openWindow<CTableProcessors>();
    // The test selects nothing itself: the window opens with row 0, Alpha, selected.
    m_ui.expectMessage(QStringLiteral("Do you really want to delete processor Alpha (2) ?"), platform::IDYES);
    w->OnDelete();
    // The selection goes to the row above the deleted one; above row 0 there is none, which gives
    // -1.
    EXPECT_EQ(w->selectedRow(), -1);
    EXPECT_EQ(column(*w, 1), QStringList({"Geo", "Zeta"}));

    refuse(QStringLiteral("DELETE"), QStringLiteral("processors"));
    w->selectOnly(1);
    // One failed deletion takes three boxes: the question, the database's error text and the
    // statement that failed.
    m_ui.expectMessage(QStringLiteral("Do you really want to delete processor Zeta (3) ?"), platform::IDYES)
        .expectMessage(QStringLiteral("refused"))
        .expectMessage(QStringLiteral("DELETE FROM processors WHERE rowid='3'"));
    w->OnDelete();
    EXPECT_EQ(column(*w, 1), QStringList({"Geo", "Zeta"}));
}

TEST_P(TableProcessors, OfTwoEqualNamesTheFirstInDisplayOrderIsSelectedAfterAnEdit) {
    // Rowids 1 and 3 are Geo and Zeta, so the two Same rows follow Alpha, at 1 and 2.
    exec(QStringLiteral("UPDATE processors SET processor='Same' WHERE rowid IN (1,3)"));
    auto w = openWindow<CTableProcessors>();
    ASSERT_EQ(column(*w, 1), QStringList({"Alpha", "Same", "Same"}));
    w->selectOnly(2);
    edit(QString(), QStringLiteral("S2"));
    w->OnUpdate();
    // Row 2 was edited, yet row 1 is selected: the row is looked up again by name, and the first
    // match wins.
    EXPECT_EQ(w->selectedRow(), 1);
    EXPECT_EQ(w->list()->GetSelectedCount(), 1);
}

} // namespace

INSTANTIATE_ON_BOTH_LIBRARIES(TableProcessors);
