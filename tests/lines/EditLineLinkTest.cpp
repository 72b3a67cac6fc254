// Linking a processed line to its acquired line, the acquired-line picker and the same-name pickers.
#include "EditLineFixture.h"
#include "controls/ListCtrlEx.h"
#include "lines/EditLine.h"
#include "lines/MoreAlines.h"
#include "lines/SelectAcquiredLines.h"
#include "lines/SelectAline.h"
#include "lines/SelectLine.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using linestest::listColumn;
using linestest::listRow;

// Adds acquired lines to the lines fixture and drives the editor and its pickers without showing a
// window. Answers for modal dialogs and message boxes are queued in m_ui first, and then the
// command that raises them is run, so the queueing order in a test has to match the order in which
// the code asks.
class EditLineLink : public linestest::EditLineTest {
protected:
    void SetUp() override {
        linestest::EditLineTest::SetUp();
        // The rows are chosen to tell filters apart. 11 and 14 share the name L1 but belong to
        // Hungary and Austria, 12 differs from L1 only by a suffix and sits on Hungary's second
        // projection, and 13 has no contractor and sorts before the others. Changing a name,
        // country or projection here shifts the row indexes the tests use.
        exec(QStringLiteral(
            "INSERT INTO alines (xid,line,country_id,projection_id,contractor_id,year,"
            "numberofrecords,mingfp,maxgfp,gfpgap) VALUES (11,'L1',1,1,1,2018,300,100000,"
            "120000,25),(12,'L1A',1,2,1,2017,20,NULL,NULL,NULL),(13,'B',1,1,NULL,2016,NULL,NULL,"
            "NULL,NULL),(14,'L1',2,3,1,2015,NULL,NULL,NULL,NULL)"));
    }
    // The row id has to be set before OnInitDialog, which fills the controls from that row. A
    // message that opening itself raises, such as the one for a country without projections, must
    // be expected before this call.
    std::unique_ptr<CEditLine> open(const QString& rowid) {
        auto dlg = std::make_unique<CEditLine>(app());
        dlg->m_rowid = rowid;
        dlg->OnInitDialog();
        return dlg;
    }
    // The picker answers with the acquired line of rowid.
    void pick(const QString& rowid) {
        m_ui.onModal<CSelectAcquiredLines>([rowid](CSelectAcquiredLines& dlg) {
            // Every row is set, not just the wanted one, because the picker may open with the
            // namesake preselected. Choosing 12 for line L1 therefore also clears row 11;
            // otherwise two rows would be selected when OK is pressed.
            for (int r = 0; r < dlg.list()->GetItemCount(); ++r)
                dlg.list()->SetItemSelected(r, dlg.list()->GetCellText(r, 0) == rowid);
            dlg.OnOK();
            return dlg.result();
        });
    }
    // SQLite's quote() keeps apart values that would otherwise look the same: NULL comes back as
    // NULL, an empty text as '' and the number 11 as a bare 11.
    QString link() { return query(QStringLiteral("SELECT quote(aline_id) FROM lines WHERE rowid=1")); }
};

