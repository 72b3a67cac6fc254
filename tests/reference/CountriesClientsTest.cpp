// The countries and clients windows and their editors.
#include "ReferenceFixture.h"

#include "controls/ColorStatic.h"
#include "controls/SelectOne.h"
#include "lines/GlobalTableLines.h"
#include "lines/TableLines.h"
#include "reference/EditClient.h"
#include "reference/EditCountry.h"
#include "reference/EditProjection.h"
#include "reference/TableClients.h"
#include "reference/TableCountries.h"
#include "reference/TableProcessors.h"
#include "reference/TableProjections.h"
#include "support/DbFixture.h"

#include <QAction>
#include <QLineEdit>

#include <functional>

namespace {

using referencetest::ReferenceTest;

// Seeds three countries, three projection systems and three clients on top of the base fixture and
// gives the tests helpers that script the dialogs. A helper merely queues a handler for a dialog
// class; the dialog runs later, when a window command such as OnInsert opens it. The expectations
// therefore have to be queued before the command, in the order in which the command opens its
// dialogs.
class CountriesClients : public ReferenceTest {
protected:
    // The base SetUp comes first because exec needs its database. The rows go in by plain SQL,
    // past the lookup caches, so the caches are loaded after the last insert; loaded earlier, they
    // would lack these rows.
    void SetUp() override {
        ReferenceTest::SetUp();
        exec(QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES (1,'Hungary','HU'),"
                            "(2,'Austria','AT'),(3,'France','FR')"));
        exec(QStringLiteral(
            "INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV'),(2,1,'HD72'),"
            "(3,2,'GK')"));
        // The projects of the base fixture all move to Hungary, so Austria and France start with
        // no project referring to them. The row counts in the deletion questions depend on this.
        exec(QStringLiteral("UPDATE projects SET country_id=1"));
        // Lost refers to country 9, which has no row. This gives the tests a dangling reference,
        // and it puts the highest country id in use above the 3 found in the table.
        exec(QStringLiteral("INSERT INTO clients (xid,client,shortname,clienttype_id,country_id) VALUES "
                            "(1,'MOL','MOL',1,1),(2,'OMV','OMV',1,2),(3,'Lost','LO',1,9)"));
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
    }

    // Queues one run of the country editor: fill the fields, apply the steps, press OK. The
    // handler runs after this method has returned, so it captures steps by copy; a captured
    // reference would dangle.
    void editCountry(std::function<void(CEditCountry&)> steps) {
        m_ui.onModal<CEditCountry>([=](CEditCountry& dlg) {
            dlg.OnInitDialog();
            steps(dlg);
            dlg.OnOK();
            // A result still 0 after OnOK means that OnOK set no code of its own. It is passed on
            // as Cancel, so the command that opened the editor sees a dialog left without a
            // change.
            return dlg.result() == 0 ? int(platform::IDCANCEL) : dlg.result();
        });
    }
    // Queues the projection editor that follows a country insert. The empty rowid shows that it
    // opens for a new projection, and its country label is enabled only when no country name was
    // handed over. The handler types nothing and returns Cancel, so the country insert can be
    // checked by itself.
    void expectProjectionEditor(const QString& countryName) {
        m_ui.onModal<CEditProjection>([=](CEditProjection& dlg) {
            dlg.OnInitDialog();
            EXPECT_EQ(dlg.m_countryName, countryName);
            EXPECT_TRUE(dlg.m_rowid.isEmpty());
            EXPECT_EQ(dlg.countryLabel()->isEnabled(), countryName.isEmpty());
            return int(platform::IDCANCEL);
        });
    }
    // Works as editCountry does, for the client editor. The steps may queue a further dialog, such
    // as the country picker, before they call the method that opens it.
    void editClient(std::function<void(CEditClient&)> steps) {
        m_ui.onModal<CEditClient>([=](CEditClient& dlg) {
            dlg.OnInitDialog();
            steps(dlg);
            dlg.OnOK();
            return dlg.result() == 0 ? int(platform::IDCANCEL) : dlg.result();
        });
    }

