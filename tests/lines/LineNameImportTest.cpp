// Lines created from a text file of names.
#include "lines/LineNameImport.h"

#include "LinesTestSupport.h"

#include <gtest/gtest.h>

using namespace lines;
using NameCol = LineNameImport::Column;

// Leading blanks and tabs are skipped and rows holding nothing else give no name, so six rows
// yield four names. The lone byte F5 is not valid UTF-8 and comes out as "ő", its letter in the
// Central European code pages.
TEST(LineNameImport, FirstWordOfEachNonEmptyRowEndedByABlankOrTab) {
    EXPECT_EQ(LineNameImport::namesOf("L7 other words\r\n   \r\n\r\n  L8\t2019\n\tL9  \nGy\xF5r-1 x"),
              (QStringList{"L7", "L8", "L9", "Győr-1"}));
    // A UTF-8 byte order mark must not become part of the first name. Repeats stay in the result;
    // they are only sorted out when the rows are executed.
    EXPECT_EQ(LineNameImport::namesOf("\xEF\xBB\xBFL1\nL1\n"), (QStringList{"L1", "L1"}));
    EXPECT_TRUE(LineNameImport::namesOf("").isEmpty());
    EXPECT_TRUE(LineNameImport::namesOf(" \r\n\t\r\n").isEmpty());
    QStringList cut;
    // The optional second argument collects the rows that lost text behind their first word, each
    // trimmed and followed by the name taken. "HU-88" loses nothing and is not reported.
    EXPECT_EQ(LineNameImport::namesOf("HU 87-12\nHU-88\n  L8\t2019  \n", &cut),
              (QStringList{"HU", "HU-88", "L8"}));
    EXPECT_EQ(cut, (QStringList{QStringLiteral("HU 87-12 \u2192 HU"), QStringLiteral("L8\t2019 \u2192 L8")}));
    // A quoted name is its text, blank and all; a name is never kept with its quotes.
    cut.clear();
    // Inside quotes a doubled quote stands for one, so the third row gives Q "1". The blank in "HU
    // 87-12" belongs to the name, so nothing was cut.
    EXPECT_EQ(LineNameImport::namesOf("\"HU 87-12\"\r\n\"HU-88\"\r\n\"Q \"\"1\"\"\"\r\n", &cut),
              (QStringList{"HU 87-12", "HU-88", "Q \"1\""}));
    EXPECT_TRUE(cut.isEmpty());
}

class LineNameImportDb : public linestest::LinesDbTest {
protected:
    void SetUp() override {
        linestest::LinesDbTest::SetUp();
        // The import works on db(), so the base fixture has to be set up first.
        m_import = std::make_unique<LineNameImport>(db());
    }
    // Free mode means that no project id is set and the three references are given by hand. Call
    // it before reading, because the lookup made while reading compares names under these
    // references.
    void chooseFree(const char* projection = "1") {
        m_import->setCountryId(QStringLiteral("1"));
        m_import->setClientId(QStringLiteral("1"));
        m_import->setProjectionId(QString::fromLatin1(projection));
    }
    // The cells come in column order: name, "1" or "0" for already stored or new, action, and
    // outcome, which stays empty until execute().
    QStringList rowOf(int row) {
        QStringList cells;
        for (int c = 0; c < LineNameImport::ColumnCount; ++c)
            cells.append(m_import->cell(row, c));
        return cells;
    }
    std::unique_ptr<LineNameImport> m_import;
};
INSTANTIATE_ON_BOTH_LIBRARIES(LineNameImportDb);

