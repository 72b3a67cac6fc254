// Two copies of the program on one main database: a table window deletes the row it listed only while it is
// still that row. The other copy deletes the last row and stores a new one, which takes its id; the
// person's Delete of the row as listed then deletes nothing, says so naming the row, and shows what is
// stored under the id now.
#include "acquisition/TableSPS2D.h"
#include "lines/TableLines.h"
#include "projects/TableProjects.h"
#include "wells/TablePermits.h"
#include "wells/TableUpholes.h"
#include "wells/TableVsps.h"
#include "wells/TableWells.h"

#include "WellsTestSupport.h"
#include "controls/TableWindow.h"
#include "support/DbFixture.h"

#include <functional>
#include <memory>

using namespace wellstest;

namespace {

class DeleteListedRows : public WellsAppTest {};

// Selects, alone, the row of window listing rowid; whether it is listed.
bool selectOnly(CTableWindow& window, QLatin1String rowid) {
    CListCtrlEx& list = *window.list();
    list.clearSelection();
    for (int r = 0; r < list.GetItemCount(); ++r)
        if (list.GetCellText(r, window.spec().rowidColumn) == rowid) {
            list.SetItemSelected(r, true);
            return true;
        }
    return false;
}

TEST_P(DeleteListedRows, ADeleteByAListedIdNeverDeletesTheRowThatTookTheIdSince) {
    using Open = std::function<std::unique_ptr<CTableWindow>(CzelmorApp&)>;
    const struct {
        const char* table;
        const char* seed;      // row 1 and the row listed, 2
        const char* otherCopy; // deletes row 2, stores a new row that takes id 2
        Open open;
        std::vector<const char*> questions; // answered Yes
        const char* said;
        QLatin1String stored;   // the names stored after the delete, in id order
        const char* extraCheck; // a query and its value after the delete, or null
        const char* extraValue;
    } cases[] = {
        {"wells",
         "INSERT INTO wells (xid,well,country_id,projection_id) VALUES (1,'W1',1,1),(2,'W2',1,1)",
         "DELETE FROM wells WHERE xid=2; INSERT INTO wells (xid,well,country_id,projection_id) VALUES "
         "(2,'W2-new',1,1)",
         [](CzelmorApp& app) { return std::unique_ptr<CTableWindow>(new CTableWells(app)); },
         {"Really want to delete W2 (2) well?"},
         "Nothing is deleted:\nWell W2 (2): changed by another program since it was listed (now well "
         "'W2-new').",
         QLatin1String("W1,W2-new"),
         nullptr,
         nullptr},
        {"upholes",
         "INSERT INTO upholes (xid,uphole,country_id,projection_id) VALUES (1,'U1',1,1),(2,'U2',1,1)",
         "DELETE FROM upholes WHERE xid=2; INSERT INTO upholes (xid,uphole,country_id,projection_id) VALUES "
         "(2,'U2-new',1,1); INSERT INTO uphole_layers (uphole_id) VALUES (2)",
         [](CzelmorApp& app) { return std::unique_ptr<CTableWindow>(new CTableUpholes(app)); },
         {"Really want to delete U2 uphole?"},
         "Nothing is deleted:\nUphole U2 (2): changed by another program since it was listed (now uphole "
         "'U2-new').",
         QLatin1String("U1,U2-new"),
         "SELECT count() FROM uphole_layers WHERE uphole_id=2",
         "1"},
        {"permits",
         "INSERT INTO permits (xid,permit,country_id,projection_id) VALUES (1,'P1',1,1),(2,'P2',1,1)",
         "DELETE FROM permits WHERE xid=2; INSERT INTO permits (xid,permit,country_id,projection_id) VALUES "
         "(2,'P2-new',1,1); INSERT INTO permits_coords (permit_id,easting,northing) VALUES (2,1,1)",
         [](CzelmorApp& app) { return std::unique_ptr<CTableWindow>(new CTablePermits(app)); },
         {"Do you really want to delete 1 permits and their coordinates?"},
         "0 permits are deleted, 1 are not:\nPermit P2 (2): changed by another program since it was listed "
         "(now permit 'P2-new').",
         QLatin1String("P1,P2-new"),
         "SELECT count() FROM permits_coords WHERE permit_id=2",
         "1"},
        // The other copy's V2-new takes the id and has an offset point and a project link of its own.
        {"avsp",
         "INSERT INTO avsp (xid,vsp_name) VALUES (1,'V1'),(2,'V2')",
         "DELETE FROM avsp WHERE xid=2; INSERT INTO avsp (xid,vsp_name) VALUES (2,'V2-new'); "
         "INSERT INTO vspcoords (vsp_id,easting,northing) VALUES (2,1,1); "
         "INSERT INTO ppLinkVSP (project_id,avsp_id) VALUES (5,2)",
         [](CzelmorApp& app) { return std::unique_ptr<CTableWindow>(new CTableVsps(app)); },
         {"Really want to delete V2 (2) VSP?"},
         "Nothing is deleted:\nVSP V2 (2): changed by another program since it was listed (now vsp_name "
         "'V2-new').",
         QLatin1String("V1,V2-new"),
         "SELECT (SELECT count() FROM vspcoords WHERE vsp_id=2)||'|'||(SELECT count() FROM ppLinkVSP WHERE "
         "avsp_id=2)",
         "1|1"},
        {"lines",
         "INSERT INTO lines (xid,line,project_id) VALUES (1,'L1',1),(2,'L2',1)",
         "DELETE FROM lines WHERE xid=2; INSERT INTO lines (xid,line,project_id) VALUES (2,'L2-new',1); "
         "INSERT INTO cdpcoords (line_id) VALUES (2)",
         [](CzelmorApp& app) { return std::unique_ptr<CTableWindow>(new CTableLines(app)); },
         {"Do you really want to delete L2 (2) line from the 'lines'\nand possible 'cdpcoords' table as "
          "well?"},
         "Nothing is deleted:\nLine L2 (2): changed by another program since it was listed (now line "
         "'L2-new').",
         QLatin1String("L1,L2-new"),
         "SELECT count() FROM cdpcoords WHERE line_id=2",
         "1"},
        // Balaton is the last project; the other copy's Tisza takes its id and has the line F1.
        {"projects",
         "INSERT INTO projects (xid,project,projectnumber1) VALUES (1,'Duna','2'),(2,'Balaton','2')",
         "DELETE FROM projects WHERE xid=2; INSERT INTO projects (xid,project,projectnumber1) VALUES "
         "(2,'Tisza','2'); INSERT INTO lines (xid,line,project_id) VALUES (7,'F1',2)",
         [](CzelmorApp& app) { return std::unique_ptr<CTableWindow>(new CTableProjects(app)); },
         {"Really want to delete Balaton '2' project?",
          "Do you want to delete processed lines belonging to project Balaton '2'?"},
         "Nothing is deleted:\nProject Balaton (2): changed by another program since it was listed (now "
         "project "
         "'Tisza').",
         QLatin1String("Duna,Tisza"),
         "SELECT line||'|'||project_id FROM lines WHERE xid=7",
         "F1|2"},
        {"alines",
         "INSERT INTO alines (xid,line,projection_id) VALUES (1,'A1',1),(2,'A2',1)",
         "DELETE FROM alines WHERE xid=2; INSERT INTO alines (xid,line,projection_id) VALUES (2,'A2-new',1)",
         [](CzelmorApp& app) { return std::unique_ptr<CTableWindow>(new CTableSPS2D(app)); },
         {"Really want to delete A2 '2' SPS files?"},
         "Nothing is deleted:\nAcquired line A2 (2): changed by another program since it was listed (now "
         "line "
         "'A2-new').",
         QLatin1String("A1,A2-new"),
         nullptr,
         nullptr},
    };
    const char* names[] = {"well", "uphole", "permit", "vsp_name", "line", "project", "line"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.table);
        exec(QString::fromLatin1(c.seed));
        {
            std::unique_ptr<CTableWindow> window = c.open(app());
            window->OnInitDialog();
            CListCtrlEx& list = *window->list();
            ASSERT_TRUE(selectOnly(*window, QLatin1String("2")));

            // The other copy, on its own connection, between the listing and the Delete.
            std::unique_ptr<CSqliteDB> other = support::openAsAnotherProgram(app().m_seismicDatabase, QString(),
                                                                             QString::fromLatin1(GetParam()));
            support::execOrFail(*other, QString::fromLatin1(c.otherCopy));

            for (const char* question : c.questions)
                m_ui.expectMessage(QString::fromLatin1(question), platform::IDYES);
            m_ui.expectMessage(QString::fromLatin1(c.said));
            EXPECT_TRUE(window->runCommand(CTableWells::ID_EDIT_DELETE));
            EXPECT_EQ(query(QStringLiteral("SELECT group_concat(%1) FROM (SELECT %1 FROM %2 ORDER BY xid)")
                                .arg(QString::fromLatin1(names[i]), QString::fromLatin1(c.table))),
                      QString(c.stored));
            if (c.extraCheck) {
                EXPECT_EQ(query(QString::fromLatin1(c.extraCheck)), QString::fromLatin1(c.extraValue));
            }
            // The row shows what is stored under the id now.
            bool shown = false;
            for (int r = 0; r < list.GetItemCount(); ++r)
                if (list.GetCellText(r, window->spec().rowidColumn) == QLatin1String("2"))
                    for (int col = 0; col < window->columnCount(); ++col)
                        shown = shown || (!list.GetCellText(r, col).isEmpty() &&
                                          c.stored.endsWith(list.GetCellText(r, col)));
            EXPECT_TRUE(shown);
        }
    }
}

