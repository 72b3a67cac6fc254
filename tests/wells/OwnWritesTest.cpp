// The well, uphole, VSP and permit windows' edits, with the row deleted or changed while the editor is open:
// by the program itself from another window (another of its connections), said without blame, or by
// another program, named as such. A change to a column the person left goes ahead either way. One table
// over the four windows, on both libraries.
#include "WellsTestSupport.h"
#include "controls/TableWindow.h"
#include "support/DbFixture.h"
#include "wells/EditPermit.h"
#include "wells/EditUphole.h"
#include "wells/EditVsp.h"
#include "wells/EditWell.h"
#include "wells/PermitsListing.h"
#include "wells/TablePermits.h"
#include "wells/TableUpholes.h"
#include "wells/TableVsps.h"
#include "wells/TableWells.h"
#include "wells/UpholesListing.h"
#include "wells/VspListing.h"
#include "wells/WellsListing.h"

#include <QLineEdit>

#include <functional>
#include <memory>
#include <string>

using namespace wellstest;

namespace {

class OwnWritesTest : public WellsAppTest {
public:
    void seed() override {
        exec(QStringLiteral("INSERT INTO contractors (xid,contractor) VALUES (1,'GeoCo')"));
        exec(QStringLiteral("INSERT INTO wells (xid,well,country_id,projection_id,easting,northing,e_bottom,"
                            "n_bottom,comment) VALUES (1,'W-1',1,1,65000000,24000000,0,0,'head')"));
        exec(QStringLiteral(
            "INSERT INTO upholes (xid,uphole,country_id,projection_id,easting,northing,comment) "
            "VALUES (1,'U-1',1,1,65000000,24000000,'dug')"));
        exec(QStringLiteral(
            "INSERT INTO avsp (xid,vsp_name,country_id,contractor_id,well_id,type_id,source_id,year,offset,"
            "lowerdepth,upperdepth,depthinterval,comment) VALUES "
            "(1,'V-1',1,1,1,1,2,1998,100,500,10,5,'c1')"));
        exec(
            QStringLiteral("INSERT INTO permits (xid,permit,country_id,projection_id) VALUES (1,'P-1',1,1)"));
    }
};

// Who writes the row while the editor is open.
enum class Writer { Own, Other };
// What they do to it.
enum class Step {
    Delete,      // delete the row
    RenameToo,   // rename it, as the person does
    OtherColumn, // change a column the person leaves
};

// One window and its editor: the table, the name column, how messages name the row, a column the person
// leaves with the statement changing it and the value it stores, the list's rowid and name cells, and how
// the person renames the row and confirms.
struct Window {
    const char* name;
    const char* table;
    const char* nameColumn;
    const char* what;
    const char* otherColumn;
    const char* otherStep;
    const char* otherValue;
    int rowidColumn;
    int nameCell;
    std::function<std::unique_ptr<CTableWindow>(OwnWritesTest&,
                                                const std::function<void(QDialog&, QLineEdit&)>&)>
        run;
};

} // namespace