// The acquired line has the same name as the processed line, so no confirmation is scripted; the
// command goes straight from the picker to storing the link and refreshing the group box.
TEST_P(EditLineLink, SameNameLinksWithoutAsking) {
    auto dlg = open(QStringLiteral("1"));
    m_ui.onModal<CSelectAcquiredLines>([](CSelectAcquiredLines& p) {
        EXPECT_EQ(p.windowTitle(), QStringLiteral("Select acquires lines for L1 processed line (Hungary)"));
        EXPECT_EQ(p.m_countryId, QStringLiteral("1"));
        EXPECT_EQ(p.m_projectionId, QStringLiteral("1"));
        // Only Hungary's acquired lines, sorted by name, the namesake preselected.
        EXPECT_EQ(listColumn(*p.list(), 1), (QStringList{"B", "L1", "L1A"}));
        // Sorted by name the rows are B (13), L1 (11) and L1A (12), so the namesake is at index 1
        // although it was inserted first.
        EXPECT_EQ(p.list()->GetSelectedRows(), std::vector<int>{1});
        EXPECT_EQ(listRow(*p.list(), 1), (QStringList{"11", "L1", "EOV", "Crew", "2018"}));
        p.OnOK();
        return p.result();
    });
    dlg->RunCommand(CEditLine::ID_ALINE_LINK);
    EXPECT_EQ(link(), QStringLiteral("11"));
    EXPECT_EQ(dlg->alineGroup()->title(), QStringLiteral("Acquired line: L1"));
    EXPECT_EQ(dlg->findChild<QLabel*>(QString::number(CEditLine::IDC_ALINE_RECORDS))->text(),
              QStringLiteral("300"));
    EXPECT_EQ(dlg->findChild<QLabel*>(QString::number(CEditLine::IDC_ALINE_GFPLENGTH))->text(),
              QStringLiteral("5000"));
    EXPECT_EQ(dlg->m_alineId, QStringLiteral("11"));
}

// Starts from a line already linked to 11, so that answering No can be told from clearing the
// link: the stored id, the name member and the group title must all still be those of L1. The same
// choice is then repeated with Yes to show that the refusal left the editor usable.
TEST_P(EditLineLink, OtherNameAsksAndNoKeepsEverything) {
    auto dlg = open(QStringLiteral("1"));
    pick(QStringLiteral("11"));
    dlg->RunCommand(CEditLine::ID_ALINE_LINK);
    pick(QStringLiteral("12"));
    m_ui.expectMessage(QStringLiteral("Do you really want to link\nL1A acquired line to\nL1 processed line?"),
                       platform::IDNO);
    dlg->RunCommand(CEditLine::ID_ALINE_LINK);
    EXPECT_EQ(link(), QStringLiteral("11"));
    EXPECT_EQ(dlg->m_alineName, QStringLiteral("L1"));
    EXPECT_EQ(dlg->alineGroup()->title(), QStringLiteral("Acquired line: L1"));
    pick(QStringLiteral("12"));
    m_ui.expectMessage(QStringLiteral("Do you really want to link"), platform::IDYES);
    dlg->RunCommand(CEditLine::ID_ALINE_LINK);
    EXPECT_EQ(link(), QStringLiteral("12"));
    EXPECT_EQ(dlg->alineGroup()->title(), QStringLiteral("Acquired line: L1A"));
}

// With the processed line renamed to l1, the acquired L1 no longer counts as its namesake in
// either place: the picker opens without a preselection, and linking asks first.
TEST_P(EditLineLink, LetterCaseCountsAsAnotherName) {
    exec(QStringLiteral("UPDATE lines SET line='l1' WHERE rowid=1"));
    auto dlg = open(QStringLiteral("1"));
    m_ui.onModal<CSelectAcquiredLines>([](CSelectAcquiredLines& p) {
        EXPECT_TRUE(p.list()->GetSelectedRows().empty());
        // Index 1 is L1 in the sorted list B, L1, L1A; it has to be selected by hand here because
        // nothing was preselected.
        p.list()->SetItemSelected(1, true);
        p.OnOK();
        return p.result();
    });
    m_ui.expectMessage(QStringLiteral("Do you really want to link\nL1 acquired line to\nl1 processed line?"),
                       platform::IDYES);
    dlg->RunCommand(CEditLine::ID_ALINE_LINK);
    EXPECT_EQ(link(), QStringLiteral("11"));
}

