// Border and river imports and the DXF point lists: the logic on bytes and on a real database, and the
// commands of the projection systems and countries windows that run them.
#include "ReferenceFixture.h"

#include "controls/SelectTxtFile.h"
#include "platform/TextCodec.h"
#include "reference/GeoFiles.h"
#include "reference/TableCountries.h"
#include "reference/TableProjections.h"
#include "support/ScriptedUi.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace {

using referencetest::ReferenceTest;

// The macro has to expand to a string literal, because it is joined with the slash at compile
// time.
QString dataPath(const char* name) {
    return QStringLiteral(ZELMOR_REFERENCE_TEST_DATA "/") + QLatin1String(name);
}

// EXPECT is used since ASSERT cannot leave a function that returns a value. If the file does not
// open, the failure is recorded and the caller gets empty bytes.
QByteArray readAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Decodes before splitting, because the list writers take lines of text and not raw bytes.
QStringList linesOf(const QByteArray& bytes) {
    return platform::splitLines(platform::decodeText(bytes));
}

// Runs the coastline conversion entirely in memory and returns the bytes it wrote. The count is
// optional: a null pointer leaves it out.
QByteArray coastline(const QByteArray& dxf, int* count = nullptr) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    platform::NullProgress progress;
    const reference::PointListResult result = reference::WriteCoastlineList(linesOf(dxf), out, progress);
    if (count) *count = result.count;
    return out.data();
}

// Leading blanks are skipped and reading stops at the first character that does not fit. A text
// with no number in front gives 0, so "SEQEND" reads as group code 0, and 6.9 read as an integer
// is cut to 6 and not rounded to 7.
TEST(GeoFiles, GroupCodesAndNumbersAreReadAsPrefixes) {
    EXPECT_EQ(reference::GroupCode(u"  10"), 10);
    EXPECT_EQ(reference::GroupCode(u"SEQEND"), 0);
    EXPECT_EQ(reference::GroupCode(u" 100x"), 100);
    EXPECT_DOUBLE_EQ(reference::NumberPrefix(u" -1.234abc"), -1.234);
    EXPECT_DOUBLE_EQ(reference::NumberPrefix(u"1e+20"), 1e20);
    EXPECT_DOUBLE_EQ(reference::NumberPrefix(u"x"), 0.0);
    EXPECT_EQ(reference::IntegerPrefix(u"6.9"), 6);
    EXPECT_EQ(reference::IntegerPrefix(u"-17"), -17);
}

// Coordinates are written as whole numbers: 1.4 gives 1, 2.6 gives 3, -3.7 gives -3 and -3.2 gives
// -2, which fits adding a half and cutting towards zero. The index takes six places and a
// coordinate ten after a blank; the 13 digits of the third vertex widen their column instead of
// being cut.
TEST(GeoFiles, AThreeVertexCoastlineIsClosedByItsFirstVertex) {
    int count = 0;
    const QByteArray out =
        coastline("  0\r\nPOLYLINE\r\n  8\r\nCoastline\r\n  0\r\nVERTEX\r\n 10\r\n1.4\r\n 20\r\n2.6\r\n"
                  "  0\r\nVERTEX\r\n 10\r\n-3.7\r\n 20\r\n-3.2\r\n  0\r\nVERTEX\r\n 10\r\n"
                  "1234567890123\r\n 20\r\n5\r\n  0\r\nSEQEND\r\n",
                  &count);
    EXPECT_EQ(out, QByteArray("     1          1          3\r\n"
                              "     2         -3         -2\r\n"
                              "     3 1234567890123          5\r\n"
                              "     4          1          3\r\n"));
    // The closing vertex is counted too, so three vertices give 4.
    EXPECT_EQ(count, 4);
    // Empty input writes no bytes at all. The count still holds 4 from the first call, so the 0
    // shows that it is set for empty input as well.
    EXPECT_EQ(coastline(QByteArray(), &count), QByteArray());
    EXPECT_EQ(count, 0);
}

