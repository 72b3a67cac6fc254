// Two copies of the program on one main database: the imports that list lines first and write them at
// the person's OK look each name up again inside the write, so a line the other copy stored meanwhile is
// never stored twice, and what the window says is what was done. The same import made from another window
// of this copy is said without naming another user.
#include "lines/LineNameImport.h"
#include "lines/UkooaImport.h"

#include "LinesTestSupport.h"
#include "support/DbFixture.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace lines;

namespace {

// L1 of two CDPs and L2 of one.
const QByteArray kCdpFile = "L1 10 0 0\r\nL1 11 12.5 0\r\nL2 5 100 200\r\n";

// The lines by name with how many of each are stored, and the CDP rows of each name.
const QString kStored = QStringLiteral(
    "SELECT l.line,count(DISTINCT l.rowid),count(c.rowid) FROM lines l LEFT JOIN cdpcoords c ON "
    "c.line_id=l.rowid GROUP BY l.line ORDER BY l.line");

} // namespace

class TwoCopiesImport : public linestest::LinesDbTest {};
INSTANTIATE_ON_BOTH_LIBRARIES(TwoCopiesImport);

TEST_P(TwoCopiesImport, ALineTheOtherCopyStoredBetweenTheListingAndTheOkIsNeverStoredTwice) {
    // Each path lists in this copy (mine), lets the other copy (its own connection on the same file) do the
    // same import, then takes this copy's OK; it gives the text the window shows.
    struct Case {
        const char* path;
        std::function<QString(CSqliteDB& mine, CSqliteDB& other)> run;
        QString shown;
        QString stored;
        // What is shown where the other connection is another window of this copy.
        QString shownAfterOwnWrite;
    };
    const auto ukooa = [](CSqliteDB& mine, CSqliteDB& other) {
        UkooaImport mineImport(mine);
        UkooaImport otherImport(other);
        for (UkooaImport* import : {&mineImport, &otherImport}) {
            import->setCountryId(QStringLiteral("1"));
            import->setClientId(QStringLiteral("1"));
            import->setProjectionId(QStringLiteral("1"));
            EXPECT_TRUE(import->readContents({kCdpFile}));
        }
        EXPECT_EQ(mineImport.cell(1, UkooaImport::ColActivity), UkooaImport::kInsert);
        support::RecordingProgress progress;
        EXPECT_TRUE(otherImport.write(progress).ok());
        const WriteResult result = mineImport.write(progress);
        EXPECT_EQ(result.outcome, WriteResult::Outcome::Failed);
        EXPECT_EQ(result.lines, 0);
        // Listed again: what the other copy stored is what the file holds, nothing is left to do.
        EXPECT_FALSE(mineImport.canWrite());
        EXPECT_EQ(mineImport.cell(0, UkooaImport::ColSame), UkooaImport::kYes);
        return result.message;
    };
    const auto names = [](CSqliteDB& mine, CSqliteDB& other) {
        LineNameImport mineImport(mine);
        LineNameImport otherImport(other);
        for (LineNameImport* import : {&mineImport, &otherImport}) {
            import->setCountryId(QStringLiteral("1"));
            import->setClientId(QStringLiteral("1"));
            import->setProjectionId(QStringLiteral("1"));
            EXPECT_TRUE(import->readContents("N1\nN2\nN3\n"));
        }
        // The other copy inserts N1 and N3 only.
        otherImport.setChecked(1, false);
        EXPECT_TRUE(otherImport.execute().ok());
        const WriteResult result = mineImport.execute();
        EXPECT_TRUE(result.ok());
        EXPECT_EQ(result.lines, 1);
        EXPECT_EQ(mineImport.cell(0, LineNameImport::ColInDatabase), QStringLiteral("1"));
        EXPECT_EQ(mineImport.cell(0, LineNameImport::ColStatus), QString());
        EXPECT_EQ(mineImport.cell(1, LineNameImport::ColStatus), LineNameImport::kCompleted);
        EXPECT_FALSE(mineImport.canExecute());
        return result.skipped.isEmpty() ? QString() : LineNameImport::skippedMessage(result);
    };
    const Case cases[] = {
        {"UKOOA/CDP import", ukooa,
         QStringLiteral("Line L1 (1) was stored by another user since the files were read; the list is "
                        "refreshed.\nNo CDP coordinates are written."),
         QStringLiteral("L1|1|2\nL2|1|1"),
         QStringLiteral("Line L1 (1) was stored since the files were read; the list is refreshed.\nNo CDP "
                        "coordinates are written.")},
        {"Insert lines from text file", names,
         QStringLiteral("2 of the checked lines were stored by another user since the file was read and are "
                        "not inserted again:\nN1\nN3"),
         QStringLiteral("N1|1|0\nN2|1|0\nN3|1|0"),
         QStringLiteral("2 of the checked lines were stored since the file was read and are not inserted "
                        "again:\nN1\nN3")},
    };
    for (const Case& c : cases) {
        for (const bool ownWindow : {false, true}) {
            SCOPED_TRACE(std::string(c.path) + (ownWindow ? ", another window" : ", another copy"));
            support::execOrFail(db(), QStringLiteral("DELETE FROM lines; DELETE FROM cdpcoords"));
            std::unique_ptr<CSqliteDB> other;
            if (ownWindow) {
                other = std::make_unique<CSqliteDB>(QString::fromLatin1(GetParam()));
                ASSERT_EQ(other->Open(m_dir.file(QStringLiteral("main.db")), QString()), 0);
            } else {
                other = support::openAsAnotherProgram(m_dir.file(QStringLiteral("main.db")), QString(),
                                                      QString::fromLatin1(GetParam()));
            }
            EXPECT_EQ(c.run(db(), *other), ownWindow ? c.shownAfterOwnWrite : c.shown);
            EXPECT_EQ(linestest::dump(db(), kStored), c.stored);
        }
    }
}
