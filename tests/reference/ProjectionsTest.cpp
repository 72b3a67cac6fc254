// The projection systems window and its editor, the country and zone choices, and the projection
// question the map asks through app::Windows.
#include "ReferenceFixture.h"

#include "app/AppCommands.h"
#include "app/CommandTable.h"
#include "controls/ColorStatic.h"
#include "controls/SelectOne.h"
#include "lines/GlobalTableLines.h"
#include "lines/TableLines.h"
#include "reference/CheckProjection.h"
#include "reference/ConvertProjection.h"
#include "reference/EditProjection.h"
#include "reference/Registration.h"
#include "reference/SelectCountry.h"
#include "reference/SelectProjection.h"
#include "reference/TableProjections.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace {

using referencetest::ReferenceTest;

// Tests the projection systems list, its editor, the country and zone dialogs, and the projection
// question, all against one small set of countries and systems. Each test queues the behaviour of
// the next dialog or message through m_ui, calls the window's handler, and then reads the list,
// the database or the application's lookup cache. Dialogs are driven by calling OnInitDialog, the
// step handlers and OnOK directly, and a result of 0 after OnOK means the dialog refused and is
// still open. Some tests also watch an open lines window to see when a projection change refreshes
// it.
class Projections : public ReferenceTest {
protected:
    // The base set-up has to come first, since the inserts below use the database it prepares.
    void SetUp() override {
        ReferenceTest::SetUp();
        exec(QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES (1,'Hungary','HU'),"
                            "(2,'Austria','AT'),(3,'France','FR')"));
        // The rows are chosen for their edge cases: UTM 34N exists under both Hungary and Austria,
        // system 4 names a country 9 that does not exist, and France has no system at all.
        exec(QStringLiteral(
            "INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV'),(2,1,'UTM 34N'),"
            "(3,2,'UTM 34N'),(4,9,'Orphan')"));
        // These rows were added behind the application's back, so its caches must be loaded again
        // before names and ids can be looked up. A failed assertion here keeps the test body from
        // running.
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
    }

    // The next country picker answers name and rowid.
    void pickCountry(const QString& name, const QString& rowid) {
        // The picker must be queued before OnSelectCountry is called, because that call opens it.
        // The values are captured by copy, as the handler runs after this method has returned.
        m_ui.onModal<CSelectOne>([=](CSelectOne& dlg) {
            EXPECT_EQ(dlg.m_caption, QStringLiteral("Select country!"));
            EXPECT_EQ(dlg.m_table, QStringLiteral("countries"));
            EXPECT_EQ(dlg.m_column, QStringLiteral("country"));
            dlg.m_value = name;
            dlg.m_rowid = rowid;
            return int(platform::IDOK);
        });
    }

    // The next editor runs steps on itself once opened, then OK; gives its end code back.
    void edit(std::function<void(CEditProjection&)> steps) {
        m_ui.onModal<CEditProjection>([=](CEditProjection& dlg) {
            dlg.OnInitDialog();
            // The editor bears this title for inserts too; both OnInsert and OnUpdate are tested
            // through this helper.
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Update projection"));
            steps(dlg);
            dlg.OnOK();
            // A result of 0 means OK was refused. No one is there to go on editing, so the dialog
            // is ended as cancelled.
            return dlg.result() == 0 ? int(platform::IDCANCEL) : dlg.result();
        });
    }

    // Stores line L-1 with projection 1, then opens the lines window so that it stays open beside
    // the window under test. Registration must come before open. Callers use the returned pointer
    // without owning it.
    CTableLines* openLines() {
        exec(QStringLiteral("INSERT INTO lines (xid,line,projection_id) VALUES (1,'L-1',1)"));
        lines::registerTableLines();
        m_app->m_modelessLines = 1;
        EXPECT_TRUE(app::Windows::open(app::GlobalTable::Lines, nullptr));
        return lines::GlobalTableLines::instance().window();
    }
    // Counted from 0; the column in which the lines list shows the projection's name.
    static constexpr int kLinesProjectionColumn = 13;
};