TEST_P(OwnWritesTest, AnEditNamesAnotherProgramOnlyWhereAnotherConnectionWrote) {
    const Window windows[] = {
        {"wells", "wells", "well", "Well W-1", "comment", "UPDATE wells SET comment='theirs' WHERE xid=1",
         "theirs", wells::WC_ROWID, wells::WC_WELL,
         [](OwnWritesTest& t, const auto& act) {
             return t.update<CTableWells, CEditWell>(wells::WC_ROWID, &CTableWells::OnUpdate,
                                                     [&](CEditWell& dlg) {
                                                         act(dlg, *dlg.edit(CEditWell::IDC_WELL));
                                                         dlg.OnOK();
                                                     });
         }},
        {"upholes", "upholes", "uphole", "Uphole U-1", "comment",
         "UPDATE upholes SET comment='theirs' WHERE xid=1", "theirs", wells::UC_ROWID, wells::UC_UPHOLE,
         [](OwnWritesTest& t, const auto& act) {
             return t.update<CTableUpholes, CEditUphole>(wells::UC_ROWID, &CTableUpholes::OnUpdate,
                                                         [&](CEditUphole& dlg) {
                                                             act(dlg, *dlg.edit(CEditUphole::IDC_UPHOLE));
                                                             dlg.OnOK();
                                                         });
         }},
        {"VSPs", "avsp", "vsp_name", "VSP V-1", "comment", "UPDATE avsp SET comment='theirs' WHERE xid=1",
         "theirs", wells::VC_ROWID, wells::VC_VSP,
         [](OwnWritesTest& t, const auto& act) {
             return t.update<CTableVsps, CEditVsp>(wells::VC_ROWID, &CTableVsps::OnUpdate,
                                                   [&](CEditVsp& dlg) {
                                                       act(dlg, *dlg.edit(CEditVsp::IDC_VSP_NAME));
                                                       dlg.OnOK();
                                                   });
         }},
        {"permits", "permits", "permit", "Permit P-1", "projection_id",
         "UPDATE permits SET projection_id=2 WHERE xid=1", "2", wells::PC_ROWID, wells::PC_PERMIT,
         [](OwnWritesTest& t, const auto& act) {
             return t.update<CTablePermits, CEditPermit>(wells::PC_ROWID, &CTablePermits::OnEdit,
                                                         [&](CEditPermit& dlg) {
                                                             act(dlg, *dlg.nameEdit());
                                                             dlg.OnOK();
                                                         });
         }},
    };
    struct Case {
        Writer writer;
        Step step;
        const char* message; // the start of the one message OK gives (%1 the row's name), or none
    };
    const Case cases[] = {
        {Writer::Own, Step::Delete, "%1 was deleted since it was read; the list is refreshed"},
        {Writer::Other, Step::Delete, "%1 was deleted by another user; the list is refreshed"},
        {Writer::Own, Step::RenameToo, "%1 changed since it was read: %2 is now 'Theirs'."},
        {Writer::Other, Step::RenameToo, "Another user changed %1 since it was read: %2 is now 'Theirs'."},
        {Writer::Own, Step::OtherColumn, nullptr},
        {Writer::Other, Step::OtherColumn, nullptr},
    };
    for (const Window& window : windows) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(window.name) + (c.writer == Writer::Own ? ", own " : ", other's ") +
                         std::to_string(int(c.step)));
            const QString table = QString::fromLatin1(window.table);
            const QString column = QString::fromLatin1(window.nameColumn);
            // Another window of this program writes through a connection of its own; another program's
            // commits are never counted as the program's.
            std::unique_ptr<CSqliteDB> writer;
            if (c.writer == Writer::Other) {
                writer =
                    support::openAsAnotherProgram(m_app->m_seismicDatabase, QString(), db().LibraryPath());
            } else {
                writer = std::make_unique<CSqliteDB>(db().LibraryPath());
                ASSERT_EQ(writer->Open(m_app->m_seismicDatabase, QString()), 0);
            }
            const auto theirs = [&](const QString& sql) { support::execOrFail(*writer, sql); };
            const QString what = QString::fromLatin1(window.what);
            const qsizetype saidBefore = m_ui.messageTexts().size();
            if (c.message) m_ui.expectMessage(QString::fromLatin1(c.message).arg(what, column));
            std::unique_ptr<CTableWindow> w = window.run(*this, [&](QDialog&, QLineEdit& nameBox) {
                switch (c.step) {
                case Step::Delete:
                    theirs(QStringLiteral("DELETE FROM %1 WHERE rowid=1").arg(table));
                    break;
                case Step::RenameToo:
                    theirs(QStringLiteral("UPDATE %1 SET %2='Theirs' WHERE rowid=1").arg(table, column));
                    break;
                case Step::OtherColumn:
                    theirs(QString::fromLatin1(window.otherStep));
                    break;
                }
                nameBox.setText(QStringLiteral("Renamed"));
            });
            m_ui.verify();
            // The program's own change blames nobody.
            const QStringList said = m_ui.messageTexts().mid(saidBefore);
            if (c.writer == Writer::Own) {
                for (const QString& text : said)
                    EXPECT_FALSE(text.contains(QStringLiteral("another"), Qt::CaseInsensitive))
                        << text.toStdString();
            }
            const QString stored =
                query(QStringLiteral("SELECT %1 FROM %2 WHERE rowid=1").arg(column, table));
            int listed = -1;
            for (int r = 0; r < w->list()->GetItemCount(); ++r)
                if (w->list()->GetCellText(r, window.rowidColumn) == QStringLiteral("1")) listed = r;
            switch (c.step) {
            case Step::Delete:
                // Said as the message says: the row leaves the list.
                EXPECT_EQ(stored, QString());
                EXPECT_EQ(listed, -1);
                break;
            case Step::RenameToo:
                // Nothing of the person's is written over the change; the list shows what is stored.
                EXPECT_EQ(stored, QStringLiteral("Theirs"));
                ASSERT_GE(listed, 0);
                EXPECT_EQ(w->list()->GetCellText(listed, window.nameCell), QStringLiteral("Theirs"));
                break;
            case Step::OtherColumn:
                // The person's rename goes ahead and the other column keeps what was stored meanwhile.
                EXPECT_EQ(stored, QStringLiteral("Renamed"));
                EXPECT_EQ(query(QStringLiteral("SELECT %1 FROM %2 WHERE rowid=1")
                                    .arg(QString::fromLatin1(window.otherColumn), table)),
                          QString::fromLatin1(window.otherValue));
                ASSERT_GE(listed, 0);
                EXPECT_EQ(w->list()->GetCellText(listed, window.nameCell), QStringLiteral("Renamed"));
                break;
            }
            // The next case starts from the row as seeded.
            writer->Close();
            w.reset();
            for (const char* seeded : {"contractors", "wells", "upholes", "avsp", "permits"})
                exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(seeded)));
            seed();
        }
    }
}

INSTANTIATE_WELLS_ON_BOTH_LIBRARIES(OwnWritesTest);
