// The CDP-coordinate import on real database files: lookups, decisions, the transaction and statistics.
#include "lines/UkooaImport.h"

#include "LinesTestSupport.h"
#include "support/DbFixture.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <memory>

using namespace lines;
using Col = UkooaImport::Column;

namespace {

// quote() keeps NULL and the empty string apart in the dump: a NULL project_id prints as NULL and
// an empty one as ''. firstcdp and lastcdp are not quoted, so a line without coordinates ends in
// two empty fields.
const QString kLinesDump =
    QStringLiteral("SELECT rowid,line,quote(project_id),country_id,client_id,projection_id,"
                   "quote(cdpcoords),quote(cdpgap),firstcdp,lastcdp FROM lines ORDER BY rowid");
// Rows of one line come in rowid order, not in CDP order, so the dump also shows the sequence in
// which the CDPs were inserted.
const QString kCoordsDump =
    QStringLiteral("SELECT line_id,cdpnumber,easting,northing FROM cdpcoords ORDER BY line_id,rowid");

// Reads a table row from the first column to the last, so an expected list must name each cell in
// column order. Adding or moving a column changes the lists in all tests that use this.
QStringList rowOf(const UkooaImport& import, int row) {
    QStringList cells;
    for (int c = 0; c < UkooaImport::ColumnCount; ++c)
        cells.append(import.cell(row, c));
    return cells;
}

// L1 of three CDPs, 12.50 m apart per CDP, and L2 of two.
const QByteArray kFreeFile = "L1 10 0 0\r\nL1 11 12.5 0\r\nL1 12 25 0\r\nL2 5 100 200\r\nL2 6 100 212.5\r\n";

} // namespace

// Runs each test on both database libraries. A test stores its lines first, then chooses the
// references or the project, reads the file contents and finally writes, because the reading looks
// up the stored lines and the write acts on what that lookup decided.
class UkooaImportDb : public linestest::LinesDbTest {
protected:
    // The base class has to set up first, since the import is built on the connection that db()
    // returns.
    void SetUp() override {
        linestest::LinesDbTest::SetUp();
        m_import = std::make_unique<UkooaImport>(db());
    }
    // Without a project the country, client and projection come from the user. No project id is
    // set, which is what puts the import in free mode; the ids are passed as text and end up in
    // the rows of the written lines.
    void chooseFreeReferences() {
        m_import->setCountryId(QStringLiteral("1"));
        m_import->setClientId(QStringLiteral("1"));
        m_import->setProjectionId(QStringLiteral("1"));
    }
    // Both tables as one text. Comparing it before and after a write shows that neither lines nor
    // coordinates changed, including ids, counts and insertion order.
    QString state() {
        return linestest::dump(db(), kLinesDump) + QStringLiteral("\n--\n") +
               linestest::dump(db(), kCoordsDump);
    }

    // Held by pointer so that a test running several cases can put a fresh import in its place and
    // start without the previous case's rows and decisions.
    std::unique_ptr<UkooaImport> m_import;
};
INSTANTIATE_ON_BOTH_LIBRARIES(UkooaImportDb);

