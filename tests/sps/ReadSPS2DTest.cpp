// The 2D SPS import: pairing, cleaning and checking the picked files, the look-ups that decide each line's
// actions, the insertion run and the windows refreshed at the end, on real files of both SQLite libraries
// in separated and united mode.
#include "SpsGridAnswers.h"
#include "SpsTestSupport.h"

#include "app/EditorRequests.h"
#include "app/GlobalTableWindow.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/ListCtrlEx.h"
#include "controls/SelectOne.h"
#include "db/DatabaseFile.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "lines/TableLines.h"
#include "lines/UkooaImport.h"
#include "sps/ImportFailures.h"
#include "sps/ReadSPS2D.h"
#include "sps/SpsCheck.h"
#include "sps/SpsFileGrid.h"
#include "sps/SpsImport2D.h"
#include "sps/SpsLayout.h"
#include "sps/SpsTriple.h"
#include "sps/TableSPSFiles.h"
#include "support/AppFixture.h"
#include "support/DbFixture.h"
#include "support/HeldDatabase.h"
#include "support/LockWait.h"
#include "support/Printers.h"
#include "support/ScriptedUi.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <functional>
#include <tuple>

using sps::SpsImport2D;
using namespace spstest;

namespace {

// Imports small SPS triples through the CReadSPS2D window and compares the list cells, the message
// boxes and the rows left in real SQLite files. The fixture builds the databases for its library
// and mode; a test then copies a triple into the folder "in", queues a pick, lets the window check
// the files and runs the insertion. Picks, modal handlers and expected messages are queued on m_ui
// ahead of the call that consumes them. Plain tests at the start and the end cover the extension
// rule, the closing text and the demo files without a database.
constexpr const char* kCipher = "libsqlcipher.so.0";
constexpr const char* kPlain = "libsqlite3.so.0";

// Returns a result as text, cells joined by a bar and rows by a line feed, so that a whole table
// compares with one string. An empty result and a single empty cell both give an empty string. A
// failed query records a test failure of its own, so its empty return can't pass for an empty
// table.
QString dump(CSqliteDB& db, const QString& sql) {
    CSqliteDBRecordSet set;
    if (set.Query(sql, db) != CSqliteDBRecordSet::SRS_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << set.m_errorText.toStdString();
        return QString();
    }
    QStringList rows;
    for (int r = 0; r < set.GetRowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < set.columnCount(); ++c)
            cells.append(set.cell(r, c).toString());
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows.join(QLatin1Char('\n'));
}

// A table window that counts its refreshes.
class CountingTable : public app::GlobalTableWindow {
public:
    void Create(QWidget*) override {}
    void ShowRestored() override {}
    // The count is what the closing test reads; the other overrides do nothing, so no real window
    // is needed.
    void RefreshTable() override { ++refreshes; }
    void DestroyWindow() override {}
    int refreshes = 0;
};

// Hungary (1) with EOV (1) and HD72 (2), Austria (2) without projection; clients MOL (1) and OMV (2);
// contractors CGG (1) and Geo (2); projects 10 "Alpha" (Hungary, MOL, EOV) and 11 "Beta".
class ReadSps2D : public support::AppFixtureOn<::testing::TestWithParam<std::tuple<const char*, bool>>> {
protected:
    // Other programs' locks are held here on purpose: a write meets them at once, without the program's wait.
    const support::LockWait m_quick{0};
    // The application is not created by the base set-up, because the library it must load is known
    // only from the test parameter. SetUp below makes it.
    ReadSps2D() : AppFixtureOn({.appAtSetUp = false, .windows = true}) {}

    // The order matters: the application exists before its mode is set, the mode is set before the
    // main file is opened, and the stored rows are in place before the look-up caches read them.
    void SetUp() override {
        AppFixtureOn::SetUp();
        const QString library = QString::fromLatin1(std::get<0>(GetParam()));
        makeApp(library);
        // The second parameter chooses the mode: 1 keeps the SPS rows in separate files by
        // acquired line id, 0 keeps them in one united file.
        m_app->m_separated = std::get<1>(GetParam()) ? 1 : 0;
        m_app->m_mayEdit = 1;
        openMainFile(QStringLiteral("main.db"), library);
        if (m_app->m_separated == 0) {
            // United mode opens its one SPS file here. In separated mode the file depends on the
            // acquired line's id, so it is opened later, for the line in question.
            ASSERT_EQ(
                m_app->OpenSps2DDatabase(m_dir.file(QStringLiteral("sps2D.db")), db::SpsOpening::Create), 1);
        }
        // The ids are given as xid here, while later queries address the same rows by rowid; the
        // tests rely on the two being the same number.
        exec(QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES (1,'Hungary','HU'),"
                            "(2,'Austria','AT')"));
        exec(QStringLiteral(
            "INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV'),(2,1,'HD72')"));
        exec(QStringLiteral("INSERT INTO clients (xid,client) VALUES (1,'MOL'),(2,'OMV')"));
        exec(QStringLiteral("INSERT INTO contractors (xid,contractor) VALUES (1,'CGG'),(2,'Geo')"));
        exec(QStringLiteral(
            "INSERT INTO projects (xid,project,projectnumber2,country_id,client_id,projection_id) "
            "VALUES (10,'Alpha',7,1,1,1),(11,'Beta',8,1,1,1)"));
        // The names and ids used by the dialog come from these caches, so they are loaded after
        // the inserts above.
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
        // The SPS files get a folder of their own, apart from the databases and the check listings
        // in the temporary folder, and m_folder can be compared with it.
        ASSERT_TRUE(QDir().mkpath(m_dir.file(QStringLiteral("in"))));
    }

    void exec(const QString& sql) { support::execOrFail(*m_app->m_mainDb, sql); }
    QString query(const QString& sql) { return dump(*m_app->m_mainDb, sql); }
    QString in(const QString& name) const { return QDir(m_dir.file(QStringLiteral("in"))).filePath(name); }
    // The F1 files, the third line of the R file with a letter O in its easting; that line.
    QByteArray copyF1WithABadEasting() {
        copyTriple(QStringLiteral("F1.R"), QStringLiteral("F1.S"), QStringLiteral("F1.X"));
        QByteArray r = readAll(in(QStringLiteral("F1.R")));
        const QByteArray record =
            "R      1001      1001  1G1                     650000.0 5200000.0 120.0123101500";
        const QByteArray bad =
            "R      1001      1001  1G1                     65O000.0 5200000.0 120.0123101500";
        EXPECT_EQ(r.indexOf(record), r.indexOf('\n', r.indexOf('\n') + 1) + 1);
        // The two records differ in one character, a letter O for a zero, and have the same
        // length. The check therefore fails on the number and not on the line length.
        r.replace(record, bad);
        writeAll(in(QStringLiteral("F1.R")), r);
        return bad;
    }

    // The hand-made revision 2.1 (or old-layout) files under the given names.
    void copyTriple(const QString& r, const QString& s, const QString& x, const char* kind = "rev21") {
        const QString base = QString::fromLatin1(kind);
        for (const auto& [from, to] :
             {std::pair{base + QStringLiteral(".R"), r}, std::pair{base + QStringLiteral(".S"), s},
              std::pair{base + QStringLiteral(".X"), x}}) {
            if (to.isEmpty()) continue;
            // QFile::copy refuses to overwrite, so an earlier copy under this name is removed
            // first.
            QFile::remove(in(to));
            ASSERT_TRUE(QFile::copy(dataFile(from.toLatin1().constData()), in(to)));
            // The copy takes over the permissions of the data file, which may be read-only, and
            // both the cleaning step and several tests rewrite the copy.
            QFile(in(to)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    }

    // A dialog in processed-line mode (or for acquired lines only) with Hungary, EOV, MOL and CGG chosen.
    std::unique_ptr<CReadSPS2D> dialog(bool spsOnly = false, const QString& projectId = QString()) {
        auto dlg = std::make_unique<CReadSPS2D>(*m_app);
        dlg->m_spsOnly = spsOnly ? 1 : 0;
        dlg->m_projectId = projectId;
        dlg->m_projectName = projectId.isEmpty() ? QString() : QStringLiteral("Alpha");
        dlg->m_countryId = QStringLiteral("1");
        dlg->m_countryName = QStringLiteral("Hungary");
        dlg->m_projectionId = QStringLiteral("1");
        dlg->m_projectionName = QStringLiteral("EOV");
        if (!spsOnly) {
            dlg->m_clientId = QStringLiteral("1");
            dlg->m_clientName = QStringLiteral("MOL");
        }
        dlg->m_contractorId = QStringLiteral("1");
        dlg->m_contractorName = QStringLiteral("CGG");
        dlg->OnInitDialog();
        return dlg;
    }
    // The country, projection and client a processed-lines window's import asks for.
    static void chooseHungaryEovMol(CReadSPS2D& dlg) {
        dlg.m_countryId = QStringLiteral("1");
        dlg.m_countryName = QStringLiteral("Hungary");
        dlg.m_projectionId = QStringLiteral("1");
        dlg.m_projectionName = QStringLiteral("EOV");
        dlg.m_clientId = QStringLiteral("1");
        dlg.m_clientName = QStringLiteral("MOL");
    }
    // Just the R names are given; the window finds the S and X files itself. The answer is queued
    // first because OnSelectFiles asks for it at once, and it also runs the pairing, the cleaning
    // and the check.
    void pickFiles(CReadSPS2D& dlg, const QStringList& names) {
        QStringList paths;
        for (const QString& n : names)
            paths.append(in(n));
        m_ui.queueOpenFileNames(paths);
        dlg.OnSelectFiles();
    }
    static QString cell(const CReadSPS2D& dlg, int row, int column) {
        return dlg.list()->GetCellText(row, column);
    }
    static bool ticked(const CReadSPS2D& dlg, int row) { return dlg.list()->GetCheck(row); }
    // The hand-made triple imported alone under the line's name; its acquired line's id (a new line takes
    // the id above every other).
    QString importAlone(const QString& line, bool spsOnly) {
        copyTriple(line + QStringLiteral(".R"), line + QStringLiteral(".S"), line + QStringLiteral(".X"));
        {
            // The inner block destroys the dialog before the id is read, so whatever closing the
            // window does is finished by then.
            auto first = dialog(spsOnly);
            pickFiles(*first, {line + QStringLiteral(".R")});
            process(*first);
        }
        return query(QStringLiteral("SELECT max(rowid) FROM alines"));
    }
    // The receivers, sources and relations of an acquired line in its SPS file.
    QString spsCounts(const QString& alineId) {
        m_app->TrySwitchSps2DDatabase(alineId, db::SpsOpening::Create);
        return dump(*m_app->m_sps2DDb, QStringLiteral("SELECT (SELECT count(*) FROM receivers WHERE id=%1),"
                                                      "(SELECT count(*) FROM sources WHERE id=%1),"
                                                      "(SELECT count(*) FROM relations WHERE id=%1)")
                                           .arg(alineId));
    }
    // The expected text need not be the whole message: runs with failed lines also go through
    // here, and their box has more text after "Completed!". A test must therefore look at the
    // status cells or the rows to know whether lines came in. The handler is called directly,
    // without the Process button.
    void process(CReadSPS2D& dlg) {
        m_ui.expectMessage(QStringLiteral("Completed!"));
        dlg.InsertSpsFiles();
    }
};

// Combines two libraries with two modes, so each test of the suite runs four times. The name
// generator compares the library pointers and not their characters, which works because the
// parameters are the same constants.
#define INSTANTIATE_ON_BOTH(Suite)                                                                           \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        Libraries, Suite, ::testing::Combine(::testing::Values(kCipher, kPlain), ::testing::Bool()),         \
        [](const ::testing::TestParamInfo<std::tuple<const char*, bool>>& info) {                            \
            return std::string(std::get<0>(info.param) == kCipher ? "sqlcipher" : "sqlite3") +               \
                   (std::get<1>(info.param) ? "_separated" : "_united");                                     \
        })

} // namespace

