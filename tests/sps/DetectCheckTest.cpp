// Layout detection of SPS files and the line-by-line format check of a file triple.
#include "SpsTestSupport.h"

#include "sps/SpsCheck.h"
#include "sps/SpsLayout.h"
#include "support/TempDir.h"

#include <string>

using namespace sps;
using namespace spstest;

namespace {

// Checks how the layout of an SPS file is recognised from its first matching record, and how
// CSpsCheck reports the first fault in a receiver, source or relation file. Tests either read the
// hand-made data files or assemble records with the point and relation helpers, spoil one field
// and write the bytes to the temporary folder. Detection returns a layout number, a message and a
// file error flag; the checker returns 1 or 0 and keeps its last message, so several tests reuse
// one checker to see that old results are cleared.
class DetectCheck : public ::testing::Test {
protected:
    // The length comes from the std::string, so the file holds exactly the bytes assembled by the
    // test, whatever line ends they use.
    QString file(const char* name, const std::string& bytes) {
        const QString path = m_dir.file(QString::fromLatin1(name));
        writeAll(path, QByteArray::fromStdString(bytes));
        return path;
    }
    support::TempDir m_dir;
};

} // namespace

TEST_F(DetectCheck, TheHandMadeFilesOfBothLayoutsAreDetectedAndPass) {
    struct Row {
        const char* name;
        char letter;
        int layout;
    };
    for (const Row& r : {Row{"rev21.R", 'R', 2}, Row{"rev21.S", 'S', 2}, Row{"rev21.X", 'X', 2},
                         Row{"old.R", 'R', 1}, Row{"old.S", 'S', 1}, Row{"old.X", 'X', 1}}) {
        SCOPED_TRACE(r.name);
        const SpsDetection d = DetectSpsLayout(dataFile(r.name), r.letter);
        EXPECT_EQ(d.layout, r.layout);
        EXPECT_TRUE(d.message.isEmpty());
    }
    // One checker takes both triples in turn. The empty message afterwards shows that a passing
    // run leaves no text behind.
    CSpsCheck check;
    EXPECT_EQ(check.CheckFiles(dataFile("rev21.R"), dataFile("rev21.S"), dataFile("rev21.X"), 2), 1)
        << check.m_message.toStdString();
    EXPECT_EQ(check.CheckFiles(dataFile("old.R"), dataFile("old.S"), dataFile("old.X"), 1), 1)
        << check.m_message.toStdString();
    EXPECT_TRUE(check.m_message.isEmpty());
    // The old files against the other layout fail.
    EXPECT_EQ(check.CheckFiles(dataFile("old.R"), dataFile("old.S"), dataFile("old.X"), 2), 0);
}

TEST_F(DetectCheck, DetectionCases) {
    const std::string h = "H00 header\r\n";
    // A 2.1 record whose line name and point number fill all 20 columns looks old first.
    std::string full = point21('R', "1234567890", "1234567890");
    struct Row {
        const char* rule;
        std::string bytes;
        char letter;
        int layout;
    };
    // Each row gives the file's bytes, the record letter to look for and the layout expected.
    // Layout 0 with an empty message, as in the last row, means a record was found but fits
    // neither layout; the good record after it is not consulted.
    const std::vector<Row> rows = {
        {"old", h + pointOld() + "\r\n", 'R', 1},
        {"2.1", h + point21() + "\r\n", 'R', 2},
        {"full-width 2.1", h + full + "\r\n", 'R', 2},
        {"record on the last line without a line end", h + h + point21('S'), 'S', 2},
        {"CR-only file", h + "\r" + relOld() + "\r" + relOld() + "\r", 'X', 1},
        {"LF-only file", h + "\n" + rel21() + "\n", 'X', 2},
        {"only the first record decides", h + point21() + "\r\n" + pointOld() + "\r\n", 'R', 2},
        {"first record neither", h + with(point21(), 75, 6, "12 345") + "\r\n" + point21() + "\r\n", 'R', 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rule);
        const QString path = file("detect.R", r.bytes);
        const SpsDetection d = DetectSpsLayout(path, r.letter);
        EXPECT_EQ(d.layout, r.layout);
        EXPECT_TRUE(d.message.isEmpty()) << d.message.toStdString();
    }
    // The file holds just an R record while S is asked for. The result is also layout 0, but with
    // a message and without fileError, which is how a caller tells a missing record from a file
    // that can't be read.
    const QString path = file("none.S", h + point21('R') + "\r\n");
    const SpsDetection none = DetectSpsLayout(path, 'S');
    EXPECT_EQ(none.layout, 0);
    EXPECT_EQ(none.message, QStringLiteral("Could not find 'S' in %1 file").arg(path));
    EXPECT_FALSE(none.fileError);
    const SpsDetection missing = DetectSpsLayout(m_dir.file(QStringLiteral("missing.R")), 'R');
    EXPECT_EQ(missing.layout, 0);
    EXPECT_TRUE(missing.fileError);
    EXPECT_TRUE(missing.message.contains(QStringLiteral("missing.R")));
}

