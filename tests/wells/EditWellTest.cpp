/*
 * Tests the well editor alone and as opened by the wells table, with the database read back to see
 * what was stored. The table tests register a handler for the modal editor and then call OnUpdate,
 * which runs the handler in place of a person. The main concern is the projection system: a change
 * of it within a country also reaches one project linked through the well's VSP, while a change of
 * country or a cancelled editor leaves the projects alone.
 */
#include "wells/EditWell.h"
#include "wells/TableWells.h"
#include "wells/WellsListing.h"

#include "WellsTestSupport.h"
#include "controls/SelectOne.h"
#include "wells/CountryProjection.h"

#include <QComboBox>
#include <QLineEdit>

using namespace wellstest;

namespace {

class EditWellTest : public WellsAppTest {
protected:
    void seed() override {
        exec(QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES (3,'Slovakia','SK')"));
        exec(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (4,3,'S-JTSK')"));
        exec(QStringLiteral("INSERT INTO wells "
                            "(xid,well,country_id,projection_id,easting,northing,e_bottom,n_bottom,comment) "
                            "VALUES (1,'W-1',1,1,65000000,24000000,0,0,'')"));
        exec(QStringLiteral("INSERT INTO projects (xid,project,projectnumber1,projection_id) VALUES "
                            "(10,'P-10','VSP',1),(11,'P-11','VSP',1),(12,'P-12','VSP',1)"));
        // The lower-rowid VSP of the well is 5; its first project is 11.
        exec(QStringLiteral("INSERT INTO avsp (xid,vsp_name,well_id) VALUES (7,'V7',1),(5,'V5',1)"));
        // The order matters: VSP 5 is linked to 11 before 10, so picking the lowest project id
        // would give 10, and picking the VSP entered first would give 7 and so project 12.
        exec(QStringLiteral("INSERT INTO ppLinkVSP (project_id,avsp_id) VALUES (12,7),(11,5),(10,5)"));
    }

    // The editor of well 1 as the table's Update opens it.
    void expectEditor(std::function<int(CEditWell&)> handler) { m_ui.onModal<CEditWell>(std::move(handler)); }

    // Calls OnInitDialog directly, as the window is never shown. The caller owns the window and
    // must keep it until OnUpdate has returned.
    std::unique_ptr<CTableWells> openTable() {
        auto w = std::make_unique<CTableWells>(app());
        w->OnInitDialog();
        return w;
    }
};

TEST_P(EditWellTest, ACommaIsReadAsAPointAndOneProjectionDisablesTheCombo) {
    CEditWell dlg(app());
    dlg.m_rowid = QStringLiteral("1");
    dlg.m_country = QStringLiteral("Slovakia");
    dlg.m_countryId = QStringLiteral("3");
    dlg.m_projection = QStringLiteral("S-JTSK");
    dlg.m_projectionId = QStringLiteral("4");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.projectionCombo()->count(), 1);
    EXPECT_FALSE(dlg.projectionCombo()->isEnabled());
    QLineEdit& box = *dlg.edit(CEditWell::IDC_EASTING_TOP);
    // The fixed one-decimal form only where it keeps every centimetre typed.
    box.setText(QStringLiteral("1234,56"));
    // One decimal would turn 1234.56 into 1234.6, so both decimals stay. 1234.50 loses nothing as
    // 1234.5 and takes the short form. The call also updates the member behind the box, not just
    // the text.
    dlg.ReformatCoordinate(box);
    EXPECT_EQ(box.text(), QStringLiteral("1234.56"));
    EXPECT_EQ(dlg.m_eastingTop, QStringLiteral("1234.56"));
    box.setText(QStringLiteral("1234,50"));
    dlg.ReformatCoordinate(box);
    EXPECT_EQ(box.text(), QStringLiteral("1234.5"));
    QLineEdit& empty = *dlg.edit(CEditWell::IDC_EASTING_BOTTOM);
    // An empty box is read as zero and gets the one-decimal form.
    dlg.ReformatCoordinate(empty);
    EXPECT_EQ(empty.text(), QStringLiteral("0.0"));
}

TEST_P(EditWellTest, AnotherCountryResetsTheProjectionWithoutAPassOn) {
    auto table = openTable();
    // The handler must be in place before OnUpdate opens the editor. It calls OnOK itself so that
    // the members take the entered values, and its return value is the dialog's answer.
    expectEditor([this](CEditWell& dlg) {
        EXPECT_TRUE(dlg.projectionCombo()->isEnabled());
        EXPECT_EQ(dlg.projectionCombo()->currentText(), QStringLiteral("EOV"));
        clickCountry(dlg.countryProjection().countryLabel(), "2", "Austria");
        EXPECT_EQ(dlg.projectionCombo()->currentText(), QStringLiteral("GK"));
        dlg.OnOK();
        return platform::IDOK;
    });
    table->OnUpdate();
    // query joins columns with a bar and rows with a line feed. Only one well is seeded, so no
    // WHERE is needed.
    EXPECT_EQ(query(QStringLiteral("SELECT country_id,projection_id FROM wells")), QStringLiteral("2|3"));
    EXPECT_EQ(query(QStringLiteral("SELECT projection_id FROM projects ORDER BY xid")),
              QStringLiteral("1\n1\n1"));
}

TEST_P(EditWellTest, AProjectionChangeReachesTheProjectOnlyWithOk) {
    // Cancel comes first because both passes share one database: after the OK pass the well would
    // already hold projection 2, and the unchanged values could no longer be checked.
    for (const int answer : {int(platform::IDCANCEL), int(platform::IDOK)}) {
        auto table = openTable();
        expectEditor([answer](CEditWell& dlg) {
            QComboBox& combo = *dlg.projectionCombo();
            combo.setCurrentIndex(combo.findText(QStringLiteral("HD72")));
            // The flag is set as soon as the combo changes, so the cancelled pass proves that the
            // flag alone writes nothing.
            EXPECT_TRUE(dlg.m_passProjection);
            if (answer == platform::IDOK) dlg.OnOK();
            return answer;
        });
        table->OnUpdate();
        if (answer == platform::IDCANCEL) {
            EXPECT_EQ(query(QStringLiteral("SELECT projection_id FROM projects ORDER BY xid")),
                      QStringLiteral("1\n1\n1"));
            EXPECT_EQ(query(QStringLiteral("SELECT projection_id FROM wells")), QStringLiteral("1"));
        } else {
            // Sorted by xid the rows are projects 10, 11 and 12, so only 11 has moved to
            // projection 2.
            EXPECT_EQ(query(QStringLiteral("SELECT projection_id FROM projects ORDER BY xid")),
                      QStringLiteral("1\n2\n1"));
            EXPECT_EQ(query(QStringLiteral("SELECT projection_id FROM wells")), QStringLiteral("2"));
        }
    }
}

INSTANTIATE_WELLS_ON_BOTH_LIBRARIES(EditWellTest);

} // namespace