    // Stores one line belonging to Austria and OMV and opens the lines window beside the window
    // under test, to watch whether it gets refreshed. The result can be null, since EXPECT_TRUE
    // does not stop the test, so callers check it with ASSERT_NE first.
    CTableLines* openLines() {
        exec(QStringLiteral("INSERT INTO lines (xid,line,country_id,client_id) VALUES (1,'L-1',2,2)"));
        lines::registerTableLines();
        m_app->m_modelessLines = 1;
        EXPECT_TRUE(app::Windows::open(app::GlobalTable::Lines, nullptr));
        return lines::GlobalTableLines::instance().window();
    }
    // Both positions follow the column order of the lines list. A column added in front of them
    // shifts the numbers, and the tests would then compare the wrong cells.
    static constexpr int kLinesCountryColumn = 5;
    static constexpr int kLinesClientColumn = 7;
};

// One OnInsert opens two editors in turn, first the country's and then the projection's. The new
// country gets id 10 and not 4: the table ends at 3, but the client Lost refers to 9, and the new
// id lies above both.
TEST_P(CountriesClients, TheCountriesListAndAnInsertFollowedByTheProjectionEditor) {
    auto w = openWindow<CTableCountries>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("List of countries (3 countries)"));
    // The rows were stored as Hungary, Austria, France, so this order shows that the list is
    // sorted by name and not by id.
    EXPECT_EQ(column(*w, 1), QStringList({"Austria", "France", "Hungary"}));
    EXPECT_EQ(w->markedColumn(), 1);

    editCountry([](CEditCountry& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Insert new country"));
        dlg.nameEdit()->setText(QStringLiteral("Románia"));
        dlg.codeEdit()->setText(QStringLiteral("RO"));
    });
    expectProjectionEditor(QStringLiteral("Románia"));
    w->OnInsert();
    EXPECT_EQ(value(QStringLiteral("SELECT country_code FROM countries WHERE country='Románia'")),
              QStringLiteral("RO"));
    // The insert leaves the new row selected, wherever the sorting has put it.
    EXPECT_EQ(w->cellText(w->selectedRow(), 1), QStringLiteral("Románia"));
    // The client Lost keeps country 9, which the table lacks: the new country takes none of its ids.
    EXPECT_EQ(app().GetCountryId(QStringLiteral("Románia")), QStringLiteral("10"));

    // Cancel, and OK without a change: the projection editor still opens, for no country.
    m_ui.onModal<CEditCountry>([](CEditCountry&) { return int(platform::IDCANCEL); });
    expectProjectionEditor(QString());
    w->OnInsert();
    editCountry([](CEditCountry&) {});
    expectProjectionEditor(QString());
    w->OnInsert();
    // Three seeded countries and Románia make 4: neither the cancelled editor nor the unchanged
    // one stored a row.
    EXPECT_EQ(value(QStringLiteral("SELECT count() FROM countries")), QStringLiteral("4"));

    // Without the edit right the Edit menu greys, Geography stays.
    m_app->m_mayEdit = 0;
    // A second window is opened after the right was taken away, and the menus are checked on that
    // one. The first window was built while editing was still allowed.
    auto readOnly = openWindow<CTableCountries>();
    EXPECT_FALSE(readOnly->menu(QStringLiteral("Edit"))->menuAction()->isEnabled());
    EXPECT_TRUE(readOnly->menu(QStringLiteral("Geography"))->menuAction()->isEnabled());
}