TEST(SpsTriple, CompanionExtensions) {
    struct Case {
        const char* r;
        const char* s;
        const char* x;
    };
    // The source extension is made from the receiver one, and the relation extension from the
    // source one. Case is kept and every matching letter changes: "rs" becomes "ss", and then both
    // letters change to give "xx". An extension without the letter, such as "txt", stays as it is,
    // so all three names would be equal.
    for (const Case c : {Case{"r", "s", "x"}, Case{"R", "S", "X"}, Case{"R1", "S1", "X1"},
                         Case{"rs", "ss", "xx"}, Case{"Rs", "Ss", "Xx"}, Case{"txt", "txt", "txt"}}) {
        const QString s = sps::SwapSpsExtensionLetter(QString::fromLatin1(c.r), 'R', 'S');
        EXPECT_EQ(s, QString::fromLatin1(c.s));
        EXPECT_EQ(sps::SwapSpsExtensionLetter(s, 'S', 'X'), QString::fromLatin1(c.x));
    }
}

TEST(ImportFailures, ACancelIsSaidAsACancelWithHowFarTheRunGotNeverAsAFailure) {
    // The run function plays the events of one import on a fresh object. quiet is the expected
    // answer of empty(), true when there is nothing to tell beyond "Completed!".
    struct Case {
        const char* name;
        std::function<void(sps::ImportFailures&)> run;
        const char* text;
        bool quiet;
    };
    const QString why = QStringLiteral("why");
    // All cases have three picked lines, and the lines not reached are what remains after the
    // loaded, failed, skipped and stopped ones. In the first case that is 3 - 1 - 1 = 1, in the
    // second 3 - 1 = 2. In the last case one failed, one was skipped and one was stopped, so
    // nothing remains and the sentence is left out. A Cancel after the last line has no effect on
    // the text.
    const Case cases[] = {
        {"stopped inside the second of three",
         [](sps::ImportFailures& f) {
             f.loaded();
             f.stoppedByCancel(QStringLiteral("K2"));
         },
         "Cancelled!\n\n1 of 3 lines imported before the Cancel.\nThe Cancel stopped line K2: it is as it "
         "was "
         "before (not imported).\nNot reached (not imported): 1 line.",
         false},
        {"between the first and the second",
         [](sps::ImportFailures& f) {
             f.loaded();
             f.cancelled();
         },
         "Cancelled!\n\n1 of 3 lines imported before the Cancel.\nNot reached (not imported): 2 lines.",
         false},
        {"after the last",
         [](sps::ImportFailures& f) {
             for (int i = 0; i < 3; ++i)
                 f.loaded();
             f.cancelled();
         },
         "Completed!", true},
        {"a failure before the Cancel keeps its own words",
         [&why](sps::ImportFailures& f) {
             f.failed(QStringLiteral("F1"), why);
             f.skipped();
             f.stoppedByCancel(QStringLiteral("K3"));
         },
         "Cancelled!\n\n0 of 3 lines imported before the Cancel.\nThe Cancel stopped line K3: it is as it "
         "was "
         "before (not imported).\n\n1 of 1 lines failed (not imported): F1\nReason for line F1: why",
         false},
    };
    for (const Case& c : cases) {
        // A new object for each case, since the counts add up over its life.
        sps::ImportFailures failures;
        failures.setPicked(3);
        c.run(failures);
        EXPECT_EQ(failures.closingMessage(QStringLiteral("line"), QStringLiteral("lines")),
                  QString::fromLatin1(c.text))
            << c.name;
        EXPECT_EQ(failures.empty(), c.quiet) << c.name;
    }
}

TEST(ImportFailures, ManyFailedLinesAreNamedTenAtMostAndCounted) {
    sps::ImportFailures failures;
    EXPECT_EQ(failures.closingMessage(QStringLiteral("line"), QStringLiteral("lines")),
              QStringLiteral("Completed!"));
    // One loaded line and twelve failed ones give the total of 13 in the text. Ten names are
    // written, the other two are counted, and the reason is given for the first failure alone.
    failures.loaded();
    for (int i = 1; i <= 12; ++i)
        failures.failed(QStringLiteral("L%1").arg(i), QStringLiteral("reason %1").arg(i));
    EXPECT_EQ(
        failures.closingMessage(QStringLiteral("line"), QStringLiteral("lines")),
        QStringLiteral("Completed!\n\n12 of 13 lines failed (not imported): L1, L2, L3, L4, L5, L6, L7, "
                       "L8, L9, L10 and 2 more\nReason for line L1: reason 1"));
    // Lines the check refused follow, each with the first line of its reason, ten at most.
    sps::ImportFailures refused;
    // A refused line is not part of the "of 13 lines" count and has a paragraph of its own. Its
    // reason is cut at the first line feed, so the path after it is not shown.
    refused.refused(QStringLiteral("C1"), QStringLiteral("why\n/path/C1.R"));
    EXPECT_EQ(refused.closingMessage(QStringLiteral("line"), QStringLiteral("lines")),
              QStringLiteral("Completed!\n\n1 line failed the check (not imported):\nC1: why"));
    for (int i = 1; i <= 12; ++i)
        failures.refused(QStringLiteral("C%1").arg(i), QStringLiteral("why %1\n/path").arg(i));
    // The same object gets the refusals after its text was already built once. The message is made
    // anew on each call, with the failed lines first and the refused ones after them.
    EXPECT_TRUE(
        failures.closingMessage(QStringLiteral("line"), QStringLiteral("lines"))
            .endsWith(QStringLiteral("Reason for line L1: reason 1\n\n12 lines failed the check (not "
                                     "imported):\nC1: why 1\nC2: why 2\nC3: why 3\nC4: why 4\nC5: why "
                                     "5\nC6: why 6\nC7: why 7\nC8: why 8\nC9: why 9\nC10: why 10\nand 2 "
                                     "more")));
}

TEST_P(ReadSps2D, PairingFindsTheCompanionsInEitherCase) {
    copyTriple(QStringLiteral("L1.r"), QStringLiteral("L1.s"), QStringLiteral("L1.x"));
    copyTriple(QStringLiteral("L2.R"), QStringLiteral("L2.S"), QStringLiteral("L2.X"));
    copyTriple(QStringLiteral("L3.R1"), QStringLiteral("L3.S1"), QStringLiteral("L3.X1"));
    copyTriple(QStringLiteral("a.rs"), QStringLiteral("a.ss"), QStringLiteral("a.xx"));
    // Decoys the old rule would have taken.
    copyTriple(QString(), QStringLiteral("a.Ss"), QStringLiteral("a.Xs"), "old");
    auto dlg = dialog(true);
    pickFiles(*dlg, {QStringLiteral("L1.r"), QStringLiteral("L2.R"), QStringLiteral("L3.R1"),
                     QStringLiteral("a.rs")});
    // One row for each picked R file, in the order of the pick. The line name is the file name
    // without its extension, so the extension's case and digits don't get into it.
    ASSERT_EQ(dlg->list()->GetItemCount(), 4);
    const char* expected[4][4] = {{"L1.r", "L1.s", "L1.x", "L1"},
                                  {"L2.R", "L2.S", "L2.X", "L2"},
                                  {"L3.R1", "L3.S1", "L3.X1", "L3"},
                                  {"a.rs", "a.ss", "a.xx", "a"}};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cell(*dlg, row, SpsImport2D::COL_RECEIVER), QString::fromLatin1(expected[row][0]));
        EXPECT_EQ(cell(*dlg, row, SpsImport2D::COL_SOURCE), QString::fromLatin1(expected[row][1]));
        EXPECT_EQ(cell(*dlg, row, SpsImport2D::COL_RELATION), QString::fromLatin1(expected[row][2]));
        EXPECT_EQ(cell(*dlg, row, SpsImport2D::COL_LINE), QString::fromLatin1(expected[row][3]));
        // The version cell shows that all three files of the row were recognised as one layout; a
        // mixed triple would show a question mark here.
        EXPECT_EQ(cell(*dlg, row, SpsImport2D::COL_VERSION), QStringLiteral("2.1"));
        EXPECT_EQ(cell(*dlg, row, SpsImport2D::COL_CHECK), QStringLiteral("OK"));
        EXPECT_EQ(cell(*dlg, row, SpsImport2D::COL_SPS_ACTION), QStringLiteral("insert"));
        EXPECT_TRUE(ticked(*dlg, row));
    }
    EXPECT_EQ(dlg->import().m_folder, m_dir.file(QStringLiteral("in")));
    EXPECT_TRUE(dlg->processButton()->isEnabled());
    process(*dlg);
    // Every line loaded the revision 2.1 rows it was checked with, not the old-layout decoys.
    EXPECT_EQ(
        query(QStringLiteral("SELECT line,country_id,contractor_id,projection_id,mingfp,maxgfp FROM alines "
                             "ORDER BY rowid")),
        QStringLiteral("L1|1|1|1|100100|101200\nL2|1|1|1|100100|101200\nL3|1|1|1|100100|101200\n"
                       "a|1|1|1|100100|101200"));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(cell(*dlg, row, SpsImport2D::COL_STATUS), QStringLiteral("OK"));
    // The run took the ticks off the rows it handled, so nothing is left to process until a new
    // check.
    EXPECT_FALSE(dlg->processButton()->isEnabled());
    // A handled row needs a new check before it can run again: a tick by hand finds no count.
    dlg->list()->SetCheck(0, true);
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_SPS_ACTION), QStringLiteral("nothing"));
    EXPECT_FALSE(dlg->processButton()->isEnabled());
    dlg->CheckSpsFiles();
    // The new check finds the line stored by the run above, so the action changes from insert to
    // replace.
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_SPS_ACTION), QStringLiteral("replace"));
    EXPECT_TRUE(dlg->processButton()->isEnabled());
}

