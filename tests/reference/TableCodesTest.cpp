// The project codes: the editor loads its own row, and a deletion takes only the selected row.
#include "ReferenceFixture.h"

#include "reference/EditCode.h"
#include "reference/TableCodes.h"

#include <QLineEdit>

namespace {

using referencetest::ReferenceTest;

// Runs the project codes window against a real table and compares what it lists with what SQL then
// finds stored. The tests queue the answers to message boxes and the script for the modal editor
// in m_ui before they call the command that needs them, so that order has to be kept. The rows 2D,
// 3D and V are there from the start.
class TableCodes : public ReferenceTest {};

TEST_P(TableCodes, OnlyTheSelectedRowIsDeletedWhateverItsCodeHolds) {
    // The second 2D shows whether a row is deleted by rowid or by code. The doubled quotes store
    // x' OR '1'='1, which would match every row if it were pasted into a WHERE clause.
    exec(QStringLiteral("INSERT INTO projectcodes (projectcode,description) VALUES ('2D','again'),"
                        "('x'' OR ''1''=''1','evil')"));
    auto w = openWindow<CTableCodes>();
    ASSERT_EQ(column(*w, 0), QStringList({"2D", "2D", "3D", "V", "x' OR '1'='1"}));
    w->selectOnly(1);
    // Column 2 holds the rowid; it is read first because the row leaves the list with the
    // deletion.
    const QString doomed = w->cellText(1, 2);
    m_ui.expectMessage(QStringLiteral("Really want to delete 2D project code?"), platform::IDYES);
    w->OnDelete();
    EXPECT_EQ(values(QStringLiteral("SELECT count() FROM projectcodes WHERE projectcode='2D'")),
              QStringList({"1"}));
    EXPECT_TRUE(values(QStringLiteral("SELECT rowid FROM projectcodes WHERE rowid=") + doomed).isEmpty());
    // Row 1 is gone, so the selection moves up to row 0.
    EXPECT_EQ(w->selectedRow(), 0);

    // Four rows are left, and the code with the quotes sorts last, at index 3.
    w->selectOnly(3);
    m_ui.expectMessage(QStringLiteral("Really want to delete x' OR '1'='1 project code?"), platform::IDYES);
    w->OnDelete();
    EXPECT_EQ(values(QStringLiteral("SELECT projectcode FROM projectcodes ORDER BY projectcode")),
              QStringList({"2D", "3D", "V"}));
    EXPECT_EQ(column(*w, 0), QStringList({"2D", "3D", "V"}));
}

TEST_P(TableCodes, WithoutASelectionUpdateAndDeleteSaySoAndEverythingWorksWithoutTheRight) {
    m_app->m_mayEdit = 0;
    auto w = openWindow<CTableCodes>();
    EXPECT_EQ(w->selectedRow(), -1);
    EXPECT_TRUE(w->menu(QStringLiteral("Edit"))->menuAction()->isEnabled());
    m_ui.expectMessage(QStringLiteral("No selected project code!"))
        .expectMessage(QStringLiteral("No selected project code!"));
    EXPECT_TRUE(w->runCommand(33006));
    EXPECT_TRUE(w->runCommand(32869));

    m_ui.onModal<CEditCode>([](CEditCode& dlg) {
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Insert new processing code!"));
        dlg.codeEdit()->setText(QStringLiteral("2R"));
        dlg.descriptionEdit()->setText(QStringLiteral("regional"));
        dlg.OnOK();
        return dlg.result();
    });
    EXPECT_TRUE(w->runCommand(33005));
    EXPECT_EQ(w->cellText(w->selectedRow(), 1), QStringLiteral("regional"));
    EXPECT_EQ(
        values(QStringLiteral("SELECT projecttype_id IS NULL FROM projectcodes WHERE projectcode='2R'")),
        QStringList({"1"}));

    m_ui.onModal<CEditCode>([](CEditCode& dlg) {
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Modify processing code!"));
        EXPECT_EQ(dlg.codeEdit()->text(), QStringLiteral("2R"));
        dlg.descriptionEdit()->setText(QStringLiteral("regional 2D"));
        dlg.OnOK();
        return dlg.result();
    });
    // The insertion left the 2R row selected, so the command that found nothing to work on above
    // now opens the editor.
    EXPECT_TRUE(w->runCommand(33006));
    EXPECT_EQ(value(QStringLiteral("SELECT description FROM projectcodes WHERE projectcode='2R'")),
              QStringLiteral("regional 2D"));
}

TEST_P(TableCodes, AVanishedRowidIsNamedAndOkAfterAChangeSaysSoAndCloses) {
    auto w = openWindow<CTableCodes>();
    w->selectOnly(0);
    const QString rowid = w->cellText(0, 2);
    // The row is removed behind the window's back, so the list still shows a rowid that the table
    // no longer has.
    exec(QStringLiteral("DELETE FROM projectcodes WHERE rowid=") + rowid);
    m_ui.expectMessage(QStringLiteral("No rowid ") + rowid);
    m_ui.expectMessage(
        QStringLiteral("Project code (rowid %1) was deleted by another user; the list is refreshed")
            .arg(rowid));
    m_ui.onModal<CEditCode>([](CEditCode& dlg) {
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Dialog"));
        EXPECT_TRUE(dlg.codeEdit()->text().isEmpty());
        // Typing gives OK a change to store; with the row gone it ends as a cancel, and 9Z is not
        // written.
        dlg.codeEdit()->setText(QStringLiteral("9Z"));
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), int(platform::IDCANCEL));
        return dlg.result();
    });
    w->OnUpdate();
    EXPECT_EQ(values(QStringLiteral("SELECT projectcode FROM projectcodes ORDER BY projectcode")),
              QStringList({"3D", "V"}));
    EXPECT_EQ(w->list()->GetItemCount(), 2);
}

} // namespace

INSTANTIATE_ON_BOTH_LIBRARIES(TableCodes);