// Unlinking writes '' and not NULL, so code that looks for lines without an acquired line has to
// accept both: a line never linked holds NULL, an unlinked one holds the empty text.
TEST_P(EditLineLink, UnlinkStoresAnEmptyText) {
    exec(QStringLiteral("UPDATE lines SET aline_id=11 WHERE rowid=1"));
    auto dlg = open(QStringLiteral("1"));
    m_ui.expectMessage(QStringLiteral("Do you really want to unlink acquired line?"), platform::IDNO);
    dlg->RunCommand(CEditLine::ID_ALINE_UNLINK);
    EXPECT_EQ(link(), QStringLiteral("11"));
    m_ui.expectMessage(QStringLiteral("Do you really want to unlink acquired line?"), platform::IDYES);
    dlg->RunCommand(CEditLine::ID_ALINE_UNLINK);
    EXPECT_EQ(link(), QStringLiteral("''"));
    EXPECT_EQ(dlg->alineGroup()->title(), QStringLiteral("No acquired line is linked to the processed line"));
    EXPECT_TRUE(dlg->m_alineId.isEmpty());
    EXPECT_TRUE(dlg->findChild<QLabel*>(QString::number(CEditLine::IDC_ALINE_RECORDS))->text().isEmpty());
}

// Linking has preconditions that are checked before the picker opens: the line must already be
// stored, and it needs a projection and a country. No picker answer is queued in this test, only
// the refusal messages.
TEST_P(EditLineLink, InsertModeAndMissingReferencesAreRefused) {
    CEditLine fresh(app());
    fresh.m_countryName = QStringLiteral("Hungary");
    fresh.OnInitDialog();
    // A full dump is compared, rather than one row, because an editor in insert mode has no row of
    // its own to look at; any stray insert or update would show up.
    const QString before = cliDump();
    m_ui.expectMessage(QStringLiteral("OK first"));
    fresh.RunCommand(CEditLine::ID_ALINE_LINK);
    m_ui.expectMessage(QStringLiteral("OK first"));
    fresh.RunCommand(CEditLine::ID_ALINE_UNLINK);
    EXPECT_EQ(cliDump(), before);

    // The empty projection alone would not be enough, since the editor shows a country's first
    // projection for a line stored without one. Austria's projections are removed as well, so
    // there is nothing to fall back on.
    exec(QStringLiteral("UPDATE lines SET projection_id='' WHERE rowid=2"));
    exec(QStringLiteral("DELETE FROM projections WHERE country_id=2"));
    // This message comes while the editor opens, not from the link command, so it is queued before
    // open().
    m_ui.expectMessage(QStringLiteral("Austria country has no projection system!"));
    auto noProjection = open(QStringLiteral("2"));
    m_ui.expectMessage(QStringLiteral("Projection must be specified!"));
    noProjection->RunCommand(CEditLine::ID_ALINE_LINK);
    auto noCountry = open(QStringLiteral("3"));
    noCountry->m_countryName.clear();
    m_ui.expectMessage(QStringLiteral("Country must be specified!"));
    noCountry->RunCommand(CEditLine::ID_ALINE_LINK);
}

// Uses Slovakia because the fixture gives it no acquired lines, so the four rows inserted here are
// the whole list. They go in unsorted, which makes the expected order the picker's work and not
// that of the inserts.
TEST_P(EditLineLink, PickerSortsSearchesAndNeedsASelection) {
    exec(QStringLiteral("INSERT INTO alines (xid,line,country_id) VALUES (21,'C',3),(22,'A1x',3),(23,'B',3),"
                        "(24,'A10',3)"));
    CSelectAcquiredLines dlg(app());
    dlg.m_caption = QStringLiteral("Pick");
    dlg.m_countryId = QStringLiteral("3");
    dlg.m_countryName = QStringLiteral("Slovakia");
    // A name that matches no row, so the picker starts without a selection and the refusal of OK
    // can be tested.
    dlg.m_lineName = QStringLiteral("none");
    dlg.OnInitDialog();
    ASSERT_FALSE(m_ui.progresses().empty());
    EXPECT_TRUE(
        m_ui.progresses().back()->titles().contains(QStringLiteral("Creating table of acquired lines...")));
    EXPECT_EQ(listColumn(*dlg.list(), 1), (QStringList{"A10", "A1x", "B", "C"}));
    EXPECT_TRUE(dlg.list()->GetSelectedRows().empty());
    m_ui.expectMessage(QStringLiteral("No selection!"));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), 0);
    // Both A10 and A1x begin with A1; the search takes the first in list order, index 0. The next
    // search moves the selection to B at index 2 instead of adding to it, so OK then returns a
    // single line, 23.
    dlg.OnSearchChanged(QStringLiteral("A1"));
    EXPECT_EQ(dlg.list()->GetSelectedRows(), std::vector<int>{0});
    dlg.OnSearchChanged(QStringLiteral("B"));
    EXPECT_EQ(dlg.list()->GetSelectedRows(), std::vector<int>{2});
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), platform::IDOK);
    EXPECT_EQ(dlg.m_alineId, QStringLiteral("23"));
    EXPECT_EQ(dlg.m_alineName, QStringLiteral("B"));
}

