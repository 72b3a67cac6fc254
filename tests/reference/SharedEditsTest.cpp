// Edits on a file that other programs change at the same time: the editors show the row as the file
// holds it, write only what the person changed, and after a refused or vanished edit the list shows what
// the file holds.
#include "ReferenceFixture.h"

#include "controls/GetString.h"
#include "db/SqliteDB.h"
#include "reference/Contractors.h"
#include "reference/EditClient.h"
#include "reference/EditCountry.h"
#include "reference/EditProcessor.h"
#include "reference/EditProjection.h"
#include "reference/EditUser.h"
#include "reference/TableCodes.h"
#include "reference/TableClients.h"
#include "reference/TableCountries.h"
#include "reference/TableProcessingTypes.h"
#include "reference/TableProcessors.h"
#include "reference/TableProjections.h"
#include "reference/TableUsers.h"
#include "support/DbFixture.h"
#include "support/LockWait.h"

#include <QComboBox>
#include <QLineEdit>

#include <functional>

namespace {

using referencetest::ReferenceTest;

class SharedEdits : public ReferenceTest {
protected:
    // Other programs' locks are held here on purpose: a write meets them at once, without the program's wait.
    const support::LockWait m_quick{0};
    void SetUp() override {
        ReferenceTest::SetUp();
        exec(QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES (1,'Hungary','HU'),"
                            "(2,'Austria','AT')"));
        exec(QStringLiteral("INSERT INTO clients (xid,client,shortname,clienttype_id,country_id) VALUES "
                            "(1,'MOL','MOL',1,1),(2,'OMV','OMV',1,2)"));
        exec(QStringLiteral(
            "INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV'),(2,2,'GK')"));
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
        // Another program on the same file.
        m_other = support::openAsAnotherProgram(m_app->m_seismicDatabase, QString(), QString::fromLatin1(GetParam()));
        ASSERT_TRUE(m_other->IsOpen());
    }
    void TearDown() override {
        m_other.reset();
        ReferenceTest::TearDown();
    }
    void other(const QString& sql) { support::execOrFail(*m_other, sql); }

    // One editor of each kind: it runs during once open (another program acts meanwhile), then the
    // person gives the typed text to the editor's first field through its widgets, and OK.
    struct Editor {
        QString what;
        std::function<std::unique_ptr<CReferenceTable>()> open;
        // The list column and the table column of the field typed into.
        int nameColumn;
        QString table;
        QString column;
        std::function<void(std::function<void()> during, const QString& typed)> answer;
    };
    std::vector<Editor> editors() {
        const auto prompt = [this](std::function<void()> during, const QString& typed) {
            m_ui.onModal<CGetString>([=](CGetString& dlg) {
                during();
                dlg.m_text = typed;
                return int(platform::IDOK);
            });
        };
        // An editor that writes itself: a refused edit keeps it open with what was typed, and the person
        // cancels.
        const auto editor = [this]<class T>(std::function<void()> during, const QString& typed) {
            m_ui.onModal<T>([=](T& dlg) {
                dlg.OnInitDialog();
                during();
                dlg.nameEdit()->setText(typed);
                dlg.OnOK();
                if (dlg.result() == 0) {
                    EXPECT_EQ(dlg.nameEdit()->text(), typed);
                }
                return dlg.result() == 0 ? int(platform::IDCANCEL) : dlg.result();
            });
        };
        return {
            {"Contractor", [this] { return std::unique_ptr<CReferenceTable>(openWindow<CContractors>()); }, 1,
             "contractors", "contractor", prompt},
            {"Processing type",
             [this] { return std::unique_ptr<CReferenceTable>(openWindow<CTableProcessingTypes>()); }, 1,
             "processingtypes", "processingtype", prompt},
            {"User", [this] { return std::unique_ptr<CReferenceTable>(openWindow<CTableUsers>()); }, 1,
             "users", "fullname",
             [this](std::function<void()> during, const QString& typed) {
                 m_ui.onModal<CEditUser>([=](CEditUser& dlg) {
                     dlg.OnInitDialog();
                     during();
                     dlg.fullNameEdit()->setText(typed);
                     dlg.OnOK();
                     return dlg.result() == 0 ? int(platform::IDCANCEL) : dlg.result();
                 });
             }},
            {"Client", [this] { return std::unique_ptr<CReferenceTable>(openWindow<CTableClients>()); }, 1,
             "clients", "client",
             [=](std::function<void()> during, const QString& typed) {
                 editor.template operator()<CEditClient>(during, typed);
             }},
            {"Processor", [this] { return std::unique_ptr<CReferenceTable>(openWindow<CTableProcessors>()); },
             1, "processors", "processor",
             [=](std::function<void()> during, const QString& typed) {
                 editor.template operator()<CEditProcessor>(during, typed);
             }},
            {"Projection system",
             [this] { return std::unique_ptr<CReferenceTable>(openWindow<CTableProjections>()); }, 2,
             "projections", "projection",
             [=](std::function<void()> during, const QString& typed) {
                 editor.template operator()<CEditProjection>(during, typed);
             }},
            {"Country", [this] { return std::unique_ptr<CReferenceTable>(openWindow<CTableCountries>()); }, 1,
             "countries", "country",
             [=](std::function<void()> during, const QString& typed) {
                 editor.template operator()<CEditCountry>(during, typed);
             }},
        };
    }