// Covers one whole pass: the proposal after reading, the stored result, and the list after
// writing. L1 exists as a free line and is replaced, L2 exists only inside a project and is
// therefore inserted as a new free line.
TEST_P(UkooaImportDb, FreeModeReplacesTheFreeLineInsertsTheNewOneAndLeavesProjectLinesAlone) {
    // The last reference is stored as 2 while 1 is chosen below. The dump after the write shows 1
    // there, so replacing coordinates also overwrites the line's references.
    const long long l1 = insertLine(QStringLiteral("L1"), nullptr, 1, 1, 2);
    // Each entry is a CDP number, easting and northing in stored units, that is hundredths of the
    // file's units.
    insertCoords(l1, {{{1, 0, 0}}, {{2, 0, 0}}});
    // Lines of the same names inside a project are neither listed nor changed.
    const long long inProject = insertLine(QStringLiteral("L1"), std::int64_t(1), 1, 1, 1);
    insertCoords(inProject, {{{7, 70, 70}}});
    insertLine(QStringLiteral("L2"), std::int64_t(1), 1, 1, 1);
    chooseFreeReferences();

    ASSERT_TRUE(m_import->readContents({kFreeFile}));
    ASSERT_EQ(m_import->rowCount(), 2);
    EXPECT_EQ(rowOf(*m_import, 0),
              (QStringList{"L1", "1", "0", "3", "OK", "1", "2", "NO", "Replace coordinates", ""}));
    // L2 has no line id and no stored counts although a project holds a line of that name, because
    // the lookup in free mode passes over project lines.
    EXPECT_EQ(rowOf(*m_import, 1),
              (QStringList{"L2", "", "1", "2", "OK", "", "", "NO", "Insert line and coordinates", ""}));
    EXPECT_TRUE(m_import->isChecked(0));
    EXPECT_TRUE(m_import->isChecked(1));
    EXPECT_TRUE(m_import->canWrite());
    EXPECT_EQ(m_import->linesInFiles(), 2);

    support::RecordingProgress progress;
    const WriteResult result = m_import->write(progress);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(result.lines, 2);
    EXPECT_EQ(m_import->m_lineInserted, 1);
    EXPECT_EQ(progress.titles(), QStringList{"Inserting new CDP coordinates for 2 lines..."});
    EXPECT_TRUE(progress.finished());

    EXPECT_EQ(linestest::dump(db(), kLinesDump), QStringLiteral("1|L1|''|1|1|1|3|12.5|10|12\n"
                                                                "2|L1|1|1|1|1|NULL|NULL||\n"
                                                                "3|L2|1|1|1|1|NULL|NULL||\n"
                                                                "4|L2|''|1|1|1|2|12.5|5|6"));
    EXPECT_EQ(linestest::dump(db(), kCoordsDump), QStringLiteral("1|10|0|0\n1|11|1250|0\n1|12|2500|0\n"
                                                                 "2|7|70|70\n"
                                                                 "4|5|10000|20000\n4|6|10000|21250"));

    // Written rows now match what is stored: nothing is proposed or writable again.
    EXPECT_EQ(rowOf(*m_import, 0),
              (QStringList{"L1", "1", "0", "3", "OK", "1", "3", "YES", "nothing", "completed"}));
    EXPECT_EQ(rowOf(*m_import, 1),
              (QStringList{"L2", "4", "1", "2", "OK", "1", "2", "YES", "nothing", "completed"}));
    EXPECT_FALSE(m_import->canWrite());
    EXPECT_FALSE(m_import->setChecked(1, true));
    // A second write with no checked rows is a success with zero lines, not an error, and must
    // leave both tables as they are.
    const QString before = state();
    support::RecordingProgress again;
    const WriteResult second = m_import->write(again);
    EXPECT_TRUE(second.ok());
    EXPECT_EQ(second.lines, 0);
    EXPECT_EQ(state(), before);
}

// The only L1 belongs to project 1, so the cell for matching lines stays empty and the import
// proposes an insert. The new line gets rowid 2 with an empty project_id, next to the untouched
// project line.
TEST_P(UkooaImportDb, LinesOnlyInProjectsAreNotFoundInFreeModeAndANewFreeLineIsInserted) {
    insertLine(QStringLiteral("L1"), std::int64_t(1), 1, 1, 1);
    chooseFreeReferences();
    ASSERT_TRUE(m_import->readContents({"L1 1 0 0\n"}));
    EXPECT_EQ(m_import->cell(0, Col::ColLines), QString());
    EXPECT_EQ(m_import->cell(0, Col::ColActivity), UkooaImport::kInsert);
    support::RecordingProgress progress;
    ASSERT_TRUE(m_import->write(progress).ok());
    EXPECT_EQ(
        linestest::dump(db(), QStringLiteral("SELECT rowid,quote(project_id) FROM lines ORDER BY rowid")),
        QStringLiteral("1|1\n2|''"));
}

// An empty and a NULL project_id both count as free, so the two lines match the same name. With
// two candidates the list shows their number but leaves the id and the stored CDP count empty; the
// write then settles on rowid 1 and the id appears.
TEST_P(UkooaImportDb, SeveralMatchingLinesReplaceTheLowestRowid) {
    const long long first = insertLine(QStringLiteral("L1"), QStringLiteral(""), 1, 1, 1);
    const long long second = insertLine(QStringLiteral("L1"), nullptr, 1, 1, 1);
    insertCoords(first, {{{1, 1, 1}}});
    insertCoords(second, {{{2, 2, 2}}});
    chooseFreeReferences();
    ASSERT_TRUE(m_import->readContents({"L1 5 1 1\n"}));
    EXPECT_EQ(rowOf(*m_import, 0),
              (QStringList{"L1", "", "0", "1", "OK", "2", "", "NO", "Replace coordinates", ""}));
    support::RecordingProgress progress;
    ASSERT_TRUE(m_import->write(progress).ok());
    EXPECT_EQ(linestest::dump(db(), kCoordsDump), QStringLiteral("1|5|100|100\n2|2|2|2"));
    EXPECT_EQ(m_import->cell(0, Col::ColLineId), QStringLiteral("1"));
}