TEST_P(EditLineLink, PickerCancelledWhileFillingKeepsTheRowsSoFar) {
    CSelectAcquiredLines dlg(app());
    dlg.m_countryId = QStringLiteral("1");
    // Hungary has three acquired lines, so stopping at step 2 leaves a partly filled list. The two
    // rows already added stay, and the dialog is neither emptied nor filled to the end.
    m_ui.cancelProgressAtStep(2);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.list()->GetItemCount(), 2);
}

// Unlike the picker for linking, this one matches by exact name across countries: 11 and 14 are
// listed, while L1A is left out. OK without a selection gives a message and keeps the result at 0,
// so the caller cannot take it for a choice.
TEST_P(EditLineLink, SelectAlineListsNamesakesOfEveryCountry) {
    CSelectAline dlg(app());
    dlg.m_line = QStringLiteral("L1");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(),
              QStringLiteral("There are more L1 acquired line! Select what you want to display!"));
    ASSERT_EQ(dlg.list()->GetItemCount(), 2);
    EXPECT_EQ(listRow(*dlg.list(), 0), (QStringList{"11", "L1", "Hungary", "2018"}));
    EXPECT_EQ(listRow(*dlg.list(), 1), (QStringList{"14", "L1", "Austria", "2015"}));
    m_ui.expectMessage(QStringLiteral("You should select one line to display!"));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), 0);
    dlg.list()->SetItemSelected(1, true);
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), platform::IDOK);
    EXPECT_EQ(dlg.m_rowid, QStringLiteral("14"));
}

// The apostrophe in P'1 checks that the name survives the lookup; it is doubled only in the SQL
// literal of the insert. Neither row has a country_id, so Hungary in the first row can only come
// from project Pannon, and the line without a project is still listed, with blank cells.
TEST_P(EditLineLink, SelectLineShowsTheProjectOfEachNamesake) {
    exec(QStringLiteral("INSERT INTO lines (xid,line,project_id) VALUES (31,'P''1',1),(32,'P''1',NULL)"));
    CSelectLine dlg(app());
    dlg.m_line = QStringLiteral("P'1");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(),
              QStringLiteral("There are more P'1 processed line! Select what you want to display!"));
    ASSERT_EQ(dlg.list()->GetItemCount(), 2);
    EXPECT_EQ(listRow(*dlg.list(), 0), (QStringList{"31", "P'1", "Pannon", "2019001", "Hungary"}));
    EXPECT_EQ(listRow(*dlg.list(), 1), (QStringList{"32", "P'1", "", "", ""}));
    m_ui.expectMessage(QStringLiteral("You should select one line to display!"));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), 0);
    dlg.list()->SetItemSelected(0, true);
    dlg.OnOK();
    EXPECT_EQ(dlg.m_rowid, QStringLiteral("31"));
}

// The same two L1 lines as for CSelectAline, but this dialog leaves its title alone and shows the
// projection in column 3: EOV for 11 and GK for 14. A refused OK must also leave m_rowid empty.
TEST_P(EditLineLink, MoreAlinesKeepsTheResourceCaption) {
    CMoreAlines dlg(app());
    dlg.m_line = QStringLiteral("L1");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Dialog"));
    EXPECT_EQ(listColumn(*dlg.list(), 3), (QStringList{"EOV", "GK"}));
    m_ui.expectMessage(QStringLiteral("No selected line!"));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_TRUE(dlg.m_rowid.isEmpty());
}