TEST_P(LineNameImportDb, FreeModeProposesNewNamesAndInsertsThemWithoutProject) {
    insertLine(QStringLiteral("L1"), nullptr, 1, 1, 1);
    // The same name under another projection does not count.
    insertLine(QStringLiteral("L3"), nullptr, 1, 1, 2);
    chooseFree();
    // "L1 first" is reduced to L1, which is stored under the same references and so becomes
    // "skip".
    ASSERT_TRUE(m_import->readContents("L1 first\nL2\nL3\n"));
    EXPECT_EQ(rowOf(0), (QStringList{"L1", "1", "skip", ""}));
    EXPECT_EQ(rowOf(1), (QStringList{"L2", "0", "insert", ""}));
    EXPECT_EQ(rowOf(2), (QStringList{"L3", "0", "insert", ""}));
    EXPECT_FALSE(m_import->isChecked(0));
    EXPECT_TRUE(m_import->isChecked(1));
    EXPECT_TRUE(m_import->canExecute());
    // A "skip" row cannot be checked.
    EXPECT_FALSE(m_import->setChecked(0, true));
    EXPECT_EQ(m_import->cell(0, NameCol::ColAction), LineNameImport::kSkip);
    // Unchecking a new name turns it to "skip", checking it back to "insert".
    EXPECT_FALSE(m_import->setChecked(2, false));
    EXPECT_EQ(m_import->cell(2, NameCol::ColAction), LineNameImport::kSkip);
    // The return value is the state the row ends in, not whether the call worked: true here, but
    // false both for the unchecked row 2 and for the refused row 0.
    EXPECT_TRUE(m_import->setChecked(2, true));
    EXPECT_EQ(m_import->cell(2, NameCol::ColAction), LineNameImport::kInsert);

    const WriteResult result = m_import->execute();
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(result.lines, 2);
    // The new lines follow in file order as rowids 3 and 4, and L3 now exists once under each
    // projection. They get empty strings for project and year, where the seeded lines hold NULL.
    EXPECT_EQ(
        linestest::dump(db(), QStringLiteral("SELECT rowid,line,country_id,client_id,projection_id,"
                                             "quote(project_id),quote(year) FROM lines ORDER BY rowid")),
        QStringLiteral("1|L1|1|1|1|NULL|NULL\n2|L3|1|1|2|NULL|NULL\n3|L2|1|1|1|''|''\n4|L3|1|1|1|''|''"));
    // An inserted row turns into an existing one, which is why a second execute() finds nothing to
    // do and reports 0 lines.
    EXPECT_EQ(rowOf(1), (QStringList{"L2", "1", "skip", "completed"}));
    EXPECT_FALSE(m_import->isChecked(1));
    EXPECT_FALSE(m_import->canExecute());
    EXPECT_EQ(m_import->execute().lines, 0);
}

TEST_P(LineNameImportDb, ARepeatedNameIsInsertedOnceAndQuotesNeedNoCare) {
    chooseFree();
    ASSERT_TRUE(m_import->readContents("O'Neil\nL5\nO'Neil x\n"));
    EXPECT_EQ(rowOf(0), (QStringList{"O'Neil", "0", "insert", ""}));
    // Reading compares with the database only, not with earlier rows, so both O'Neil rows are
    // proposed.
    EXPECT_EQ(rowOf(2), (QStringList{"O'Neil", "0", "insert", ""}));
    const WriteResult result = m_import->execute();
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(result.lines, 2);
    EXPECT_EQ(linestest::dump(db(), QStringLiteral("SELECT line FROM lines ORDER BY rowid")),
              QStringLiteral("O'Neil\nL5"));
    EXPECT_EQ(rowOf(0), (QStringList{"O'Neil", "1", "skip", "completed"}));
    // The first O'Neil row did the insert and is "completed". The repeat is only marked as stored,
    // with an empty outcome, and does not count among the 2 lines.
    EXPECT_EQ(rowOf(2), (QStringList{"O'Neil", "1", "skip", ""}));
    EXPECT_FALSE(m_import->isChecked(2));
}