TEST_P(Projections, TheListSortsByCountryAndShowsAGoneCountryEmpty) {
    auto w = openWindow<CTableProjections>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("List of projection systems (4)"));
    // Country 9 is missing, so Orphan gets an empty country, which sorts before Austria.
    EXPECT_EQ(column(*w, 1), QStringList({"", "Austria", "Hungary", "Hungary"}));
    EXPECT_EQ(column(*w, 2).first(), QStringLiteral("Orphan"));
    EXPECT_EQ(w->selectedRow(), 0);
    EXPECT_EQ(w->markedColumn(), 1);
    for (const int id : {33655, 33658, 33774, 33656}) {
        // The assertion ends the test on a missing action, before the next line would use a null
        // pointer.
        ASSERT_NE(w->commandAction(id), nullptr) << id;
        EXPECT_TRUE(w->commandAction(id)->isEnabled()) << id;
    }
    EXPECT_EQ(w->commandAction(33655)->text(), QStringLiteral("Insert border for selected projection"));
    EXPECT_EQ(w->commandAction(33656)->text(), QStringLiteral("Insert rivers from txt file to db"));

    exec(QStringLiteral("DELETE FROM projections"));
    // The rows were deleted directly in the database, so the list learns of it only when filled
    // again; with nothing left there is no selection.
    w->FillList();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("List of projection systems (0)"));
    EXPECT_EQ(w->selectedRow(), -1);
}

TEST_P(Projections, TheCommandOpensTheWindowOnceRegisteredAndReloadsTheCacheOnClosing) {
    app::AppCommands appCommands(nullptr);
    app::CommandTable commands;
    appCommands.registerIn(commands);
    // The source is a lambda that reads the application's flags when it is called, so a later
    // change of rights needs no new registration here.
    commands.setRightsSource([this] { return app::Rights{m_app->m_mayEdit, m_app->m_isRoot, QString(), 0}; });
    // Registering the command is not enough: it stays disabled until a window has been registered
    // for it.
    EXPECT_FALSE(commands.isEnabled(33329));
    reference::registerReferenceWindows();
    EXPECT_TRUE(commands.isEnabled(33329));
    // Inserted after the caches were loaded, so the application does not know this name yet.
    // Finding its id at the end shows that closing the window reloaded the cache, even with
    // Cancel.
    exec(QStringLiteral("INSERT INTO projections (country_id,projection) VALUES (1,'Later')"));
    m_ui.onModal<CTableProjections>([](CTableProjections& w) {
        EXPECT_EQ(w.list()->GetItemCount(), 5);
        return int(platform::IDCANCEL);
    });
    EXPECT_TRUE(commands.execute(33329));
    EXPECT_FALSE(app().GetProjectionId(QStringLiteral("Later")).isEmpty());
}

TEST_P(Projections, AnInsertNeedsACountryAndANameAndStoresThemAsTyped) {
    auto w = openWindow<CTableProjections>();
    // A country without a name: nothing is written.
    edit([this](CEditProjection& dlg) {
        // The country can be chosen for a new system; the editor of an existing one shows this
        // label disabled.
        EXPECT_TRUE(dlg.countryLabel()->isEnabled());
        pickCountry(QStringLiteral("France"), QStringLiteral("3"));
        dlg.OnSelectCountry();
        EXPECT_EQ(dlg.countryText()->text(), QStringLiteral("France"));
    });
    w->OnInsert();
    EXPECT_EQ(value(QStringLiteral("SELECT count() FROM projections")), QStringLiteral("4"));

    // A name without a country: the editor says so and stays open with the name.
    m_ui.expectMessage(QStringLiteral("Country is not selected!"));
    // The edit helper does not fit here, since it presses OK once. This dialog is refused first,
    // must keep the typed name, and then succeeds on the second OK.
    m_ui.onModal<CEditProjection>([this](CEditProjection& dlg) {
        dlg.OnInitDialog();
        dlg.nameEdit()->setText(QStringLiteral("L2E"));
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_EQ(dlg.nameEdit()->text(), QStringLiteral("L2E"));
        // Then the country is picked and OK writes.
        pickCountry(QStringLiteral("France"), QStringLiteral("3"));
        dlg.OnSelectCountry();
        dlg.OnOK();
        return dlg.result();
    });
    w->OnInsert();
    EXPECT_EQ(value(QStringLiteral("SELECT country_id FROM projections WHERE projection='L2E'")),
              QStringLiteral("3"));
    EXPECT_EQ(w->cellText(w->selectedRow(), 2), QStringLiteral("L2E"));
    EXPECT_EQ(w->cellText(w->selectedRow(), 1), QStringLiteral("France"));
    // The highest id was 4, so L2E was stored as 5, and the cache already knows it without an
    // explicit reload.
    EXPECT_EQ(app().GetProjectionName(QStringLiteral("5")), QStringLiteral("L2E"));

    edit([this](CEditProjection& dlg) {
        pickCountry(QStringLiteral("Austria"), QStringLiteral("2"));
        dlg.OnSelectCountry();
        // The apostrophe would end a quoted SQL text early if the name were pasted into the
        // statement unescaped.
        dlg.nameEdit()->setText(QStringLiteral("Gauss'Krüger"));
    });
    w->OnInsert();
    EXPECT_EQ(value(QStringLiteral("SELECT projection FROM projections WHERE rowid=6")),
              QStringLiteral("Gauss'Krüger"));
}