TEST(GeoFiles, AnR12CoastlineSkipsThePolylinePointsAndNotesLayersAndMarkers) {
    int count = 0;
    const QByteArray out = coastline(readAll(dataPath("coastline_r12.dxf")), &count);
    EXPECT_EQ(out, readAll(dataPath("coastline_r12_coordinates.txt")));
    // The comparison with the stored list already covers the whole output. The searches below name
    // the parts that matter, so they still hold the rules down if the stored list is ever
    // replaced.
    const QString text = QString::fromLatin1(out);
    // Header variables come out as points too, the drawing extents of +-1e20 in full.
    EXPECT_TRUE(text.contains(QStringLiteral("     2 100000000000000000000 100000000000000000000\r\n"
                                             "     3 -100000000000000000000 -100000000000000000000\r\n")));
    // The polyline's own placeholder point (0, 0) is no vertex; the index goes on from the header's.
    EXPECT_TRUE(text.contains(QStringLiteral("    19         10         21\r\n"
                                             "    20         31         -3\r\n"
                                             "    21         -2          5\r\n")));
    // The second polyline starts again at 1 and is closed by its first vertex.
    EXPECT_TRUE(text.contains(QStringLiteral("     1        100        200\r\n")));
    // The second polyline has two vertices, and its third entry repeats the first one, (100, 200).
    EXPECT_TRUE(
        text.contains(QStringLiteral("     2        300        400\r\n     3        100        200\r\n")));
    // Layer names and markers other than the expected ones do not stop the conversion; they are
    // written into the list as notes between the points.
    EXPECT_EQ(text.count(QStringLiteral(" not Coastline: Other\r\n")), 4);
    EXPECT_TRUE(text.contains(QStringLiteral(" not SEQEND: SECTION\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral(" not SEQEND: EOF\r\n")));
}

TEST(GeoFiles, ALayerNameIsNotedInWindows1250) {
    // In Windows-1250 the letter is the single byte F5, which is not valid UTF-8, so the input has
    // to be recognised as Windows-1250. The note is then written in the same encoding, which a
    // Latin-1 or UTF-8 output would fail.
    const QByteArray out = coastline(platform::toWindows1250(u"  8\r\nPartvonal \u0151\r\n"));
    EXPECT_EQ(out, platform::toWindows1250(u" not Coastline: Partvonal \u0151\r\n"));
}

TEST(GeoFiles, LightweightPolylinesOfAHundredVerticesAreListed) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    platform::NullProgress progress;
    const reference::PointListResult result =
        reference::WriteRiverList(linesOf(readAll(dataPath("lwpolylines.dxf"))), out, progress);
    EXPECT_EQ(out.data(), readAll(dataPath("lwpolylines_riveres.txt")));
    // The import further down reads this same list back and finds 120 of the 220 points in
    // interval 2.
    EXPECT_EQ(result.count, 220);
}

// Sets up two projection systems with the same name, UTM 34N, in two countries. An import that
// looked up its system by name could hit the wrong one, so the tests select by rowid and check the
// projection id in the stored rows.
class GeoImports : public ReferenceTest {
protected:
    void SetUp() override {
        ReferenceTest::SetUp();
        exec(QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES (1,'Hungary','HU'),"
                            "(2,'Austria','AT')"));
        exec(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'UTM 34N'),"
                            "(2,2,'UTM 34N')"));
        // Comes after the inserts, since rows added by plain SQL are not in the caches until they
        // are loaded.
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
    }
    // Writes the bytes unchanged, without text mode, so a test decides about line ends and
    // encoding itself. The file is closed when the method returns, which puts its content on disk
    // before an import opens it.
    QString file(const char* name, const QByteArray& bytes) {
        const QString path = m_dir.file(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Joins the columns of a row into one text, in the order of insertion. "2,1,1,150,225" is
    // system 2, piece 1, point 1, at easting 1.50 and northing 2.25, since coordinates are stored
    // in hundredths. A NULL in one column would make the whole text NULL.
    QStringList borderRows() {
        return values(
            QStringLiteral("SELECT projection_id||','||interval_id||','||ident||','||easting||','||northing "
                           "FROM borders ORDER BY rowid"));
    }
    QStringList riverRows() {
        return values(
            QStringLiteral("SELECT projection_id||','||interval_id||','||river_id||','||easting||','||"
                           "northing FROM rivers ORDER BY rowid"));
    }
    // Queues the answer to the next file selection, so it has to come before the command. The
    // caption is compared only when a test passes one.
    void pick(const QString& path, const QString& caption = QString()) {
        m_ui.onModal<CSelectTxtFile>([=](CSelectTxtFile& dlg) {
            if (!caption.isEmpty()) {
                EXPECT_EQ(dlg.m_caption, caption);
            }
            dlg.m_path = path;
            return int(platform::IDOK);
        });
    }
    // Searches column 0, the rowid, because the name UTM 34N fits two rows.
    std::unique_ptr<CTableProjections> projections(const QString& rowid) {
        auto w = openWindow<CTableProjections>();
        w->selectOnly(w->findRow(0, rowid));
        return w;
    }
    // Lines come in pairs of group code and value: 10 announces an easting, 20 a northing and 0 a
    // marker. These are two points, and the marker SEQEND ends the piece.
    static constexpr const char* kPartBorder = "10\n1.5\n20\n2.25\n10\n1.1\n20\n2\n0\nSEQEND\n";
};

// The two points are stored as 150,225 and 110,200. The marker then closes the piece with its
// first point again, as point 3.
TEST_P(GeoImports, TheBorderOfTheSelectedSystemIsInsertedPieceByPiece) {
    auto w = projections(QStringLiteral("2"));
    pick(file("border.txt", kPartBorder),
         QStringLiteral("Select txt file containing border coordinates of Austria"));
    // The count is of the rows stored: two points and the closing one.
    m_ui.expectMessage(QStringLiteral("3 points of coordinates are inserted into database."));
    ASSERT_TRUE(w->runCommand(CTableProjections::ID_BORDER_INSERT));
    EXPECT_EQ(borderRows(), QStringList({"2,1,1,150,225", "2,1,2,110,200", "2,1,3,150,225"}));

    exec(QStringLiteral("DELETE FROM borders"));
    // A marker ends the current piece by repeating its first point. SECTION comes before any point
    // and stores nothing; A closes piece 1; B finds no new point and stores (1, 2) alone as piece
    // 2; C closes piece 3, whose -1.234 is kept as -123. That makes 2, 1 and 2 rows, 5 in all.
    pick(file("pieces.txt", "0\nSECTION\n10\n1\n20\n2\n0\nA\n0\nB\n10\n-1.234\n20\n3\n0\nC\n"));
    m_ui.expectMessage(QStringLiteral("5 points of coordinates are inserted into database."));
    w->runCommand(CTableProjections::ID_BORDER_INSERT);
    EXPECT_EQ(borderRows(), QStringList({"2,1,1,100,200", "2,1,2,100,200", "2,2,1,100,200", "2,3,1,-123,300",
                                         "2,3,2,-123,300"}));
}

// Runs one failure after another in the same window and checks that the table stays empty. The
// last import uses the file that was cancelled and refused before, so it also shows that no
// transaction or lock was left behind.
TEST_P(GeoImports, ACancelledOrFailedImportWritesNothingAndTheNextOneWorks) {
    auto w = projections(QStringLiteral("1"));
    const QString path = file("border.txt", kPartBorder);
    pick(path);
    m_ui.cancelProgressAtStep(3);
    // The file is one unit: the Cancel is said, and nothing of it was kept.
    m_ui.expectMessage(
        QStringLiteral("Cancelled!\n\nNo points of coordinates inserted: the database is as it was before."));
    w->runCommand(CTableProjections::ID_BORDER_INSERT);
    m_ui.verify();
    EXPECT_TRUE(borderRows().isEmpty());

    // Makes the database itself reject inserts into borders. The trigger has to be dropped
    // afterwards, or the good import at the end would be refused too.
    refuse(QStringLiteral("INSERT"), QStringLiteral("borders"));
    pick(path);
    m_ui.expectMessage(QStringLiteral("refused"));
    w->runCommand(CTableProjections::ID_BORDER_INSERT);
    exec(QStringLiteral("DROP TRIGGER refuse_borders_INSERT"));
    EXPECT_TRUE(borderRows().isEmpty());

    // Readable as a number, but 1e12 in hundredths is 1e14, far more than the column's range check
    // lets through.
    pick(file("big.txt", "10\n1e12\n20\n1\n"));
    m_ui.expectMessage(QStringLiteral("out of range"));
    w->runCommand(CTableProjections::ID_BORDER_INSERT);
    EXPECT_TRUE(borderRows().isEmpty());

    // A decimal comma is refused instead of being read as 1 with the rest dropped. The border
    // import is stricter here than NumberPrefix, which stops at the first character that does not
    // fit.
    pick(file("comma.txt", "10\n1,5\n20\n2\n"));
    m_ui.expectMessage(QStringLiteral("comma.txt\n2. line:\n1,5\n'1,5' is not a number"));
    w->runCommand(CTableProjections::ID_BORDER_INSERT);
    // A header line is an error in a border file, whereas the river import skips one and says so.
    pick(file("header.txt", "Easting Northing\n10\n1\n20\n2\n"));
    m_ui.expectMessage(
        QStringLiteral("header.txt\n1. line:\nEasting Northing\n'Easting Northing' is not a number"));
    w->runCommand(CTableProjections::ID_BORDER_INSERT);
    EXPECT_TRUE(borderRows().isEmpty());

    pick(path);
    m_ui.expectMessage(QStringLiteral("3 points of coordinates are inserted into database."));
    w->runCommand(CTableProjections::ID_BORDER_INSERT);
    EXPECT_EQ(borderRows().size(), 3);
}

// The right is looked up when a command runs and not when the window opens: the same window does
// nothing at first and gets as far as its message once m_isRoot is set.
TEST_P(GeoImports, TheImportsNeedTheRootRightAndASelectedRow) {
    m_app->m_isRoot = 0;
    auto w = projections(QStringLiteral("1"));
    // The commands stay enabled without the right, and running them brings up neither a file
    // selection nor a message.
    for (const int id : {CTableProjections::ID_BORDER_INSERT, CTableProjections::ID_BORDER_DXFTOTEXT,
                         CTableProjections::ID_RIVER_INSERT}) {
        EXPECT_TRUE(w->commandAction(id)->isEnabled()) << id;
        w->runCommand(id);
    }
    m_app->m_isRoot = 1;
    w->selectOnly(-1);
    // One message for each of the two commands below. Both stop before a file is asked for, so no
    // pick is queued.
    m_ui.expectMessage(QStringLiteral("No country is selected!"))
        .expectMessage(QStringLiteral("No country is selected!"));
    w->runCommand(CTableProjections::ID_BORDER_INSERT);
    w->runCommand(CTableProjections::ID_RIVER_INSERT);
}

TEST_P(GeoImports, RiversTakeFourColumnsForTheSelectedRowsOwnSystem) {
    auto w = projections(QStringLiteral("2"));
    // Runs of blanks count as one separator and the empty line is skipped. The caption shows the
    // shared name UTM 34N, so it is the leading 2 in the stored rows that proves the right system
    // was used.
    pick(file("rivers.txt", "  1   17  6   2\n\n1 18 6.9 2\n"),
         QStringLiteral("Select text file containing river coordinates of UTM 34N"));
    m_ui.expectMessage(QStringLiteral("2 points of rivers are inserted into database."));
    w->runCommand(CTableProjections::ID_RIVER_INSERT);
    EXPECT_EQ(riverRows(), QStringList({"2,1,17,600,200", "2,1,18,690,200"}));

    // The first line is good and the second lacks a column. The row count stays at 2, so the good
    // line was not kept either.
    pick(file("three.txt", "1 19 7 3\n1 20 8\n"));
    m_ui.expectMessage(QStringLiteral("1 20 8\nNumber of columns 3 instead of 4."));
    w->runCommand(CTableProjections::ID_RIVER_INSERT);
    EXPECT_EQ(riverRows().size(), 2);
}

TEST_P(GeoImports, RiverFilesAreReadLineByLineWhateverTheirLineEndsAndEncoding) {
    // Feeds bytes straight to ImportRivers, without a window. The steps count the lines reported
    // to the progress, which shows how far the reading got before it ended.
    struct Case {
        QByteArray bytes;
        reference::ImportResult::Status status;
        int count;
        QString message;
        QStringList rows;
        int steps;
    };
    const auto imported = reference::ImportResult::Imported;
    const auto failed = reference::ImportResult::Failed;
    // The first case has five lines, ended by CR, CRLF, LF, CRLF and the end of the file; the two
    // empty ones are skipped but still counted as steps. Its literal is split after the byte order
    // mark because the hex escape would otherwise swallow the digit 1. A line of blanks is not
    // empty: it has 0 columns and is refused. In the last case 30000000 becomes 3000000000 in
    // hundredths, which a signed 32-bit integer cannot hold.
    const Case cases[] = {
        {"\xEF\xBB\xBF"
         "1 2 3 4\r5\t 6\t7.9 -8\r\n\n\r\n+9 10 11 12.004",
         imported,
         3,
         QString(),
         {"1,1,2,300,400", "1,5,6,790,-800", "1,9,10,1100,1200"},
         5},
        // Every field is wholly a number, or the file is refused naming its line and the field.
        {"1 2 3 4\n1 a 3 4\n", failed, 0, QStringLiteral("2. line:\n1 a 3 4\n'a' is not a number"), {}, 2},
        {"1 2 3 4\n1 2 6.5012375E+05 -8x\n",
         failed,
         0,
         QStringLiteral("2. line:\n1 2 6.5012375E+05 -8x\n'-8x' is not a number"),
         {},
         2},
        {"99999999999999999999999 1 0 0\n",
         failed,
         0,
         QStringLiteral("1. line:\n99999999999999999999999 1 0 0\n99999999999999999999999 does not fit"),
         {},
         1},
        {"", imported, 0, QString(), {}, 0},
        {"1 2 3 4\n  \t \n1 2 3 4\n",
         failed,
         0,
         QStringLiteral("  \t \nNumber of columns 0 instead of 4."),
         {},
         2},
        {"1 2 3 4 5", failed, 0, QStringLiteral("1 2 3 4 5\nNumber of columns 5 instead of 4."), {}, 1},
        // A line of a file that is not UTF-8 is shown in Windows-1250, one that is in UTF-8.
        {"1 2 3 4\r\n\xF5 2 3\n\xC5\x91",
         failed,
         0,
         QStringLiteral("\u0151 2 3\nNumber of columns 3 instead of 4."),
         {},
         2},
        {"1 2 3 4\r\n\xC5\x91 2 3\n",
         failed,
         0,
         QStringLiteral("\u0151 2 3\nNumber of columns 3 instead of 4."),
         {},
         2},
        {"\n1 2 3 4\n1 2 30000000 4\n",
         failed,
         0,
         QStringLiteral("Line 3: the coordinate 1 2 30000000 4 is out of range."),
         {},
         3},
    };
    for (const Case& c : cases) {
        support::RecordingProgress progress;
        const reference::ImportResult result = reference::ImportRivers(db(), c.bytes, 1, 100, progress);
        EXPECT_EQ(result.status, c.status) << c.bytes.toStdString();
        EXPECT_EQ(result.count, c.count) << c.bytes.toStdString();
        EXPECT_EQ(result.message, c.message) << c.bytes.toStdString();
        EXPECT_EQ(riverRows(), c.rows) << c.bytes.toStdString();
        EXPECT_EQ(progress.steps(), c.steps) << c.bytes.toStdString();
        // The rows are compared as the content of the whole table, so each case has to start with
        // an empty one.
        exec(QStringLiteral("DELETE FROM rivers"));
    }

    // Cancel at the third line leaves nothing behind.
    support::RecordingProgress progress(3);
    // The progress cancels at step 3, when two lines have been read already. The empty table shows
    // that their points were undone and not just that the third was left out.
    const reference::ImportResult result =
        reference::ImportRivers(db(), "1 2 3 4\n1 3 3 4\n1 4 3 4\n", 1, 100, progress);
    EXPECT_EQ(result.status, reference::ImportResult::Cancelled);
    EXPECT_TRUE(riverRows().isEmpty());
}

TEST_P(GeoImports, ARiverFileImportedAgainAsksBeforeItReplacesItsPoints) {
    auto w = projections(QStringLiteral("2"));
    // The first line has four columns like the others, but none of them is a number, so it is
    // taken for a header. The user is told about it before the count, which covers the two data
    // lines.
    pick(file("rivers.txt", "River Point Easting Northing\n1 17 6 2\n1 18 6.5 2\n"));
    m_ui.expectMessage(
        QStringLiteral(": its first line is a header, it was not read:\nRiver Point Easting Northing"));
    m_ui.expectMessage(QStringLiteral("2 points of rivers are inserted into database."));
    w->runCommand(CTableProjections::ID_RIVER_INSERT);
    const QStringList first = {"2,1,17,600,200", "2,1,18,650,200"};
    EXPECT_EQ(riverRows(), first);

    // Point 18 of river 1 is in the database already and point 19 is new, hence 1 of the 2 points
    // in the question.
    const QString again = file("again.txt", "1 18 7 3\n1 19 8 4\n");
    const QString question =
        QStringLiteral("1 of the 2 points of rivers in %1 are already in the database (same river "
                       "and point numbers).\nReplace them?")
            .arg(again);
    pick(again);
    m_ui.expectMessage(question, platform::IDNO);
    w->runCommand(CTableProjections::ID_RIVER_INSERT);
    // No refuses the whole file: point 19 is not added either, although it clashes with nothing.
    EXPECT_EQ(riverRows(), first);

    pick(again);
    m_ui.expectMessage(question, platform::IDYES);
    m_ui.expectMessage(QStringLiteral("2 points of rivers are inserted into database."));
    w->runCommand(CTableProjections::ID_RIVER_INSERT);
    // Point 18 now has the new coordinates in a single row, 17 is untouched and 19 is added. The
    // message counts replaced and new points alike.
    EXPECT_EQ(riverRows(), QStringList({"2,1,17,600,200", "2,1,18,700,300", "2,1,19,800,400"}));
}

// Sends one drawing through the conversion and its output through the import, so the list format
// has to suit both sides.
TEST_P(GeoImports, TheConversionsWriteTheirPointListsAndTheRiverListReadsBack) {
    auto w = projections(QStringLiteral("1"));
    pick(dataPath("lwpolylines.dxf"));
    // The list goes into the test's own directory although the drawing is picked from the test
    // data, so the output does not follow the input's folder.
    const QString riveres = QDir(m_dir.path()).filePath(QStringLiteral("riveres.txt"));
    m_ui.expectMessage(QStringLiteral("220 points of coordinates are listed in ") + riveres +
                       QStringLiteral(" file"));
    w->runCommand(CTableProjections::ID_RIVER_DXFTOTEXT);
    EXPECT_EQ(readAll(riveres), readAll(dataPath("lwpolylines_riveres.txt")));

    pick(riveres);
    m_ui.expectMessage(QStringLiteral("220 points of rivers are inserted into database."));
    w->runCommand(CTableProjections::ID_RIVER_INSERT);
    // 651000.00 and 240001.00 in hundredths. The values stay below the signed 32-bit limit of
    // 2147483647.
    EXPECT_EQ(riverRows().first(), QStringLiteral("1,1,1,65100000,24000100"));
    EXPECT_EQ(value(QStringLiteral("SELECT count() FROM rivers WHERE interval_id=2")), QStringLiteral("120"));

    pick(dataPath("coastline_r12.dxf"));
    // The border command writes to rivers.txt and the command of the countries window to
    // coordinates.txt. Both lists are compared with the same stored file, as both come from the
    // coastline conversion.
    const QString rivers = QDir(m_dir.path()).filePath(QStringLiteral("rivers.txt"));
    m_ui.expectMessage(QStringLiteral(" points of coordinates are listed in ") + rivers);
    w->runCommand(CTableProjections::ID_BORDER_DXFTOTEXT);
    EXPECT_EQ(readAll(rivers), readAll(dataPath("coastline_r12_coordinates.txt")));

    auto countries = openWindow<CTableCountries>();
    pick(dataPath("coastline_r12.dxf"));
    const QString coordinates = QDir(m_dir.path()).filePath(QStringLiteral("coordinates.txt"));
    m_ui.expectMessage(QStringLiteral(" points of coordinates are listed in ") + coordinates);
    countries->runCommand(CTableCountries::ID_GEOGRAPHY_DXFTORIVERS);
    EXPECT_EQ(readAll(coordinates), readAll(dataPath("coastline_r12_coordinates.txt")));
}

TEST_P(GeoImports, AnOutputThatCannotBeCreatedIsSaidAndNothingWritten) {
    // A directory that bears the name of the list makes opening it for writing fail on every
    // platform, without having to change file permissions.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("riveres.txt")));
    auto w = projections(QStringLiteral("1"));
    pick(dataPath("lwpolylines.dxf"));
    // The question about replacing comes up for a directory as well, because the name exists. The
    // Yes leads on to the open error.
    m_ui.expectMessage(QStringLiteral("riveres.txt already exists.\nReplace it?"), platform::IDYES);
    m_ui.expectMessage(QDir(m_dir.path()).filePath(QStringLiteral("riveres.txt")) +
                       QStringLiteral(" file open error!\n"));
    w->runCommand(CTableProjections::ID_RIVER_DXFTOTEXT);
    EXPECT_TRUE(QFileInfo(QDir(m_dir.path()).filePath(QStringLiteral("riveres.txt"))).isDir());
}

TEST_P(GeoImports, APointListThereIsAskedForAndNoOrCancelKeepsIt) {
    const QString coordinates = QDir(m_dir.path()).filePath(QStringLiteral("coordinates.txt"));
    const QByteArray good("1 650000.00 200000.00\r\n");
    {
        // The inner block closes the file, so the old content is on disk before the command looks
        // at it.
        QFile f(coordinates);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(good);
    }
    auto countries = openWindow<CTableCountries>();
    pick(dataPath("coastline_r12.dxf"));
    m_ui.expectMessage(coordinates + QStringLiteral(" already exists.\nReplace it?"), platform::IDNO);
    countries->runCommand(CTableCountries::ID_GEOGRAPHY_DXFTORIVERS);
    // After No the old list is still there byte for byte.
    EXPECT_EQ(readAll(coordinates), good);

    // Cancel in the progress window: the old list stays and nothing is said as listed.
    pick(dataPath("coastline_r12.dxf"));
    m_ui.expectMessage(coordinates + QStringLiteral(" already exists.\nReplace it?"), platform::IDYES);
    m_ui.cancelProgressAtStep(2);
    m_ui.expectMessage(QStringLiteral("Cancelled: nothing was written to ") + coordinates);
    countries->runCommand(CTableCountries::ID_GEOGRAPHY_DXFTORIVERS);
    // The Yes to replacing does not cost the old list: it is given up only by a conversion that
    // runs to its end, and this one was cancelled at step 2.
    EXPECT_EQ(readAll(coordinates), good);
    // Lists hidden files too, so a partial or temporary file whose name begins with coordinates
    // would show up here.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("coordinates*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("coordinates.txt")});
    // Looks through the messages of both runs, the refused one and the cancelled one.
    for (const QString& text : m_ui.messageTexts())
        EXPECT_FALSE(text.contains(QStringLiteral("are listed"))) << text.toStdString();
}

} // namespace

// Covers the GeoImports tests, which need a database. The GeoFiles tests above are plain TESTs,
// work on bytes alone and run once.
INSTANTIATE_ON_BOTH_LIBRARIES(GeoImports);