// The first answer decides about the projection systems, the second about the country, and a No to
// the second keeps everything. Yes then No therefore leaves EOV and HD72 in place, while No then
// Yes removes Hungary and keeps both systems.
TEST_P(CountriesClients, ACountrysDeletionAsksBothQuestionsBeforeDeletingAnything) {
    // Holds the two answers and the names expected in both tables afterwards, listed in rowid
    // order and not in the order of the window.
    struct Case {
        int first;
        int second;
        QStringList countries;
        QStringList projections;
    };
    const std::vector<Case> cases = {
        {platform::IDYES, platform::IDYES, {"Austria", "France"}, {"GK"}},
        {platform::IDYES, platform::IDNO, {"Hungary", "Austria", "France"}, {"EOV", "HD72", "GK"}},
        {platform::IDNO, platform::IDYES, {"Austria", "France"}, {"EOV", "HD72", "GK"}},
        {platform::IDNO, platform::IDNO, {"Hungary", "Austria", "France"}, {"EOV", "HD72", "GK"}},
    };
    for (const Case& c : cases) {
        // Packs both answers into one number, so that a failure tells which pair of answers it
        // belongs to.
        SCOPED_TRACE(c.first * 10 + c.second);
        // An earlier case may have removed Hungary or its systems, so both tables are filled anew
        // for each case. Projects and clients are left alone, which keeps the second count at 3
        // throughout.
        exec(QStringLiteral("DELETE FROM countries"));
        exec(QStringLiteral("DELETE FROM projections"));
        exec(QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES (1,'Hungary','HU'),"
                            "(2,'Austria','AT'),(3,'France','FR')"));
        exec(QStringLiteral(
            "INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV'),(2,1,'HD72'),"
            "(3,2,'GK')"));
        auto w = openWindow<CTableCountries>();
        w->selectOnly(w->findRow(1, QStringLiteral("Hungary")));
        // The first question counts the systems EOV and HD72. They are not counted again in the
        // second, whose 3 rows are two projects and one client.
        m_ui.expectMessage(
                QStringLiteral("Hungary country is referenced in 2 projections.\nDo you really want to "
                               "delete it?"),
                c.first)
            // Besides its two projects the client MOL keeps the country: every row is counted.
            .expectMessage(
                QStringLiteral("Hungary country is referenced in 3 rows.\nDo you really want to delete it?"),
                c.second);
        w->OnDelete();
        EXPECT_EQ(values(QStringLiteral("SELECT country FROM countries ORDER BY rowid")), c.countries);
        EXPECT_EQ(values(QStringLiteral("SELECT projection FROM projections ORDER BY rowid")), c.projections);
    }

    // A failing country delete keeps the systems too; the client OMV keeps Austria.
    refuse(QStringLiteral("DELETE"), QStringLiteral("countries"));
    auto w = openWindow<CTableCountries>();
    w->selectOnly(w->findRow(1, QStringLiteral("Austria")));
    // GK is the one system of Austria, and the one other row is a client, since no project refers
    // to Austria. Both questions get a Yes, so the delete really starts and then meets the
    // refusal.
    m_ui.expectMessage(QStringLiteral("Austria country is referenced in 1 projections."), platform::IDYES)
        .expectMessage(
            QStringLiteral("Austria country is referenced in 1 rows.\nDo you really want to delete it?"),
            platform::IDYES)
        .expectMessage(QStringLiteral("refused"));
    w->OnDelete();
    // GK is still stored although its deletion was agreed to: the systems and the country go
    // together or not at all.
    EXPECT_EQ(values(QStringLiteral("SELECT projection FROM projections WHERE country_id=2")),
              QStringList({"GK"}));
    // The last case of the loop answered No twice and left three countries, and the refused delete
    // takes none of them from the list.
    EXPECT_EQ(w->list()->GetItemCount(), 3);
}

TEST_P(CountriesClients, ACountryUpdateReloadsAndRefreshesTheLinesAndAnInsertAfterItAddsARow) {
    CTableLines* lines = openLines();
    ASSERT_NE(lines, nullptr);
    // Reads the old name first, so that the later check proves a change and not just a value that
    // was there from the start.
    EXPECT_EQ(lines->list()->GetCellText(0, kLinesCountryColumn), QStringLiteral("Austria"));
    auto w = openWindow<CTableCountries>();
    w->selectOnly(w->findRow(1, QStringLiteral("Austria")));
    editCountry([](CEditCountry& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Update country"));
        dlg.nameEdit()->setText(QStringLiteral("Österreich"));
    });
    w->OnUpdate();
    // The country is looked up by its id 2, which an update keeps. The new name here shows that
    // the lookup cache was reloaded, and the next check shows that the open lines window was
    // redrawn from it.
    EXPECT_EQ(app().GetCountryName(QStringLiteral("2")), QStringLiteral("Österreich"));
    EXPECT_EQ(lines->list()->GetCellText(0, kLinesCountryColumn), QStringLiteral("Österreich"));

    // The editor has to start empty after an update. If it kept Austria's data, the insert could
    // write over that row.
    editCountry([](CEditCountry& dlg) {
        EXPECT_TRUE(dlg.nameEdit()->text().isEmpty());
        dlg.nameEdit()->setText(QStringLiteral("Slovakia"));
    });
    expectProjectionEditor(QStringLiteral("Slovakia"));
    w->OnInsert();
    // Österreich stands in Austria's old place and Slovakia comes last, so the update changed its
    // row and the insert added one.
    EXPECT_EQ(values(QStringLiteral("SELECT country FROM countries ORDER BY rowid")),
              QStringList({"Hungary", "Österreich", "France", "Slovakia"}));
}