// Google Test expands parameterized tests when the program starts, so the tests defined below this
// line run with these parameters too.
INSTANTIATE_ON_BOTH_LIBRARIES(EditLineLink);

TEST_P(EditLineLink, AProjectionShownForALineStoredWithoutOneIsWhatIsStoredAndActedOn) {
    // Hungary's first projection (EOV, 1) is shown for a line of Hungary stored without a projection.
    struct Case {
        const char* name;
        std::function<void(CEditLine&)> act;
        bool ok;
        const char* stored;
    };
    // Index 1 in Hungary's projection combo is HD72 (2), the only case that stores something other
    // than the default. The link case ends in Cancel, which shows that the link command writes to
    // the database at once and does not wait for OK.
    const Case cases[] = {
        {"OK after another edit",
         [](CEditLine& d) {
             d.findChild<QPlainTextEdit*>(QString::number(CEditLine::IDC_COMMENT))->setPlainText("edited");
         },
         true, "1"},
        {"OK without an edit", [](CEditLine&) {}, true, "1"},
        {"another projection chosen", [](CEditLine& d) { d.projectionCombo()->setCurrentIndex(1); }, true,
         "2"},
        // The acquired lines were offered by the projection shown: the link stores it with itself,
        // whatever becomes of the editor.
        {"the acquired line linked, then Cancel",
         [this](CEditLine& d) {
             pick(QStringLiteral("11"));
             d.RunCommand(CEditLine::ID_ALINE_LINK);
             EXPECT_EQ(link(), QStringLiteral("11"));
         },
         false, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both columns are reset for each case, as the cases share row 1 and the previous one has
        // stored a projection and perhaps a link.
        exec(QStringLiteral("UPDATE lines SET projection_id=NULL, aline_id=NULL WHERE rowid=1"));
        auto dlg = open(QStringLiteral("1"));
        EXPECT_EQ(dlg->projectionCombo()->currentText(), QStringLiteral("EOV"));
        c.act(*dlg);
        if (c.ok) {
            ASSERT_EQ(linestest::pressOk(*dlg), platform::IDOK);
        } else {
            dlg->reject();
        }
        EXPECT_EQ(query(QStringLiteral("SELECT projection_id FROM lines WHERE rowid=1")),
                  QString::fromLatin1(c.stored));
        // What the caller reads after OK is what the file holds.
        if (c.ok) {
            EXPECT_EQ(dlg->m_projectionId, QString::fromLatin1(c.stored));
        }
    }
}

// A default the person never touched is not treated as an edit, so it must not overwrite or
// conflict with a value stored meanwhile. The person's real edits, the comment or the link, are
// still saved beside the other program's projection.
TEST_P(EditLineLink, ADefaultProjectionGivesWayToOneAnotherProgramStoredAndNothingIsNamed) {
    // Line 1 of Hungary stored without a projection shows EOV (1), Hungary's first; another program stores
    // HD72 (2) while the editor is open. No message comes (ScriptedUi fails on one).
    CSqliteDB other(QString::fromLatin1(GetParam()));
    ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
    struct Case {
        const char* name;
        std::function<void(CEditLine&)> act;
        const char* stored;
    };
    const Case cases[] = {
        {"the comment edited",
         [](CEditLine& d) {
             d.findChild<QPlainTextEdit*>(QString::number(CEditLine::IDC_COMMENT))->setPlainText("edited");
         },
         "2|edited|NULL"},
        {"OK without an edit", [](CEditLine&) {}, "2|first|NULL"},
        {"the acquired line linked",
         [this](CEditLine& d) {
             pick(QStringLiteral("11"));
             d.RunCommand(CEditLine::ID_ALINE_LINK);
         },
         "2|first|11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral(
            "UPDATE lines SET projection_id=NULL, aline_id=NULL, comment='first' WHERE rowid=1"));
        auto dlg = open(QStringLiteral("1"));
        EXPECT_EQ(dlg->projectionCombo()->currentText(), QStringLiteral("EOV"));
        // The write must fall between opening the editor and acting on it: earlier, the editor
        // would load HD72 and show no default; later, there would be nothing to give way to.
        support::execOrFail(other, QStringLiteral("UPDATE lines SET projection_id=2 WHERE rowid=1"));
        c.act(*dlg);
        ASSERT_EQ(linestest::pressOk(*dlg), platform::IDOK);
        EXPECT_EQ(
            query(QStringLiteral("SELECT projection_id, comment, quote(aline_id) FROM lines WHERE rowid=1")),
            QString::fromLatin1(c.stored));
        // The editor shows, and the caller reads, what the file holds.
        EXPECT_EQ(dlg->projectionCombo()->currentText(), QStringLiteral("HD72"));
        EXPECT_EQ(dlg->m_projectionId, QStringLiteral("2"));
    }
    other.Close();
}