TEST_P(Projections,
       RetypingTheSameNameWritesNothingButReloadsAndRefreshesTheLinesAndAnInsertRefreshesNothing) {
    CTableLines* lines = openLines();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->list()->GetCellText(0, kLinesProjectionColumn), QStringLiteral("EOV"));
    auto w = openWindow<CTableProjections>();
    countWrites(QStringLiteral("projections"));

    // The open lines window still shows one row after this direct insert. Its count therefore
    // tells later whether it was read again.
    exec(QStringLiteral("INSERT INTO lines (line,projection_id) VALUES ('L-2',1)"));
    w->selectOnly(w->findRow(2, QStringLiteral("EOV")));
    edit([](CEditProjection& dlg) {
        EXPECT_FALSE(dlg.countryLabel()->isEnabled());
        EXPECT_EQ(dlg.m_countryId, QStringLiteral("1"));
        // The text is changed and then put back, so what counts is the final text and not whether
        // the field was ever edited.
        dlg.nameEdit()->setText(QStringLiteral("EOVX"));
        dlg.nameEdit()->setText(QStringLiteral("EOV"));
    });
    w->OnUpdate();
    // The name holds what the editor showed: nothing is written over what the file holds.
    EXPECT_EQ(writes(), 0);
    // L-2 has appeared, so the lines were refreshed even though nothing was written.
    EXPECT_EQ(lines->list()->GetItemCount(), 2);

    w->selectOnly(w->findRow(2, QStringLiteral("EOV")));
    edit([](CEditProjection& dlg) { dlg.nameEdit()->setText(QStringLiteral("HD72")); });
    w->OnUpdate();
    EXPECT_EQ(app().GetProjectionName(QStringLiteral("1")), QStringLiteral("HD72"));
    // The line stores just the id 1; the new name reaches its cell through the refresh.
    EXPECT_EQ(lines->list()->GetCellText(0, kLinesProjectionColumn), QStringLiteral("HD72"));

    exec(QStringLiteral("INSERT INTO lines (line,projection_id) VALUES ('L-3',1)"));
    edit([this](CEditProjection& dlg) {
        pickCountry(QStringLiteral("France"), QStringLiteral("3"));
        dlg.OnSelectCountry();
        dlg.nameEdit()->setText(QStringLiteral("L3"));
    });
    w->OnInsert();
    // L-3 is in the database but not in the list: 2 rows instead of 3 show that an insert leaves
    // the lines window alone.
    EXPECT_EQ(lines->list()->GetItemCount(), 2);
}

TEST_P(Projections, OfTwoEqualNamesTheFirstInDisplayOrderIsSelectedAfterAnEdit) {
    auto w = openWindow<CTableProjections>();
    // The rows are the empty country, Austria, Hungary with EOV, Hungary with UTM 34N. The first
    // Hungary is row 2, so its UTM 34N is row 3.
    const int hungarian = w->findRow(1, QStringLiteral("Hungary")) + 1;
    ASSERT_EQ(w->cellText(hungarian, 2), QStringLiteral("UTM 34N"));
    w->selectOnly(hungarian);
    edit([](CEditProjection&) {});
    w->OnUpdate();
    // After the edit the row is looked up by name. Austria's UTM 34N in row 1 comes first, so the
    // selection leaves the row that was edited.
    EXPECT_EQ(w->selectedRow(), w->findRow(1, QStringLiteral("Austria")));
}

