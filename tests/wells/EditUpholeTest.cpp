/*
 * Drives the uphole editor as a person would, by filling its boxes, clicking a country and
 * pressing OK, and checks its messages, its result and the members it leaves behind. Each dialog
 * test sets the members first when it edits an existing uphole, and calls OnInitDialog before it
 * touches a control. A result of 0 after OK means that the editor refused and is still open.
 * Expected messages are announced before the click that raises them. The check value of a layer is
 * also tested on its own, without a database.
 */
#include "wells/EditUphole.h"
#include "wells/UpholeLayers.h"

#include "WellsTestSupport.h"
#include "controls/ListCtrlEx.h"
#include "controls/SelectOne.h"
#include "wells/CountryProjection.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <climits>

using namespace wellstest;

namespace {

class EditUpholeTest : public WellsAppTest {
protected:
    void seed() override {
        // Slovakia gets a single projection system, the case in which the editor disables the
        // combo.
        exec(QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES (3,'Slovakia','SK')"));
        exec(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (4,3,'S-JTSK')"));
        // Coordinates are stored as whole hundredths: the easting 10000 here is the 100.00 the
        // editor is given.
        exec(QStringLiteral(
            "INSERT INTO upholes (xid,uphole,country_id,projection_id,easting,northing) VALUES "
            "(7,'U-7',3,4,10000,20000)"));
        // The last layer belongs to uphole 8, so a list that ignored uphole_id would show four
        // rows and not three. The layer with dt 0 has no quotient to check against.
        exec(QStringLiteral("INSERT INTO uphole_layers (uphole_id,dh,dt,v) VALUES (7,12,6,2000),(7,5,0,1500),"
                            "(7,30,20,1400),(8,1,1,1)"));
    }

    // Finds the button by its object name, the decimal text of its id. findChild gives null for an
    // unknown name, so the dialog must have built its controls before this is called.
    static void clickOk(CEditUphole& dlg) {
        dlg.findChild<QPushButton*>(QString::number(platform::IDOK))->click();
    }
};

// The value is dh * 1000 / dt as an int: 12 and 6 give 2000, 1 and 3 give 333. INT_MIN stands for
// no value, both for dt 0 and for a quotient an int cannot hold, as 1e9 and 1 give 1e12.
TEST(UpholeLayers, CheckValuesAsATable) {
    const struct {
        double dh, dt;
        int check;
    } cases[] = {{12, 6, 2000},     {10, 5, 2000},  {5, 0, INT_MIN},
                 {1e9, 1, INT_MIN}, {-3, 2, -1500}, {1, 3, 333}};
    for (const auto& c : cases)
        EXPECT_EQ(wells::UpholeCheckValue(c.dh, c.dt), c.check) << c.dh << "/" << c.dt;
}

// One dialog goes through two refusals before it succeeds, so a refused OK must leave the texts
// and the chosen country in place.
TEST_P(EditUpholeTest, InsertRefusesAnIncompleteSheet) {
    CEditUphole dlg(app());
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Insert uphole!"));
    EXPECT_EQ(dlg.layers()->GetItemCount(), 0);
    dlg.edit(CEditUphole::IDC_UPHOLE)->setText(QStringLiteral("U-1"));
    dlg.edit(CEditUphole::IDC_EASTING)->setText(QStringLiteral("650000.5"));
    dlg.edit(CEditUphole::IDC_NORTHING)->setText(QStringLiteral("250000"));
    // The name and both coordinates are filled, so the missing country alone makes the sheet
    // incomplete.
    m_ui.expectMessage(QStringLiteral("Incomplete data sheet!"));
    clickOk(dlg);
    EXPECT_EQ(dlg.result(), 0);
    clickCountry(dlg.countryProjection().countryLabel(), "1", "Hungary");
    EXPECT_EQ(dlg.m_projection, QStringLiteral("EOV"));
    dlg.edit(CEditUphole::IDC_NORTHING)->setText(QStringLiteral("north"));
    m_ui.expectMessage(QStringLiteral("northing: 'north' is not a number"));
    clickOk(dlg);
    EXPECT_EQ(dlg.result(), 0);
    dlg.edit(CEditUphole::IDC_NORTHING)->setText(QStringLiteral("250000"));
    clickOk(dlg);
    EXPECT_EQ(dlg.result(), platform::IDOK);
    EXPECT_EQ(dlg.m_countryId, QStringLiteral("1"));
    EXPECT_EQ(dlg.m_projectionId, QStringLiteral("1"));
}

TEST_P(EditUpholeTest, AClickOnTheCountryLabelOrNameFillsTheSheet) {
    enum class Click { Label, Name };
    // Each pass builds a new dialog, so the second click cannot succeed on what the first one
    // left.
    for (const Click click : {Click::Label, Click::Name}) {
        SCOPED_TRACE(click == Click::Label ? "label" : "name");
        CEditUphole dlg(app());
        dlg.OnInitDialog();
        dlg.edit(CEditUphole::IDC_UPHOLE)->setText(QStringLiteral("U-1"));
        CCountryProjection& picker = dlg.countryProjection();
        clickCountry(click == Click::Label ? picker.countryLabel() : picker.countryName(), "1", "Hungary");
        EXPECT_EQ(picker.countryName()->text(), QStringLiteral("Hungary"));
        EXPECT_EQ(dlg.projectionCombo()->currentText(), QStringLiteral("EOV"));
        // The projection system chosen after the country is the one stored.
        dlg.projectionCombo()->setCurrentIndex(dlg.projectionCombo()->findText(QStringLiteral("HD72")));
        dlg.edit(CEditUphole::IDC_EASTING)->setText(QStringLiteral("650500"));
        dlg.edit(CEditUphole::IDC_NORTHING)->setText(QStringLiteral("200500"));
        clickOk(dlg);
        EXPECT_EQ(dlg.result(), platform::IDOK);
        EXPECT_EQ(dlg.m_country, QStringLiteral("Hungary"));
        EXPECT_EQ(dlg.m_countryId, QStringLiteral("1"));
        EXPECT_EQ(dlg.m_projection, QStringLiteral("HD72"));
        EXPECT_EQ(dlg.m_projectionId, QStringLiteral("2"));
    }
}

TEST_P(EditUpholeTest, AnExistingUpholeShowsItsLayersAndOneProjectionDisabled) {
    CEditUphole dlg(app());
    dlg.m_rowid = QStringLiteral("7");
    dlg.m_uphole = QStringLiteral("U-7");
    dlg.m_country = QStringLiteral("Slovakia");
    dlg.m_projection = QStringLiteral("S-JTSK");
    dlg.m_easting = QStringLiteral("100.00");
    dlg.m_northing = QStringLiteral("200.00");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Edit uphole"));
    EXPECT_FALSE(dlg.projectionCombo()->isEnabled());
    EXPECT_EQ(dlg.projectionCombo()->currentText(), QStringLiteral("S-JTSK"));
    ASSERT_EQ(dlg.layers()->GetItemCount(), 3);
    // Cell columns count from 0, so cell 3 is V_CHECK. The sort below counts from 1, where 3 is V:
    // sorting by V_CHECK would put the dt 0 layer first in the report, not second.
    EXPECT_EQ(dlg.layers()->GetCellText(0, 3), QStringLiteral("2000"));
    EXPECT_EQ(dlg.layers()->GetCellText(1, 3), QStringLiteral("-2147483648"));

    // The report follows the list's sort: V ascending.
    dlg.layers()->SetSortColumns({3});
    dlg.OnExportLayers();
    const QString path = reportPath(m_dir.path(), QStringLiteral("uphole_id_7_"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(body(readAll(path)), QStringLiteral("easting: 100.00\r\nnorthing: 200.00\r\n\r\n"
                                                  "   DH    DT     V V_CHECK\r\n"
                                                  "   30    20  1400    1500\r\n"
                                                  "    5     0  1500 -2147483648\r\n"
                                                  "   12     6  2000    2000\r\n"));
}

TEST_P(EditUpholeTest, ClearInTheCountryPickerNamesNoCountryAndOkIsRefused) {
    CEditUphole dlg(app());
    dlg.OnInitDialog();
    dlg.edit(CEditUphole::IDC_UPHOLE)->setText(QStringLiteral("U-1"));
    dlg.edit(CEditUphole::IDC_EASTING)->setText(QStringLiteral("1"));
    dlg.edit(CEditUphole::IDC_NORTHING)->setText(QStringLiteral("2"));
    // Clearing the country raises this message at once, before OK is pressed; OK then has its own.
    m_ui.expectMessage(
        QStringLiteral(" country has no projection system!\nFirst set a projection system for "));
    clickCountry(dlg.countryProjection().countryName(), "", "");
    m_ui.expectMessage(QStringLiteral("Incomplete data sheet!"));
    clickOk(dlg);
    EXPECT_EQ(dlg.result(), 0);
}

// Runs the TEST_P cases once for each library. The plain UpholeLayers test runs once.
INSTANTIATE_WELLS_ON_BOTH_LIBRARIES(EditUpholeTest);

} // namespace