// Two reasons for refusing a check: the stored rows already equal the file, or the CDP numbers do
// not increase. Both rows stay in the list with the activity "nothing".
TEST_P(UkooaImportDb, SameRowsAndDecreasingBlocksCannotBeChecked) {
    const long long same = insertLine(QStringLiteral("SAME"), nullptr, 1, 1, 1);
    // Stored 100 and 200 equal the file's 1 and 2 after scaling by 100, and 300 and 400 equal 3
    // and 4, so the block counts as the same.
    insertCoords(same, {{{1, 100, 200}}, {{2, 300, 400}}});
    chooseFreeReferences();
    // WRONG runs 10, 20, 15. The step back from 20 to 15 is enough to mark the whole block.
    ASSERT_TRUE(
        m_import->readContents({"SAME 1 1 2\nSAME 2 3 4\nWRONG 10 0 0\nWRONG 20 0 0\nWRONG 15 0 0\n"}));
    ASSERT_EQ(m_import->rowCount(), 2);
    EXPECT_EQ(rowOf(*m_import, 0),
              (QStringList{"SAME", "1", "0", "2", "OK", "1", "2", "YES", "nothing", ""}));
    EXPECT_EQ(rowOf(*m_import, 1),
              (QStringList{"WRONG", "", "1", "3", "WRONG!", "", "", "NO", "nothing", ""}));
    EXPECT_FALSE(m_import->setChecked(0, true));
    EXPECT_FALSE(m_import->setChecked(1, true));
    EXPECT_FALSE(m_import->canWrite());
    EXPECT_EQ(m_import->dbRowsOfBlock(0).size(), 2u);
    EXPECT_TRUE(UkooaImport::differingRows(m_import->fileRowsOfBlock(0), m_import->dbRowsOfBlock(0)).empty());
}

// setChecked returns the state the row has afterwards, not whether the call worked: unchecking
// gives false, and so does a refused check in the other tests. Unchecking turns the activity to
// "nothing", and checking again brings back replace or insert, depending on whether the line is
// stored.
TEST_P(UkooaImportDb, CheckingFollowsTheRowRule) {
    // A stored line without any coordinates is still a line to replace, not one to insert.
    insertLine(QStringLiteral("L1"), nullptr, 1, 1, 1);
    chooseFreeReferences();
    ASSERT_TRUE(m_import->readContents({kFreeFile}));
    EXPECT_FALSE(m_import->setChecked(0, false));
    EXPECT_EQ(m_import->cell(0, Col::ColActivity), UkooaImport::kNothing);
    EXPECT_TRUE(m_import->setChecked(0, true));
    EXPECT_EQ(m_import->cell(0, Col::ColActivity), UkooaImport::kReplace);
    EXPECT_FALSE(m_import->setChecked(1, false));
    EXPECT_TRUE(m_import->setChecked(1, true));
    EXPECT_EQ(m_import->cell(1, Col::ColActivity), UkooaImport::kInsert);
    EXPECT_EQ(m_import->checkedCount(), 2);
}