TEST_P(ReadSps2D, MissingCompanionsTabsAndDirtyCharacters) {
    copyTriple(QStringLiteral("noS.r"), QString(), QStringLiteral("noS.x"));
    copyTriple(QStringLiteral("noX.r"), QStringLiteral("noX.s"), QString());
    copyTriple(QStringLiteral("tab.r"), QStringLiteral("tab.s"), QStringLiteral("tab.x"));
    copyTriple(QStringLiteral("dirty.r"), QStringLiteral("dirty.s"), QStringLiteral("dirty.x"));
    QByteArray s = readAll(in(QStringLiteral("tab.s")));
    // The tab goes into a header line, so the records stay good and the tab alone stops the row.
    s.replace("H26 hand", "H26\thand");
    writeAll(in(QStringLiteral("tab.s")), s);
    QByteArray r = readAll(in(QStringLiteral("dirty.r")));
    // The letter a gives way to two control bytes, which explains the count of 2 in the cell.
    // Cleaning removes them without restoring the letter.
    r.replace("H26 hand", "H26 h\x01\x02nd");
    writeAll(in(QStringLiteral("dirty.r")), r);
    auto dlg = dialog(true);
    pickFiles(*dlg, {QStringLiteral("noS.r"), QStringLiteral("noX.r"), QStringLiteral("tab.r"),
                     QStringLiteral("dirty.r")});
    ASSERT_EQ(dlg->list()->GetItemCount(), 4);
    // A row with a missing companion stays in the list with its reason, so the user sees which
    // pick was incomplete.
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_STATUS), QStringLiteral("source file does not exist!"));
    EXPECT_EQ(cell(*dlg, 1, SpsImport2D::COL_STATUS), QStringLiteral("relation file does not exist!"));
    EXPECT_EQ(cell(*dlg, 2, SpsImport2D::COL_CLEAN), QStringLiteral("tab found in S"));
    EXPECT_EQ(cell(*dlg, 3, SpsImport2D::COL_CLEAN),
              QStringLiteral("2 dirty character are removed from R file"));
    EXPECT_FALSE(ticked(*dlg, 0));
    EXPECT_FALSE(ticked(*dlg, 1));
    EXPECT_FALSE(ticked(*dlg, 2));
    EXPECT_TRUE(ticked(*dlg, 3));
    for (int row = 0; row < 3; ++row) {
        // No look-up was made for these rows. Without a count there is no action to offer, which
        // is why a tick can't stay on them.
        EXPECT_TRUE(cell(*dlg, row, SpsImport2D::COL_SPS_IN_DB).isEmpty()) << row;
        // A tick by hand does not stick.
        dlg->list()->SetCheck(row, true);
        EXPECT_FALSE(ticked(*dlg, row)) << row;
        EXPECT_EQ(cell(*dlg, row, SpsImport2D::COL_SPS_ACTION), QStringLiteral("nothing"));
    }
    // The TAB file is unchanged; the dirty one lost its two bytes and kept a backup.
    EXPECT_TRUE(readAll(in(QStringLiteral("tab.s"))).contains('\t'));
    EXPECT_FALSE(readAll(in(QStringLiteral("dirty.r"))).contains('\x01'));
    // A recheck keeps away from the rows without companions.
    dlg->CheckSpsFiles();
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_STATUS), QStringLiteral("source file does not exist!"));
    process(*dlg);
    // Of the four rows only the cleaned one is imported; the process call itself would pass with
    // any number of lines.
    EXPECT_EQ(query(QStringLiteral("SELECT line FROM alines")), QStringLiteral("dirty"));
}

TEST_P(ReadSps2D, MixedLayoutsShowAQuestionMarkUntilAVersionIsChosen) {
    copyTriple(QStringLiteral("m.r"), QStringLiteral("m.s"), QString());
    // The X file is in the old layout while R and S are revision 2.1, so the triple has no common
    // layout.
    copyTriple(QString(), QString(), QStringLiteral("m.x"), "old");
    auto dlg = dialog(true);
    pickFiles(*dlg, {QStringLiteral("m.r")});
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_VERSION), QStringLiteral("?"));
    EXPECT_TRUE(cell(*dlg, 0, SpsImport2D::COL_CHECK).isEmpty());
    EXPECT_FALSE(ticked(*dlg, 0));
    EXPECT_FALSE(dlg->processButton()->isEnabled());
    // The message is queued before the row is selected and opened. Without a layout the columns of
    // the file can't be told apart, so the grid doesn't open.
    m_ui.expectMessage(
        QStringLiteral("You should select SPS version to be able to take the lines into pieces!"));
    dlg->list()->SetItemSelected(0, true);
    dlg->OnShowColumns(0);
    // Choosing 2.1 for the selected row checks it with that layout: the old X file fails.
    dlg->versionCombo()->setCurrentIndex(2);
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_VERSION), QStringLiteral("2.1"));
    EXPECT_FALSE(cell(*dlg, 0, SpsImport2D::COL_CHECK).isEmpty());
    EXPECT_NE(cell(*dlg, 0, SpsImport2D::COL_CHECK), QStringLiteral("OK"));
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_SPS_ACTION), QStringLiteral("nothing"));
    EXPECT_FALSE(ticked(*dlg, 0));
    // The failing row went into the check listing.
    const QStringList listings = QDir(m_dir.path()).entryList({QStringLiteral("spscheck_2D_*.txt")});
    // The listing is written next to the databases and not into the folder of the SPS files.
    // entryList sorts by name, so last() is the listing whose name sorts last.
    ASSERT_FALSE(listings.isEmpty());
    EXPECT_TRUE(readAll(m_dir.file(listings.last())).contains("m.r m.s m.x"));
}

TEST_P(ReadSps2D, ARowWhoseCheckFailedCannotBeTickedAgain) {
    const QByteArray bad = copyF1WithABadEasting();
    const QByteArray record =
        "R      1001      1001  1G1                     650000.0 5200000.0 120.0123101500";
    // Read after the letter was put in, so r holds the bad record and can be turned back into the
    // good one below.
    QByteArray r = readAll(in(QStringLiteral("F1.R")));
    auto dlg = dialog(true);
    pickFiles(*dlg, {QStringLiteral("F1.R")});
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_CHECK),
              QStringLiteral("Not a number in line 3. of R file: Map grid easting '65O000.0'\n") +
                  in(QStringLiteral("F1.R")));
    // For a refused row the status cell shows the faulty record itself, next to the reason in the
    // check cell.
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_STATUS), QString::fromLatin1(bad));
    EXPECT_FALSE(ticked(*dlg, 0));
    // The grid of the refused file selects the record the reason names, under that number; the row's other
    // files open without a selection.
    dlg->list()->SetItemSelected(0, true);
    // The grid is modal, so what it must show is set before OnShowColumns opens it. The number is
    // the line in the file, headers included.
    expectGridSelects(m_ui, QStringLiteral("3."), 9, QStringLiteral("65O000.0"));
    dlg->OnShowColumns(0);
    expectGridSelectsNothing(m_ui);
    // Argument 2 opens the X file. The reason names the R file, so there is no record to select
    // here.
    dlg->OnShowColumns(2);
    dlg->list()->SetCheck(0, true);
    EXPECT_FALSE(ticked(*dlg, 0));
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_SPS_ACTION), QStringLiteral("nothing"));
    EXPECT_FALSE(dlg->processButton()->isEnabled());
    // A recheck after the file is mended ticks it.
    r.replace(bad, record);
    writeAll(in(QStringLiteral("F1.R")), r);
    // The tick comes back by itself, because the check passes and the look-up finds no stored line
    // of that name.
    dlg->CheckSpsFiles();
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_CHECK), QStringLiteral("OK"));
    EXPECT_TRUE(ticked(*dlg, 0));
    // The S file goes bad after the check: the row shows the engine's refusal, naming the file and line.
    QByteArray s = readAll(in(QStringLiteral("F1.S")));
    // Finds the first S record as the first S after a line feed. The line feeds in front of it,
    // plus one, give its line number as an editor shows it.
    const qsizetype at = s.indexOf("\nS") + 1;
    const qsizetype end = s.indexOf('\r', at);
    QByteArray source = s.mid(at, end - at);
    const int lineNumber = int(s.left(at).count('\n')) + 1;
    // Offset 55 counts from zero, so this covers columns 56 to 65, the northing. The new text also
    // has ten characters, which keeps the record's length and leaves the number as its one fault.
    source.replace(55, 10, " 52OO000.0");
    s.replace(at, end - at, source);
    writeAll(in(QStringLiteral("F1.S")), s);
    process(*dlg);
    // The row passed its check with the good file, so it is the load that finds the fault. It then
    // puts the same kind of message into the check cell, in place of the OK.
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_STATUS), QStringLiteral("failed"));
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_CHECK),
              QStringLiteral("Not a number in line %1. of S file: Map grid northing '52OO000.0'\n")
                      .arg(lineNumber) +
                  in(QStringLiteral("F1.S")));
    // The refusal leaves no acquired line behind, although the row's action was an insert.
    EXPECT_TRUE(query(QStringLiteral("SELECT rowid FROM alines")).isEmpty());
    // The grid of that file selects the record the reason names.
    expectGridSelects(m_ui, QStringLiteral("%1.").arg(lineNumber), 10, QStringLiteral("52OO000.0"));
    // The grid takes the record from the reason in the check cell, so it works for a refusal by
    // the load just as for one by the check.
    dlg->OnShowColumns(1);
}