TEST_P(CountriesClients, ClientsShowTheirCountriesAndWriteWhatThePickerGives) {
    auto w = openWindow<CTableClients>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Clients (3)"));
    EXPECT_EQ(column(*w, 1), QStringList({"Lost", "MOL", "OMV"}));
    // The countries follow the sorted clients: Lost has no name to show for 9, MOL shows Hungary
    // and OMV shows Austria.
    EXPECT_EQ(column(*w, 3), QStringList({"", "Hungary", "Austria"}));

    // A country that is gone shows empty, and stays as stored after a change of another field.
    w->selectOnly(0);
    editClient([](CEditClient& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Update client"));
        // The editor holds on to the raw id even though its label has no name to show. That is how
        // an OK after editing the short name can write 9 back instead of clearing it.
        EXPECT_EQ(dlg.m_countryId, QStringLiteral("9"));
        EXPECT_TRUE(dlg.countryLabel()->text().isEmpty());
        dlg.shortNameEdit()->setText(QStringLiteral("LS"));
    });
    w->OnUpdate();
    EXPECT_EQ(value(QStringLiteral("SELECT country_id FROM clients WHERE rowid=3")), QStringLiteral("9"));
    EXPECT_EQ(value(QStringLiteral("SELECT shortname FROM clients WHERE rowid=3")), QStringLiteral("LS"));

    // Picking a country writes without leaving a box.
    w->selectOnly(w->findRow(1, QStringLiteral("Lost")));
    // The picker opens from inside the client editor, so its handler is queued within the steps,
    // just before OnSelectCountry needs it.
    editClient([this](CEditClient& dlg) {
        m_ui.onModal<CSelectOne>([](CSelectOne& pick) {
            EXPECT_EQ(pick.m_caption, QStringLiteral("Select country!"));
            // The picker returns a name and an id. The id 3 is what ends up in country_id, and the
            // name shown in the list afterwards matches it.
            pick.m_value = QStringLiteral("France");
            pick.m_rowid = QStringLiteral("3");
            return int(platform::IDOK);
        });
        dlg.OnSelectCountry();
    });
    w->OnUpdate();
    EXPECT_EQ(value(QStringLiteral("SELECT country_id FROM clients WHERE rowid=3")), QStringLiteral("3"));
    EXPECT_EQ(w->cellText(w->selectedRow(), 3), QStringLiteral("France"));

    // Clear, then OK: no country.
    w->selectOnly(w->findRow(1, QStringLiteral("MOL")));
    // The picker is left with OK and both values empty, which means no country. This differs from
    // Cancel, which would give no new choice.
    editClient([this](CEditClient& dlg) {
        m_ui.onModal<CSelectOne>([](CSelectOne& pick) {
            pick.m_value.clear();
            pick.m_rowid.clear();
            return int(platform::IDOK);
        });
        dlg.OnSelectCountry();
    });
    w->OnUpdate();
    // An empty and a null QString compare equal, so this check accepts an empty text as well as
    // NULL in the column.
    EXPECT_EQ(value(QStringLiteral("SELECT country_id FROM clients WHERE rowid=1")), QString());
    // Still three clients: the edits above changed rows and added none.
    EXPECT_EQ(value(QStringLiteral("SELECT count() FROM clients")), QStringLiteral("3"));
}

TEST_P(CountriesClients, AClientUpdateRefreshesTheLinesAnInsertDoesNotAndNamesAreStoredAsTyped) {
    CTableLines* lines = openLines();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->list()->GetCellText(0, kLinesClientColumn), QStringLiteral("OMV"));
    auto w = openWindow<CTableClients>();
    w->selectOnly(w->findRow(1, QStringLiteral("OMV")));
    // Enter after typing: written although no box lost the focus.
    editClient([](CEditClient& dlg) { dlg.nameEdit()->setText(QStringLiteral("OMV Petrom")); });
    w->OnUpdate();
    EXPECT_EQ(lines->list()->GetCellText(0, kLinesClientColumn), QStringLiteral("OMV Petrom"));

    // This line is stored behind the lines window's back. A refresh would raise its row count from
    // 1 to 2, so the count of 1 after the client insert proves that no refresh took place.
    exec(QStringLiteral("INSERT INTO lines (line) VALUES ('L-2')"));
    // The apostrophe would end an SQL text literal if the name were pasted into the statement
    // unescaped. The name has to come back exactly as typed.
    editClient([](CEditClient& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Insert new client"));
        dlg.nameEdit()->setText(QStringLiteral("O'Brien Ltd"));
    });
    w->OnInsert();
    EXPECT_EQ(value(QStringLiteral("SELECT client FROM clients WHERE rowid=4")),
              QStringLiteral("O'Brien Ltd"));
    EXPECT_EQ(lines->list()->GetItemCount(), 1);

    // Without the edit right the editor does not open.
    m_app->m_mayEdit = 0;
    // No editor handler is queued for this call. The delete below still reaches its question
    // without the edit right, and the No keeps the client.
    w->OnUpdate();
    m_ui.expectMessage(QStringLiteral("Do you really want to delete client O'Brien Ltd (4) client?"),
                       platform::IDNO);
    w->selectOnly(w->findRow(1, QStringLiteral("O'Brien Ltd")));
    w->OnDelete();
}