// The write is one transaction over all lines, so an error in the second line must also undo the
// first.
TEST_P(UkooaImportDb, FailureMidWriteRollsEverythingBackAndTheConnectionStaysUsable) {
    const long long l1 = insertLine(QStringLiteral("L1"), nullptr, 1, 1, 2);
    insertCoords(l1, {{{1, 0, 0}}, {{2, 0, 0}}});
    // CDP 6 is the last row of L2. By the time the trigger fires, L1 has been replaced and L2
    // inserted with CDP 5, so there is real work to undo. RAISE(ABORT) undoes just the failing
    // statement and leaves the transaction open, which means the rollback has to come from write()
    // itself.
    support::execOrFail(
        db(), QStringLiteral("CREATE TRIGGER injected BEFORE INSERT ON cdpcoords WHEN NEW.cdpnumber=6 "
                             "BEGIN SELECT RAISE(ABORT,'injected failure'); END"));
    chooseFreeReferences();
    ASSERT_TRUE(m_import->readContents({kFreeFile}));
    const QString before = state();

    support::RecordingProgress progress;
    const WriteResult result = m_import->write(progress);
    EXPECT_EQ(result.outcome, WriteResult::Outcome::Failed);
    // The message begins with the statement that failed and ends with the database's own text, so
    // both can be told from one report.
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("INSERT INTO cdpcoords")))
        << result.message.toStdString();
    EXPECT_TRUE(result.message.endsWith(QStringLiteral("injected failure"))) << result.message.toStdString();
    EXPECT_EQ(state(), before);
    // SQLite refuses BEGIN inside an open transaction. A result of 0 therefore proves that write()
    // closed its own; the ROLLBACK then ends the one started for this check.
    EXPECT_EQ(db().Execute(QStringLiteral("BEGIN")), 0);
    EXPECT_EQ(db().Execute(QStringLiteral("ROLLBACK")), 0);

    // Nothing reads "completed", the decisions stay, and the work can be repeated.
    EXPECT_EQ(m_import->cell(0, Col::ColStatus), QString());
    EXPECT_EQ(m_import->cell(1, Col::ColStatus), QString());
    EXPECT_EQ(m_import->cell(1, Col::ColLineId), QString());
    // The counter has to go back as well, since the insert of L2 that it would count was rolled
    // back.
    EXPECT_EQ(m_import->m_lineInserted, 0);
    EXPECT_TRUE(m_import->canWrite());

    support::execOrFail(db(), QStringLiteral("DROP TRIGGER injected"));
    support::RecordingProgress retry;
    ASSERT_TRUE(m_import->write(retry).ok());
    // Three CDPs of L1 and two of L2. The two old ones of L1 would make it seven if the
    // replacement had not removed them.
    EXPECT_EQ(linestest::dump(db(), QStringLiteral("SELECT count() FROM cdpcoords")), QStringLiteral("5"));
}

// A cancel is an outcome of its own, distinct from a failure, but it leaves the same state behind:
// nothing stored, no line counted as inserted, and the checked rows ready for another write.
TEST_P(UkooaImportDb, CancelRollsBack) {
    chooseFreeReferences();
    ASSERT_TRUE(m_import->readContents({kFreeFile}));
    const QString before = state();
    // Constructed with an argument, this progress asks for a cancel during the write; the
    // default-constructed ones in the other tests let it run through.
    support::RecordingProgress progress(2);
    const WriteResult result = m_import->write(progress);
    EXPECT_EQ(result.outcome, WriteResult::Outcome::Cancelled);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(m_import->m_lineInserted, 0);
    EXPECT_TRUE(m_import->canWrite());
}

// The optional second argument lists the row numbers in the order to write them. With {1, 0} the
// second row, L2, is inserted first and so gets rowid 1.
TEST_P(UkooaImportDb, WritingFollowsTheGivenRowOrder) {
    chooseFreeReferences();
    ASSERT_TRUE(m_import->readContents({kFreeFile}));
    support::RecordingProgress progress;
    ASSERT_TRUE(m_import->write(progress, {1, 0}).ok());
    EXPECT_EQ(linestest::dump(db(), QStringLiteral("SELECT rowid,line FROM lines ORDER BY rowid")),
              QStringLiteral("1|L2\n2|L1"));
}

// A reading replaces the previous one even when it fails. Otherwise the rows of the earlier
// successful reading could still be written after the user was shown an error.
TEST_P(UkooaImportDb, AFailedReadingLeavesNothingToWrite) {
    chooseFreeReferences();
    ASSERT_TRUE(m_import->readContents({kFreeFile}));
    ASSERT_TRUE(m_import->canWrite());
    // The first file is sound and the second is not, and still no row of the first is kept. The
    // line number in the message counts within the failing file: it says 1, not 6.
    const platform::Status status = m_import->readContents({kFreeFile, "L3 1 0\n"});
    ASSERT_FALSE(status);
    EXPECT_EQ(status.message(), QStringLiteral("1. line:\nL3 1 0\nnumber of column is 3 instead of 4"));
    EXPECT_EQ(m_import->rowCount(), 0);
    EXPECT_TRUE(m_import->blocks().empty());
    EXPECT_TRUE(m_import->fileRows().empty());
    EXPECT_FALSE(m_import->canWrite());
    support::RecordingProgress progress;
    // Writing an empty list is allowed and reports zero lines.
    EXPECT_EQ(m_import->write(progress).lines, 0);
    EXPECT_EQ(linestest::dump(db(), QStringLiteral("SELECT count() FROM lines")), QStringLiteral("0"));
}