// A save in the grid puts its note above the file's lines: the row's check names the faulty record by its
// new line, and the grid opens on that record again.
TEST_P(ReadSps2D, AfterAGridSaveTheCheckNamesTheSameRecord) {
    copyF1WithABadEasting();
    auto dlg = dialog(true);
    pickFiles(*dlg, {QStringLiteral("F1.R")});
    // Builds the refusal for a given line number, so the two checks below differ in that number
    // alone.
    const auto named = [&](int line) {
        return QStringLiteral("Not a number in line %1. of R file: Map grid easting '65O000.0'\n").arg(line) +
               in(QStringLiteral("F1.R"));
    };
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_CHECK), named(3));
    dlg->list()->SetItemSelected(0, true);
    expectGridSaved(m_ui, QStringLiteral("3."));
    dlg->OnShowColumns(0);
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_CHECK), named(4));
    expectGridSelects(m_ui, QStringLiteral("4."), 9, QStringLiteral("65O000.0"));
    dlg->OnShowColumns(0);
}

TEST_P(ReadSps2D, ARowThatFailsItsCheckSaysWhyAndTheClosingBoxNamesIt) {
    copyTriple(QStringLiteral("LINEB.R"), QStringLiteral("LINEB.S"), QStringLiteral("LINEB.X"));
    copyTriple(QStringLiteral("LINEC.R"), QStringLiteral("LINEC.S"), QStringLiteral("LINEC.X"));
    // One receiver easting of LINEC, on the third line of its file, is not a number.
    QByteArray r = readAll(in(QStringLiteral("LINEC.R")));
    // replace changes every occurrence, so the pair of coordinates must be unique for exactly one
    // record to be spoilt.
    ASSERT_EQ(r.count("650000.0 5200000.0"), 1);
    r.replace("650000.0 5200000.0", "7XX150.0 5200000.0");
    writeAll(in(QStringLiteral("LINEC.R")), r);
    auto dlg = dialog(true);
    pickFiles(*dlg, {QStringLiteral("LINEB.R"), QStringLiteral("LINEC.R")});
    ASSERT_EQ(dlg->list()->GetItemCount(), 2);
    ASSERT_EQ(cell(*dlg, 1, SpsImport2D::COL_LINE), QStringLiteral("LINEC"));
    // The cell reads as the reason, without the path the row already names; its tooltip is the whole
    // message.
    const QString reason = QStringLiteral("Not a number in line 3. of R file: Map grid easting '7XX150.0'");
    const QString whole = reason + QLatin1Char('\n') + in(QStringLiteral("LINEC.R"));
    // The stored cell keeps the whole message with the path on its second line. What the user sees
    // is shortened by the model: DisplayRole gives the first line and ToolTipRole gives
    // everything.
    EXPECT_EQ(cell(*dlg, 1, SpsImport2D::COL_CHECK), whole);
    const QAbstractItemModel& model = *dlg->list()->model();
    EXPECT_EQ(model.data(model.index(1, SpsImport2D::COL_CHECK), Qt::DisplayRole).toString(), reason);
    EXPECT_EQ(model.data(model.index(1, SpsImport2D::COL_CHECK), Qt::ToolTipRole).toString(), whole);
    EXPECT_FALSE(ticked(*dlg, 1));
    // Process loads LINEB; its box keeps "Completed!" and names LINEC with why.
    const QString closing =
        QStringLiteral("Completed!\n\n1 line failed the check (not imported):\nLINEC: ") + reason;
    m_ui.expectMessage(closing);
    // This goes through the real button, so it also shows that one good row is enough to enable
    // it.
    dlg->processButton()->click();
    m_ui.verify();
    // Compared as a whole here, because an expected message may also match a part of the text.
    EXPECT_EQ(m_ui.messageTexts().back(), closing);
    EXPECT_EQ(query(QStringLiteral("SELECT line FROM alines")), QStringLiteral("LINEB"));

    // A pick of one line whose one R record fails leaves Process disabled, with the reason in the cell.
    const QByteArray header = "H00 SPS format version num.     SPS 2.1\r\nH26 one record\r\n";
    copyTriple(QString(), QStringLiteral("LINED.S"), QStringLiteral("LINED.X"));
    // The nine characters of ABCDEFG.0 fill the easting field completely, with one blank less in
    // front, so the record keeps its length.
    writeAll(in(QStringLiteral("LINED.R")),
             header + "R      1001      1001  1G1                    ABCDEFG.0 5200000.0 120.0123101500\r\n");
    auto alone = dialog(true);
    pickFiles(*alone, {QStringLiteral("LINED.R")});
    // data() without a role means DisplayRole, so this is the text without the path.
    EXPECT_EQ(
        alone->list()->model()->data(alone->list()->model()->index(0, SpsImport2D::COL_CHECK)).toString(),
        QStringLiteral("Not a number in line 3. of R file: Map grid easting 'ABCDEFG.0'"));
    EXPECT_FALSE(ticked(*alone, 0));
    // With no row ticked there is no run and no closing box, so the cell is the one place where
    // the user learns the reason.
    EXPECT_FALSE(alone->processButton()->isEnabled());
}

TEST_P(ReadSps2D, TheLookUpsDecideTheActions) {
    // Acquired lines: A0 none, A1 one, A2 two (and one in Austria that does not count).
    exec(QStringLiteral("INSERT INTO alines (xid,line,country_id) VALUES (50,'A1',1),(51,'A2',1),(52,'A2',1),"
                        "(53,'A0',2)"));
    // Processed lines of project 10: P1 one, P2 two; P1 also in project 11.
    exec(QStringLiteral("INSERT INTO lines (xid,line,project_id,country_id,client_id) VALUES "
                        "(70,'A1',10,1,1),(71,'A2',10,1,1),(72,'A2',10,1,1),(73,'A1',11,1,1)"));
    for (const char* name : {"A0", "A1", "A2"})
        copyTriple(QString::fromLatin1(name) + QStringLiteral(".R"),
                   QString::fromLatin1(name) + QStringLiteral(".S"),
                   QString::fromLatin1(name) + QStringLiteral(".X"));
    auto dlg = dialog(false, QStringLiteral("10"));
    pickFiles(*dlg, {QStringLiteral("A0.R"), QStringLiteral("A1.R"), QStringLiteral("A2.R")});
    // The columns of one row after the check: how many acquired and processed lines of the name
    // were found, and what is to be done with them.
    struct Expect {
        const char* spsInDb;
        const char* spsAction;
        const char* procInDb;
        const char* procAction;
        const char* lineId;
        bool ticked;
    };
    const Expect expected[3] = {{"0", "insert", "0", "insert", "", true},
                                {"1", "replace", "1", "update", "70", true},
                                {"2", "nothing", "2", "nothing", "", false}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cell(*dlg, row, SpsImport2D::COL_SPS_IN_DB), QString::fromLatin1(expected[row].spsInDb));
        EXPECT_EQ(cell(*dlg, row, SpsImport2D::COL_SPS_ACTION), QString::fromLatin1(expected[row].spsAction));
        EXPECT_EQ(cell(*dlg, row, SpsImport2D::COL_PROC_IN_DB), QString::fromLatin1(expected[row].procInDb));
        EXPECT_EQ(cell(*dlg, row, SpsImport2D::COL_PROC_ACTION),
                  QString::fromLatin1(expected[row].procAction));
        EXPECT_EQ(cell(*dlg, row, SpsImport2D::COL_LINE_ID), QString::fromLatin1(expected[row].lineId));
        EXPECT_EQ(ticked(*dlg, row), expected[row].ticked);
    }
    // A "nothing" row ticked by hand stays ticked and is skipped by Process.
    dlg->list()->SetCheck(2, true);
    // This differs from a row that failed its check, where the tick is taken off again. Here the
    // counts are known and the row is merely ambiguous.
    EXPECT_TRUE(ticked(*dlg, 2));
    EXPECT_EQ(cell(*dlg, 2, SpsImport2D::COL_SPS_ACTION), QStringLiteral("nothing"));
    // Unticking and ticking again maps the counts the same way.
    dlg->list()->SetCheck(1, false);
    // Taking the tick off clears both actions but keeps the counts, which is how ticking again can
    // restore them without a new look-up.
    EXPECT_EQ(cell(*dlg, 1, SpsImport2D::COL_SPS_ACTION), QStringLiteral("nothing"));
    EXPECT_EQ(cell(*dlg, 1, SpsImport2D::COL_PROC_ACTION), QStringLiteral("nothing"));
    dlg->list()->SetCheck(1, true);
    EXPECT_EQ(cell(*dlg, 1, SpsImport2D::COL_SPS_ACTION), QStringLiteral("replace"));
    EXPECT_EQ(cell(*dlg, 1, SpsImport2D::COL_PROC_ACTION), QStringLiteral("update"));

    // The comment marks the existing row. If a replace deleted the row and inserted a new one, the
    // comment would be gone afterwards.
    exec(QStringLiteral("UPDATE alines SET comment='kept' WHERE rowid=50"));
    process(*dlg);
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_STATUS), QStringLiteral("OK"));
    EXPECT_EQ(cell(*dlg, 1, SpsImport2D::COL_STATUS), QStringLiteral("OK"));
    EXPECT_EQ(cell(*dlg, 2, SpsImport2D::COL_STATUS), QStringLiteral("skipped"));
    // Insert: a new acquired line with the chosen references, and a processed line of the project.
    const QString a0 = query(QStringLiteral("SELECT rowid FROM alines WHERE line='A0' AND country_id=1"));
    ASSERT_FALSE(a0.isEmpty());
    EXPECT_EQ(
        query(QStringLiteral("SELECT contractor_id,projection_id,numberofrecords>0,mingfp,maxgfp,gfpgap FROM "
                             "alines WHERE rowid=") +
              a0),
        QStringLiteral("1|1|1|100100|101200|25.0"));
    // The join goes over aline_id, so a row appears only if the new processed line was linked. Its
    // record count is compared with the acquired line's own, and the gap prints as 25 here while
    // the acquired line gives 25.0.
    EXPECT_EQ(
        query(QStringLiteral("SELECT l.country_id,l.client_id,l.projection_id,l.project_id,"
                             "l.numberofrecords=a.numberofrecords,l.mingfp,l.maxgfp,l.gfpgap FROM lines l "
                             "JOIN alines a ON a.rowid=l.aline_id WHERE l.line='A0'")),
        QStringLiteral("1|1|1|10|1|100100|101200|25"));
    // Replace: the existing line keeps its comment and gets the statistics; its processed line is linked,
    // the namesake in project 11 is untouched.
    EXPECT_EQ(query(QStringLiteral("SELECT comment,mingfp FROM alines WHERE rowid=50")),
              QStringLiteral("kept|100100"));
    EXPECT_EQ(query(QStringLiteral("SELECT aline_id,mingfp,maxgfp,gfpgap FROM lines WHERE rowid=70")),
              QStringLiteral("50|100100|101200|25"));
    // The bar alone means that both cells are empty: no link and no figures reached the line of
    // the other project.
    EXPECT_EQ(query(QStringLiteral("SELECT aline_id,mingfp FROM lines WHERE rowid=73")), QStringLiteral("|"));
    // Skipped: the two A2 lines have no SPS data.
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM alines WHERE line='A2' AND mingfp IS NOT NULL")),
              QStringLiteral("0"));
    // Four lines were stored at the start, and only A0 added one. A1 updated its line and A2 was
    // skipped.
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM lines")), QStringLiteral("5"));
}