TEST_F(DetectCheck, MessagesNameTheFileAndTheLineNumberWithinIt) {
    // Header and empty lines are counted as an editor counts them.
    const std::string bad = with(point21(), 47, 9, "+650000.5");
    const QString r =
        file("a.R", "H00 one\r\nH01 two\r\nH02 three\r\n   \r\n" + bad + "   \r\n" + point21() + "\r\n");
    CSpsCheck check;
    QString message, line;
    EXPECT_EQ(check.CheckPointFile(r, 2, 'R', message, line), 0);
    EXPECT_EQ(message, QStringLiteral("wrong character in line 5. of R file\n") + r);
    EXPECT_EQ(line.toStdString(), std::string(trimSps(bad)));
    EXPECT_EQ(check.m_message, message);
}

TEST_F(DetectCheck, AllThreeFilesFaultyGivesTheRelationMessage) {
    const QString r = file("b.R", "H00\r\n" + point21('S') + "\r\n");
    const QString s = file("b.S", point21('S') + "1\r\n");
    const QString x = file("b.X", "\n\nH\r\n" + rel21().substr(0, 79) + "\r\n");
    CSpsCheck check;
    QString message, line;
    EXPECT_EQ(check.CheckFiles(r, s, x, 2, message, line), 0);
    // With all three files faulty the relation message is the one left. The checks below mend one
    // file at a time and uncover the S message, then the R message.
    EXPECT_EQ(message, QStringLiteral("4. line length is 79 in X\n") + x);
    EXPECT_EQ(line.toStdString(), rel21().substr(0, 79));
    // With a good X file the S message is kept, and with a good S file the R message.
    const QString goodX = file("c.X", rel21() + "\r\n");
    EXPECT_EQ(check.CheckFiles(r, s, goodX, 2, message, line), 0);
    EXPECT_EQ(message, QStringLiteral("1. line length is 81 in S file\n") + s);
    const QString goodS = file("c.S", point21('S') + "\r\n");
    EXPECT_EQ(check.CheckFiles(r, goodS, goodX, 2, message, line), 0);
    EXPECT_EQ(message, QStringLiteral("2. line begins with S in R file\n") + r);
    const QString goodR = file("c.R", point21('R') + "\r\n");
    EXPECT_EQ(check.CheckFiles(goodR, goodS, goodX, 2, message, line), 1);
    // The strings still hold the previous failure when this call starts, so a passing check has to
    // empty both of them.
    EXPECT_TRUE(message.isEmpty());
    EXPECT_TRUE(line.isEmpty());
}

TEST_F(DetectCheck, AnUnknownLayoutChecksPointsAsRevision21AndFailsTheRelations) {
    // The record is cut after 55 characters. Layout 0 lets it pass, while layout 2 on the same
    // file reports the missing fields as a failure.
    const QString r = file("d.R", point21().substr(0, 55) + "\r\n");
    const QString x = file("d.X", "H26\r\n" + rel21() + "\r\n");
    CSpsCheck check;
    EXPECT_EQ(check.CheckPointFile(r, 0, 'R'), 1) << "no missing-field test";
    EXPECT_EQ(check.CheckPointFile(r, 2, 'R'), 0);
    EXPECT_EQ(check.CheckRelationFile(x, 0), 0);
    // The relation record itself is good, since layout 2 accepts it below. Under layout 0 the
    // channel and receiver counts don't agree, and m_notice carries the cause separately from the
    // message.
    EXPECT_EQ(check.m_message,
              QStringLiteral("Number of channels!= number of receivers in line 2 of X file\n") + x);
    EXPECT_EQ(check.m_notice, QStringLiteral("Wrong spsversion number!"));
    EXPECT_EQ(check.CheckRelationFile(x, 2), 1);
    // The notice belongs to the last check alone and is emptied by the passing one.
    EXPECT_TRUE(check.m_notice.isEmpty());
}

TEST_F(DetectCheck, AFileThatCannotBeOpenedIsNamed) {
    CSpsCheck check;
    const QString path = m_dir.file(QStringLiteral("gone.X"));
    EXPECT_EQ(check.CheckRelationFile(path, 2), 0);
    // m_fileError separates a file that could not be opened from one with a faulty record; both
    // return 0.
    EXPECT_TRUE(check.m_fileError);
    // The first line is the reason, as a list shows it; the reader's message names the file.
    EXPECT_TRUE(check.m_message.startsWith(QStringLiteral("X file can not be read\n") + path +
                                           QStringLiteral(" file can not be opened!\n")))
        << check.m_message.toStdString();
}