// A failed lookup differs from a failed parsing: the two rows stay visible, but what is stored for
// them is unknown. They must stay unchecked, because neither replace nor insert could be decided.
TEST_P(UkooaImportDb, AFailedLookupLeavesRowsThatCannotBeChecked) {
    chooseFreeReferences();
    // Renaming the table makes the lookup of stored coordinates fail while the files themselves
    // still parse.
    support::execOrFail(db(), QStringLiteral("ALTER TABLE cdpcoords RENAME TO cdpcoords_away"));
    const platform::Status status = m_import->readContents({kFreeFile});
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.message().contains(QStringLiteral("no such table: cdpcoords")))
        << status.message().toStdString();
    ASSERT_EQ(m_import->rowCount(), 2);
    EXPECT_FALSE(m_import->isChecked(0));
    EXPECT_FALSE(m_import->setChecked(0, true));
    EXPECT_FALSE(m_import->setChecked(1, true));
    EXPECT_FALSE(m_import->canWrite());
}

// With a project set, the country, client and projection come from loadProject() instead of the
// user, and names are looked up among that project's lines.
TEST_P(UkooaImportDb, ProjectModeTakesTheProjectsReferencesAndListsItsLinesWithoutCoordinates) {
    for (const char* name : {"P1", "P2", "P3", "P4", "P5"})
        insertLine(QString::fromLatin1(name), std::int64_t(1), 1, 1, 1);
    // The same name without project is not the project's line.
    insertLine(QStringLiteral("NEW"), nullptr, 1, 1, 1);
    m_import->setProjectId(QStringLiteral("1"));
    // Has to come before the reading, as it supplies the references and the project's lines that
    // the file is compared with.
    ASSERT_TRUE(m_import->loadProject());
    EXPECT_EQ(m_import->projectName(), QStringLiteral("Pannon"));
    EXPECT_EQ(m_import->countryId(), QStringLiteral("1"));
    EXPECT_EQ(m_import->clientId(), QStringLiteral("1"));
    EXPECT_EQ(m_import->projectionId(), QStringLiteral("1"));
    EXPECT_EQ(m_import->linesInProject(), 5);

    // The file names P3, P1 and NEW, but the list is sorted by name, which puts NEW in row 0 and
    // P1 in row 1.
    ASSERT_TRUE(m_import->readContents({"P3 1 0 0\nP1 1 0 0\nNEW 1 0 0\n"}));
    EXPECT_EQ(m_import->cell(0, Col::ColLine), QStringLiteral("NEW"));
    EXPECT_EQ(m_import->cell(0, Col::ColActivity), UkooaImport::kInsert);
    EXPECT_EQ(m_import->cell(1, Col::ColLine), QStringLiteral("P1"));
    EXPECT_EQ(m_import->cell(1, Col::ColActivity), UkooaImport::kReplace);

    // Project lines that have no block in the file: of P1 to P5 the file covers P1 and P3. NEW is
    // not among them, since it is no line of the project yet.
    const auto missing = m_import->projectLinesWithoutCoordinates();
    ASSERT_TRUE(missing);
    EXPECT_EQ(*missing, (QStringList{"P2", "P4", "P5"}));
    EXPECT_EQ(
        UkooaImport::missingLinesText(*missing),
        QStringLiteral("The following lines in project have no coordinates in the selected UKOOA file: \n\n"
                       "  1. P2\n  2. P4\n  3. P5\n"));

    support::RecordingProgress progress;
    ASSERT_TRUE(m_import->write(progress).ok());
    // The free line NEW keeps rowid 6 and its NULL count. The inserted one is a second row of the
    // same name, with project 1 and one CDP.
    EXPECT_EQ(
        linestest::dump(db(), QStringLiteral("SELECT rowid,quote(project_id),cdpcoords FROM lines WHERE "
                                             "line='NEW' ORDER BY rowid")),
        QStringLiteral("6|NULL|\n7|1|1"));
}

// A project id with no row in the database is an error from loadProject(), not a project with
// empty fields.
TEST_P(UkooaImportDb, MissingProjectIsReported) {
    m_import->setProjectId(QStringLiteral("99"));
    const platform::Status status = m_import->loadProject();
    EXPECT_FALSE(status);
}