TEST_P(ReadSps2D, AcquiredLinesOnlyNeedNoClientAndTouchNoProcessedLine) {
    // A processed line with the same name is present, so a link made by mistake would show in the
    // checks at the end.
    exec(QStringLiteral("INSERT INTO lines (xid,line,country_id,client_id) VALUES (70,'S1',1,1)"));
    copyTriple(QStringLiteral("S1.R"), QStringLiteral("S1.S"), QStringLiteral("S1.X"));
    auto dlg = dialog(true);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Insert or replace SPS files"));
    EXPECT_TRUE(dlg->textOf(CReadSPS2D::IDC_CLIENT_LABEL).isEmpty());
    // The two columns for processed lines are hidden and not removed, so the column numbers are
    // the same in both modes.
    EXPECT_TRUE(dlg->list()->GetColumnFlags(SpsImport2D::COL_PROC_IN_DB) & LCX_COL_HIDDEN);
    EXPECT_TRUE(dlg->list()->GetColumnFlags(SpsImport2D::COL_PROC_ACTION) & LCX_COL_HIDDEN);
    pickFiles(*dlg, {QStringLiteral("S1.R")});
    EXPECT_TRUE(cell(*dlg, 0, SpsImport2D::COL_PROC_IN_DB).isEmpty());
    EXPECT_TRUE(cell(*dlg, 0, SpsImport2D::COL_PROC_ACTION).isEmpty());
    process(*dlg);
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM lines")), QStringLiteral("1"));
    // The one row has an empty aline_id, which dump returns as an empty string; the count above
    // shows that the row is still there.
    EXPECT_EQ(query(QStringLiteral("SELECT aline_id FROM lines")), QString());
    EXPECT_EQ(query(QStringLiteral("SELECT line FROM alines")), QStringLiteral("S1"));
}

TEST_P(ReadSps2D, ANameWithAnApostropheImports) {
    copyTriple(QStringLiteral("O'NEIL.R"), QStringLiteral("O'NEIL.S"), QStringLiteral("O'NEIL.X"));
    // The apostrophe is doubled here because the name is written into SQL. The empty project_id
    // stands for a line without a project, which is what an import without a project looks for.
    exec(QStringLiteral(
        "INSERT INTO lines (xid,line,country_id,client_id,project_id) VALUES (70,'O''NEIL',1,1,'')"));
    auto dlg = dialog(false);
    pickFiles(*dlg, {QStringLiteral("O'NEIL.R")});
    // The id shows that the look-up found the line under its full name. An apostrophe not escaped
    // would have broken the statement or missed the row.
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_LINE_ID), QStringLiteral("70"));
    process(*dlg);
    EXPECT_EQ(query(QStringLiteral("SELECT l.rowid,a.line FROM lines l JOIN alines a ON a.rowid=l.aline_id")),
              QStringLiteral("70|O'NEIL"));
}

TEST_P(ReadSps2D, ANewProcessedLineTakesAnIdNoStoredRowRefersTo) {
    copyTriple(QStringLiteral("O'NEIL.R"), QStringLiteral("O'NEIL.S"), QStringLiteral("O'NEIL.X"));
    // Rows another program left behind still name lines 40 and 55.
    exec(QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES (40,1,0,0)"));
    exec(QStringLiteral("INSERT INTO rlLink2D (rline_id,line_id) VALUES (1,55)"));
    auto dlg = dialog(false);
    pickFiles(*dlg, {QStringLiteral("O'NEIL.R")});
    process(*dlg);
    // The highest id still named by a stored row is 55, so the new line gets 55 + 1 = 56, although
    // the lines table itself is empty. A lower id such as 40 would attach the leftover coordinates
    // to the new line.
    EXPECT_EQ(query(QStringLiteral("SELECT l.rowid,a.line FROM lines l JOIN alines a ON a.rowid=l.aline_id")),
              QStringLiteral("56|O'NEIL"));
}

TEST_P(ReadSps2D, AProjectFixesCountryClientAndProjection) {
    exec(QStringLiteral("UPDATE projects SET projection_id=2,client_id=2 WHERE rowid=10"));
    // Built by hand and not with dialog(), because the fields must contradict the project: Austria
    // and MOL are set, while the project says Hungary and, after the update above, OMV.
    auto dlg = std::make_unique<CReadSPS2D>(*m_app);
    dlg->m_projectId = QStringLiteral("10");
    dlg->m_projectName = QStringLiteral("Alpha");
    dlg->m_countryName = QStringLiteral("Austria");
    dlg->m_clientName = QStringLiteral("MOL");
    dlg->OnInitDialog();
    // OnInitDialog takes the ids and names from the project and overwrites what the caller had
    // set.
    EXPECT_EQ(dlg->m_countryId, QStringLiteral("1"));
    EXPECT_EQ(dlg->m_countryName, QStringLiteral("Hungary"));
    EXPECT_EQ(dlg->m_clientId, QStringLiteral("2"));
    EXPECT_EQ(dlg->m_clientName, QStringLiteral("OMV"));
    EXPECT_EQ(dlg->m_projectionName, QStringLiteral("HD72"));
    EXPECT_FALSE(dlg->label(CReadSPS2D::IDC_COUNTRY_LABEL)->isEnabled());
    EXPECT_FALSE(dlg->label(CReadSPS2D::IDC_CLIENT_LABEL)->isEnabled());
    EXPECT_FALSE(dlg->projectionCombo()->isEnabled());
    // The combo offers the project's projection alone, although Hungary has two.
    EXPECT_EQ(dlg->projectionCombo()->count(), 1);
    EXPECT_EQ(dlg->windowTitle(),
              QStringLiteral(
                  "Insert SPS files bellow and create processed lines if not exist! Link them to project "
                  "Alpha."));
    EXPECT_TRUE(
        dlg->m_helpText.contains(QStringLiteral("The processed line will be linked to the project.")));
    EXPECT_FALSE(dlg->processButton()->isEnabled());
    EXPECT_FALSE(dlg->label(CReadSPS2D::IDC_SHOW_R_FILE)->isEnabled());
}

TEST_P(ReadSps2D, TheMessagesBeforeTheFilePicker) {
    // No choices are made beforehand, so the tests for country, projection and client can be met
    // one after the other.
    CReadSPS2D dlg(*m_app);
    dlg.OnInitDialog();
    m_ui.expectMessage(QStringLiteral("The country and projection must be selected first!"));
    dlg.OnSelectFiles();
    // A country without projection systems.
    m_ui.onModal<CSelectOne>([](CSelectOne& s) {
        s.m_rowid = QStringLiteral("2");
        s.m_value = QStringLiteral("Austria");
        return platform::IDOK;
    });
    m_ui.expectMessage(
        QStringLiteral("Austria country has no projection system!\nFirst set a projection system for "
                       "Austria"));
    dlg.OnSelectCountry();
    // The country is set by now but still has no projection, so the same message comes a second
    // time.
    m_ui.expectMessage(QStringLiteral("The country and projection must be selected first!"));
    dlg.OnSelectFiles();
    // Hungary: the first projection is taken.
    m_ui.onModal<CSelectOne>([](CSelectOne& s) {
        EXPECT_EQ(s.m_table, QStringLiteral("countries"));
        s.m_rowid = QStringLiteral("1");
        s.m_value = QStringLiteral("Hungary");
        return platform::IDOK;
    });
    dlg.OnSelectCountry();
    // Hungary has EOV and HD72; the first one becomes the choice without a further question.
    EXPECT_EQ(dlg.m_projectionName, QStringLiteral("EOV"));
    EXPECT_EQ(dlg.m_projectionId, QStringLiteral("1"));
    // The country and projection are complete, so the next thing asked for is the client. This
    // dialog is not limited to acquired lines and therefore needs one.
    m_ui.expectMessage(QStringLiteral("The client must be selected!"));
    dlg.OnSelectFiles();
    // A cancelled pick changes nothing.
    m_ui.onModal<CSelectOne>([](CSelectOne& s) {
        EXPECT_EQ(s.m_table, QStringLiteral("clients"));
        s.m_rowid = QStringLiteral("1");
        s.m_value = QStringLiteral("MOL");
        return platform::IDOK;
    });
    dlg.OnSelectClient();
    // An empty answer means that the picker was cancelled. All the conditions are met now, so the
    // picker really opens this time.
    m_ui.queueOpenFileNames({});
    dlg.OnSelectFiles();
    EXPECT_EQ(dlg.list()->GetItemCount(), 0);
    // The show commands need a selected row.
    m_ui.expectMessage(QStringLiteral("No selected reciver file!"));
    // The argument picks the file of the row: 0 for R, 1 for S and 2 for X, each with its own
    // message. The view of the file and the column grid use the same texts.
    dlg.OnShowFile(0);
    m_ui.expectMessage(QStringLiteral("No selected source file!"));
    dlg.OnShowColumns(1);
    m_ui.expectMessage(QStringLiteral("No selected reletion file!"));
    dlg.OnShowFile(2);
}

TEST_P(ReadSps2D, EngineFailuresKeepWhatExisted) {
    // R1 has an acquired line and a linked processed line, so its row will replace. N1 has just a
    // processed line, so its row will insert. The two take different ways back when the load
    // fails.
    exec(QStringLiteral("INSERT INTO alines (xid,line,country_id,comment) VALUES (50,'R1',1,'old')"));
    exec(QStringLiteral("INSERT INTO lines (xid,line,country_id,client_id,aline_id,mingfp) VALUES "
                        "(70,'R1',1,1,50,5),(71,'N1',1,1,'',NULL)"));
    copyTriple(QStringLiteral("R1.R"), QStringLiteral("R1.S"), QStringLiteral("R1.X"));
    copyTriple(QStringLiteral("N1.R"), QStringLiteral("N1.S"), QStringLiteral("N1.X"));
    // R1 holds SPS rows and statistics from an earlier import.
    {
        auto first = dialog(true);
        pickFiles(*first, {QStringLiteral("R1.R")});
        process(*first);
    }
    const QString statistics =
        QStringLiteral("SELECT rowid,line,comment,numberofrecords,mingfp,maxgfp,gfpgap,"
                       "numberofgfps FROM alines");
    const QString before = query(statistics);
    m_app->TrySwitchSps2DDatabase(QStringLiteral("50"), db::SpsOpening::Create);
    const QString spsRows = QStringLiteral("SELECT (SELECT count(*) FROM receivers WHERE id=50),"
                                           "(SELECT count(*) FROM sources WHERE id=50),"
                                           "(SELECT count(*) FROM relations WHERE id=50)");
    const QString rowsBefore = dump(*m_app->m_sps2DDb, spsRows);
    EXPECT_EQ(rowsBefore, QStringLiteral("12|4|4"));

    auto dlg = dialog(false);
    pickFiles(*dlg, {QStringLiteral("R1.R"), QStringLiteral("N1.R")});
    ASSERT_EQ(cell(*dlg, 0, SpsImport2D::COL_SPS_ACTION), QStringLiteral("replace"));
    ASSERT_EQ(cell(*dlg, 1, SpsImport2D::COL_SPS_ACTION), QStringLiteral("insert"));
    // The relation files go before Process: the engine cannot load either line.
    QFile::remove(in(QStringLiteral("R1.X")));
    QFile::remove(in(QStringLiteral("N1.X")));
    process(*dlg);
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_STATUS), QStringLiteral("failed"));
    EXPECT_EQ(cell(*dlg, 1, SpsImport2D::COL_STATUS), QStringLiteral("failed"));
    // The replaced line keeps its row, comment, statistics and SPS rows; the inserted one is gone.
    EXPECT_EQ(query(statistics), before);
    // The run may have left another SPS file open, so the switch is repeated before the rows are
    // compared.
    m_app->TrySwitchSps2DDatabase(QStringLiteral("50"), db::SpsOpening::Create);
    EXPECT_EQ(dump(*m_app->m_sps2DDb, spsRows), rowsBefore);
    EXPECT_EQ(query(QStringLiteral("SELECT rowid,aline_id,mingfp FROM lines ORDER BY rowid")),
              QStringLiteral("70|50|5\n71||"));
    // The inserted line went with its savepoint: the lists name only lines the database holds.
    EXPECT_TRUE(dlg->import().m_insertedAlineIds.isEmpty());
    EXPECT_TRUE(dlg->import().m_insertedLineIds.isEmpty());
    // The closing box counts and names them, with the first one's reason.
    EXPECT_TRUE(m_ui.messageTexts().back().startsWith(
        QStringLiteral("Completed!\n\n2 of 2 lines failed (not imported): R1, N1\nReason for line R1: ")))
        << m_ui.messageTexts().back().toStdString();
}

