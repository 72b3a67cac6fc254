// A Circé point file turned into a CDP-coordinate file: the row rules on bytes, and the editor's command
// with its files.
#include "ProjectsFixture.h"

#include "projects/Circe.h"
#include "projects/EditProject2D.h"

#include <QBuffer>
#include <QDir>

using projectstest::ProjectsTest;

namespace {

// Runs the conversion in memory and returns the bytes written. The buffer is opened here because a
// QBuffer takes no writes while closed. The row count and stop state are copied out only when the
// caller passes result.
QByteArray convert(const QByteArray& input, projects::CirceConversion* result = nullptr) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const projects::CirceConversion r = projects::ConvertCirceToUkooa(input, out);
    if (result) *result = r;
    return out.data();
}

TEST(CirceRows, ThePointNameIsSplitAtItsLastUnderscoreAndTheCoordinatesAreCopied) {
    projects::CirceConversion result;
    // The point number ends at column 29, and each coordinate is set flush right in 12 columns
    // after one blank: 600000.123 has ten characters, so three blanks precede it. Coordinates stay
    // text, since a trip through a number could change their digits. The fourth input column is
    // not written.
    EXPECT_EQ(convert("L12_A_101   600000.123 123456.7  123\r\n", &result),
              QByteArray("L12_A                     101   600000.123     123456.7\r\n"));
    EXPECT_EQ(result.rowsWritten, 1);
    EXPECT_FALSE(result.stopped);
    // Leading and repeated blanks separate like one blank; wider texts stand whole.
    EXPECT_EQ(convert("  A_1234567890  -1.5e3  +2.00000000000001 x"),
              QByteArray("A                    1234567890       -1.5e3 +2.00000000000001\r\n"));
}

TEST(CirceRows, RowsWithTabsOrOtherColumnCountsEmptyAndStarRowsGiveNothingAndNoStop) {
    // Some of these rows have no underscore and still do not stop the conversion: the point name
    // matters only in a row with exactly four columns.
    const char* skipped[] = {
        "L1_1\t600000.00\t123456.00\t123", // tabs do not separate
        "L1_1\t600000.00 123456.00 123",   // three columns
        "L1_1 600000.00 123456.00",        // three columns
        "L1_1 600000.00 123456.00 123 9",  // five columns
        "",                                // empty
        "* L1_1 600000.00 123456.00 123",  // a comment
        "*",
        "   ", // blanks only
    };
    for (const char* row : skipped) {
        projects::CirceConversion result;
        // The added LF makes "" a real empty row instead of an input without rows.
        EXPECT_EQ(convert(QByteArray(row) + "\n", &result), QByteArray()) << row;
        EXPECT_EQ(result.rowsWritten, 0) << row;
        EXPECT_FALSE(result.stopped) << row;
    }
}

TEST(CirceRows, APointNameWithoutUnderscoreStopsAtItsRowKeepingTheRowsBefore) {
    projects::CirceConversion result;
    // The third row is well formed but is not written: a missing underscore ends the conversion,
    // where a wrong column count only skips the row.
    EXPECT_EQ(convert("A_1 1 2 3\nB 4 5 6\nC_2 7 8 9\n", &result),
              QByteArray("A                           1            1            2\r\n"));
    EXPECT_TRUE(result.stopped);
    // The row is kept as text without its line end, ready to be the first line of the message.
    EXPECT_EQ(result.stopRow, QStringLiteral("B 4 5 6"));
    EXPECT_EQ(result.rowsWritten, 1);
    EXPECT_EQ(projects::CirceMissingCdpMessage(result.stopRow),
              QStringLiteral("B 4 5 6\nNincs a vonalnévhez cdp hozzárakva"));
}

TEST(CirceRows, TheOutputLiesBesideTheInputWithUkooaInsteadOfTheLastExtension) {
    EXPECT_EQ(projects::CirceOutputPath(QStringLiteral("/data/p1_circe.txt")),
              QStringLiteral("/data/p1_circe.ukooa"));
    // Only the last extension is replaced, so "a.b" survives; a name without one gets .ukooa
    // appended.
    EXPECT_EQ(projects::CirceOutputPath(QStringLiteral("/data/a.b.text")), QStringLiteral("/data/a.b.ukooa"));
    EXPECT_EQ(projects::CirceOutputPath(QStringLiteral("/data/noext")), QStringLiteral("/data/noext.ukooa"));
    EXPECT_FALSE(projects::CirceOutputReplacesInput(QStringLiteral("/data/p1_circe.txt")));
    // An input that already ends in .ukooa yields its own path as output, so writing would destroy
    // the source.
    EXPECT_TRUE(projects::CirceOutputReplacesInput(QStringLiteral("/data/p1_circe.ukooa")));
}

// The command in the editor of project 1, on files in the test's folder.
class CirceCommandTest : public ProjectsTest {
protected:
    std::unique_ptr<CEditProject2D> openEditor() { return openEditor2D(QStringLiteral("1")); }