// The apostrophe would end an SQL string literal early, so finding the stored line shows that the
// name reaches the lookup intact.
TEST_P(UkooaImportDb, NamesWithQuotesAndDoubleClickComparisonWork) {
    const long long line = insertLine(QStringLiteral("O'Neil"), nullptr, 1, 1, 1);
    insertCoords(line, {{{1, 100, 100}}, {{2, 200, 201}}});
    chooseFreeReferences();
    ASSERT_TRUE(m_import->readContents({"O'Neil 1 1 1\nO'Neil 2 2 2\nO'Neil 3 3 3\n"}));
    EXPECT_EQ(m_import->cell(0, Col::ColLines), QStringLiteral("1"));
    // The result holds indexes of file rows. Row 1 has northing 2 * 100 = 200 against the stored
    // 201. Row 2, CDP 3, has no stored counterpart and is not reported, just as comparing with no
    // stored rows at all reports nothing.
    EXPECT_EQ(UkooaImport::differingRows(m_import->fileRowsOfBlock(0), m_import->dbRowsOfBlock(0)),
              std::vector<int>{1});
    EXPECT_EQ(UkooaImport::differingRows(m_import->fileRowsOfBlock(0), {}), std::vector<int>{});
}

// A line in parts --------------------------------------------------------------------------------------

struct PartsCase {
    const char* name;
    // One entry per file, in the order in which the files are handed to the import.
    std::vector<QByteArray> files;
    bool stored; // L1 is stored with three CDPs before the import
};

// A suite of its own on the same fixture. Parameterized tests are instantiated per class, so it
// needs its own line below to run on both libraries.
class UkooaImportParts : public UkooaImportDb {};
INSTANTIATE_ON_BOTH_LIBRARIES(UkooaImportParts);

// A line may be spread over several files or over separate blocks of one file. Treated as separate
// lines, each part would replace the one before it or insert a second line of the same name.
TEST_P(UkooaImportParts, TheBlocksOfOneLineAreJoinedIntoOneLineHoldingEveryCdp) {
    const QByteArray partA = "L1 101 0 0\nL1 102 12.5 0\nL1 103 25 0\n";
    const QByteArray partB = "L1 104 37.5 0\nL1 105 50 0\n";
    const QByteArray interleaved = "L1 101 0 0\nL1 102 12.5 0\nL2 5 1 1\nL1 103 25 0\nL1 104 37.5 0\n"
                                   "L2 6 2 2\nL1 105 50 0\n";
    const PartsCase cases[] = {
        {"two files over a stored line", {partA, partB}, true},
        {"two files, the later part first, over a stored line", {partB, partA}, true},
        {"two files, a new line", {partA, partB}, false},
        {"one file with interleaved blocks over a stored line", {interleaved}, true},
        {"one file with interleaved blocks, a new line", {interleaved}, false},
    };
    for (const PartsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one database, so both tables are emptied before each.
        support::execOrFail(db(), QStringLiteral("DELETE FROM lines"));
        support::execOrFail(db(), QStringLiteral("DELETE FROM cdpcoords"));
        if (c.stored) {
            const long long l1 = insertLine(QStringLiteral("L1"), nullptr, 1, 1, 1);
            insertCoords(l1, {{{1, 0, 0}}, {{2, 0, 0}}, {{3, 0, 0}}});
        }
        m_import = std::make_unique<UkooaImport>(db());
        chooseFreeReferences();
        ASSERT_TRUE(m_import->readContents(c.files));
        const int l1Row = 0;
        ASSERT_EQ(m_import->cell(l1Row, Col::ColLine), QStringLiteral("L1"));
        EXPECT_EQ(m_import->cell(l1Row, Col::ColCdps), QStringLiteral("5"));
        // Holds for the case with the later part first as well: the parts are put in order by
        // their CDPs, so 104 to 105 read before 101 to 103 is not a decrease.
        EXPECT_EQ(m_import->cell(l1Row, Col::ColIncreasing), UkooaImport::kOk);
        EXPECT_EQ(m_import->cell(l1Row, Col::ColActivity),
                  c.stored ? UkooaImport::kReplace : UkooaImport::kInsert);
        // The single files also contain L2 and give two rows, while the two-file cases hold
        // nothing but L1.
        EXPECT_EQ(m_import->rowCount(), c.files.size() == 1 ? 2 : 1);

        support::RecordingProgress progress;
        const WriteResult result = m_import->write(progress);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_EQ(linestest::dump(db(), QStringLiteral("SELECT count() FROM lines WHERE line='L1'")),
                  QStringLiteral("1"));
        // Ordering by rowid shows the sequence of the inserts: 101 to 105 in each case, whatever
        // order the files had.
        EXPECT_EQ(linestest::dump(db(), QStringLiteral("SELECT c.cdpnumber,c.easting FROM cdpcoords c JOIN "
                                                       "lines l ON l.rowid=c.line_id WHERE l.line='L1' "
                                                       "ORDER BY c.rowid")),
                  QStringLiteral("101|0\n102|1250\n103|2500\n104|3750\n105|5000"));
        EXPECT_EQ(linestest::dump(db(), QStringLiteral("SELECT cdpcoords,firstcdp,lastcdp FROM lines "
                                                       "WHERE line='L1'")),
                  QStringLiteral("5|101|105"));
    }
}

