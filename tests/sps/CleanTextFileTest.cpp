// Cleaning import files in place of byte-order marks and control bytes, with cmp as the witness.
#include "SpsTestSupport.h"

#include "sps/CleanTextFile.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QDir>

#include <csignal>
#include <sys/resource.h>

using namespace sps;
using namespace spstest;

namespace {

// Tests the cleaning at two levels: StripControlChars on memory buffers for the byte rules, and
// CleanTextFile on real files for replacement, backup names and failures. The result is the number
// of bytes removed, 0 for a clean text, or CLEAN_TAB_FOUND or CLEAN_FAILED, and a file changes
// only when bytes were removed. Comparison copies lie in a second folder, so a listing of the
// first, hidden files included, shows the backup and any work file left behind.
class CleanTextFileTest : public ::testing::Test {
protected:
    QString file(const char* name, const QByteArray& bytes) {
        const QString path = m_dir.file(QString::fromLatin1(name));
        writeAll(path, bytes);
        return path;
    }
    // A copy of the bytes outside the folder under test, for cmp.
    QString witness(const QByteArray& bytes) {
        // The counter gives each copy its own name, so a test can hold several at once.
        const QString path = m_witness.file(QStringLiteral("w%1").arg(m_witnesses++));
        writeAll(path, bytes);
        return path;
    }
    QStringList entries() const {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    support::TempDir m_dir;
    support::TempDir m_witness;
    int m_witnesses = 0;
};

// Runs the byte rules without a file. Both buffers are opened before the call; the bytes written
// are returned, and the count or code comes back through result.
QByteArray strip(const QByteArray& in, int* result) {
    QBuffer input;
    input.setData(in);
    input.open(QIODevice::ReadOnly);
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    *result = StripControlChars(output, input);
    return output.data();
}

} // namespace

TEST_F(CleanTextFileTest, TheByteRules) {
    struct Row {
        const char* rule;
        QByteArray in;
        int result;
        QByteArray out;
    };
    const QByteArray bom("\xEF\xBB\xBF");
    // Texts with a NUL give their length, since a C string would end there; in R\0002 the octal
    // escape takes three digits and the 2 is text. One CR goes from each CR CR LF, so three CRs
    // before an LF leave two. The CRs must be neighbours in the input: where a control byte
    // between them is removed, both CRs stay and the result is 1.
    const std::vector<Row> rows = {
        {"BOM only", bom + "R1\r\n", 3, "R1\r\n"},
        {"a run of BOMs", bom + bom + bom + "R1", 9, "R1"},
        {"a broken BOM",
         QByteArray("\xEF\xBB"
                    "R1"),
         0,
         QByteArray("\xEF\xBB"
                    "R1")},
        {"BOM after text", "R" + bom, 0, "R" + bom},
        {"clean CR LF", "R1\r\nR2\r\n", 0, "R1\r\nR2\r\n"},
        {"LF", "R1\nR2\n", 0, "R1\nR2\n"},
        {"NUL and FF", QByteArray("R1\r\nR\0002\fR3\r\n", 12), 2, "R1\r\nR2R3\r\n"},
        {"CR CR LF", "a\r\r\nb\r\r\nc\r\r\n", 3, "a\r\nb\r\nc\r\n"},
        {"CR CR CR LF", "a\r\r\r\n", 1, "a\r\r\n"},
        {"CR only", "a\rb\rc", 0, "a\rb\rc"},
        {"CR ends", "a\r\rb\r", 0, "a\r\rb\r"},
        {"control byte between CRs", QByteArray("a\r\001\r\n", 5), 1, "a\r\r\n"},
        {"DEL and high bytes kept", "\x7F\x80\xFF\xE9", 0, "\x7F\x80\xFF\xE9"},
        {"TAB", "R1\tX", CLEAN_TAB_FOUND, ""},
        {"empty", "", 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rule);
        int result = 0;
        const QByteArray out = strip(r.in, &result);
        EXPECT_EQ(result, r.result);
        // With a TAB only the code counts; whatever was written before it is not compared.
        if (result != CLEAN_TAB_FOUND) {
            EXPECT_EQ(out, r.out);
        }
    }
}

TEST_F(CleanTextFileTest, FilesInPlace) {
    const QByteArray bom("\xEF\xBB\xBF");
    struct Row {
        const char* rule;
        QByteArray in;
        int result;
        QByteArray cleaned;
    };
    // Result 0 goes with an empty cleaned text, because the original itself is expected back
    // there.
    const std::vector<Row> rows = {
        {"BOM only", bom + "R1\r\nR2\r\n", 3, "R1\r\nR2\r\n"},
        {"clean CR LF", "R1\r\nR2\r\n", 0, ""},
        {"NUL and FF", QByteArray("R1\r\nR\0002\fR3\r\n", 12), 2, "R1\r\nR2R3\r\n"},
        {"CR CR LF", "R1\r\r\nR2\r\r\n", 2, "R1\r\nR2\r\n"},
        {"CR only", "R1\rR2\rR3", 0, ""},
        {"BOM in the middle", "R1\r\n" + bom + "R2\r\n", 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rule);
        // A new folder for each row keeps the backup name at L12_original.R; an earlier backup
        // there would force a number onto it.
        support::TempDir dir;
        const QString path = dir.file(QStringLiteral("L12.R"));
        writeAll(path, r.in);
        const QString original = witness(r.in);
        const CleanOutcome outcome = CleanTextFile(path);
        EXPECT_EQ(outcome.result, r.result);
        EXPECT_TRUE(outcome.message.isEmpty());
        const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        if (r.result == 0) {
            EXPECT_TRUE(sameBytes(path, original));
            EXPECT_EQ(files, QStringList{"L12.R"});
            EXPECT_TRUE(outcome.backupPath.isEmpty());
        } else {
            EXPECT_TRUE(sameBytes(path, witness(r.cleaned)));
            EXPECT_EQ(outcome.backupPath, dir.file(QStringLiteral("L12_original.R")));
            EXPECT_TRUE(sameBytes(outcome.backupPath, original));
            EXPECT_EQ(files, (QStringList{"L12.R", "L12_original.R"}));
        }
    }
}

TEST_F(CleanTextFileTest, ATabInTheLastBlockLeavesTheFileAsItWas) {
    QByteArray bytes;
    // Dirt in the first block, a TAB in the last 64 KiB block of about 200 KiB.
    bytes.append(QByteArray("R\0001\r\n", 5));
    // Lines of 80 bytes up to 204805 bytes put the TAB behind three full blocks of 65536, so the
    // dirt is met long before the TAB.
    while (bytes.size() < 200 * 1024)
        bytes.append(QByteArray(78, 'R') + "\r\n");
    bytes.append("R1\tR2\r\n");
    const QString path = file("tab.R", bytes);
    const QString original = witness(bytes);
    const CleanOutcome outcome = CleanTextFile(path);
    EXPECT_EQ(outcome.result, CLEAN_TAB_FOUND);
    EXPECT_TRUE(sameBytes(path, original));
    EXPECT_EQ(entries(), QStringList{"tab.R"});
}

TEST_F(CleanTextFileTest, AnEarlierBackupIsKept) {
    const QString path = file("L7.R", QByteArray("R\0001\r\n", 5));
    // This takes the plain backup name, so the next backups are numbered from (0).
    file("L7_original.R", "earlier");
    EXPECT_EQ(CleanTextFile(path).result, 1);
    EXPECT_EQ(readAll(m_dir.file(QStringLiteral("L7_original.R"))), QByteArray("earlier"));
    EXPECT_EQ(readAll(m_dir.file(QStringLiteral("L7_original(0).R"))), QByteArray("R\0001\r\n", 5));
    writeAll(path, QByteArray("R\0002\r\n", 5));
    const CleanOutcome second = CleanTextFile(path);
    EXPECT_EQ(second.result, 1);
    EXPECT_EQ(second.backupPath, m_dir.file(QStringLiteral("L7_original(1).R")));
    EXPECT_EQ(readAll(path), QByteArray("R2\r\n"));
    EXPECT_EQ(entries(), (QStringList{"L7.R", "L7_original(0).R", "L7_original(1).R", "L7_original.R"}));
    // A name without an extension.
    const QString bare = file("plain", QByteArray("a\fb"));
    EXPECT_EQ(CleanTextFile(bare).backupPath, m_dir.file(QStringLiteral("plain_original")));
}

TEST_F(CleanTextFileTest, AFileThatCannotBeReadGivesMinusOne) {
    const QString missing = m_dir.file(QStringLiteral("missing.R"));
    CleanOutcome outcome = CleanTextFile(missing);
    EXPECT_EQ(outcome.result, CLEAN_FAILED);
    EXPECT_TRUE(outcome.message.startsWith(missing + QStringLiteral(" file can not be opened!\n")));
    // A folder cannot be read as a file, whoever runs the test.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.R")));
    outcome = CleanTextFile(m_dir.file(QStringLiteral("folder.R")));
    EXPECT_EQ(outcome.result, CLEAN_FAILED);
    EXPECT_FALSE(outcome.message.isEmpty());
}

TEST_F(CleanTextFileTest, AWriteFailureLeavesTheFileUnchangedAndNoWorkFile) {
    // The leading NUL gives the cleaning something to remove; a clean file would need no rewriting
    // and could not fail at it.
    QByteArray bytes("\0", 1);
    while (bytes.size() < 200 * 1024)
        bytes.append(QByteArray(78, 'S') + "\r\n");
    const QString path = file("big.S", bytes);
    // Both files are larger than 64 KiB, so they are written before the limit is set.
    const QString original = witness(bytes);

    // Files this process writes may not grow beyond 64 KiB while the cleaning runs.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default; with the signal
    // ignored, the write fails with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit is lowered, since a lowered hard limit could not be raised again without
    // privilege.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const CleanOutcome outcome = CleanTextFile(path);
    // The limit is lifted before the earlier signal action returns, so no write can meet the limit
    // without the signal being ignored. Both are restored before the checks below.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(outcome.result, CLEAN_FAILED);
    EXPECT_EQ(outcome.message, QStringLiteral("Write error!"));
    EXPECT_TRUE(sameBytes(path, original));
    EXPECT_EQ(entries(), QStringList{"big.S"});
}
