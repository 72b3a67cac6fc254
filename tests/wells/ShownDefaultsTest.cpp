// The projection the well, uphole and permit editors show for a row stored without one (the country's
// first, EOV): a default, stored where the row still holds none, giving way unnamed to a projection another
// program stored meanwhile; the same projection chosen in the combo is the person's edit and is stored, and
// named as a conflict over another program's value. One table over the three editors, on both libraries.
#include "WellsTestSupport.h"
#include "wells/EditPermit.h"
#include "wells/EditUphole.h"
#include "wells/EditWell.h"
#include "wells/PermitsListing.h"
#include "wells/TablePermits.h"
#include "wells/TableUpholes.h"
#include "wells/TableWells.h"
#include "wells/UpholesListing.h"
#include "wells/WellsListing.h"

#include <QComboBox>
#include <QLineEdit>

#include <functional>

using namespace wellstest;

namespace {

class ShownDefaultsTest : public WellsAppTest {
public:
    void seed() override {
        // Each row of Hungary, stored without a projection.
        exec(QStringLiteral("INSERT INTO wells (xid,well,country_id,projection_id,easting,northing,e_bottom,"
                            "n_bottom,comment) VALUES (1,'W-1',1,NULL,65000000,24000000,0,0,'')"));
        exec(QStringLiteral(
            "INSERT INTO upholes (xid,uphole,country_id,projection_id,easting,northing,comment) "
            "VALUES (1,'U-1',1,NULL,65000000,24000000,'')"));
        exec(QStringLiteral(
            "INSERT INTO permits (xid,permit,country_id,projection_id) VALUES (1,'P-1',1,NULL)"));
    }
};

// What the person does in the editor before OK, with another program on the file.
enum class Act {
    Leave,              // nothing: OK with the default shown
    RenameOverTheirs,   // another program stores HD72 (2) meanwhile; the person renames the row
    PickAgain,          // HD72 chosen, then EOV again
    ChooseShown,        // EOV, the entry shown, chosen in the open combo
    PickAgainOverTheirs // another program stores HD72 meanwhile; the person chooses EOV again
};

// One editor: its table and name column, and how the person renames and confirms in it.
struct Editor {
    const char* name;
    const char* table;
    const char* nameColumn;
    std::function<void(ShownDefaultsTest&, const std::function<void(QDialog&, QComboBox&, QLineEdit&)>&)> run;
};

} // namespace

TEST_P(ShownDefaultsTest, EveryEditorStoresItsDefaultOnlyWhereEmptyAndAChoiceAlways) {
    // The editors, each driven through its table window's update.
    const auto ok = [](auto& dlg) { dlg.OnOK(); };
    const Editor editors[] = {
        {"well", "wells", "well",
         [&](ShownDefaultsTest& t, const auto& act) {
             t.update<CTableWells, CEditWell>(wells::WC_ROWID, &CTableWells::OnUpdate, [&](CEditWell& dlg) {
                 act(dlg, *dlg.projectionCombo(), *dlg.edit(CEditWell::IDC_WELL));
                 ok(dlg);
             });
         }},
        {"uphole", "upholes", "uphole",
         [&](ShownDefaultsTest& t, const auto& act) {
             t.update<CTableUpholes, CEditUphole>(
                 wells::UC_ROWID, &CTableUpholes::OnUpdate, [&](CEditUphole& dlg) {
                     act(dlg, *dlg.projectionCombo(), *dlg.edit(CEditUphole::IDC_UPHOLE));
                     ok(dlg);
                 });
         }},
        {"permit", "permits", "permit",
         [&](ShownDefaultsTest& t, const auto& act) {
             t.update<CTablePermits, CEditPermit>(wells::PC_ROWID, &CTablePermits::OnEdit,
                                                  [&](CEditPermit& dlg) {
                                                      act(dlg, *dlg.projectionCombo(), *dlg.nameEdit());
                                                      ok(dlg);
                                                  });
         }},
    };
    struct Case {
        Act act;
        const char* message; // part of the one message OK gives, or none
        const char* stored;  // the row's name and projection_id afterwards
    };
    const Case cases[] = {
        {Act::Leave, nullptr, "|1"},
        {Act::RenameOverTheirs, nullptr, "Renamed|2"},
        {Act::PickAgain, nullptr, "|1"},
        {Act::ChooseShown, nullptr, "|1"},
        {Act::PickAgainOverTheirs, "projection_id is now 2", "|2"},
    };
    for (const Editor& editor : editors) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(editor.name) + " case " + std::to_string(int(c.act)));
            const QString table = QString::fromLatin1(editor.table);
            const QString column = QString::fromLatin1(editor.nameColumn);
            exec(QStringLiteral("UPDATE %1 SET projection_id=NULL").arg(table));
            const QString name = query(QStringLiteral("SELECT %1 FROM %2 WHERE rowid=1").arg(column, table));
            CSqliteDB other(db().LibraryPath());
            other.m_countsOwnCommits = false; // another program: its commits are never the program's own
            ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
            const auto theirs = [&] {
                support::execOrFail(other, QStringLiteral("UPDATE %1 SET projection_id=2").arg(table));
            };
            if (c.message) m_ui.expectMessage(QString::fromLatin1(c.message));
            editor.run(*this, [&](QDialog&, QComboBox& combo, QLineEdit& nameBox) {
                ASSERT_EQ(combo.currentText(), QStringLiteral("EOV"));
                const int eov = combo.findText(QStringLiteral("EOV"));
                const int hd72 = combo.findText(QStringLiteral("HD72"));
                switch (c.act) {
                case Act::Leave:
                    break;
                case Act::RenameOverTheirs:
                    theirs();
                    nameBox.setText(QStringLiteral("Renamed"));
                    break;
                case Act::PickAgainOverTheirs:
                    theirs();
                    [[fallthrough]];
                case Act::PickAgain:
                    combo.setCurrentIndex(hd72);
                    emit combo.activated(hd72);
                    combo.setCurrentIndex(eov);
                    emit combo.activated(eov);
                    break;
                case Act::ChooseShown:
                    emit combo.activated(eov);
                    break;
                }
            });
            m_ui.verify();
            const QString stored =
                query(QStringLiteral("SELECT %1, projection_id FROM %2 WHERE rowid=1").arg(column, table));
            const QString expected = QString::fromLatin1(c.stored);
            EXPECT_EQ(stored, expected.startsWith(QLatin1Char('|')) ? name + expected : expected);
            // The next case starts from the row's own name.
            exec(QStringLiteral("UPDATE %1 SET %2='%3' WHERE rowid=1").arg(table, column, name));
            other.Close();
        }
    }
}

INSTANTIATE_WELLS_ON_BOTH_LIBRARIES(ShownDefaultsTest);