// Joining must not hide bad input. Each part increases on its own, but the parts together repeat a
// CDP or cover overlapping ranges, and then the line cannot be checked. In the second case 1, 3
// and 2, 4 would sort into a clean 1, 2, 3, 4, and it is refused all the same.
TEST_P(UkooaImportParts, PartsThatRepeatOrOverlapCdpsAreMarkedAsADecreasingBlockIs) {
    const std::vector<std::vector<QByteArray>> cases = {
        {"L1 1 0 0\nL1 2 0 0\n", "L1 2 0 0\nL1 3 0 0\n"},       // CDP 2 in both files
        {"L1 1 0 0\nL1 3 0 0\n", "L1 2 0 0\nL1 4 0 0\n"},       // overlapping parts
        {"L1 1 0 0\nL1 2 0 0\nL2 1 0 0\nL1 2 0 0\nL1 3 0 0\n"}, // CDP 2 twice in one file
    };
    for (const auto& files : cases) {
        SCOPED_TRACE(files.front().toStdString());
        m_import = std::make_unique<UkooaImport>(db());
        chooseFreeReferences();
        ASSERT_TRUE(m_import->readContents(files));
        ASSERT_EQ(m_import->cell(0, Col::ColLine), QStringLiteral("L1"));
        // Every row read is counted, the repeated CDP 2 included.
        EXPECT_EQ(m_import->cell(0, Col::ColCdps), QStringLiteral("4"));
        EXPECT_EQ(m_import->cell(0, Col::ColIncreasing), UkooaImport::kWrong);
        EXPECT_FALSE(m_import->setChecked(0, true));
    }
}

// A line deleted by another user ------------------------------------------------------------------------

TEST_P(UkooaImportDb, ALineDeletedByAnotherUserAfterTheReadingIsRefusedAndNothingIsWritten) {
    const long long l1 = insertLine(QStringLiteral("L1"), nullptr, 1, 1, 1);
    insertCoords(l1, {{{1, 0, 0}}, {{2, 0, 0}}});
    chooseFreeReferences();
    ASSERT_TRUE(m_import->readContents({kFreeFile}));
    ASSERT_EQ(m_import->cell(0, Col::ColActivity), UkooaImport::kReplace);

    // Another program deletes the line, but not its coordinates, as an older version did.
    {
        // A second connection that counts as a foreign program. It is closed at the end of the
        // block, before the write begins.
        std::unique_ptr<CSqliteDB> other = support::openAsAnotherProgram(
            m_dir.file(QStringLiteral("main.db")), QString(), QString::fromLatin1(GetParam()));
        support::execOrFail(*other, QStringLiteral("DELETE FROM lines WHERE line='L1'"));
    }
    // Taken after the deletion, so that the comparison below judges the write alone.
    const QString before = state();
    support::RecordingProgress progress;
    const WriteResult result = m_import->write(progress);
    EXPECT_EQ(result.outcome, WriteResult::Outcome::Failed);
    EXPECT_EQ(result.message,
              QStringLiteral("Line L1 (1) was deleted by another user; the list is refreshed.\n"
                             "No CDP coordinates are written."));
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(progress.finished());

    // The list shows what the file holds now: L1 is to be inserted anew, and its new id is none that
    // the coordinates left behind refer to.
    EXPECT_EQ(rowOf(*m_import, 0),
              (QStringList{"L1", "", "0", "3", "OK", "", "", "NO", "Insert line and coordinates", ""}));
    // The refused write has already refreshed the list, so a second write works without reading
    // the files again.
    support::RecordingProgress again;
    ASSERT_TRUE(m_import->write(again).ok());
    // Rowid 1 is no longer used in lines, but the orphaned coordinates still carry it. L1
    // therefore gets 2; with 1 it would take over the old CDPs 1 and 2.
    EXPECT_EQ(linestest::dump(db(), QStringLiteral("SELECT rowid,line FROM lines ORDER BY rowid")),
              QStringLiteral("2|L1\n3|L2"));
    EXPECT_EQ(linestest::dump(db(), kCoordsDump),
              QStringLiteral("1|1|0|0\n1|2|0|0\n2|10|0|0\n2|11|1250|0\n2|12|2500|0\n3|5|10000|20000\n"
                             "3|6|10000|21250"));
}