    // Puts a file in the test's folder and returns its path. It uses EXPECT_TRUE because the
    // ASSERT macros return without a value, which this function cannot do. The QFile closes on
    // return, so the bytes are on disk before the command reads them.
    QString writeInput(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The macro must expand to a string literal, as it is joined to "/" at compile time.
    static QString goldenPath(const char* name) {
        return QStringLiteral(ZELMOR_PROJECTS_TEST_DATA "/") + QLatin1String(name);
    }
};

TEST_P(CirceCommandTest, TheConvertedFileReplacesAnOldOneAndOpensInTheTextEditor) {
    const QString input =
        writeInput(QStringLiteral("p1_circe.txt"), projectstest::fileBytes(goldenPath("circe_p1.txt")));
    const QString output = m_dir.file(QStringLiteral("p1_circe.ukooa"));
    // The filler tells an untouched old file from a replaced one, and any of it left behind the
    // new rows would fail the byte comparison.
    writeInput(QStringLiteral("p1_circe.ukooa"), QByteArray(5000, 'x'));
    auto dlg = openEditor();
    // The old file is replaced only on Yes.
    const QString question = QStringLiteral("%1 already exists.\nReplace it?").arg(output);
    // The file choice and the answer are set up before RunCommand, which asks for them while it
    // runs. The second run needs its own pair.
    m_ui.queueOpenFileName(input);
    m_ui.expectMessage(question, platform::IDNO);
    // True here does not mean that a file was written: the command also returns it after No and
    // after a cancelled file choice. The outcome has to be read from the files, messages and
    // started programs.
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CIRCE_TO_UKOOA));
    EXPECT_EQ(projectstest::fileBytes(output), QByteArray(5000, 'x'));
    m_ui.queueOpenFileName(input);
    m_ui.expectMessage(question, platform::IDYES);
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CIRCE_TO_UKOOA));
    const QByteArray bytes = projectstest::fileBytes(output);
    // With this variable set, the output becomes the expected file, so the comparison below then
    // compares it with itself. The QFile must go out of scope first, so that its bytes are written
    // before they are read back.
    if (qEnvironmentVariableIsSet("ZELMOR_WRITE_GOLDEN")) {
        QFile golden(goldenPath("circe_p1.ukooa"));
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(bytes);
    }
    EXPECT_EQ(bytes, projectstest::fileBytes(goldenPath("circe_p1.ukooa")));
    // The input's 'ő' in the output's code page.
    EXPECT_TRUE(bytes.contains("Gy\xF5r")) << bytes.toStdString();
    // One start for two runs: the run answered No opened nothing. The assertion also guards the
    // index below.
    ASSERT_EQ(m_ui.startedPrograms().size(), 1u);
    EXPECT_EQ(m_ui.startedPrograms()[0].second, QStringList({output}));
    EXPECT_EQ(m_ui.messageTexts(), QStringList({question, question}));
}

TEST_P(CirceCommandTest, AMissingCdpStopsWithTheRowsBeforeAndOpensNothing) {
    const QString input =
        writeInput(QStringLiteral("stop.txt"), "L1_10 1.00 2.00 123\r\nL1_11 1.50 2.50 123\r\n"
                                               "NOCDP 3.00 4.00 123\r\nL1_12 5 6 123\r\n");
    auto dlg = openEditor();
    m_ui.queueOpenFileName(input);
    m_ui.expectMessage(QStringLiteral("NOCDP 3.00 4.00 123\nNincs a vonalnévhez cdp hozzárakva"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CIRCE_TO_UKOOA));
    // The two rows before the stop remain in the file. L1_12 is missing although it is valid,
    // because it comes after the stop.
    EXPECT_EQ(projectstest::fileBytes(m_dir.file(QStringLiteral("stop.ukooa"))),
              QByteArray("L1                         10         1.00         2.00\r\n"
                         "L1                         11         1.50         2.50\r\n"));
    EXPECT_TRUE(m_ui.startedPrograms().empty());
}

TEST_P(CirceCommandTest, AnUkooaInputIsRefusedAndCancelDoesNothing) {
    const QByteArray original("L1_10 1.00 2.00 123\r\n");
    const QString input = writeInput(QStringLiteral("same.ukooa"), original);
    auto dlg = openEditor();
    m_ui.queueOpenFileName(input);
    // No replace question is expected although the output path exists: the clash with the input is
    // found first.
    m_ui.expectMessage(QStringLiteral("The output file would replace the input file!"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CIRCE_TO_UKOOA));
    EXPECT_EQ(projectstest::fileBytes(input), original);

    // An empty name stands for a cancelled file dialog; no message is expected.
    m_ui.queueOpenFileName(QString());
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CIRCE_TO_UKOOA));
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*.ukooa")}), QStringList({"same.ukooa"}));
    EXPECT_TRUE(m_ui.startedPrograms().empty());
}

// TEST_P tests run only when instantiated; the CirceRows tests are plain TESTs and do not depend
// on this line.
INSTANTIATE_ON_BOTH_LIBRARIES(CirceCommandTest);

} // namespace