TEST_P(Projections, ADeletionCountsTheReferringRowsAndDeletesOnlyTheSystem) {
    exec(QStringLiteral("INSERT INTO lines (line,projection_id) VALUES ('L-1',2),('L-2',2)"));
    exec(QStringLiteral("INSERT INTO borders (projection_id) VALUES (2)"));
    auto w = openWindow<CTableProjections>();
    // Searching by name finds Austria's system, id 3. The one in use is id 2, so it has to be
    // found by its id in column 0.
    const int row = w->findRow(2, QStringLiteral("UTM 34N"));
    ASSERT_EQ(w->cellText(row, 0), QStringLiteral("3"));
    const int used = w->findRow(0, QStringLiteral("2"));
    w->selectOnly(used);
    // Two lines and one border refer to system 2, which makes 3. The answer is No, so all four
    // systems must remain.
    m_ui.expectMessage(
        QStringLiteral("UTM 34N projection system is referenced in 3 rows.\nStill want to delete it?"),
        platform::IDNO);
    w->OnDelete();
    EXPECT_EQ(w->list()->GetItemCount(), 4);
    m_ui.expectMessage(
        QStringLiteral("UTM 34N projection system is referenced in 3 rows.\nStill want to delete it?"),
        platform::IDYES);
    w->OnDelete();
    EXPECT_EQ(w->list()->GetItemCount(), 3);
    EXPECT_EQ(w->selectedRow(), used - 1);
    // The deletion warns about these rows but does not clear them: they go on holding id 2, unlike
    // the references to a deleted contractor.
    EXPECT_EQ(values(QStringLiteral("SELECT projection_id FROM lines")), QStringList({"2", "2"}));
    EXPECT_EQ(values(QStringLiteral("SELECT projection_id FROM borders")), QStringList({"2"}));

    refuse(QStringLiteral("DELETE"), QStringLiteral("projections"));
    // Row 0 is Orphan. Nothing refers to it, so the question gives its name and id instead of a
    // count.
    w->selectOnly(0);
    m_ui.expectMessage(QStringLiteral("Do you really want to delete projection Orphan (4)?"), platform::IDYES)
        .expectMessage(QStringLiteral("refused"));
    w->OnDelete();
    EXPECT_EQ(w->list()->GetItemCount(), 3);
    exec(QStringLiteral("DROP TRIGGER refuse_projections_DELETE"));
    m_ui.expectMessage(QStringLiteral("Do you really want to delete projection Orphan (4)?"),
                       platform::IDYES);
    w->OnDelete();
    // Two systems remain, yet nothing is selected, because no row stands above the deleted row 0.
    EXPECT_EQ(w->selectedRow(), -1);

    // Without a selection Update and Delete do nothing, and the context menu greys them.
    w->OnUpdate();
    w->OnDelete();
    auto popup = w->CreateContextMenu();
    ASSERT_NE(popup, nullptr);
    for (QAction* action : popup->actions())
        EXPECT_FALSE(action->isEnabled());
}

TEST_P(Projections, TheCountryChoiceReturnsTheChosenCountrysOwnSystem) {
    // No country: refused.
    {
        CSelectCountry dlg(app());
        dlg.OnInitDialog();
        m_ui.expectMessage(QStringLiteral("Country is not selected!"));
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), 0);
    }
    // One system: shown, disabled, and OK returns Austria's own "UTM 34N", not Hungary's.
    {
        CSelectCountry dlg(app());
        dlg.OnInitDialog();
        pickCountry(QStringLiteral("Austria"), QStringLiteral("2"));
        dlg.OnSelectCountry();
        EXPECT_EQ(dlg.projectionCombo()->count(), 1);
        EXPECT_FALSE(dlg.projectionCombo()->isEnabled());
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), int(platform::IDOK));
        EXPECT_EQ(dlg.m_countryId, QStringLiteral("2"));
        EXPECT_EQ(dlg.m_projectionName, QStringLiteral("UTM 34N"));
        // The name alone would not do: Hungary's UTM 34N has id 2. The id must be looked up within
        // the chosen country.
        EXPECT_EQ(dlg.m_projectionId, QStringLiteral("3"));
    }
    // Two systems, then a country without any: the box and the chosen system are emptied.
    {
        CSelectCountry dlg(app());
        dlg.OnInitDialog();
        pickCountry(QStringLiteral("Hungary"), QStringLiteral("1"));
        dlg.OnSelectCountry();
        EXPECT_EQ(dlg.projectionCombo()->count(), 2);
        EXPECT_TRUE(dlg.projectionCombo()->isEnabled());
        dlg.projectionCombo()->setCurrentIndex(1);
        // Called by hand because no real focus change happens here; it takes the box's current
        // entry over into the dialog's fields. Entry 1 is Hungary's UTM 34N, id 2.
        dlg.OnProjectionKillFocus();
        EXPECT_EQ(dlg.m_projectionId, QStringLiteral("2"));
        pickCountry(QStringLiteral("France"), QStringLiteral("3"));
        m_ui.expectMessage(QStringLiteral(
            "France country has no projection system!\nFirst set a projection system for France"));
        dlg.OnSelectCountry();
        EXPECT_EQ(dlg.projectionCombo()->count(), 0);
        // System 2 was chosen a moment ago. That OK now complains about the projection shows it
        // was dropped along with Hungary, so it cannot be returned for France.
        m_ui.expectMessage(QStringLiteral("Projection is not selected!"));
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), 0);
    }
}

