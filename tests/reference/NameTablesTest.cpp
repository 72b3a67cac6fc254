// Contractors, processing types and instruments: names typed into the prompt, and deletions that clear
// the references to a deleted row all together or not at all.
#include "ReferenceFixture.h"

#include "controls/GetString.h"
#include "reference/Contractors.h"
#include "reference/TableInstruments.h"
#include "reference/TableProcessingTypes.h"

namespace {

using referencetest::ReferenceTest;

// Drives the contractor, processing type and instrument windows through their OnInsert, OnUpdate
// and OnDelete handlers. A test first queues the answer to the next prompt or message box, then
// calls the handler, then compares the list on screen with the rows in the database. The answer
// has to be queued first because the handler opens the dialog itself. Several tests select nothing
// beforehand and rely on row 0 being selected when a window opens.
class NameTables : public ReferenceTest {
protected:
    // The next prompt must show caption and current, and answers text (a null text cancels).
    void answer(const QString& caption, const QString& current, const QString& text) {
        // The lambda copies what it captures because it runs later, when a handler opens the
        // prompt and these parameters are gone.
        m_ui.onModal<CGetString>([=](CGetString& dlg) {
            EXPECT_EQ(dlg.m_caption, caption);
            EXPECT_EQ(dlg.m_text, current);
            // A null QString cancels, while an empty but non-null one is confirmed with OK, so
            // QString() and QStringLiteral("") are different answers here.
            if (text.isNull()) return int(platform::IDCANCEL);
            dlg.m_text = text;
            return int(platform::IDOK);
        });
    }