TEST_P(ReadSps2D, ALineWhoseSpsFileAnotherProgramHoldsFailsAndTheClosingBoxNamesIt) {
    const QString alineId = importAlone(QStringLiteral("H1"), true);
    const QString rowsBefore = spsCounts(alineId);
    // spsCounts has just switched to this line's file, so the name belongs to the file that the
    // next import must write.
    const QString spsFile = m_app->m_sps2DDb->m_fileName;
    EXPECT_EQ(rowsBefore, QStringLiteral("12|4|4"));

    auto dlg = dialog(true);
    pickFiles(*dlg, {QStringLiteral("H1.R")});
    ASSERT_EQ(cell(*dlg, 0, SpsImport2D::COL_SPS_ACTION), QStringLiteral("replace"));
    ASSERT_TRUE(ticked(*dlg, 0));
    ASSERT_TRUE(dlg->processButton()->isEnabled());
    // Another program writes into the line's SPS file, in this database's own text encoding.
    support::HeldDatabase other(spsFile, QStringLiteral("IMMEDIATE"));
    ASSERT_TRUE(other.held());
    m_ui.expectMessage(
        QStringLiteral("Completed!\n\n1 of 1 lines failed (not imported): H1\nReason for line H1: "));
    dlg->processButton()->click();
    m_ui.verify();
    // The lock is given back before the rows are counted, so the comparison below doesn't depend
    // on it.
    other.release();
    const QString told = m_ui.messageTexts().back();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Completed!"))) << told.toStdString();
    // With a wait of zero the database's own word reaches the message.
    EXPECT_TRUE(told.contains(QStringLiteral("locked"))) << told.toStdString();
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_STATUS), QStringLiteral("failed"));
    // A failed row loses its tick like a finished one and needs a new check before another try.
    EXPECT_FALSE(dlg->processButton()->isEnabled());
    // The line keeps its row and its SPS rows.
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM alines WHERE line='H1'")), QStringLiteral("1"));
    EXPECT_EQ(spsCounts(alineId), rowsBefore);
}

// Another program's write on the main database (a colleague's OK, or their import): a moment's is waited for
// and the line is stored again whole; a longer one fails the line, naming the file another program writes
// and the line not imported, never a right the person lacks.
TEST_P(ReadSps2D, AnImportWaitsForAnotherProgramsShortWriteAndALongerOneNamesTheFileAndTheLine) {
    const QString alineId = importAlone(QStringLiteral("H1"), true);
    const QString rowsBefore = spsCounts(alineId);
    // This takes the place of the fixture's zero wait for the rest of the test. The main database
    // was opened under the old setting, so the new one has to be handed to it as well.
    const support::LockWait wait(1500);
    m_app->m_mainDb->SetLockWait(db::LockWaitMs());
    const QString mainFile = m_app->m_mainDb->m_fileName;
    {
        // The lock is given up after 300 milliseconds, well inside the wait of 1500, so the import
        // meets it and then goes on.
        support::HeldDatabase other(mainFile, QStringLiteral("IMMEDIATE"), 300);
        ASSERT_TRUE(other.held());
        auto dlg = dialog(true);
        pickFiles(*dlg, {QStringLiteral("H1.R")});
        process(*dlg);
        m_ui.verify();
        EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_STATUS), QStringLiteral("OK"))
            << m_ui.messageTexts().back().toStdString();
    }
    // The same counts as before show that storing the line again replaced its rows and did not add
    // a second set.
    EXPECT_EQ(spsCounts(alineId), rowsBefore);

    auto dlg = dialog(true);
    pickFiles(*dlg, {QStringLiteral("H1.R")});
    // Without a time limit the lock stays until release() is called, so the whole wait runs out.
    // The check was done before and is not affected.
    support::HeldDatabase other(mainFile, QStringLiteral("IMMEDIATE"));
    ASSERT_TRUE(other.held());
    m_ui.expectMessage(
        QStringLiteral("Completed!\n\n1 of 1 lines failed (not imported): H1\nReason for line H1: "));
    dlg->processButton()->click();
    m_ui.verify();
    other.release();
    const QString told = m_ui.messageTexts().back();
    // The 1.5 s in the text is the wait of 1500 milliseconds set above.
    EXPECT_TRUE(told.contains(
        QStringLiteral("Another program is writing to %1 and did not finish within 1.5 s.").arg(mainFile)))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("right to write"))) << told.toStdString();
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM alines WHERE line='H1'")), QStringLiteral("1"));
    EXPECT_EQ(spsCounts(alineId), rowsBefore);
}

TEST_P(ReadSps2D, AStatisticsFailureLeavesNoLineBehind) {
    copyTriple(QStringLiteral("F1.R"), QStringLiteral("F1.S"), QStringLiteral("F1.X"));
    // The trigger lets the acquired line be inserted and stops the first update of it, so the
    // failure comes when the figures are written, after the row exists.
    exec(QStringLiteral(
        "CREATE TRIGGER nostats BEFORE UPDATE ON alines BEGIN SELECT RAISE(ABORT,'no stats'); END"));
    auto dlg = dialog(false);
    pickFiles(*dlg, {QStringLiteral("F1.R")});
    ASSERT_EQ(cell(*dlg, 0, SpsImport2D::COL_PROC_ACTION), QStringLiteral("insert"));
    process(*dlg);
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_STATUS), QStringLiteral("failed"));
    // The line's row, its SPS rows and its processed line are one unit with its figures.
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM alines WHERE line='F1'")), QStringLiteral("0"));
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM lines")), QStringLiteral("0"));
}