TEST_P(Projections, TheZoneDialogsReturnThePositionChosen) {
    CSelectProjection select;
    // The preset has to be in place before OnInitDialog, which turns it into the selected entry.
    // Positions count from 0: L2 is 1 and L2E is 2.
    select.m_inputZone = 2;
    select.OnInitDialog();
    EXPECT_EQ(select.zoneCombo()->currentText(), QStringLiteral("L2E"));
    EXPECT_EQ(select.windowTitle(), QStringLiteral("Select output projection system!"));
    select.zoneCombo()->setCurrentIndex(select.zoneCombo()->findText(QStringLiteral("L2")));
    select.OnOK();
    EXPECT_EQ(select.result(), int(platform::IDOK));
    EXPECT_EQ(select.m_outputZone, 1);

    CConvertProjection convert;
    // Here one field serves both ways: m_outputZone holds the preset going in and the choice
    // coming out, while CSelectProjection reads m_inputZone.
    convert.m_outputZone = 2;
    convert.OnInitDialog();
    EXPECT_EQ(convert.zoneCombo()->currentText(), QStringLiteral("L2E"));
    EXPECT_EQ(convert.windowTitle(), QStringLiteral("Specify output projection system"));
    convert.zoneCombo()->setCurrentIndex(1);
    convert.OnOK();
    EXPECT_EQ(convert.m_outputZone, 1);

    CSelectProjection outside;
    // Position 7 lies outside the list, so nothing is selected and OK is disabled. Calling OnOK
    // directly must still be refused, until a valid entry is chosen.
    outside.m_inputZone = 7;
    outside.OnInitDialog();
    EXPECT_EQ(outside.zoneCombo()->currentIndex(), -1);
    EXPECT_FALSE(outside.okButton()->isEnabled());
    outside.OnOK();
    EXPECT_EQ(outside.result(), 0);
    outside.zoneCombo()->setCurrentIndex(4);
    EXPECT_TRUE(outside.okButton()->isEnabled());
    outside.OnOK();
    EXPECT_EQ(outside.m_outputZone, 4);
}

TEST_P(Projections, TheProjectionQuestionIsAskedThroughTheRegistry) {
    // Holds only while no earlier registration is in force, so it must be checked before the call
    // below.
    EXPECT_FALSE(app::Windows::has<app::ProjectionQuestionFields>());
    reference::registerReferenceWindows();
    ASSERT_TRUE(app::Windows::has<app::ProjectionQuestionFields>());
    for (int choice = 0; choice < 4; ++choice) {
        app::ProjectionQuestionFields fields;
        fields.objectProjection = QStringLiteral("GK");
        fields.displayedProjection = QStringLiteral("EOV");
        fields.objectName = QStringLiteral("L-1");
        // The preset 3 must show up as the checked IDC_SKIP_OBJECT button. Each round then picks
        // its own choice, so rounds 0 to 2 also prove that the preset is overwritten.
        fields.choice = 3;
        m_ui.onModal<CCheckProjection>([choice](CCheckProjection& dlg) {
            dlg.OnInitDialog();
            EXPECT_TRUE(dlg.radio(CCheckProjection::IDC_SKIP_OBJECT)->isChecked());
            EXPECT_EQ(dlg.radio(CCheckProjection::IDC_DISPLAYED_ONLY)->text(),
                      QStringLiteral("Display only objects having EOV projection system"));
            EXPECT_EQ(dlg.label(CCheckProjection::IDC_OBJECT_NAME)->text(), QStringLiteral("L-1"));
            // Relies on the four button ids being consecutive, in the order of the choice values:
            // IDC_DISPLAY_ALL is 0 and IDC_SKIP_OBJECT is 3.
            dlg.radio(CCheckProjection::IDC_DISPLAY_ALL + choice)->setChecked(true);
            dlg.OnOK();
            return dlg.result();
        });
        EXPECT_EQ(app::Windows::run(nullptr, fields), int(platform::IDOK));
        EXPECT_EQ(fields.choice, choice);
    }
    app::ProjectionQuestionFields cancelled;
    cancelled.choice = 2;
    m_ui.onModal<CCheckProjection>([](CCheckProjection& dlg) {
        dlg.OnInitDialog();
        // Checks button 0 but leaves without OnOK, so the caller's choice has to remain 2.
        dlg.radio(CCheckProjection::IDC_DISPLAY_ALL)->setChecked(true);
        return int(platform::IDCANCEL);
    });
    EXPECT_EQ(app::Windows::run(nullptr, cancelled), int(platform::IDCANCEL));
    EXPECT_EQ(cancelled.choice, 2);
}

} // namespace

// Supplies the parameters for the TEST_P cases above, which do not run without them.
INSTANTIATE_ON_BOTH_LIBRARIES(Projections);
