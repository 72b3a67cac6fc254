/*
 * Writes reports and data files into temporary folders and compares the bytes that reach the disk,
 * then follows a listing from its opening through its closing line to the program that shows it.
 * The first tests use the writer and the text functions alone. The Listing tests need an
 * application, whose database line is fixed so that the header can be compared with constant text.
 * There a scripted Ui stands in for the real one and records what would be shown or started. Two
 * tests bring in the real Ui, so child processes do run and the test has to wait for files they
 * leave behind.
 */
#include "controls/ReportFile.h"
#include "controls/Listing.h"

#include "ReportTestSupport.h"
#include "controls/DisplayTextFile.h"
#include "platform/QtUi.h"
#include "support/ScriptedUi.h"

#include <QListWidget>
#include <QTest>

namespace {

using namespace controls;
using namespace controlstest;

TEST(ReportFile, WritesUtf8WithCrLfLineEnds) {
    support::TempDir dir;
    ReportFile report(dir.file(QStringLiteral("r.txt")));
    ASSERT_TRUE(report.open());
    report << "Győr\n" << QStringLiteral("ár\tvíz\n\nend");
    ASSERT_TRUE(report.close());
    // In UTF-8 ő takes the two bytes C5 91. The empty line comes out as a second CR LF directly
    // after the first, and "end" stays without a line end because closing adds none.
    EXPECT_EQ(readBytes(dir.file(QStringLiteral("r.txt"))),
              QByteArray("Gy\xc5\x91r\r\n\xc3\xa1r\tv\xc3\xadz\r\n\r\nend"));
}

TEST(ReportFile, ADataFileWritesWindows1250WithCrLfAndRawBytesAsTheyAre) {
    support::TempDir dir;
    ReportFile report(dir.file(QStringLiteral("d.txt")), FileEncoding::Windows1250);
    ASSERT_TRUE(report.open());
    // In Windows-1250 ő is the single byte F5 and the euro sign is 80. The Chinese character has
    // no place in that code page and becomes a question mark.
    report << "Győr \u20ac\u4e2d\n";
    // These bytes must skip both conversions: F5 is not valid UTF-8, and a second CR before the LF
    // would show in the comparison.
    report.writeRaw("raw\xF5\r\n");
    ASSERT_TRUE(report.close());
    EXPECT_EQ(readBytes(dir.file(QStringLiteral("d.txt"))), QByteArray("Gy\xF5r \x80?\r\nraw\xF5\r\n"));
}

TEST(ReportFile, AppendKeepsWhatWasThere) {
    support::TempDir dir;
    const QString path = dir.file(QStringLiteral("r.txt"));
    {
        // Nothing closes this report explicitly. The end of the block destroys it, and "one" has
        // to be in the file by then, before the second writer opens the same path.
        ReportFile report(path);
        ASSERT_TRUE(report.open());
        report << "one\n";
    }
    ReportFile again(path);
    ASSERT_TRUE(again.openForAppend());
    again << "two\n";
    again.close();
    EXPECT_EQ(readBytes(path), QByteArray("one\r\ntwo\r\n"));
}

TEST(ReportFile, FileNameLosesItsSlashesOnly) {
    // Both kinds of slash turn into an underscore, while the blank, the existing underscore and
    // the dot stay.
    EXPECT_EQ(CleanReportFileName(QStringLiteral("a/b\\c d_1.txt")), QStringLiteral("a_b_c d_1.txt"));
}

// A line and the number of blanks expected in front of it.
struct CentreCase {
    QString line;
    int blanks;
};

TEST(ReportFile, LinesAreCentredOnColumnForty) {
    // The line is set flush right in a field of 40 + length / 2, with whole-number division. Ten
    // characters give 45 - 10 = 35 blanks and three give 41 - 3 = 38. From 80 characters on, the
    // field is no wider than the line and no blank is left.
    for (const CentreCase& c :
         {CentreCase{QStringLiteral("1234567890"), 35}, CentreCase{QStringLiteral("123"), 38},
          CentreCase{QString(80, QLatin1Char('x')), 0}, CentreCase{QString(100, QLatin1Char('x')), 0},
          CentreCase{QString(), 40}}) {
        const QString centred = CentredLine(c.line);
        EXPECT_EQ(centred, QString(c.blanks, QLatin1Char(' ')) + c.line) << c.line.size();
    }
}

TEST(ReportFile, DatabaseLineCountsItsLineEnd) {
    // 41 characters and the line end: a field of 40 + 42 / 2 = 61, so 19 blanks.
    const QString header =
        FormatListingHeader(QString(), QString(), QStringLiteral("6.6.0.29"),
                            QStringLiteral("/data/seismic/main.db"), QStringLiteral("2024.05.06 07:08:09"));
    EXPECT_EQ(header, QString(19, QLatin1Char(' ')) +
                          QStringLiteral("/data/seismic/main.db 2024.05.06 07:08:09\n\n\n"));
}

using Listing = ReportFixture;

TEST_F(Listing, HeaderMatchesGoldenFile) {
    auto report =
        OpenListing(app(), QStringLiteral("integrity_1700000000.txt"), QStringLiteral("Integrity!"));
    ASSERT_TRUE(report);
    report->close();
    // The CR LF check inside runs on the raw bytes, since the masked text used for the comparison
    // no longer shows which line ends were written.
    expectGolden(m_dir.file(QStringLiteral("integrity_1700000000.txt")),
                 QStringLiteral("listing_header.txt"));
    const QString text = maskedReport(readBytes(m_dir.file(QStringLiteral("integrity_1700000000.txt"))));
    // The title is centred without its line end, unlike the database line: 40 + 10 / 2 - 10 = 35
    // blanks. Counting the line end would give 34.
    EXPECT_TRUE(text.startsWith(QString(35, QLatin1Char(' ')) + QStringLiteral("Integrity!\n")));
}

TEST_F(Listing, WithoutTitleOnlyTheDatabaseLine) {
    auto report = OpenListing(app(), QStringLiteral("plain.txt"), QString());
    ASSERT_TRUE(report);
    report->close();
    EXPECT_EQ(maskedReport(readBytes(m_dir.file(QStringLiteral("plain.txt")))),
              QString(19, QLatin1Char(' ')) +
                  QStringLiteral("/data/seismic/main.db 2024.05.06 07:08:09\n\n\n"));
}

TEST_F(Listing, SlashInNameBecomesUnderscoreAndReportIsShown) {
    const QString name = QStringLiteral("crossings_A/B\\C_5.txt");
    auto report = OpenListing(app(), name, QStringLiteral("Crossings"));
    ASSERT_TRUE(report);
    *report << "row\n";
    // The name is passed with its slashes, just as it was to OpenListing, so closing has to arrive
    // at the same cleaned path or the wrong file would be shown.
    CloseListing(app(), *report, name);
    const QString expected = m_dir.file(QStringLiteral("crossings_A_B_C_5.txt"));
    ASSERT_TRUE(QFileInfo::exists(expected));
    EXPECT_EQ(shownFiles(), QStringList{expected});
    const QString text = maskedReport(readBytes(expected));
    // Only the last digit of the elapsed time is left open, so the test allows a run of up to nine
    // seconds.
    static const QRegularExpression ending(
        QStringLiteral("07:08:09\n\n\nrow\n\nElapsed time: 00:00:0\\d\n$"));
    EXPECT_TRUE(ending.match(text).hasMatch()) << text.toStdString();
}

TEST_F(Listing, ReopenAppendsToTheSameReport) {
    const QString name = QStringLiteral("check_1.txt");
    {
        auto report = OpenListing(app(), name, QStringLiteral("Check"));
        ASSERT_TRUE(report);
        *report << "first\n";
    }
    auto again = ReopenListing(app(), name);
    ASSERT_TRUE(again);
    *again << "second\n";
    again->close();
    // The two rows follow each other directly, which shows that reopening writes no second header.
    EXPECT_TRUE(maskedReport(readBytes(m_dir.file(name))).endsWith(QStringLiteral("first\nsecond\n")));
}

TEST_F(Listing, OpenFailuresAreShownWithThePath) {
    const QString missing = m_dir.file(QStringLiteral("no such folder"));
    // A folder that does not exist makes each of the three opens below fail.
    app().m_workingDirectory = missing;
    const QString path = QDir(missing).filePath(QStringLiteral("x.txt"));
    m_ui.expectMessage(path + QStringLiteral(" log file open error!"));
    EXPECT_FALSE(OpenListing(app(), QStringLiteral("x.txt"), QStringLiteral("T")));
    m_ui.expectMessage(path + QStringLiteral(" log reopen error!"));
    EXPECT_FALSE(ReopenListing(app(), QStringLiteral("x.txt")));
    m_ui.expectMessage(path + QStringLiteral(" megnyitási hiba!"));
    // This function gets the full path, while the two above join a bare name to the working
    // directory.
    EXPECT_FALSE(OpenOutputFile(path));
    EXPECT_TRUE(m_ui.startedPrograms().empty());
}

TEST_F(Listing, OutputFileIsEmptiedFirst) {
    const QString path = m_dir.file(QStringLiteral("out.txt"));
    {
        // The first text is longer than the second, so a file that was overwritten without being
        // emptied would keep a visible tail.
        auto out = OpenOutputFile(path);
        ASSERT_TRUE(out);
        *out << "a long first text\n";
    }
    auto out = OpenOutputFile(path);
    ASSERT_TRUE(out);
    *out << "b\n";
    out->close();
    EXPECT_EQ(readBytes(path), QByteArray("b\r\n"));
}

TEST_F(Listing, MissingEditorIsReportedAndNothingStarts) {
    app().m_texteditor = m_dir.file(QStringLiteral("gone"));
    app().SetEditorPaths();
    m_ui.expectMessage(m_dir.file(QStringLiteral("gone")) + QStringLiteral("\ntext editor does not exist!"));
    EXPECT_FALSE(OpenInTextEditor(app(), m_dir.file(QStringLiteral("r.txt"))));
    EXPECT_TRUE(m_ui.startedPrograms().empty());
}

TEST_F(Listing, EditorGetsANameWithBlanksAndQuotesAsOneArgument) {
    const QString name = m_dir.file(QStringLiteral("my \"odd\" report 'x'.txt"));
    platform::QtUi real;
    // setUi hands back the Ui it replaces. That one is restored before the first ASSERT, because a
    // failing ASSERT leaves the test at once and the global Ui would then point to a destroyed
    // local.
    platform::Ui* scripted = platform::setUi(&real);
    const bool started = OpenInTextEditor(app(), name);
    platform::setUi(scripted);
    ASSERT_TRUE(started);
    const QString args = m_dir.file(QStringLiteral("editor_args.txt"));
    // The editor runs on its own; wait until it wrote what it got.
    for (int i = 0; i < 200 && !QFileInfo::exists(args); ++i)
        QTest::qWait(50);
    // The fake editor writes under a temporary name and renames the file at the end, so once the
    // file exists it is complete.
    ASSERT_TRUE(QFileInfo::exists(args));
    EXPECT_EQ(QString::fromUtf8(readBytes(args)), QStringLiteral("1\n") + name + QStringLiteral("\n"));
}

// Answers like the scripted Ui but opens files as the program does, watching how the opener ends.
class WatchingUi : public support::ScriptedUi {
public:
    bool openFileWith(const QString& program, const QString& path, std::function<void()> unopened) override {
        // The callback goes on to the real Ui, which is to call it when the opener could not show
        // the file.
        return m_real.openFileWith(program, path, std::move(unopened));
    }

private:
    platform::QtUi m_real;
};

TEST_F(Listing, AReportNoProgramCouldOpenIsShownInTheViewer) {
    const QString report = m_dir.file(QStringLiteral("check report.txt"));
    {
        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Check database references\r\nno fault found\r\n");
    }
    const QString ended = m_dir.file(QStringLiteral("opener ended"));
    const struct {
        // The script's last line, which sets its exit status. The two flags say whether the file
        // may be executed and whether the built-in viewer is expected.
        const char* script;
        bool executable;
        bool viewer;
    } cases[] = {
        {"exit 3", true, true},   // xdg-open found no program for the file
        {"exit 4", true, true},   // the program it found failed
        {"exit 0", true, false},  // the file is open
        {"exit 1", true, false},  // an editor that ended with a fault of its own had the file
        {"exit 0", false, true},  // the editor cannot be started at all
    };
    for (const auto& c : cases) {
        const QString opener = m_dir.file(QStringLiteral("opener.sh"));
        QFile::remove(opener);
        // The marker of the previous case must go, or the wait below would end before this case's
        // opener has run.
        QFile::remove(ended);
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n%2\n").arg(ended, QLatin1String(c.script)).toUtf8());
        // The script has to be closed before it is started: buffered text could be missing, and
        // Linux does not execute a file that is open for writing.
        script.close();
        script.setPermissions(c.executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                           : QFile::ReadOwner | QFile::WriteOwner);
        app().m_texteditor = opener;
        app().SetEditorPaths();

        // Each case gets its own Ui, so messages and viewer handlers do not carry over to the next
        // one.
        WatchingUi ui;
        QStringList shown;
        QString caption;
        if (c.viewer)
            ui.onModal<CDisplayTextFile>([&](CDisplayTextFile& viewer) {
                viewer.OnInitDialog();
                for (int i = 0; i < viewer.lines()->count(); ++i) shown << viewer.lines()->item(i)->text();
                caption = viewer.windowTitle();
                return platform::IDCANCEL;
            });
        // The result tells whether the opener could be started, not whether it showed the file:
        // "exit 3" returns true and still leads to the viewer.
        EXPECT_EQ(OpenInTextEditor(app(), report), c.executable) << c.script;
        // The call does not wait for the opener; the viewer comes once it has ended.
        for (int i = 0; i < 200 && c.executable && !QFileInfo::exists(ended); ++i) QTest::qWait(50);
        // When the viewer is expected, the loop ends as soon as its lines have arrived. Otherwise
        // it runs the full 40 times 25 ms, giving a viewer that should not come a second in which
        // to appear.
        for (int i = 0; i < 40 && (c.viewer ? shown.isEmpty() : true); ++i) QTest::qWait(25);
        if (c.viewer) {
            EXPECT_EQ(shown, (QStringList{QStringLiteral("Check database references"),
                                          QStringLiteral("no fault found")}))
                << c.script;
            EXPECT_EQ(caption, report);
        } else {
            EXPECT_TRUE(shown.isEmpty()) << c.script;
        }
        EXPECT_TRUE(ui.messages().empty()) << c.script;
    }
}

} // namespace