    std::unique_ptr<CSqliteDB> m_other;
};

TEST_P(SharedEdits, AnEditWritesOnlyTheFieldsThePersonChanged) {
    // Another program changes the row after the list was filled; the person changes one field through the
    // editor's widgets; the other fields keep what the other program stored.
    const struct {
        const char* name;
        std::function<std::unique_ptr<CReferenceTable>()> open;
        const char* rowid;
        const char* elsewhere;
        std::function<void()> answer;
        const char* stored; // the row's columns as the file holds them afterwards
        const char* query;
        QStringList cells; // the list row afterwards, from column 1
    } cases[] = {
        {"contractor",
         [this] { return std::unique_ptr<CReferenceTable>(openWindow<CContractors>()); },
         "2",
         "UPDATE contractors SET contractor='CGG Veritas' WHERE xid=2",
         [this] {
             m_ui.onModal<CGetString>([](CGetString& dlg) {
                 // The prompt shows the name the file holds, not the one listed.
                 EXPECT_EQ(dlg.m_text, QStringLiteral("CGG Veritas"));
                 dlg.m_text = QStringLiteral("Sercel");
                 return int(platform::IDOK);
             });
         },
         "Sercel",
         "SELECT contractor FROM contractors WHERE xid=2",
         {"Sercel"}},
        {"client",
         [this] { return std::unique_ptr<CReferenceTable>(openWindow<CTableClients>()); },
         "2",
         "UPDATE clients SET shortname='OMV-P', country_id=1 WHERE xid=2",
         [this] {
             m_ui.onModal<CEditClient>([](CEditClient& dlg) {
                 dlg.OnInitDialog();
                 EXPECT_EQ(dlg.shortNameEdit()->text(), QStringLiteral("OMV-P"));
                 dlg.nameEdit()->setText(QStringLiteral("OMV Petrom"));
                 dlg.OnOK();
                 return dlg.result();
             });
         },
         "OMV Petrom|OMV-P|1",
         "SELECT client||'|'||shortname||'|'||country_id FROM clients WHERE xid=2",
         {"OMV Petrom", "OMV-P", "Hungary"}},
        {"user",
         [this] { return std::unique_ptr<CReferenceTable>(openWindow<CTableUsers>()); },
         "2",
         "UPDATE users SET fullname='Robert B', password='other' WHERE rowid=2",
         [this] {
             m_ui.onModal<CEditUser>([](CEditUser& dlg) {
                 dlg.OnInitDialog();
                 EXPECT_EQ(dlg.fullNameEdit()->text(), QStringLiteral("Robert B"));
                 dlg.groupCombo()->setCurrentIndex(1);
                 dlg.OnOK();
                 return dlg.result();
             });
         },
         "Robert B|bob|other|2",
         "SELECT fullname||'|'||username||'|'||password||'|'||group_id FROM users WHERE rowid=2",
         {"Robert B", "bob", "********", "editor"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = c.open();
        const QString rowid = QString::fromLatin1(c.rowid);
        other(QString::fromLatin1(c.elsewhere));
        w->selectOnly(w->findRow(0, rowid));
        c.answer();
        w->OnUpdate();
        EXPECT_EQ(value(QString::fromLatin1(c.query)), QString::fromLatin1(c.stored));
        const int row = w->findRow(0, rowid);
        ASSERT_GE(row, 0);
        EXPECT_EQ(w->selectedRow(), row);
        for (int i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(w->cellText(row, i + 1), c.cells[i]);
    }
}

TEST_P(SharedEdits, ARefusedOrVanishedEditIsSaidAndTheListShowsTheFile) {
    // Another program holds the file, another program deletes the row, or the program itself does (from
    // another window): only another program's delete is said as another user's.
    enum class During { Held, DeletedByAnother, DeletedByItself };
    for (const Editor& e : editors()) {
        for (const During during : {During::Held, During::DeletedByAnother, During::DeletedByItself}) {
            const bool held = during == During::Held;
            SCOPED_TRACE(e.what.toStdString() + (held ? " held"
                                                 : during == During::DeletedByAnother
                                                     ? " deleted"
                                                     : " deleted by itself"));
            auto w = e.open();
            const int listed = w->list()->GetItemCount();
            const QString rowid = w->cellText(0, 0);
            const QString name = w->cellText(0, e.nameColumn);
            const QString where = QStringLiteral(" WHERE rowid=%1").arg(rowid);
            w->selectOnly(0);
            e.answer(
                [=, this] {
                    if (held) {
                        // Another program writes and holds the file until it lets go.
                        other(QStringLiteral("BEGIN IMMEDIATE"));
                        other(QStringLiteral("UPDATE %1 SET %2='uncommitted'").arg(e.table, e.column) +
                              where);
                    } else if (during == During::DeletedByAnother) {
                        other(QStringLiteral("DELETE FROM %1").arg(e.table) + where);
                    } else {
                        exec(QStringLiteral("DELETE FROM %1").arg(e.table) + where);
                    }
                },
                QStringLiteral("Typed"));
            if (held)
                m_ui.expectMessage(QStringLiteral("database is locked"));
            else if (during == During::DeletedByAnother)
                m_ui.expectMessage(QStringLiteral("was deleted by another user; the list is refreshed"));
            else
                m_ui.expectMessage(QStringLiteral("was deleted since it was read; the list is refreshed"));
            w->OnUpdate();
            const QString said = m_ui.messageTexts().constLast();
            if (held) {
                // The values typed are not lost: the message quotes them.
                EXPECT_TRUE(said.contains(QStringLiteral("'Typed'"))) << said.toStdString();
                other(QStringLiteral("ROLLBACK"));
                EXPECT_EQ(w->cellText(w->findRow(0, rowid), e.nameColumn), name);
                EXPECT_EQ(value(QStringLiteral("SELECT %1 FROM %2").arg(e.column, e.table) + where), name);
            } else {
                EXPECT_TRUE(said.startsWith(e.what)) << said.toStdString();
                EXPECT_EQ(w->findRow(0, rowid), -1);
                EXPECT_EQ(w->list()->GetItemCount(), listed - 1);
            }
        }
    }
}

} // namespace

// A delete by a listed id looks at its row: another program deleted the listed row while the question was
// open and stored a new one, which took its id; the new row is left, named, and the list shows the file.
TEST_P(SharedEdits, ADeleteLeavesTheRowAnotherProgramStoredUnderTheListedId) {
    const struct {
        const char* what;
        std::function<std::unique_ptr<CReferenceTable>()> open;
        const char* listed;
        const char* question;
        const char* table;
        const char* stored;
        const char* named;
        int column = 1; // the list column holding the name
    } cases[] = {
        {"processors", [this] { return std::unique_ptr<CReferenceTable>(openWindow<CTableProcessors>()); },
         "Zeta", "Do you really want to delete processor Zeta (3) ?",
         "processors (xid,processor,initials) VALUES (3,'Szabó','SZ')",
         "SELECT processor FROM processors WHERE xid=3", "Processor Zeta (3): "},
        {"contractors", [this] { return std::unique_ptr<CReferenceTable>(openWindow<CContractors>()); },
         "CGG", "Do you really want to delete contractor CGG '2'?",
         "contractors (xid,contractor) VALUES (2,'Geofizika')",
         "SELECT contractor FROM contractors WHERE xid=2", "Contractor CGG (2): "},
        {"users", [this] { return std::unique_ptr<CReferenceTable>(openWindow<CTableUsers>()); }, "cy",
         "Do you really want to delete user cy (3) ?",
         "users (rowid,fullname,username) VALUES (3,'Dan D','dan')", "SELECT username FROM users WHERE rowid=3",
         "User cy (3): changed by another program since it was listed (now username 'dan').", 2},
        {"projectcodes", [this] { return std::unique_ptr<CReferenceTable>(openWindow<CTableCodes>()); }, "V",
         "Really want to delete V project code?",
         "projectcodes (rowid,projectcode,description) VALUES (3,'W','wells')",
         "SELECT projectcode FROM projectcodes WHERE rowid=3",
         "Project code V (3): changed by another program since it was listed (now projectcode 'W').", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromUtf8(c.stored);
        auto w = c.open();
        w->selectOnly(w->findRow(c.column, QString::fromUtf8(c.listed)));
        const QString table = QString::fromLatin1(c.what);
        const QString insert = QString::fromUtf8(c.table);
        m_ui.expectMessage(
                QString::fromUtf8(c.question), platform::IDYES,
                [&] {
                    other(
                        QStringLiteral("DELETE FROM %1 WHERE rowid=(SELECT max(rowid) FROM %1)").arg(table));
                    other(QStringLiteral("INSERT INTO ") + insert);
                })
            .expectMessage(QString::fromUtf8(c.named));
        w->OnDelete();
        const QStringList stored = values(name);
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(w->findRow(c.column, QString::fromUtf8(c.listed)), -1);
        EXPECT_GE(w->findRow(c.column, stored.front()), 0);
    }
}

// The person's own program renames or deletes the listed row from another window (a connection of its own)
// while the question is open: the renamed row is still the one chosen and is deleted; the row the program
// deleted itself is named without blaming anybody, and the list shows the file.
TEST_P(SharedEdits, TheProgramsOwnChangeSinceTheListingIsNeverAnotherProgramsAndARenamedRowIsDeleted) {
    const struct {
        const char* what;
        std::function<std::unique_ptr<CReferenceTable>()> open;
        const char* listed;
        const char* question;
        const char* own;
        const char* said; // after the question, or null
        int rowid;
    } cases[] = {
        {"processors", [this] { return std::unique_ptr<CReferenceTable>(openWindow<CTableProcessors>()); },
         "Zeta", "Do you really want to delete processor Zeta (3) ?",
         "UPDATE processors SET processor='Zeta Kft' WHERE xid=3", nullptr, 3},
        {"contractors", [this] { return std::unique_ptr<CReferenceTable>(openWindow<CContractors>()); },
         "CGG", "Do you really want to delete contractor CGG '2'?",
         "UPDATE contractors SET contractor='CGG Ltd' WHERE xid=2", nullptr, 2},
        {"contractors", [this] { return std::unique_ptr<CReferenceTable>(openWindow<CContractors>()); },
         "Geofizika", "Do you really want to delete contractor Geofizika '3'?",
         "DELETE FROM contractors WHERE xid=3", "Contractor Geofizika (3): deleted since it was listed.", 3},
        {"users", [this] { return std::unique_ptr<CReferenceTable>(openWindow<CTableUsers>()); }, "Cy C",
         "Do you really want to delete user cy (3) ?", "UPDATE users SET username='cyc' WHERE rowid=3", nullptr, 3},
    };
    exec(QStringLiteral("INSERT OR IGNORE INTO contractors (xid,contractor) VALUES (3,'Geofizika')"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own);
        auto w = c.open();
        const int listed = w->list()->GetItemCount();
        w->selectOnly(w->findRow(1, QString::fromUtf8(c.listed)));
        const QString own = QString::fromUtf8(c.own);
        const QString file = m_app->m_seismicDatabase;
        const QString library = QString::fromLatin1(GetParam());
        m_ui.expectMessage(QString::fromUtf8(c.question), platform::IDYES, [own, file, library] {
            CSqliteDB elsewhere(library);
            ASSERT_EQ(elsewhere.Open(file, QString()), 0);
            support::execOrFail(elsewhere, own);
        });
        if (c.said) m_ui.expectMessage(QString::fromUtf8(c.said));
        w->OnDelete();
        EXPECT_EQ(value(QStringLiteral("SELECT count() FROM %1 WHERE rowid=%2")
                            .arg(QString::fromLatin1(c.what))
                            .arg(c.rowid)),
                  QStringLiteral("0"));
        EXPECT_EQ(w->list()->GetItemCount(), listed - 1);
        for (const QString& text : m_ui.messageTexts())
            EXPECT_FALSE(text.contains(QStringLiteral("another"))) << text.toStdString();
    }
}

INSTANTIATE_ON_BOTH_LIBRARIES(SharedEdits);