// Crosses two changes, a line to replace that vanished and a line to insert that appeared, with
// two origins. The write is refused in all four, and the wording blames another user just when the
// change came from outside this program.
TEST_P(UkooaImportDb, ALineDeletedOrStoredSinceTheReadingNamesAnotherUserOnlyAfterItsWrite) {
    // Another copy of the program, or another window of this one (its commits are the program's own).
    const std::unique_ptr<CSqliteDB> otherCopy = support::openAsAnotherProgram(
        m_dir.file(QStringLiteral("main.db")), QString(), QString::fromLatin1(GetParam()));
    // Opened directly rather than through the helper, so its commits count as this program's own.
    CSqliteDB otherWindow(QString::fromLatin1(GetParam()));
    ASSERT_EQ(otherWindow.Open(m_dir.file(QStringLiteral("main.db")), QString()), 0);
    const struct {
        const char* name;
        // Selects the connection that runs the step, and with it the wording expected.
        bool own;
        // The step between the reading and the write: L1 is to be replaced, L2 to be inserted.
        const char* step;
        // %1 stands for the rowid of the line. The closing sentence about nothing being written is
        // the same for all cases and is added in the comparison.
        const char* message;
    } cases[] = {
        {"L1 deleted by another copy", false, "DELETE FROM lines WHERE line='L1'",
         "Line L1 (%1) was deleted by another user; the list is refreshed."},
        {"L1 deleted by another window", true, "DELETE FROM lines WHERE line='L1'",
         "Line L1 (%1) was deleted since it was read; the list is refreshed."},
        {"L2 stored by another copy", false,
         "INSERT INTO lines (line,project_id,country_id,client_id,projection_id) SELECT 'L2',project_id,"
         "country_id,client_id,projection_id FROM lines WHERE line='L1'",
         "Line L2 (%1) was stored by another user since the files were read; the list is refreshed."},
        {"L2 stored by another window", true,
         "INSERT INTO lines (line,project_id,country_id,client_id,projection_id) SELECT 'L2',project_id,"
         "country_id,client_id,projection_id FROM lines WHERE line='L1'",
         "Line L2 (%1) was stored since the files were read; the list is refreshed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::execOrFail(db(), QStringLiteral("DELETE FROM lines"));
        support::execOrFail(db(), QStringLiteral("DELETE FROM cdpcoords"));
        const long long l1 = insertLine(QStringLiteral("L1"), nullptr, 1, 1, 1);
        m_import = std::make_unique<UkooaImport>(db());
        chooseFreeReferences();
        ASSERT_TRUE(m_import->readContents({kFreeFile}));
        // Runs after the reading has made its decisions, so they are out of date when write()
        // starts. The inserted L2 copies L1's NULL project and references, which makes it a free
        // line that the import would match.
        support::execOrFail(c.own ? otherWindow : *otherCopy, QString::fromLatin1(c.step));
        // Read after the step, because L2 has a rowid only in the cases that store it; in the
        // others this is empty and unused.
        const QString l2 = linestest::dump(db(), QStringLiteral("SELECT rowid FROM lines WHERE line='L2'"));
        const QString before = state();
        support::RecordingProgress progress;
        const WriteResult result = m_import->write(progress);
        EXPECT_EQ(result.outcome, WriteResult::Outcome::Failed);
        // The message names the line by the rowid it had when looked up, or has now.
        const QString message = QString::fromLatin1(c.message);
        EXPECT_EQ(result.message,
                  message.arg(message.startsWith(QStringLiteral("Line L1")) ? QString::number(l1) : l2) +
                      QStringLiteral("\nNo CDP coordinates are written."));
        EXPECT_EQ(state(), before);
    }
    otherWindow.Close();
}