TEST_P(LineNameImportDb, ProjectModeInsertsWithTheProjectAndItsYear) {
    insertLine(QStringLiteral("P1"), std::int64_t(1), 1, 1, 1);
    // P2 is stored without a project, so in project mode it does not count as existing and is
    // inserted again, while P1 of project 1 is skipped.
    insertLine(QStringLiteral("P2"), nullptr, 1, 1, 1);
    m_import->setProjectId(QStringLiteral("1"));
    // loadProject() fills in the references as well as the name, number and year, so no country,
    // client or projection is set by hand. It has to come before the lookup.
    ASSERT_TRUE(m_import->loadProject());
    EXPECT_EQ(m_import->projectName(), QStringLiteral("Pannon"));
    EXPECT_EQ(m_import->projectNumber(), QStringLiteral("2019001"));
    EXPECT_EQ(m_import->year(), QStringLiteral("2019"));
    EXPECT_TRUE(m_import->referencesChosen());
    ASSERT_TRUE(m_import->readContents("P1\nP2\n"));
    EXPECT_EQ(rowOf(0), (QStringList{"P1", "1", "skip", ""}));
    EXPECT_EQ(rowOf(1), (QStringList{"P2", "0", "insert", ""}));
    ASSERT_TRUE(m_import->execute().ok());
    EXPECT_EQ(
        linestest::dump(db(), QStringLiteral("SELECT line,quote(project_id),quote(year) FROM lines WHERE "
                                             "rowid=3")),
        QStringLiteral("P2|1|2019"));
}

TEST_P(LineNameImportDb, AFailedInsertRollsBackAllOfThem) {
    chooseFree();
    // The trigger lets A in and fails on B, so the count of 0 below shows that A was taken back
    // too.
    support::execOrFail(db(),
                        QStringLiteral("CREATE TRIGGER injected BEFORE INSERT ON lines WHEN NEW.line='B' "
                                       "BEGIN SELECT RAISE(ABORT,'injected failure'); END"));
    ASSERT_TRUE(m_import->readContents("A\nB\nC\n"));
    const WriteResult result = m_import->execute();
    EXPECT_EQ(result.outcome, WriteResult::Outcome::Failed);
    EXPECT_TRUE(result.message.endsWith(QStringLiteral("injected failure")));
    EXPECT_EQ(linestest::dump(db(), QStringLiteral("SELECT count() FROM lines")), QStringLiteral("0"));
    // The rows keep their proposal and their check mark after a failure, so the same list can be
    // executed again.
    EXPECT_EQ(rowOf(0), (QStringList{"A", "0", "insert", ""}));
    EXPECT_TRUE(m_import->isChecked(0));
    // SQLite refuses a BEGIN inside an open transaction, so its success shows that the failed run
    // left none behind.
    EXPECT_EQ(db().Execute(QStringLiteral("BEGIN")), 0);
    EXPECT_EQ(db().Execute(QStringLiteral("ROLLBACK")), 0);
}

TEST_P(LineNameImportDb, AFailedLookupLeavesTheRestUncheckable) {
    chooseFree();
    // With the table renamed, the lookup query itself fails.
    support::execOrFail(db(), QStringLiteral("ALTER TABLE lines RENAME TO lines_away"));
    const platform::Status status = m_import->readContents("A\nB\n");
    ASSERT_FALSE(status);
    // The name is listed, but its state and action stay empty instead of "0" and "insert". Such a
    // row can be neither checked nor executed.
    EXPECT_EQ(rowOf(0), (QStringList{"A", "", "", ""}));
    EXPECT_FALSE(m_import->setChecked(0, true));
    EXPECT_FALSE(m_import->canExecute());
}

TEST_P(LineNameImportDb, AFileWithoutNamesLeavesTheListEmpty) {
    chooseFree();
    // A file of blank rows is read successfully with no rows; only a file that cannot be read
    // gives a failing status.
    ASSERT_TRUE(m_import->readContents("\r\n   \r\n"));
    EXPECT_EQ(m_import->rowCount(), 0);
    EXPECT_FALSE(m_import->canExecute());
    const platform::Status missing = m_import->readFile(m_dir.file(QStringLiteral("none.txt")));
    EXPECT_FALSE(missing);
    EXPECT_EQ(m_import->rowCount(), 0);
}