TEST_P(ReadSps2D, ACancelBeforeTheSecondRowKeepsTheFirstAndIsSaid) {
    copyTriple(QStringLiteral("C1.R"), QStringLiteral("C1.S"), QStringLiteral("C1.X"));
    copyTriple(QStringLiteral("C2.R"), QStringLiteral("C2.S"), QStringLiteral("C2.X"));
    auto dlg = dialog(true);
    pickFiles(*dlg, {QStringLiteral("C1.R"), QStringLiteral("C2.R")});
    // The Cancel takes effect at the second step of the run's progress, when C1 is finished and C2
    // has not begun.
    m_ui.cancelProgressAtStep(2);
    m_ui.expectMessage(QStringLiteral(
        "Cancelled!\n\n1 of 2 lines imported before the Cancel.\nNot reached (not imported): 1 line."));
    // The handler is called directly, because process() would wait for "Completed!" and this run
    // ends with "Cancelled!".
    dlg->InsertSpsFiles();
    m_ui.verify();
    EXPECT_EQ(query(QStringLiteral("SELECT line FROM alines")), QStringLiteral("C1"));
    EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_STATUS), QStringLiteral("OK"));
    // An empty status tells a row that was never reached from one that was stopped, which would
    // read "cancelled".
    EXPECT_TRUE(cell(*dlg, 1, SpsImport2D::COL_STATUS).isEmpty());
    // The button is off after the Cancel too, although C2 was not imported.
    EXPECT_FALSE(dlg->processButton()->isEnabled());
}

TEST_P(ReadSps2D, ACancelWhileTheSecondLineLoadsIsSaidAsACancelAndLeavesThatLineAsItWas) {
    // K2 is stored with the hand-made triple's rows; its new receiver file is long enough for a Cancel to
    // fall inside its load.
    const QString alineId = importAlone(QStringLiteral("K2"), false);
    // All columns are compared, so a change in any figure of the line would be noticed, not only a
    // missing row.
    const QString stored = QStringLiteral("SELECT * FROM alines WHERE line='K2'");
    const QString alinesBefore = query(stored);
    ASSERT_EQ(spsCounts(alineId), QStringLiteral("12|4|4"));
    copyTriple(QStringLiteral("K1.R"), QStringLiteral("K1.S"), QStringLiteral("K1.X"));
    copyTriple(QStringLiteral("K3.R"), QStringLiteral("K3.S"), QStringLiteral("K3.X"));
    // Only the R file is replaced, after the first import. The companions stay, so the row still
    // passes its check.
    writeAll(in(QStringLiteral("K2.R")), rev21ReceiversWithMore(1200));

    // Through the processed-lines window's command, as a person runs it.
    app::Windows::provide<app::SpsImport2DFields>(sps::RunReadSPS2D);
    CTableLines window(*m_app);
    window.OnInitDialog();
    m_ui.onModal<CReadSPS2D>([this](CReadSPS2D& dlg) {
        chooseHungaryEovMol(dlg);
        pickFiles(dlg, {QStringLiteral("K1.R"), QStringLiteral("K2.R"), QStringLiteral("K3.R")});
        EXPECT_EQ(cell(dlg, 1, SpsImport2D::COL_LINE), QStringLiteral("K2"));
        EXPECT_EQ(cell(dlg, 1, SpsImport2D::COL_SPS_ACTION), QStringLiteral("replace"));
        // The run's own bar and K1's load go on; K2's load is cancelled at its first step.
        m_ui.cancelProgressAtStep(-1).cancelProgressAtStep(-1).cancelProgressAtStep(1);
        m_ui.expectMessage(
            QStringLiteral("Cancelled!\n\n1 of 3 lines imported before the Cancel.\n"
                           "The Cancel stopped line K2: it is as it was before (not imported).\n"
                           "Not reached (not imported): 1 line."));
        // Of three picked lines one is loaded and one stopped, so one is reported as not reached.
        dlg.InsertSpsFiles();
        m_ui.verify();
        EXPECT_FALSE(m_ui.messageTexts().back().contains(QStringLiteral("failed")));
        EXPECT_EQ(cell(dlg, 0, SpsImport2D::COL_STATUS), QStringLiteral("OK"));
        EXPECT_EQ(cell(dlg, 1, SpsImport2D::COL_STATUS), QStringLiteral("cancelled"));
        EXPECT_TRUE(cell(dlg, 2, SpsImport2D::COL_STATUS).isEmpty());
        return platform::IDOK;
    });
    // The modal handler above runs inside this call.
    EXPECT_TRUE(window.runCommand(CTableLines::ID_SPS_INSERT));
    // K1 came in; K2 keeps its row, figures and SPS rows; K3 was never reached.
    EXPECT_EQ(query(QStringLiteral("SELECT line FROM alines ORDER BY line")), QStringLiteral("K1\nK2"));
    // The replacing had begun when the Cancel came, so equal text here means that the work on K2
    // was undone completely.
    EXPECT_EQ(query(stored), alinesBefore);
    EXPECT_EQ(spsCounts(alineId), QStringLiteral("12|4|4"));
}

TEST_P(ReadSps2D, ARunAcrossBlockFilesLoadsEveryLine) {
    // The next acquired lines get the ids 1000 and 1001: the last of one block file and the first of the
    // next one in separated mode.
    exec(QStringLiteral("INSERT INTO alines (xid,line,country_id) VALUES (999,'OLD',1)"));
    copyTriple(QStringLiteral("B1.R"), QStringLiteral("B1.S"), QStringLiteral("B1.X"));
    copyTriple(QStringLiteral("B2.R"), QStringLiteral("B2.S"), QStringLiteral("B2.X"));
    copyTriple(QStringLiteral("B3.R"), QStringLiteral("B3.S"), QStringLiteral("B3.X"));
    auto dlg = dialog(false);
    pickFiles(*dlg, {QStringLiteral("B1.R"), QStringLiteral("B2.R"), QStringLiteral("B3.R")});
    process(*dlg);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(cell(*dlg, row, SpsImport2D::COL_STATUS), QStringLiteral("OK")) << row;
    // Twelve group numbers fit the range: from 100100 to 101200 in steps of 100 there are eleven
    // steps and so twelve values.
    EXPECT_EQ(
        query(QStringLiteral("SELECT rowid,line,numberofgfps FROM alines WHERE rowid>999 ORDER BY rowid")),
        QStringLiteral("1000|B1|12\n1001|B2|12\n1002|B3|12"));
    EXPECT_EQ(query(QStringLiteral("SELECT line,aline_id FROM lines ORDER BY aline_id")),
              QStringLiteral("B1|1000\nB2|1001\nB3|1002"));
    // The ids lie on both sides of the file boundary, and spsCounts opens the right file for each
    // one.
    for (const char* id : {"1000", "1001", "1002"})
        EXPECT_EQ(spsCounts(QString::fromLatin1(id)), QStringLiteral("12|4|4")) << id;
    if (m_app->m_separated) {
        // A block file covers 1000 ids and is named by its first and last: 1000 still belongs to
        // 00001-01000, and 1001 starts 01001-02000.
        EXPECT_TRUE(
            QFileInfo::exists(QDir(m_app->m_dbDirectory).filePath(QStringLiteral("2DSPS_00001_01000.db"))));
        EXPECT_TRUE(
            QFileInfo::exists(QDir(m_app->m_dbDirectory).filePath(QStringLiteral("2DSPS_01001_02000.db"))));
    }
    // Nothing is left open: the next statement runs on its own.
    EXPECT_EQ(m_app->m_mainDb->Execute(QStringLiteral("BEGIN; COMMIT;")), 0);
    EXPECT_EQ(m_app->m_sps2DDb->Execute(QStringLiteral("BEGIN; COMMIT;")), 0);
}

TEST_P(ReadSps2D, ClosingRefreshesEachTouchedWindowOnce) {
    CountingTable lines, acquired;
    // Counting tables take the places of the two real windows. The created flag tells the program
    // that a window is there to be refreshed.
    app::Windows::setTable(app::GlobalTable::Lines, &lines);
    app::Windows::setTable(app::GlobalTable::Sps2D, &acquired);
    app::Windows::createdFlag(app::GlobalTable::Lines) = 1;
    app::Windows::createdFlag(app::GlobalTable::Sps2D) = 1;
    m_app->m_modelessLines = 1;
    copyTriple(QStringLiteral("W1.R"), QStringLiteral("W1.S"), QStringLiteral("W1.X"));
    copyTriple(QStringLiteral("W2.R"), QStringLiteral("W2.S"), QStringLiteral("W2.X"));
    {
        auto dlg = dialog(false);
        pickFiles(*dlg, {QStringLiteral("W1.R"), QStringLiteral("W2.R")});
        process(*dlg);
        // Nothing is refreshed while the dialog is open; the two imported lines lead to one
        // refresh of each window when it is destroyed.
        EXPECT_EQ(lines.refreshes, 0);
        EXPECT_EQ(acquired.refreshes, 0);
    }
    EXPECT_EQ(lines.refreshes, 1);
    EXPECT_EQ(acquired.refreshes, 1);
    // Acquired lines only: the processed-lines window is left alone.
    {
        auto dlg = dialog(true);
        pickFiles(*dlg, {QStringLiteral("W1.R")});
        process(*dlg);
    }
    EXPECT_EQ(lines.refreshes, 1);
    // The second dialog adds one for the acquired lines only, while the processed lines stay at
    // one.
    EXPECT_EQ(acquired.refreshes, 2);
    // Nothing done, nothing refreshed.
    { auto dlg = dialog(false); }
    EXPECT_EQ(lines.refreshes, 1);
    EXPECT_EQ(acquired.refreshes, 2);
    // The tables are locals of this test, so the flags are lowered before they go out of scope.
    app::Windows::createdFlag(app::GlobalTable::Lines) = 0;
    app::Windows::createdFlag(app::GlobalTable::Sps2D) = 0;
}