// The person's own program renames or deletes the listed row from elsewhere (another window, on a connection
// of its own) while the question is open: a rename leaves the row the one chosen, and it is deleted; a row the
// program deleted itself is named without blaming anybody.
TEST_P(DeleteListedRows, TheProgramsOwnChangeSinceTheListingIsNeverAnotherProgramsAndARenamedRowIsDeleted) {
    using Open = std::function<std::unique_ptr<CTableWindow>(CzelmorApp&)>;
    const struct {
        const char* table;
        const char* name; // the name column
        const char* seed; // row 1 and the row listed, 2
        const char* own;  // what the program writes to row 2 from elsewhere
        Open open;
        std::vector<const char*> questions; // answered Yes, the first while the program writes
        const char* said;                   // after the questions, or null
        const char* stored;                 // the names stored after the delete, in id order
    } cases[] = {
        {"wells", "well", "INSERT INTO wells (xid,well,country_id,projection_id) VALUES (1,'W1',1,1),(2,'W2',1,1)",
         "UPDATE wells SET well='W2 reproc' WHERE xid=2",
         [](CzelmorApp& app) { return std::unique_ptr<CTableWindow>(new CTableWells(app)); },
         {"Really want to delete W2 (2) well?"}, nullptr, "W1"},
        {"wells", "well", "INSERT INTO wells (xid,well,country_id,projection_id) VALUES (1,'W1',1,1),(2,'W2',1,1)",
         "DELETE FROM wells WHERE xid=2",
         [](CzelmorApp& app) { return std::unique_ptr<CTableWindow>(new CTableWells(app)); },
         {"Really want to delete W2 (2) well?"}, "Nothing is deleted:\nWell W2 (2): deleted since it was listed.",
         "W1"},
        {"upholes", "uphole",
         "INSERT INTO upholes (xid,uphole,country_id,projection_id) VALUES (1,'U1',1,1),(2,'U2',1,1)",
         "UPDATE upholes SET uphole='U2 reproc' WHERE xid=2",
         [](CzelmorApp& app) { return std::unique_ptr<CTableWindow>(new CTableUpholes(app)); },
         {"Really want to delete U2 uphole?"}, nullptr, "U1"},
        {"permits", "permit",
         "INSERT INTO permits (xid,permit,country_id,projection_id) VALUES (1,'P1',1,1),(2,'P2',1,1)",
         "UPDATE permits SET permit='P2 reproc' WHERE xid=2",
         [](CzelmorApp& app) { return std::unique_ptr<CTableWindow>(new CTablePermits(app)); },
         {"Do you really want to delete 1 permits and their coordinates?"}, nullptr, "P1"},
        {"avsp", "vsp_name", "INSERT INTO avsp (xid,vsp_name) VALUES (1,'V1'),(2,'V2')",
         "UPDATE avsp SET vsp_name='V2 reproc' WHERE xid=2",
         [](CzelmorApp& app) { return std::unique_ptr<CTableWindow>(new CTableVsps(app)); },
         {"Really want to delete V2 (2) VSP?"}, nullptr, "V1"},
        {"projects", "project",
         "INSERT INTO projects (xid,project,projectnumber1) VALUES (1,'Duna','2'),(2,'Balaton','2')",
         "UPDATE projects SET project='Balaton reproc' WHERE xid=2",
         [](CzelmorApp& app) { return std::unique_ptr<CTableWindow>(new CTableProjects(app)); },
         {"Really want to delete Balaton '2' project?",
          "Do you want to delete processed lines belonging to project Balaton '2'?"},
         nullptr, "Duna"},
        {"alines", "line", "INSERT INTO alines (xid,line,projection_id) VALUES (1,'A1',1),(2,'A2',1)",
         "UPDATE alines SET line='A2 reproc' WHERE xid=2",
         [](CzelmorApp& app) { return std::unique_ptr<CTableWindow>(new CTableSPS2D(app)); },
         {"Really want to delete A2 '2' SPS files?"}, nullptr, "A1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own);
        exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(c.table)));
        exec(QString::fromLatin1(c.seed));
        std::unique_ptr<CTableWindow> window = c.open(app());
        window->OnInitDialog();
        ASSERT_TRUE(selectOnly(*window, QLatin1String("2")));

        // The program's other window writes on a connection of the program's own.
        const QString own = QString::fromLatin1(c.own);
        const QString library = QString::fromLatin1(GetParam());
        const QString file = app().m_seismicDatabase;
        m_ui.expectMessage(QString::fromLatin1(c.questions.front()), platform::IDYES, [file, library, own] {
            std::unique_ptr<CSqliteDB> elsewhere = support::createMainDatabase(file, QString(), library);
            support::execOrFail(*elsewhere, own);
        });
        for (std::size_t q = 1; q < c.questions.size(); ++q)
            m_ui.expectMessage(QString::fromLatin1(c.questions[q]), platform::IDYES);
        if (c.said) m_ui.expectMessage(QString::fromLatin1(c.said));
        EXPECT_TRUE(window->runCommand(CTableWells::ID_EDIT_DELETE));
        EXPECT_EQ(query(QStringLiteral("SELECT group_concat(%1) FROM (SELECT %1 FROM %2 ORDER BY xid)")
                            .arg(QString::fromLatin1(c.name), QString::fromLatin1(c.table))),
                  QString::fromLatin1(c.stored));
        for (const QString& text : m_ui.messageTexts())
            EXPECT_FALSE(text.contains(QStringLiteral("another"))) << text.toStdString();
    }
}

INSTANTIATE_WELLS_ON_BOTH_LIBRARIES(DeleteListedRows);

} // namespace