TEST_P(CountriesClients, ADeletedClientsIdIsNotGivenToANewClientAndItsUsersAreCounted) {
    // OMV (2) is used by both projects and two lines; a line from another program keeps client 7.
    exec(QStringLiteral("UPDATE projects SET client_id=2"));
    // Client 7 has no row, yet its number is in use by L3. It plays the part that country 9 plays
    // for the countries.
    exec(QStringLiteral("INSERT INTO lines (line,client_id) VALUES ('L1',2),('L2',2),('L3',7)"));
    auto w = openWindow<CTableClients>();
    w->selectOnly(w->findRow(1, QStringLiteral("OMV")));
    // Two projects and the lines L1 and L2 add up to 4. L3 belongs to client 7 and is not counted.
    m_ui.expectMessage(QStringLiteral("OMV client is referenced in 4 rows.\nStill want to delete it?"),
                       platform::IDYES);
    w->OnDelete();
    EXPECT_EQ(values(QStringLiteral("SELECT client FROM clients ORDER BY rowid")),
              QStringList({"MOL", "Lost"}));

    // Id 2 is free now and the table ends at 3, but Shell gets 8, one above the 7 that L3 refers
    // to. With 2 it would have inherited the projects and lines of OMV, and with 7 the line L3.
    editClient([](CEditClient& dlg) { dlg.nameEdit()->setText(QStringLiteral("Shell")); });
    w->OnInsert();
    EXPECT_EQ(value(QStringLiteral("SELECT rowid FROM clients WHERE client='Shell'")), QStringLiteral("8"));
    // The projects and lines of the deleted client do not show the new one.
    EXPECT_EQ(value(QStringLiteral("SELECT count() FROM projects p JOIN clients c ON c.rowid=p.client_id")),
              QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT count() FROM lines l JOIN clients c ON c.rowid=l.client_id")),
              QStringLiteral("0"));
}