TEST_P(ReadSps2D, TheProcessedLinesWindowImportsThroughTheRegisteredRunner) {
    app::Windows::provide<app::SpsImport2DFields>(sps::RunReadSPS2D);
    copyTriple(QStringLiteral("E1.R"), QStringLiteral("E1.S"), QStringLiteral("E1.X"));
    CTableLines window(*m_app);
    window.OnInitDialog();
    // Taken before the command, so that the list can be compared with its own earlier length.
    const int before = window.list()->GetItemCount();
    m_ui.onModal<CReadSPS2D>([this](CReadSPS2D& dlg) {
        // The window starts the import for processed lines and without a project, so the handler
        // has to choose the country, projection and client itself.
        EXPECT_EQ(dlg.m_spsOnly, 0);
        EXPECT_TRUE(dlg.m_projectId.isEmpty());
        chooseHungaryEovMol(dlg);
        pickFiles(dlg, {QStringLiteral("E1.R")});
        EXPECT_EQ(dlg.windowTitle(),
                  QStringLiteral("Insert or replace SPS files bellow and create processed line "
                                 "with same names and link SPS to them"));
        process(dlg);
        return platform::IDOK;
    });
    QAction* insert = window.commandAction(CTableLines::ID_SPS_INSERT);
    ASSERT_NE(insert, nullptr);
    EXPECT_TRUE(insert->isEnabled());
    EXPECT_TRUE(window.runCommand(CTableLines::ID_SPS_INSERT));
    // The window's own list has the new line as soon as the command returns, with no refresh asked
    // for by the test.
    EXPECT_EQ(window.list()->GetItemCount(), before + 1);
    EXPECT_EQ(query(QStringLiteral("SELECT l.line,a.line FROM lines l JOIN alines a ON a.rowid=l.aline_id")),
              QStringLiteral("E1|E1"));
}

TEST_P(ReadSps2D, TheDemoLineImportedFromTheProcessedLinesWindowIsLinkedToItsProcessedLine) {
    // The demo's CDP file first: its three lines become processed lines without project or acquired line.
    lines::UkooaImport cdp(*m_app->m_mainDb);
    cdp.setCountryId(QStringLiteral("1"));
    cdp.setClientId(QStringLiteral("1"));
    cdp.setProjectionId(QStringLiteral("1"));
    const platform::Status read = cdp.readFiles({dataFile("../../../demo/demo_lines_eov.uko")});
    ASSERT_TRUE(read.ok()) << read.message().toStdString();
    for (int row = 0; row < cdp.rowCount(); ++row)
        EXPECT_TRUE(cdp.setChecked(row, true)) << row;
    support::RecordingProgress progress;
    ASSERT_TRUE(cdp.write(progress).ok());
    // The condition on aline_id shows that none of the three lines is linked yet.
    EXPECT_EQ(query(QStringLiteral("SELECT group_concat(line) FROM lines WHERE aline_id IS NULL")),
              QStringLiteral("DEMO-01,DEMO-02,DEMO-03"));

    // Then the demo's SPS files of DEMO-01 through the processed-lines window.
    for (const char* ext : {"R", "S", "X"}) {
        const QString name = QStringLiteral("DEMO-01.") + QLatin1String(ext);
        ASSERT_TRUE(QFile::copy(dataFile((QStringLiteral("../../../demo/") + name).toLatin1().constData()),
                                in(name)));
        QFile(in(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    app::Windows::provide<app::SpsImport2DFields>(sps::RunReadSPS2D);
    CTableLines window(*m_app);
    window.OnInitDialog();
    m_ui.onModal<CReadSPS2D>([this](CReadSPS2D& dlg) {
        chooseHungaryEovMol(dlg);
        pickFiles(dlg, {QStringLiteral("DEMO-01.R")});
        // A new acquired line, and the one processed line of that name to be linked to it.
        EXPECT_EQ(cell(dlg, 0, SpsImport2D::COL_SPS_ACTION), QStringLiteral("insert"));
        EXPECT_EQ(cell(dlg, 0, SpsImport2D::COL_PROC_IN_DB), QStringLiteral("1"));
        EXPECT_EQ(cell(dlg, 0, SpsImport2D::COL_PROC_ACTION), QStringLiteral("update"));
        process(dlg);
        return platform::IDOK;
    });
    EXPECT_TRUE(window.runCommand(CTableLines::ID_SPS_INSERT));
    EXPECT_EQ(query(QStringLiteral("SELECT l.line,a.line,a.numberofrecords FROM lines l "
                                   "JOIN alines a ON a.rowid=l.aline_id")),
              QStringLiteral("DEMO-01|DEMO-01|50"));
    // Still the three lines of the CDP file, so the import linked DEMO-01 and did not add a second
    // one.
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM lines")), QStringLiteral("3"));
}

// Between the check and Process a line of the same name is stored or deleted on a connection of its own: by
// another copy of the program (named as another program's), or by this program from another window (named
// without blame). The row is looked at again inside the run: nothing is stored twice, no SPS is loaded under
// a link that went, and the closing box names the line with why.
TEST_P(ReadSps2D, ALineChangedBetweenTheCheckAndProcessIsNeverDoubledNorLinkedToNothing) {
    struct Case {
        const char* path;
        // Processed lines stored before the check.
        const char* before;
        // The step between the check and Process.
        const char* other;
        // The reason given where another copy took that step, and where this program did.
        const char* reason;
        const char* ownReason;
        // Acquired and processed lines of the name afterwards, and the SPS receivers of the stored line.
        const char* stored;
    };
    const Case cases[] = {
        {"both copies import the line", nullptr,
         "INSERT INTO alines (xid,line,country_id) VALUES (90,'DEMO-01',1)",
         "Another program stored line DEMO-01 since the check: it is not stored twice. Check the files again "
         "to replace it.",
         "Line DEMO-01 was stored since the check: it is not stored twice. Check the files again to replace "
         "it.",
         "90|"},
        {"a processed line stored meanwhile", nullptr,
         "INSERT INTO lines (xid,line,project_id,country_id,client_id) VALUES (71,'DEMO-01',10,1,1)",
         "Another program stored processed line DEMO-01 since the check: it is not stored twice. Check the "
         "files again.",
         "Processed line DEMO-01 was stored since the check: it is not stored twice. Check the files again.",
         "|71"},
        {"the processed line to link deleted meanwhile",
         "INSERT INTO lines (xid,line,project_id,country_id,client_id) VALUES (70,'DEMO-01',10,1,1)",
         "DELETE FROM lines WHERE xid=70",
         "Another program deleted or changed processed line DEMO-01 (70) since the check: the SPS is not "
         "loaded. Check the files again.",
         "Processed line DEMO-01 (70) was deleted or changed since the check: the SPS is not loaded. Check "
         "the "
         "files again.",
         "|"},
    };
    copyTriple(QStringLiteral("DEMO-01.R"), QStringLiteral("DEMO-01.S"), QStringLiteral("DEMO-01.X"));
    // Each change is played twice, once as another copy of the program and once as this one, and
    // the two differ in the wording of the reason alone.
    for (const Case& c : cases) {
        for (const bool byOther : {true, false}) {
            SCOPED_TRACE(c.path);
            SCOPED_TRACE(byOther ? "another copy" : "this program from another window");
            const QString reason = QString::fromLatin1(byOther ? c.reason : c.ownReason);
            // Both tables are emptied, so each pass starts without leftovers from the one before.
            exec(QStringLiteral("DELETE FROM alines; DELETE FROM lines"));
            if (c.before) exec(QString::fromLatin1(c.before));
            auto dlg = dialog(false, QStringLiteral("10"));
            pickFiles(*dlg, {QStringLiteral("DEMO-01.R")});
            // In all three cases no acquired line exists at the time of the check, so the action
            // is an insert that rests on a count which is then out of date.
            ASSERT_EQ(cell(*dlg, 0, SpsImport2D::COL_SPS_ACTION), QStringLiteral("insert"));
            {
                CSqliteDB elsewhere(QString::fromLatin1(std::get<0>(GetParam())));
                // Set before the connection opens: when its commits count as this program's own,
                // the reason is worded without another program; when they don't, it names one.
                elsewhere.m_countsOwnCommits = !byOther;
                ASSERT_EQ(elsewhere.Open(m_dir.file(QStringLiteral("main.db")), QString()), 0)
                    << elsewhere.m_errorText.toStdString();
                // The block ends right after the statement and closes the connection, so no lock
                // is left to disturb the run.
                support::execOrFail(elsewhere, QString::fromLatin1(c.other));
            }
            // The text given is the later part of the closing box, from the count of failed lines
            // on.
            m_ui.expectMessage(
                QStringLiteral("1 of 1 lines failed (not imported): DEMO-01\nReason for line DEMO-01: %1")
                    .arg(reason));
            dlg->InsertSpsFiles();
            m_ui.verify();
            EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_STATUS), QStringLiteral("failed"));
            // The reason stands in the check cell too, in place of the earlier OK.
            EXPECT_EQ(cell(*dlg, 0, SpsImport2D::COL_CHECK), reason);
            EXPECT_TRUE(dlg->import().m_insertedAlineIds.isEmpty());
            // Reads as acquired ids, a bar, processed ids. group_concat over no rows gives NULL,
            // which prints as nothing, so "90|" is one acquired line and no processed one, and a
            // lone bar means neither.
            EXPECT_EQ(
                query(QStringLiteral("SELECT (SELECT group_concat(rowid) FROM alines WHERE line='DEMO-01'),"
                                     "(SELECT group_concat(rowid) FROM lines WHERE line='DEMO-01')")),
                QString::fromLatin1(c.stored));
            // The other step's line holds no SPS of this import's.
            if (query(QStringLiteral("SELECT count() FROM alines")) == QLatin1String("1")) {
                // Only the first case leaves an acquired line, number 90. It was stored by the
                // other step, and zeros show that this import loaded nothing under its id.
                EXPECT_EQ(spsCounts(QStringLiteral("90")), QStringLiteral("0|0|0"));
            }
        }
    }
}

// Runs the suite four times, for both libraries in separated and united mode.
INSTANTIATE_ON_BOTH(ReadSps2D);

TEST(SpsTriple, TheDemoLineIsARevision21TripleThatPasses) {
    const sps::SpsTriplePaths demo{dataFile("../../../demo/DEMO-01.R"), dataFile("../../../demo/DEMO-01.S"),
                                   dataFile("../../../demo/DEMO-01.X")};
    // The layout is asked of the triple as a whole and then used for the check, in the same order
    // as the import does it.
    EXPECT_EQ(sps::DetectSpsTripleLayout(demo), sps::SPS_VERSION_REV21);
    sps::CSpsCheck check;
    // On a failure the message and the faulty record are printed, which is enough to find the line
    // in the demo files.
    EXPECT_EQ(check.CheckFiles(demo.receiver, demo.source, demo.relation, sps::SPS_VERSION_REV21), 1)
        << check.m_message.toStdString() << " " << check.m_line.toStdString();
}