    // Contractor 1 ends up in one row each of alines, aprojects3D and avsp, 3 in all; instrument 1
    // in 2 rows; processing type 2 in 1 row. Line A2 points at contractor and instrument 2 and has
    // to keep them when id 1 is deleted.
    void seedReferences() {
        exec(QStringLiteral(
            "INSERT INTO alines (line,contractor_id,instrument_id) VALUES ('A1',1,1),('A2',2,2)"));
        exec(QStringLiteral("INSERT INTO aprojects3D (contractor_id,instrument_id) VALUES (1,1)"));
        exec(QStringLiteral("INSERT INTO avsp (contractor_id) VALUES (1)"));
        exec(QStringLiteral("INSERT INTO lines (line,processingtype_id) VALUES ('L1',2)"));
    }
};

TEST_P(NameTables, AnUnchangedTextWritesNothingAndAnEmptyInsertInsertsAnEmptyName) {
    struct Case {
        // A factory rather than a window, so that each window is opened inside the loop, after
        // counting has started for its table.
        std::function<std::unique_ptr<CNameTable>()> make;
        QString table;
        QString insertCaption;
        QString updateCaption;
    };
    const std::vector<Case> cases = {
        {[this] { return std::unique_ptr<CNameTable>(openWindow<CContractors>()); }, "contractors",
         "Insert new contrcator", "Update contractor"},
        {[this] { return std::unique_ptr<CNameTable>(openWindow<CTableProcessingTypes>()); },
         "processingtypes", "Insert new processing type!", "Update processing type!"},
        {[this] { return std::unique_ptr<CNameTable>(openWindow<CTableInstruments>()); }, "instruments",
         "Insert new instrument!", "Update instrument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        countWrites(c.table);
        auto w = c.make();
        const QString name = w->cellText(0, 1);
        // The prompt gives back the name it was shown, so OK is pressed but no write may follow.
        answer(c.updateCaption, name, name);
        w->OnUpdate();
        EXPECT_EQ(writes(), 0);

        const int before = w->list()->GetItemCount();
        answer(c.insertCaption, QString(), QStringLiteral(""));
        w->OnInsert();
        EXPECT_EQ(writes(), 1);
        EXPECT_EQ(w->list()->GetItemCount(), before + 1);
        // QString treats null and empty as equal in comparisons, so an empty cell passes here.
        EXPECT_EQ(w->cellText(w->selectedRow(), 1), QString());
        // Clears the log of writes, so the insert just made is not carried into the next table's
        // expected zero.
        exec(QStringLiteral("DELETE FROM writes"));
    }
}

TEST_P(NameTables, ANewNameShowsAtOnceSortsAgainAndARefusedOneLeavesTheStoredName) {
    auto w = openWindow<CContractors>();
    // The person sorts by name; the renamed row moves and stays selected.
    w->list()->SetSortColumns({2});
    // Sort columns count from 1 and column() counts from 0: sort column 2 is the name, read here
    // as column 1.
    ASSERT_EQ(column(*w, 1), QStringList({"CGG", "Western"}));
    w->selectOnly(1);
    answer(QStringLiteral("Update contractor"), QStringLiteral("Western"), QStringLiteral("ABC"));
    w->OnUpdate();
    // ABC sorts before CGG, so the renamed row moves from 1 to 0 and the selection has to move
    // with it.
    EXPECT_EQ(column(*w, 1), QStringList({"ABC", "CGG"}));
    EXPECT_EQ(w->selectedRow(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT contractor FROM contractors WHERE rowid=1")),
              QStringLiteral("ABC"));

    // From here the database rejects updates of contractors, so the new name must reach neither
    // the list nor the table.
    refuse(QStringLiteral("UPDATE"), QStringLiteral("contractors"));
    w->selectOnly(1);
    answer(QStringLiteral("Update contractor"), QStringLiteral("CGG"), QStringLiteral("Zed"));
    m_ui.expectMessage(QStringLiteral("refused"));
    w->OnUpdate();
    // The list shows what the file holds; the message quotes the name given.
    EXPECT_TRUE(m_ui.messageTexts().constLast().contains(QStringLiteral("'Zed'")));
    EXPECT_EQ(column(*w, 1), QStringList({"ABC", "CGG"}));
    EXPECT_EQ(value(QStringLiteral("SELECT contractor FROM contractors WHERE rowid=2")),
              QStringLiteral("CGG"));
}

TEST_P(NameTables, SeveralSelectedContractorsActOnTheFirst) {
    auto w = openWindow<CContractors>();
    selectRows(*w, {0, 1});
    // Western is in row 0, the first of the two selected rows. The null text cancels, so the
    // deletion below still meets the old name.
    answer(QStringLiteral("Update contractor"), QStringLiteral("Western"), QString());
    w->OnUpdate();
    m_ui.expectMessage(QStringLiteral("Do you really want to delete contractor Western '1'?"),
                       platform::IDNO);
    w->OnDelete();
}

TEST_P(NameTables, AContractorsDeletionClearsItsReferencesAllTogetherOrNotAtAll) {
    seedReferences();
    refuse(QStringLiteral("UPDATE"), QStringLiteral("avsp"));
    auto w = openWindow<CContractors>();
    // The count is 3 because A2 belongs to contractor 2. The second message shows the statement
    // that failed, followed by the database's own text.
    m_ui.expectMessage(
            QStringLiteral("Western contractor is referenced in 3 rows.\nStill want to delete it?"),
            platform::IDYES)
        .expectMessage(QStringLiteral("UPDATE avsp SET contractor_id='' WHERE contractor_id=?\nrefused"));
    w->OnDelete();
    EXPECT_EQ(values(QStringLiteral("SELECT contractor FROM contractors")), QStringList({"Western", "CGG"}));
    // alines and aprojects3D have no trigger of their own, so their unchanged ids show that the
    // refusal in avsp undid the whole deletion.
    EXPECT_EQ(values(QStringLiteral("SELECT contractor_id FROM alines")), QStringList({"1", "2"}));
    EXPECT_EQ(values(QStringLiteral("SELECT contractor_id FROM aprojects3D")), QStringList({"1"}));
    EXPECT_EQ(w->list()->GetItemCount(), 2);

    // The trigger made by refuse is named refuse, table and operation, joined by underscores. The
    // row is still selected after the failure, so the same deletion can be tried again.
    exec(QStringLiteral("DROP TRIGGER refuse_avsp_UPDATE"));
    m_ui.expectMessage(
        QStringLiteral("Western contractor is referenced in 3 rows.\nStill want to delete it?"),
        platform::IDYES);
    w->OnDelete();
    EXPECT_EQ(values(QStringLiteral("SELECT contractor FROM contractors")), QStringList({"CGG"}));
    EXPECT_EQ(values(QStringLiteral("SELECT contractor_id FROM alines")), QStringList({"", "2"}));
    EXPECT_EQ(values(QStringLiteral("SELECT contractor_id FROM aprojects3D")), QStringList({""}));
    EXPECT_EQ(values(QStringLiteral("SELECT contractor_id FROM avsp")), QStringList({""}));
    EXPECT_EQ(column(*w, 1), QStringList({"CGG"}));
    // After a deletion the selection goes to the row above; row 0 has none, which gives -1.
    EXPECT_EQ(w->selectedRow(), -1);
}

TEST_P(NameTables, ANewContractorTakesNoIdThatStoredRowsReferTo) {
    // An acquired line from another program keeps contractor 9, which the table no longer has.
    exec(QStringLiteral("INSERT INTO alines (line,contractor_id) VALUES ('A9',9)"));
    auto w = openWindow<CContractors>();
    answer(QStringLiteral("Insert new contrcator"), QString(), QStringLiteral("Geokinetics"));
    w->OnInsert();
    // Contractors 1 and 2 are stored, so counting on from the table alone would give 3 and in time
    // reach 9, attaching line A9 to a stranger. The id follows the highest one referred to
    // instead: 9 + 1 = 10.
    EXPECT_EQ(value(QStringLiteral("SELECT rowid FROM contractors WHERE contractor='Geokinetics'")),
              QStringLiteral("10"));
    EXPECT_EQ(w->cellText(w->selectedRow(), 1), QStringLiteral("Geokinetics"));
}

TEST_P(NameTables, AnInstrumentClearsEveryColumnItWasCountedInAndAProcessingTypeNothingElse) {
    seedReferences();
    auto instruments = openWindow<CTableInstruments>();
    // Used by an acquired line and a 3D acquisition project: the question says so.
    m_ui.expectMessage(QStringLiteral("I1 instrument is referenced in 2 rows.\nStill want to delete it?"),
                       platform::IDYES);
    instruments->OnDelete();
    EXPECT_EQ(values(QStringLiteral("SELECT instrument_id FROM alines")), QStringList({"", "2"}));
    // No 3D acquisition project keeps its id either.
    EXPECT_EQ(values(QStringLiteral("SELECT instrument_id FROM aprojects3D")), QStringList({""}));
    EXPECT_EQ(value(QStringLiteral("SELECT count() FROM aprojects3D WHERE instrument_id=1")),
              QStringLiteral("0"));
    EXPECT_EQ(instruments->windowTitle(), QStringLiteral("Instruments (10)"));
    // Id 10 stands before id 2, so the list is not in numeric order of ids.
    EXPECT_EQ(column(*instruments, 0).mid(0, 2), QStringList({"10", "2"}));

    auto types = openWindow<CTableProcessingTypes>();
    types->selectOnly(1);
    m_ui.expectMessage(
        QStringLiteral("migration processing type is referenced in 1 rows.\nStill want to delete it?"),
        platform::IDYES);
    types->OnDelete();
    EXPECT_EQ(values(QStringLiteral("SELECT processingtype FROM processingtypes")),
              QStringList({"stack", "DMO"}));
    // Unlike contractors and instruments, a deleted processing type leaves its id behind: L1 was
    // counted in the question but still holds 2.
    EXPECT_EQ(values(QStringLiteral("SELECT processingtype_id FROM lines")), QStringList({"2"}));
    EXPECT_EQ(types->selectedRow(), 0);
}

} // namespace

// TEST_P bodies run only for the parameters a suite is instantiated with; without this line none
// of the tests above would run.
INSTANTIATE_ON_BOTH_LIBRARIES(NameTables);