// Two copies of the program on one main database: while this copy's delete question is open, the other copy
// (its own connection on the same file) stores a row referring to the row being deleted. The delete counts
// again inside its transaction, deletes nothing and asks again with what is stored now; no row is left
// referring to nothing.
TEST_P(CountriesClients, AReferenceTheOtherCopyStoredWhileTheDeleteQuestionWasOpenIsCountedAgain) {
    // Describes one window's delete: how to start it, the first question, the SQL the other copy
    // runs meanwhile, and the question that has to follow. The start is a function because the
    // four window classes and their search columns differ.
    struct Case {
        const char* path;
        std::function<void()> selectAndDelete;
        QString asked;
        const char* other;
        QString askedAgain;
        // The rows referring to nothing afterwards, and whether the row is still stored.
        const char* orphans;
        const char* kept;
    };
    // This opening is used when the new reference came from another connection. The last part of
    // the test expects different words for a change made by the program itself.
    const QString again = QStringLiteral("Another program changed the rows that refer to it since the question: "
                                         "nothing is deleted yet.\n");
    // The windows are owned out here so that they outlive the lambdas that open them. The
    // processors window is used once more after the loop.
    std::unique_ptr<CTableProjections> projections;
    std::unique_ptr<CTableClients> clients;
    std::unique_ptr<CTableCountries> countries;
    std::unique_ptr<CTableProcessors> processors;
    const Case cases[] = {
        {"projection delete",
         [&] {
             projections = openWindow<CTableProjections>();
             projections->selectOnly(projections->findRow(2, QStringLiteral("GK")));
             projections->OnDelete();
         },
         QStringLiteral("Do you really want to delete projection GK (3)?"),
         "INSERT INTO lines (line,projection_id) VALUES ('L-GK',3)",
         again + QStringLiteral("GK projection system is referenced in 1 rows.\nStill want to delete it?"),
         "SELECT count() FROM lines WHERE projection_id NOT IN (SELECT xid FROM projections)",
         "SELECT count() FROM projections WHERE xid=3"},
        {"client delete",
         [&] {
             clients = openWindow<CTableClients>();
             clients->selectOnly(clients->findRow(1, QStringLiteral("OMV")));
             clients->OnDelete();
         },
         QStringLiteral("Do you really want to delete client OMV (2) client?"),
         "INSERT INTO lines (line,client_id) VALUES ('L-OMV',2)",
         again + QStringLiteral("OMV client is referenced in 1 rows.\nStill want to delete it?"),
         "SELECT count() FROM lines WHERE client_id NOT IN (SELECT xid FROM clients)",
         "SELECT count() FROM clients WHERE xid=2"},
        {"country delete",
         [&] {
             countries = openWindow<CTableCountries>();
             countries->selectOnly(countries->findRow(1, QStringLiteral("France")));
             countries->OnDelete();
         },
         QStringLiteral("Do you really want to delete country France '3'?"),
         "INSERT INTO wells (well,country_id) VALUES ('W-FR',3)",
         again + QStringLiteral("France country is referenced in 1 rows.\nDo you really want to delete it?"),
         "SELECT count() FROM wells WHERE country_id NOT IN (SELECT xid FROM countries)",
         "SELECT count() FROM countries WHERE xid=3"},
        {"processor delete",
         [&] {
             processors = openWindow<CTableProcessors>();
             processors->selectOnly(processors->findRow(1, QStringLiteral("Zeta")));
             processors->OnDelete();
         },
         QStringLiteral("Do you really want to delete processor Zeta (3) ?"),
         "INSERT INTO projects (project,processor_id) VALUES ('Tisza',3)",
         again + QStringLiteral("Zeta processor is referenced in 1 projects.\nStill want to delete it?"),
         "SELECT count() FROM projects WHERE processor_id NOT IN (SELECT xid FROM processors)",
         "SELECT count() FROM processors WHERE xid=3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The lambda runs while the first question is open, after the first count and before the
        // delete. Its connection lives only inside the lambda, so the other copy holds nothing
        // open once the Yes is acted on.
        m_ui.expectMessage(c.asked, platform::IDYES,
                           [&] {
                               std::unique_ptr<CSqliteDB> other = support::openAsAnotherProgram(
                                   m_app->m_seismicDatabase, QString(), QString::fromLatin1(GetParam()));
                               support::execOrFail(*other, QString::fromLatin1(c.other));
                           })
            .expectMessage(c.askedAgain, platform::IDNO);
        // The messages have to be queued by now, since this call runs the whole delete, both
        // questions included.
        c.selectAndDelete();
        m_ui.verify();
        // A queued message may hold just a part of the text, as "refused" does further up. This
        // comparison takes the whole text, so nothing may stand before or after the expected
        // words.
        EXPECT_EQ(m_ui.messages().back().text, c.askedAgain);
        // The row was kept after the No, so the reference stored by the other copy still has its
        // target: 0 orphans and 1 row kept.
        EXPECT_EQ(value(QString::fromLatin1(c.orphans)), QStringLiteral("0"));
        EXPECT_EQ(value(QString::fromLatin1(c.kept)), QStringLiteral("1"));
    }

    // The program itself stored the reference from another window: asked again, without blame.
    m_ui.expectMessage(
            QStringLiteral("Zeta processor is referenced in 1 projects.\nStill want to delete it?"),
            platform::IDYES,
            [&] { exec(QStringLiteral("INSERT INTO projects (project,processor_id) VALUES ('Drava',3)")); })
        .expectMessage(
            QStringLiteral("The rows that refer to it changed since the question: nothing is deleted "
                           "yet.\nZeta processor is referenced in 2 projects.\nStill want to delete it?"),
            platform::IDNO);
    // The window is the one opened by the loop's last case. The first question now counts 1
    // project, Tisza from that case; Drava, stored while it is open, makes it 2.
    processors->ListAgain();
    processors->selectOnly(processors->findRow(1, QStringLiteral("Zeta")));
    processors->OnDelete();
    m_ui.verify();
    EXPECT_EQ(value(QStringLiteral("SELECT count() FROM processors WHERE xid=3")), QStringLiteral("1"));
}

} // namespace

// TEST_P bodies run only through an instantiation. The parameter it supplies is also what GetParam
// passes on when the second connection is opened.
INSTANTIATE_ON_BOTH_LIBRARIES(CountriesClients);