// What counts is that the person chose, not that the value differs from the one first shown. This
// is the counterpart of the test above: the same EOV on screen gives way silently when untouched,
// but conflicts once it has been picked.
TEST_P(EditLineLink, TheDefaultProjectionChosenAgainIsThePersonsEdit) {
    // Line 1 of Hungary stored without a projection shows EOV (1); the person chooses HD72 (2), then EOV
    // again. Alone, EOV is stored; over another program's HD72 stored meanwhile it is named, not written.
    CSqliteDB other(QString::fromLatin1(GetParam()));
    ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
    for (const bool theirs : {false, true}) {
        SCOPED_TRACE(theirs ? "over another program's projection" : "alone");
        exec(QStringLiteral("UPDATE lines SET projection_id=NULL WHERE rowid=1"));
        auto dlg = open(QStringLiteral("1"));
        QComboBox& combo = *dlg->projectionCombo();
        ASSERT_EQ(combo.currentText(), QStringLiteral("EOV"));
        if (theirs)
            support::execOrFail(other, QStringLiteral("UPDATE lines SET projection_id=2 WHERE rowid=1"));
        // The detour through HD72 is needed because QComboBox reports no index change when the
        // current entry is set again; going straight to EOV would look like no action at all.
        combo.setCurrentIndex(combo.findText(QStringLiteral("HD72")));
        combo.setCurrentIndex(combo.findText(QStringLiteral("EOV")));
        if (theirs) m_ui.expectMessage(QStringLiteral("projection_id is now 2"));
        const int end = linestest::pressOk(*dlg);
        m_ui.verify();
        // On a conflict OK leaves the editor open, so pressOk returns 0 and the other program's 2
        // stays stored; alone, it closes with IDOK and 1 is stored.
        EXPECT_EQ(end, theirs ? 0 : int(platform::IDOK));
        EXPECT_EQ(query(QStringLiteral("SELECT projection_id FROM lines WHERE rowid=1")),
                  QString::fromLatin1(theirs ? "2" : "1"));
    }
    other.Close();
}

TEST_P(EditLineLink, AUserWithoutTheEditRightStoresNoDefaultProjection) {
    exec(QStringLiteral("UPDATE lines SET projection_id=NULL WHERE rowid=1"));
    m_app->m_mayEdit = 0;
    // Taken after the projection is cleared but before the editor opens, so the comparison covers
    // a write on opening as well as one on OK. OK still ends with IDOK: a reader can close the
    // editor normally, and the default is only displayed.
    const QString before = cliDump();
    auto dlg = open(QStringLiteral("1"));
    EXPECT_EQ(dlg->projectionCombo()->currentText(), QStringLiteral("EOV"));
    ASSERT_EQ(linestest::pressOk(*dlg), platform::IDOK);
    EXPECT_EQ(cliDump(), before);
}
