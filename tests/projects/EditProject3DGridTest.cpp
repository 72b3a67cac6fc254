// The bin-grid files of the 3D project editor: LIBRI GR and master grid files read and written, and the
// grid converted between the French Lambert zones.
#include "ProjectsFixture.h"

#include "app/Numbers.h"
#include "controls/SelectTxtFile.h"
#include "projects/EditProject3D.h"
#include "projects/GridFiles.h"
#include "projects/ProjectValues.h"
#include "projects/Registration.h"
#include "reference/SelectProjection.h"
#include "support/SystemText.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>

#include <cerrno>
#include <cmath>

using projects::ProjectEditors;
using projects::ProjectFields;
using projectstest::ProjectsTest;

namespace {

// The expected texts are written with bare LF so that they stay readable, and each LF becomes CR
// LF here. The input must not already hold CR LF, because the replacement would turn that into CR
// CR LF and the comparison would fail.
QByteArray crlf(const char* text) {
    return QByteArray(text).replace("\n", "\r\n");
}

// The file without its first line, which holds the database's path and time.
QByteArray withoutFirstLine(const QByteArray& bytes) {
    // Everything after the first LF is kept byte for byte, so the rest of a report is still
    // compared exactly. The marker put in front has its own CR LF, since the real line's ending is
    // dropped with it. Bytes without any LF give an empty array, which can never equal an expected
    // text beginning with the marker.
    const qsizetype end = bytes.indexOf('\n');
    return end < 0 ? QByteArray() : QByteArray("<database line>\r\n") + bytes.mid(end + 1);
}

// Logic ------------------------------------------------------------------------------------------------

TEST(LibriGr, TheWriterWritesThreeFixedLinesWithCrLf) {
    // The inputs carry more digits than the file does, so the rounding shows: angles take six
    // decimals (1.047097551 becomes 1.047098), coordinates two (490325.304 becomes 490325.30) and
    // bin sizes one (25.04 becomes 25.0).
    const projects::GridNumbers grid{1.047097551, 5.75958653138, 490325.304, 409516.296, 25.04, 12.5};
    const QByteArray expected = crlf("LIBRI GR                         AZX1.047098,AZY5.759587\n"
                                     "                                 XOR490325.30,YOR409516.30\n"
                                     "                                 DCDP25.0,DLINE12.5\n");
    EXPECT_EQ(projects::FormatLibriGr(grid), expected);
    QBuffer buffer;
    // The buffer is opened without the Text flag, so the CR LF must come from the writer itself
    // and not from the device's line-end translation.
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(projects::WriteLibriGr(buffer, grid));
    EXPECT_EQ(buffer.data(), expected);
}

TEST(LibriGr, TheReaderTakesTheMarkersInEitherOrderOnTheFirstTwoLines) {
    struct Case {
        const char* file;
        const char* values; // il, xl, easting, northing, il bin, xl bin
    };
    const Case cases[] = {
        // The chooser's own sample.
        {"LIBRI "
         "GR\t\tAZX1.047097551,AZY5.75958653138\n\t\t\tXOR490325.3,YOR409516.3\n\t\t\tDCDP25.0,DLINE25.0",
         "1.047097551|5.75958653138|490325.3|409516.3|25.0|25.0"},
        // AZY before AZX, YOR before XOR, CR LF, blanks around the numbers.
        {"LIBRI GR  AZY5.5 ,AZX 0.5\r\n  YOR409516.3,XOR490325.3\r\n  DCDP25.0,DLINE 12.5 \r\n",
         "0.5|5.5|490325.3|409516.3|25.0|12.5"},
        // A trailing comma after YOR is an empty item, which is dropped.
        {"AZX1,AZY2\nXOR3,YOR4,\nDCDP5,DLINE6\n", "1|2|3|4|5|6"},
        // Two items of the same marker leave the other field unset.
        {"AZX1,AZX2\nXOR3,YOR4\nDCDP5,DLINE6\n", "2|<unset>|3|4|5|6"},
    };
    for (const Case& c : cases) {
        // The reader keeps the values as text: 25.0 comes back as "25.0" and not as 25, so the
        // comparison covers the digits as well as the number.
        const auto read = projects::ReadLibriGr(QByteArray(c.file));
        ASSERT_TRUE(read.ok()) << c.file << " " << read.message().toStdString();
        QStringList values;
        // The pointers stand in the order given beside Case::values. Each points to an optional
        // text, hence the double dereference. An optional left empty is shown as <unset>, which
        // keeps it apart from a field read as an empty text.
        for (const auto* v : {&read->ilAngle, &read->xlAngle, &read->origoEasting, &read->origoNorthing,
                              &read->ilBinSize, &read->xlBinSize})
            values.append(v->has_value() ? **v : QStringLiteral("<unset>"));
        EXPECT_EQ(values.join(QLatin1Char('|')), QString::fromLatin1(c.values)) << c.file;
    }
    EXPECT_EQ(projects::LibriGrDescription(),
              QStringLiteral("File format:\nLIBRI GR\t\tAZX1.047097551,AZY5.75958653138\n\t\t\tXOR490325.3,"
                             "YOR409516.3\n\t\t\tDCDP25.0,DLINE25.0"));
}

TEST(LibriGr, TheReaderRefusesWithTheMessageOfTheFirstFault) {
    struct Case {
        const char* file;
        const char* message;
    };
    // The cases follow the order of the checks: first the number of lines, then the number of
    // items on a line, then the marker in each item. A single closing newline does not count as a
    // line, but a second one makes an empty fourth line. The wording differs by line, "X or Y" for
    // the angles and "X and Y" for the origin, and the message's spelling is matched letter for
    // letter.
    const Case cases[] = {
        {"", "File shoud contain 3 lines, instead of 0"},
        {"AZX1,AZY2\nXOR3,YOR4\nDCDP5,DLINE6\n\n", "File shoud contain 3 lines, instead of 4"},
        {"AZX1,AZY2\nXOR3,YOR4\n", "File shoud contain 3 lines, instead of 2"},
        {"AZX1\nXOR3,YOR4\nDCDP5,DLINE6", "AZX1\nNumber of column is 1, instead of 2"},
        {"AZX1,AZY2\nXOR3,YOR4,Z\nDCDP5,DLINE6", "XOR3,YOR4,Z\nNumber of column is 3, instead of 2"},
        {"AZ1,AZY2\nXOR3,YOR4\nDCDP5,DLINE6", "AZ1\nCan not find X or Y"},
        {"AZX1,AZ2\nXOR3,YOR4\nDCDP5,DLINE6", "AZ2\nCan not find X or Y"},
        {"AZX1,AZY2\nOR3,YOR4\nDCDP5,DLINE6", "OR3\nCan not find X and Y"},
        {"AZX1,AZY2\nXOR3,OR4\nDCDP5,DLINE6", "OR4\nCan not find X and Y"},
        {"AZX1,AZY2\nXOR3,YOR4\nDCD5,DLINE6", "DCD5\nCan not find P"},
        {"AZX1,AZY2\nXOR3,YOR4\nDCDP5,DLIN6", "DLIN6\nCan not find E"},
    };
    for (const Case& c : cases) {
        const auto read = projects::ReadLibriGr(QByteArray(c.file));
        ASSERT_FALSE(read.ok()) << c.file;
        // Only the beginning is compared, so a message may go on after the quoted text. The editor
        // test below compares some of these refusals in full.
        EXPECT_TRUE(read.message().startsWith(QString::fromLatin1(c.message)))
            << read.message().toStdString();
    }
}

TEST(MasterGrid, CornersAreNamedByTheFirstDigitAndCommentsAreSkipped) {
    const QByteArray ordered = "'MG1'\t650000.3\t250000.7\n'MG2'\t650000.3\t251000.7\n"
                               "'MG3'\t652000.3\t250000.7\n'MG4'\t652000.3\t251000.7\n";
    // Only four lines of this text count. "*P2 1 2" is a comment, although its label would name a
    // corner; "short 1" has too few columns; "none 5 6" has three columns but no digit in its
    // label. Columns after the third are ignored, and blanks and tabs separate equally well.
    const QByteArray shuffled = "* master grid\r\n\r\n  P3   652000.3 250000.7 extra columns\r\n"
                                "*P2 1 2\r\nP1\t\t650000.3\t 250000.7\r\n   \r\nP4 652000.3 251000.7\r\n"
                                "P2 650000.3 251000.7\r\nshort 1\r\nnone 5 6\r\n";
    const projects::MasterGridPoints a = projects::ReadMasterGrid(ordered);
    const projects::MasterGridPoints b = projects::ReadMasterGrid(shuffled);
    EXPECT_EQ(a.pointLines, 4);
    EXPECT_EQ(b.pointLines, 4);
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(a.named[c] && b.named[c]) << c;
        EXPECT_EQ(a.corners[c], b.corners[c]) << c;
    }
    // The digit in the label is one more than the index, so P3 is found at corners[2].
    EXPECT_EQ(a.corners[2], (geo::RealPoint{652000.3, 250000.7}));

    // "MG12" names P1; a corner named again is counted again and replaces the first.
    const projects::MasterGridPoints twice =
        projects::ReadMasterGrid("MG12 1 2\nMG1 3 4\nP2 5 6\nP4 7 8\nP4 9 10\n");
    // Five point lines are counted although they name just three different corners: P1 twice, P2
    // once and P4 twice. The count therefore can't prove that the grid is complete, and a caller
    // has to look at named as well.
    EXPECT_EQ(twice.pointLines, 5);
    EXPECT_EQ(twice.corners[0], (geo::RealPoint{3, 4}));
    EXPECT_FALSE(twice.named[2]);
    EXPECT_EQ(projects::ReadMasterGrid("").pointLines, 0);
    // A corner's coordinate is wholly a number or the file is refused with its line.
    EXPECT_EQ(projects::ReadMasterGrid("P1 1 2\nP2 650000,3 251000.7\n").refusal,
              QStringLiteral("2. line:\nP2 650000,3 251000.7\n'650000,3' is not a number"));

    EXPECT_EQ(projects::MasterGridDescription().count(QLatin1Char('\n')), 10);
    EXPECT_TRUE(projects::MasterGridDescription().endsWith(QStringLiteral(
        "P1->P3\nThe above description meets master grid format created by Omega and Circé.")));
}

TEST(MasterGrid, TheWriterWritesFourLabelledTabSeparatedLines) {
    // Coordinates are right-aligned in 14 characters with two decimals, and 12345678901.00 fills
    // that width exactly. The double nearest to -1.005 lies slightly closer to zero than the
    // decimal, so it is written as -1.00 and not as -1.01.
    const std::array<geo::RealPoint, 4> corners = {
        geo::RealPoint{600000.5, 200000.25}, {602500.5, 200000.25}, {-1.005, 0}, {12345678901.0, 2}};
    const QByteArray expected = crlf("'MG1'\t     600000.50\t     200000.25\n"
                                     "'MG2'\t     602500.50\t     200000.25\n"
                                     "'MG3'\t         -1.00\t          0.00\n"
                                     "'MG4'\t12345678901.00\t          2.00\n");
    EXPECT_EQ(projects::FormatMasterGrid(corners), expected);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(projects::WriteMasterGrid(buffer, corners));
    EXPECT_EQ(buffer.data(), expected);
}

TEST(MasterGrid, AnglesRunCounterClockwiseFromEastUpToTheFullCircle) {
    const geo::RealPoint p1{650000.3, 250000.7};
    struct Case {
        geo::RealPoint to;
        const char* angle;
    };
    // The directions are north, south, east, west, south-east and finally the point itself. With
    // no distance between the points the angle is 0, the same as for due east, so an angle alone
    // can't show that two corners coincide.
    const Case cases[] = {{{650000.3, 251000.7}, "1.570796"}, {{650000.3, 249000.7}, "4.712389"},
                          {{651000.3, 250000.7}, "0.000000"}, {{649000.3, 250000.7}, "3.141593"},
                          {{651000.3, 249000.7}, "5.497787"}, {{650000.3, 250000.7}, "0.000000"}};
    for (const Case& c : cases)
        EXPECT_EQ(QString::asprintf("%f", projects::GridAngle(p1, c.to)), QString::fromLatin1(c.angle));
    // The constant, not the exact full circle, is added.
    EXPECT_DOUBLE_EQ(projects::GridAngle({0, 0}, {1, -1}), std::atan2(-1.0, 1.0) + 6.283185307);
}

TEST(MasterGrid, CornersAndNamesComeFromTheRangesAndTheProject) {
    // The arguments are the lowest and highest inline, then the lowest and highest xline. The
    // corners are offsets from the lowest pair: 50 - 10 = 40 inlines and 120 - 20 = 100 xlines.
    // From P1 to P2 the xline number grows along one inline, and from P1 to P3 the inline number
    // grows.
    const auto corners = projects::GridCorners(QStringLiteral("10"), QStringLiteral("50"),
                                               QStringLiteral("20"), QStringLiteral("120"));
    EXPECT_EQ(corners[0].inline_, 0);
    EXPECT_EQ(corners[0].xline, 0);
    EXPECT_EQ(corners[1].inline_, 0);
    EXPECT_EQ(corners[1].xline, 100);
    EXPECT_EQ(corners[2].inline_, 40);
    EXPECT_EQ(corners[2].xline, 0);
    EXPECT_EQ(corners[3].inline_, 40);
    EXPECT_EQ(corners[3].xline, 100);
    // Empty ranges count as 0, so all four corners fall together. That is the state of a project
    // without a poligon, which the editor tests below expect to be refused.
    const auto none = projects::GridCorners(QString(), QString(), QString(), QString());
    EXPECT_EQ(none[3].inline_, 0);
    EXPECT_EQ(none[3].xline, 0);

    // A slash or backslash in a project name would be taken as a directory separator, so each
    // becomes an underscore. The last part of a report's name is the time handed in, which keeps
    // reports written at different seconds apart.
    EXPECT_EQ(projects::ConversionReportName(QStringLiteral("A/B"), QStringLiteral("L2E"), 1700000000),
              QStringLiteral("A_B mastergrid_L2E_1700000000"));
    EXPECT_EQ(projects::LibriGrFileName(QStringLiteral("A/B\\C")), QStringLiteral("A_B_C_LIBRI_GR.lgr"));
    EXPECT_EQ(projects::MasterGridFileName(QStringLiteral("A/B")), QStringLiteral("A_B_master_grid.txt"));
    // Index 1 is labelled MG2. After the source coordinates come a constant 0, the inline offset
    // 0, the xline offset 100 and the target coordinates. This line ends in a bare LF, whereas the
    // report on disk, compared further down, has CR LF.
    EXPECT_EQ(projects::FormatConversionLine(1, {602500.5, 200000.25}, {0, 100}, {602500.5, 2200000.25}),
              QStringLiteral("'MG2'\t     602500.50\t     200000.25\t0\t       0\t     100 \t     602500.50\t"
                             "    2200000.25\n"));
    // Text that is no number counts as zero, just like a fraction below one in size. An origin
    // coordinate that was never filled in and one of 0.9 are thus treated alike, as the test of
    // the undefined origin shows.
    for (const char* zero : {"", "0.9", "-0.9", "abc", " 0", "nan"})
        EXPECT_TRUE(projects::IntegerPartIsZero(QString::fromLatin1(zero))) << zero;
    for (const char* set : {"1", "-1.5", " 490325.3", "1e5"})
        EXPECT_FALSE(projects::IntegerPartIsZero(QString::fromLatin1(set))) << set;
}

// The editor ------------------------------------------------------------------------------------------

// Project Zala (3) in the zone L2 of Hungary, whose projection systems are EOV and the five Lambert
// zones; its poligon spans inlines 10 to 50 and xlines 20 to 120. Hajdú (4) lies in Austria, whose only
// Lambert zone is L2; Somogy 3D (11) is in L2 without a poligon.
class EditProject3DGridTest : public ProjectsTest {
protected:
    void SetUp() override {
        ProjectsTest::SetUp();
        // A fatal failure in the base set-up leaves only that function, so it has to be asked for
        // here. Without the return the statements below would run on a database that may not have
        // been prepared.
        if (HasFatalFailure()) return;
        // Rows 21 to 25 follow the order L1, L2, L2E, L3, L4, which is also the zone numbering of
        // the projection dialog. Later tests rely on this and compute a projection's id as 21 plus
        // the zone number. Row 26 is the single zone of the other country.
        exec(QStringLiteral(
            "INSERT INTO projections (xid,country_id,projection) VALUES (21,1,'L1'),(22,1,'L2'),"
            "(23,1,'L2E'),(24,1,'L3'),(25,1,'L4'),(26,2,'L2')"));
        exec(QStringLiteral("UPDATE projects SET projection_id=22 WHERE rowid IN (3,11)"));
        exec(QStringLiteral("UPDATE projects SET projection_id=26 WHERE rowid=4"));
        // The grid row holds whole numbers: coordinates and bin sizes in centimetres and angles in
        // millionths of a radian. 60000050 is thus an easting of 600000.50 m, 1570796 an angle of
        // 1.570796 and 2500 a bin of 25.00 m.
        exec(QStringLiteral("UPDATE grids3d SET origoeast=60000050, origonorth=20000025, il_easting=0, "
                            "xl_easting=1570796, il_binsize=2500, xl_binsize=1250, projection_id=22 WHERE "
                            "project_id=3"));
        // The ring is closed by repeating its first point at the end.
        exec(QStringLiteral("INSERT INTO poligons3d (project_id,inline,xline) VALUES (3,10,20),(3,10,120),"
                            "(3,50,120),(3,50,20),(3,10,20)"));
        // The lookup caches are loaded after the inserts, since a cache filled earlier would not
        // know projections 21 to 26.
        ASSERT_EQ(app().LoadLookupCaches(), 1);
    }
    // Editors and windows are reset before the base fixture is torn down, because they were built
    // on the app() that comes from it.
    void TearDown() override {
        ProjectEditors::reset();
        app::Windows::reset();
        ProjectsTest::TearDown();
    }

    QString q(const QString& sql) { return projectstest::dump(db(), sql); }
    // The stored grid as one text, in the column order of the SELECT: bins, area, origin, the two
    // angles, the two bin sizes and the projection. An empty column shows as nothing between two
    // bars. Most tests compare this whole text, so an unintended change in any of these columns is
    // caught.
    QString grid(int project = 3) {
        return q(QStringLiteral("SELECT numberofbins, nkm, origoeast, origonorth, il_easting, xl_easting, "
                                "il_binsize, xl_binsize, projection_id FROM grids3d WHERE project_id=%1")
                     .arg(project));
    }

    // The fields come through the projects window, as they would for a user, and not straight from
    // the table. The row is found by the text of its rowid cell; a rowid that isn't listed gives
    // default fields without any failure here, which then shows up later in the test.
    ProjectFields fieldsOf(const char* rowid) {
        auto window = openWindow();
        ProjectFields f;
        for (int r = 0; r < window->list()->GetItemCount(); ++r)
            if (window->list()->GetCellText(r, projects::PC_ROWID) == QLatin1String(rowid))
                f = window->LoadRowFields(r);
        return f;
    }
    // The fields have to be set before OnInitDialog, which prepares the dialog from them. The
    // dialog is not run modally: the tests call its commands directly and read the outcome from
    // its members, controls and result.
    std::unique_ptr<CEditProject3D> openEditor(const char* rowid = "3") {
        auto dlg = std::make_unique<CEditProject3D>(app());
        dlg->setFields(fieldsOf(rowid));
        dlg->OnInitDialog();
        return dlg;
    }
    // This changes the control and leaves the member behind it alone. The two differ until
    // UpdateData(true) or a command that reads the edits first, and some tests use that gap to
    // learn which of the two a command takes. The id must name a line edit.
    static void setEdit(CEditProject3D& dlg, int id, const QString& text) {
        qobject_cast<QLineEdit*>(dlg.control(id))->setText(text);
    }
    // The six grid members, joined by '|'.
    static QString members(const CEditProject3D& d) {
        return QStringList({d.m_ilAngle, d.m_xlAngle, d.m_origoEasting, d.m_origoNorthing, d.m_ilBinSize,
                            d.m_xlBinSize})
            .join(QLatin1Char('|'));
    }
    // The controls are listed in the same order as in members(), so the two texts can be compared
    // directly to check that what is shown agrees with what is held.
    static QString edits(const CEditProject3D& d) {
        QStringList texts;
        for (const int id : {CEditProject3D::IDC_IL_ANGLE, CEditProject3D::IDC_XL_ANGLE,
                             CEditProject3D::IDC_ORIGO_EASTING, CEditProject3D::IDC_ORIGO_NORTHING,
                             CEditProject3D::IDC_IL_BINSIZE, CEditProject3D::IDC_XL_BINSIZE})
            texts.append(d.controlText(id));
        return texts.join(QLatin1Char('|'));
    }

    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    // An existing file of the same name is replaced, which lets the loops reuse one name. The
    // QFile closes when it leaves scope, so the bytes are on disk before the command under test
    // opens the returned path.
    QString writeFile(const char* name, const QByteArray& bytes) {
        QFile file(path(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // The arguments of all programs started so far, in the order of starting. The files created by
    // the commands appear here because they are handed to a viewer; which program it was is not
    // looked at.
    QStringList shownFiles() const {
        QStringList shown;
        for (const auto& [program, arguments] : m_ui.startedPrograms())
            shown += arguments;
        return shown;
    }
    // QDir sorts by name by default, so the result can be compared with a fixed list. The database
    // main.db lives in the same directory and is therefore in each full listing.
    QStringList files() const {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // Prepares the answer to a file chooser that a later command opens, so it has to be called
    // before RunCommand. The handler runs after this function has returned, which is why it
    // captures by value: references to the parameters would dangle by then. The checks inside also
    // cover what the command passed to the chooser.
    void answerFile(const QString& file, const QString& caption, const QString& extension) {
        m_ui.onModal<CSelectTxtFile>([=](CSelectTxtFile& d) {
            EXPECT_EQ(d.m_caption, caption);
            EXPECT_EQ(d.m_extension, extension);
            EXPECT_EQ(d.m_description, extension == QStringLiteral("lgr")
                                           ? projects::LibriGrDescription()
                                           : projects::MasterGridDescription());
            d.m_path = file;
            return int(platform::IDOK);
        });
    }
    void answerLibriGr(const QString& file) {
        answerFile(file, QStringLiteral("Select *.lgr text file containing grid for project Zala"),
                   QStringLiteral("lgr"));
    }
    void answerMasterGrid(const QString& file) {
        answerFile(file, QStringLiteral("Select master grid file for Zala 3D project!"),
                   QStringLiteral("txt"));
    }
    // Zones are numbered 0 to 4 for L1, L2, L2E, L3 and L4. The source name and number are what
    // the editor must hand to the dialog; the target is what the user is taken to pick.
    void answerZone(const char* source, int sourceZone, int target) {
        m_ui.onModal<CSelectProjection>([=](CSelectProjection& d) {
            EXPECT_EQ(d.m_inputProjection, QString::fromLatin1(source));
            EXPECT_EQ(d.m_inputZone, sourceZone);
            d.m_outputZone = target;
            return int(platform::IDOK);
        });
    }
};

TEST_P(EditProject3DGridTest, ACreatedLibriGrFileIsReadBackToTheWrittenPrecision) {
    auto dlg = openEditor();
    // The chooser's sample first.
    answerLibriGr(writeFile("sample.lgr", projects::LibriGrDescription().mid(13).toLatin1()));
    m_ui.expectMessage(QStringLiteral("Grid is read."));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_LIBRI_GR));
    EXPECT_EQ(m_ui.messages().back().flags, unsigned(platform::MB_ICONINFORMATION));
    EXPECT_EQ(members(*dlg), QStringLiteral("1.047097551|5.75958653138|490325.3|409516.3|25.0|25.0"));
    EXPECT_EQ(edits(*dlg), members(*dlg));
    EXPECT_EQ(dlg->m_gridDefined, 1);
    // The two angles differ by 4.712489 radians, which is 270.0057 degrees; less half a turn, this
    // is the 90.0057 shown.
    EXPECT_EQ(dlg->controlText(CEditProject3D::IDC_ANGLE_CHECK), QStringLiteral("90.0057"));
    // The area is not computed again by this command.
    EXPECT_EQ(grid(), QStringLiteral("90000|120|49032530|40951630|1047098|5759587|2500|2500|22"));

    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_CREATE_LIBRI_GR));
    const QString written = path(QStringLiteral("Zala_LIBRI_GR.lgr"));
    EXPECT_EQ(projectstest::fileBytes(written),
              crlf("LIBRI GR                         AZX1.047098,AZY5.759587\n"
                   "                                 XOR490325.30,YOR409516.30\n"
                   "                                 DCDP25.0,DLINE25.0\n"));
    EXPECT_EQ(shownFiles(), QStringList({written}));

    // The easting is changed first, so the second read has to bring the value back and can't pass
    // merely because nothing happened.
    setEdit(*dlg, CEditProject3D::IDC_ORIGO_EASTING, QStringLiteral("1"));
    dlg->UpdateData(true);
    answerLibriGr(written);
    m_ui.expectMessage(QStringLiteral("Grid is read."));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_LIBRI_GR));
    // The fields now hold the file's rounded texts, such as 1.047098 in place of 1.047097551. The
    // stored row is the same as before, because its units are no finer than the decimals written.
    EXPECT_EQ(members(*dlg), QStringLiteral("1.047098|5.759587|490325.30|409516.30|25.0|25.0"));
    EXPECT_EQ(grid(), QStringLiteral("90000|120|49032530|40951630|1047098|5759587|2500|2500|22"));
}

TEST_P(EditProject3DGridTest, ARefusedLibriGrFileChangesNoFieldAndAFailedStoreIsNotReportedAsRead) {
    auto dlg = openEditor();
    const QString before = grid();
    const QString shown = members(*dlg);
    const std::pair<const char*, const char*> refused[] = {
        {"AZX1,AZY2\nXOR3,YOR4\nDCDP5,DLINE6\n\n", "File shoud contain 3 lines, instead of 4"},
        {"AZX1,AZY2\nXOR3,YOR4,YOR5\nDCDP5,DLINE6\n", "XOR3,YOR4,YOR5\nNumber of column is 3, instead of 2"},
        {"AZX1,AZY2\nXOR3,YOR4\nDCDP5,DLIN6\n", "DLIN6\nCan not find E"},
    };
    // After each refusal the members, the controls and the stored row must all be as before. A
    // file whose last line is wrong must therefore not leave the values of its first lines behind.
    for (const auto& [file, message] : refused) {
        answerLibriGr(writeFile("bad.lgr", file));
        m_ui.expectMessage(QString::fromLatin1(message));
        EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_LIBRI_GR));
        EXPECT_EQ(m_ui.messages().back().text, QString::fromLatin1(message));
        EXPECT_EQ(members(*dlg), shown);
        EXPECT_EQ(edits(*dlg), shown);
        EXPECT_EQ(grid(), before);
    }
    // A trailing comma is accepted.
    answerLibriGr(writeFile("comma.lgr", "AZX0.5,AZY2.070796\nXOR3,YOR4,\nDCDP5,DLINE6\n"));
    m_ui.expectMessage(QStringLiteral("Grid is read."));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_LIBRI_GR));
    // The values are scaled to the row's units: an easting of 3 m becomes 300, the angle 0.5
    // becomes 500000 and a bin of 5 m becomes 500.
    EXPECT_EQ(grid(), QStringLiteral("90000|120|300|400|500000|2070796|500|600|22"));

    // A value the grid row cannot hold: only the error is shown.
    answerLibriGr(writeFile("far.lgr", "AZX0.5,AZY2\nXOR99999999999,YOR4\nDCDP5,DLINE6\n"));
    const QString tooFar = QStringLiteral(
        "origo easting coordinates: 99999999999 does not fit: times 100 it must lie between -2147483648 and "
        "2147483647, the grid is not stored!");
    m_ui.expectMessage(tooFar);
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_LIBRI_GR));
    EXPECT_EQ(m_ui.messages().back().text, tooFar);
    EXPECT_EQ(grid(), QStringLiteral("90000|120|300|400|500000|2070796|500|600|22"));

    // Cancel reads nothing; a file that went away is named.
    m_ui.onModal<CSelectTxtFile>([](CSelectTxtFile&) { return int(platform::IDCANCEL); });
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_LIBRI_GR));
    answerLibriGr(path(QStringLiteral("gone.lgr")));
    m_ui.expectMessage(QStringLiteral("gone.lgr file open error!"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_LIBRI_GR));
}

TEST_P(EditProject3DGridTest, AMasterGridInAnyOrderGivesTheOriginAndDirectionsAndTheArea) {
    const QByteArray shuffled = "* corners of Zala\r\n'MG3'\t652000.3\t250000.7\r\n\r\n"
                                "'MG1'\t650000.3\t250000.7\r\n* P4 next\r\n'MG4' 652000.3 251000.7 9 9\r\n"
                                "'MG2'   650000.3   251000.7\r\n";
    auto dlg = openEditor();
    answerMasterGrid(writeFile("shuffled.txt", shuffled));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_MASTER_GRID));
    // P2 lies due north of P1, which gives the inline angle 1.570796, and P3 lies due east, which
    // gives the xline angle 0. The origin is P1, written with one decimal in 12 characters. A
    // master grid file carries no bin sizes, so 25.00 and 12.50 stay as they were.
    EXPECT_EQ(members(*dlg), QStringLiteral("1.570796|0.000000|    650000.3|    250000.7|25.00|12.50"));
    EXPECT_EQ(edits(*dlg), members(*dlg));
    // The poligon of 40 by 100 bins of 25 m by 12.5 m.
    EXPECT_EQ(grid(), QStringLiteral("4000|1|65000030|25000070|1570796|0|2500|1250|22"));
    EXPECT_EQ(dlg->controlText(CEditProject3D::IDC_BINS), QStringLiteral("4000"));
    EXPECT_EQ(dlg->controlText(CEditProject3D::IDC_ANGLE_CHECK), QStringLiteral("90.0000"));

    auto ordered = openEditor();
    answerMasterGrid(writeFile("ordered.txt", "'MG1'\t650000.3\t250000.7\n'MG2'\t650000.3\t251000.7\n"
                                              "'MG3'\t652000.3\t250000.7\n'MG4'\t652000.3\t251000.7\n"));
    EXPECT_TRUE(ordered->RunCommand(CEditProject3D::ID_READ_MASTER_GRID));
    EXPECT_EQ(members(*ordered), members(*dlg));

    // P2 due south of P1.
    answerMasterGrid(writeFile("south.txt", "P1 650000.3 250000.7\nP2 650000.3 249000.7\n"
                                            "P3 652000.3 250000.7\nP4 652000.3 249000.7\n"));
    EXPECT_TRUE(ordered->RunCommand(CEditProject3D::ID_READ_MASTER_GRID));
    // P2 now lies below P1, and atan2 gives a negative angle that the full circle brings to
    // 4.712389. The stored angle is therefore never the negative one.
    EXPECT_EQ(ordered->m_ilAngle, QStringLiteral("4.712389"));
    EXPECT_EQ(grid(), QStringLiteral("4000|1|65000030|25000070|4712389|0|2500|1250|22"));
}

TEST_P(EditProject3DGridTest, AMasterGridOfTheWrongCornersIsRefused) {
    auto dlg = openEditor();
    const QString before = grid();
    const QString shown = members(*dlg);
    // The number of point lines is judged before the names. The first file names all four corners
    // and is still refused for its fifth line. The last two have exactly four lines, but a
    // repeated corner takes the place of a missing one, and that missing corner is named.
    const std::pair<const char*, const char*> refused[] = {
        {"P1 1 2\nP2 3 4\nP3 5 6\nP4 7 8\nP4 9 10\n", "Could not read 4 coordinate-pairs, only 5"},
        {"", "Could not read 4 coordinate-pairs, only 0"},
        {"P1 1 2\nP1 3 4\nP2 5 6\nP4 7 8\n", "P3 is not defined in the master grid file!"},
        {"MG12 1 2\nP3 3 4\nP3 5 6\nP4 7 8\n", "P2 is not defined in the master grid file!"},
    };
    for (const auto& [file, message] : refused) {
        answerMasterGrid(writeFile("bad.txt", file));
        m_ui.expectMessage(QString::fromLatin1(message));
        EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_MASTER_GRID));
        EXPECT_EQ(m_ui.messages().back().text, QString::fromLatin1(message));
        EXPECT_EQ(members(*dlg), shown);
        EXPECT_EQ(grid(), before);
    }
}

TEST_P(EditProject3DGridTest, AMasterGridGivingNoDirectionIsRefusedAndTheGridStays) {
    auto dlg = openEditor();
    const QString before = grid();
    const QString shown = members(*dlg);
    // The end shared by all three messages; %1 takes the direction that can't be found, inline for
    // P2 and xline for P3.
    const char* tail = ": no %1 direction follows, the master grid can not be read!";
    const std::pair<const char*, QString> refused[] = {
        // P2 at P1.
        {"P1 650000.3 250000.7\nP2 650000.3 250000.7\nP3 652000.3 250000.7\nP4 652000.3 251000.7\n",
         QStringLiteral("P2 is the same point as P1") +
             QString::fromLatin1(tail).arg(QLatin1String("inline"))},
        // As written for a poligon of a single inline: MG3 = MG1 and MG4 = MG2.
        {"'MG1'\t     600000.50\t     200000.25\r\n'MG2'\t     602500.50\t     200000.25\r\n"
         "'MG3'\t     600000.50\t     200000.25\r\n'MG4'\t     602500.50\t     200000.25\r\n",
         QStringLiteral("P3 is the same point as P1") +
             QString::fromLatin1(tail).arg(QLatin1String("xline"))},
        // Nearer than an in-line bin of 25 m.
        {"P1 650000.3 250000.7\nP2 650010.3 250000.7\nP3 650000.3 251000.7\nP4 1 1\n",
         QStringLiteral("P2 lies 10.00 m from P1, nearer than a bin of 25.00 m") +
             QString::fromLatin1(tail).arg(QLatin1String("inline"))},
    };
    for (const auto& [file, message] : refused) {
        SCOPED_TRACE(file);
        const QString name = writeFile("flat.txt", file);
        answerMasterGrid(name);
        // These refusals begin with the file's path, unlike those about the number and names of
        // the corners.
        m_ui.expectMessage(name + QLatin1Char('\n') + message);
        EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_MASTER_GRID));
        m_ui.verify();
        EXPECT_EQ(m_ui.messages().back().text, name + QLatin1Char('\n') + message);
        EXPECT_EQ(members(*dlg), shown);
        EXPECT_EQ(edits(*dlg), shown);
        EXPECT_EQ(grid(), before);
    }
    // One xline bin of 12.5 m, its centimetres rounded, still gives the direction.
    answerMasterGrid(writeFile("one.txt", "P1 650000.3 250000.7\nP2 650000.3 251000.7\n"
                                          "P3 650012.79 250000.7\nP4 1 1\n"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_MASTER_GRID));
    // P4 at 1, 1 lies nowhere near this grid, and the result is still right: the fourth corner
    // must be present but takes no part in the origin or the directions.
    EXPECT_EQ(members(*dlg), QStringLiteral("1.570796|0.000000|    650000.3|    250000.7|25.00|12.50"));
}

TEST_P(EditProject3DGridTest, NoMasterGridIsCreatedOrConvertedFromCornersThatGiveNoDirection) {
    // Zala's ranges on bins of 0 m: every corner is the origin.
    auto zala = openEditor();
    // P3 is 40 inlines away from P1, each as wide as the xline bin size, so a width of 0 puts it
    // on P1. P2 keeps its distance of 100 times 25 m, which is why the message speaks of P3 and
    // the xline direction.
    zala->m_xlBinSize = QStringLiteral("0");
    const QString zalaGrid = grid();
    m_ui.expectMessage(QStringLiteral(
        "P3 is the same point as P1: no xline direction follows, the master grid can not be created!"));
    EXPECT_TRUE(zala->RunCommand(CEditProject3D::ID_CREATE_MASTER_GRID));
    // Asked before the zone, so nothing is converted either.
    m_ui.expectMessage(QStringLiteral(
        "P3 is the same point as P1: no xline direction follows, the master grid can not be converted!"));
    EXPECT_TRUE(zala->RunCommand(CEditProject3D::ID_CONVERT_MASTER_GRID));
    // Bins of a centimetre vanish in the file's rounding.
    zala->m_xlBinSize = QStringLiteral("0.0001");
    m_ui.expectMessage(QStringLiteral(
        "P3 is the same point as P1: no xline direction follows, the master grid can not be created!"));
    EXPECT_TRUE(zala->RunCommand(CEditProject3D::ID_CREATE_MASTER_GRID));
    EXPECT_EQ(files(), QStringList({"main.db"}));
    EXPECT_EQ(grid(), zalaGrid);
    EXPECT_TRUE(m_ui.startedPrograms().empty());
}

// Reference values from PROJ 9.1.1 (zones L1, L2, L2E, L3, L4 are EPSG 27561, 27562, 27572, 27563, 27564),
// one line per case:
//   echo "X Y" | cs2cs -f %.4f EPSG:<from> EPSG:<to>
struct ZoneCase {
    // The coordinates are texts because they go into the editor's text members as they stand; the
    // expected values are numbers because they are compared within a tolerance.
    const char* from;
    const char* to;
    const char* x;
    const char* y;
    double expectedX;
    double expectedY;
};
// All twenty ordered pairs of the five zones. The order matters at the end: the test stores the
// editor after the last row, so L4 to L3 decides the origin and projection it expects in the
// database. Between L2 and L2E the northing differs by exactly 2000000 m and the easting not at
// all.
const ZoneCase kZoneCases[] = {
    {"L1", "L2", "650000.25", "250000.75", 650075.6407, 550353.8904},
    {"L1", "L2E", "650000.25", "250000.75", 650075.6407, 2550353.8904},
    {"L1", "L3", "650000.25", "250000.75", 650268.9268, 851364.3271},
    {"L1", "L4", "650000.25", "250000.75", 50721.1975, 1053812.7600},
    {"L2", "L1", "600000.5", "200000.25", 600000.5005, -100293.6129},
    {"L2", "L2E", "600000.5", "200000.25", 600000.5000, 2200000.2500},
    {"L2", "L3", "600000.5", "200000.25", 600000.5006, 500152.4234},
    {"L2", "L4", "600000.5", "200000.25", 234.8597, 701447.7290},
    {"L2E", "L1", "620000.75", "2250000.5", 620015.2923, -50246.5185},
    {"L2E", "L2", "620000.75", "2250000.5", 620000.7500, 250000.5000},
    {"L2E", "L3", "620000.75", "2250000.5", 620030.8541, 550216.8953},
    {"L2E", "L4", "620000.75", "2250000.5", 20316.8523, 751633.0217},
    {"L3", "L1", "700000.25", "150000.5", 700500.0322, -451250.6051},
    {"L3", "L2", "700000.25", "150000.5", 700145.3202, -150176.6377},
    {"L3", "L2E", "700000.25", "150000.5", 700145.3202, 1849823.3623},
    {"L3", "L4", "700000.25", "150000.5", 100271.8651, 350805.0989},
    {"L4", "L1", "570000.5", "180000.25", 1174334.6021, -620147.1283},
    {"L4", "L2", "570000.5", "180000.25", 1171629.4460, -319427.5552},
    {"L4", "L2E", "570000.5", "180000.25", 1171629.4460, 1680572.4448},
    {"L4", "L3", "570000.5", "180000.25", 1170087.4908, -20000.5191},
};

TEST_P(EditProject3DGridTest, ConvertingTheOriginAgreesWithProjForEveryZonePair) {
    auto dlg = openEditor();
    const QString before = grid();
    const QStringList zones = {"L1", "L2", "L2E", "L3", "L4"};
    for (const ZoneCase& c : kZoneCases) {
        // The position in this list serves twice, as the zone number in the dialog and, added to
        // 21, as the rowid of the projection.
        const int source = int(zones.indexOf(QString::fromLatin1(c.from)));
        const int target = int(zones.indexOf(QString::fromLatin1(c.to)));
        // The previous pass left the editor in its target zone, so the source zone and origin are
        // set anew for each case.
        dlg->SelectProjection(QString::fromLatin1(c.from), QString::number(21 + source));
        dlg->m_origoEasting = QString::fromLatin1(c.x);
        dlg->m_origoNorthing = QString::fromLatin1(c.y);
        answerZone(c.from, source, target);
        EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_CONVERT_ORIGO));
        // The member has two decimals and the reference four, so rounding alone can make a
        // difference of 0.005 m. The tolerance of 0.02 m leaves some room beyond that.
        EXPECT_NEAR(app::LeadingNumber(dlg->m_origoEasting), c.expectedX, 0.02) << c.from << "->" << c.to;
        EXPECT_NEAR(app::LeadingNumber(dlg->m_origoNorthing), c.expectedY, 0.02) << c.from << "->" << c.to;
        EXPECT_EQ(dlg->m_origoEasting, QString::asprintf("%.2f", app::LeadingNumber(dlg->m_origoEasting)));
        EXPECT_EQ(dlg->controlText(CEditProject3D::IDC_ORIGO_EASTING), dlg->m_origoEasting);
        // The project and its grid take the target zone of the country.
        EXPECT_EQ(dlg->m_projectionName, QString::fromLatin1(c.to));
        EXPECT_EQ(dlg->m_projectionId, QString::number(21 + target));
        EXPECT_EQ(dlg->projectionCombo()->currentText(), QString::fromLatin1(c.to));
    }
    // The origin alone changes; OK stores it.
    EXPECT_EQ(dlg->m_ilAngle, QStringLiteral("0.000000"));
    EXPECT_EQ(grid(), before);
    dlg->OnOkButton();
    EXPECT_EQ(dlg->result(), int(platform::IDOK));
    // The bins and the area keep their old values, and the projection becomes 24, which is 21 plus
    // zone 3. Until OK is pressed the row is untouched, as the comparison before it shows.
    EXPECT_EQ(grid(), QStringLiteral("90000|120|117008749|-2000051|0|1570796|2500|1250|24"));
    const ProjectFields handedBack = dlg->fields(fieldsOf("3"));
    EXPECT_EQ(handedBack.projectionName, QStringLiteral("L3"));
    EXPECT_EQ(handedBack.projectionId, QStringLiteral("24"));
}

TEST_P(EditProject3DGridTest, ConvertingTheMasterGridWritesTheReportAndStoresTheGridInTheTargetZone) {
    auto dlg = openEditor();
    answerZone("L2", 1, 2);
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_CONVERT_MASTER_GRID));
    const QStringList reports = QDir(m_dir.path()).entryList({QStringLiteral("Zala mastergrid_L2E_*")});
    ASSERT_EQ(reports.size(), 1);
    const QByteArray bytes = projectstest::fileBytes(path(reports.front()));
    // Two empty lines follow the database line, then one line for each corner. P2 lies 100 bins of
    // 25 m, or 2500 m, to the east and P3 40 bins of 12.5 m, or 500 m, to the north. From L2 to
    // L2E each northing grows by 2000000 m.
    EXPECT_EQ(withoutFirstLine(bytes), QByteArray("<database line>\r\n\r\n\r\n") +
                                           crlf("'MG1'\t     600000.50\t     200000.25\t0\t       0\t       "
                                                "0 \t     600000.50\t    2200000.25\n"
                                                "'MG2'\t     602500.50\t     200000.25\t0\t       0\t     "
                                                "100 \t     602500.50\t    2200000.25\n"
                                                "'MG3'\t     600000.50\t     200500.25\t0\t      40\t       "
                                                "0 \t     600000.50\t    2200500.25\n"
                                                "'MG4'\t     602500.50\t     200500.25\t0\t      40\t     "
                                                "100 \t     602500.50\t    2200500.25\n"));
    // The name must end in a time in seconds. Text that is no number converts to 0 and would fail
    // the comparison too.
    EXPECT_TRUE(reports.front().mid(QStringLiteral("Zala mastergrid_L2E_").size()).toLongLong() > 1700000000);
    EXPECT_EQ(shownFiles(), QStringList({path(reports.front())}));
    EXPECT_EQ(members(*dlg), QStringLiteral("0.000000|1.570796|600000.50|2200000.25|25.00|12.50"));
    // No OK has been pressed: this command stores the origin, angles, area and target projection
    // itself. The project's own row still names L2, which is why the grid is put back before the
    // second conversion below.
    EXPECT_EQ(grid(), QStringLiteral("4000|1|60000050|220000025|0|1570796|2500|1250|23"));
    EXPECT_EQ(dlg->m_projectionName, QStringLiteral("L2E"));
    EXPECT_EQ(dlg->m_gridDefined, 1);
    EXPECT_EQ(dlg->fields(fieldsOf("3")).projectionId, QStringLiteral("23"));

    // Into L3, against PROJ 9.1.1 for the corners P1, P2 and P3:
    //   printf "600000.5 200000.25\n602500.5 200000.25\n600000.5 200500.25\n" |
    //       cs2cs -f %.4f EPSG:27562 EPSG:27563
    const geo::RealPoint p1{600000.5006, 500152.4234}, p2{602503.3137, 500152.3998},
        p3{600000.5006, 500652.9870};
    // The grid back in L2, as the project still names it.
    exec(QStringLiteral("UPDATE grids3d SET origoeast=60000050, origonorth=20000025, il_easting=0, "
                        "xl_easting=1570796, projection_id=22 WHERE project_id=3"));
    auto again = openEditor();
    answerZone("L2", 1, 3);
    EXPECT_TRUE(again->RunCommand(CEditProject3D::ID_CONVERT_MASTER_GRID));
    EXPECT_NEAR(app::LeadingNumber(again->m_origoEasting), p1.x, 0.02);
    EXPECT_NEAR(app::LeadingNumber(again->m_origoNorthing), p1.y, 0.02);
    // An angle taken over a distance of 500 m, as from P1 to P3, turns by 2e-5 when one end moves
    // by a centimetre. That is the size of the tolerance.
    EXPECT_NEAR(app::LeadingNumber(again->m_ilAngle), projects::GridAngle(p1, p2), 2e-5);
    EXPECT_NEAR(app::LeadingNumber(again->m_xlAngle), projects::GridAngle(p1, p3), 2e-5);
    // In L3 the corner P2 lies 0.0236 m south of P1 over 2502.81 m, an angle of about -0.0000094.
    // With the full circle added it becomes 6.283176, so a direction just south of east ends near
    // 6.28 and not near 0.
    EXPECT_GT(app::LeadingNumber(again->m_ilAngle), 6.28);
    EXPECT_EQ(q(QStringLiteral("SELECT projection_id FROM grids3d WHERE project_id=3")),
              QStringLiteral("24"));
}

TEST_P(EditProject3DGridTest, AConversionWithoutTheTargetZoneOrWithoutRangesOrToTheSameZoneChangesNothing) {
    // Austria has no L3.
    auto hajdu = openEditor("4");
    // The values go straight into the members, so that both commands have an origin, ranges and
    // bin sizes to work with. What stops them is then the missing target zone alone.
    hajdu->m_origoEasting = QStringLiteral("600000");
    hajdu->m_origoNorthing = QStringLiteral("200000");
    hajdu->m_minInline = QStringLiteral("1");
    hajdu->m_maxInline = QStringLiteral("5");
    hajdu->m_minXline = QStringLiteral("1");
    hajdu->m_maxXline = QStringLiteral("5");
    hajdu->m_ilBinSize = QStringLiteral("25");
    hajdu->m_xlBinSize = QStringLiteral("25");
    const QString before = grid(4);
    for (const int id : {CEditProject3D::ID_CONVERT_ORIGO, CEditProject3D::ID_CONVERT_MASTER_GRID}) {
        // The zone dialog is answered first, and the country's projections are searched for the
        // chosen zone afterwards. The refusal must come before any field is changed, so the
        // origin, the projection and the stored row are all compared.
        answerZone("L2", 1, 3);
        m_ui.expectMessage(QStringLiteral("Austria has no L3 projection system, the grid is not converted!"));
        EXPECT_TRUE(hajdu->RunCommand(id));
        EXPECT_EQ(hajdu->m_origoEasting, QStringLiteral("600000"));
        EXPECT_EQ(hajdu->m_projectionName, QStringLiteral("L2"));
        EXPECT_EQ(hajdu->m_projectionId, QStringLiteral("26"));
        EXPECT_EQ(grid(4), before);
    }
    // The source zone chosen again does nothing.
    answerZone("L2", 1, 1);
    EXPECT_TRUE(hajdu->RunCommand(CEditProject3D::ID_CONVERT_MASTER_GRID));
    EXPECT_EQ(hajdu->m_origoEasting, QStringLiteral("600000"));

    // No poligon: the corners coincide.
    auto somogy = openEditor("11");
    somogy->m_origoEasting = QStringLiteral("600000");
    somogy->m_origoNorthing = QStringLiteral("200000");
    // No zone answer is prepared here: the ranges are checked before the dialog opens.
    m_ui.expectMessage(QStringLiteral(
        "The inline or xline range of the poligon is 0, the master grid can not be converted!"));
    EXPECT_TRUE(somogy->RunCommand(CEditProject3D::ID_CONVERT_MASTER_GRID));

    auto zala = openEditor();
    const QString shown = members(*zala);
    const QString zalaGrid = grid();
    // Both ways out are tried for both commands: confirming the zone already in use, and
    // cancelling. Neither shows a message, and neither may leave a report file or start a viewer.
    for (const int id : {CEditProject3D::ID_CONVERT_ORIGO, CEditProject3D::ID_CONVERT_MASTER_GRID}) {
        answerZone("L2", 1, 1);
        EXPECT_TRUE(zala->RunCommand(id));
        m_ui.onModal<CSelectProjection>([](CSelectProjection&) { return int(platform::IDCANCEL); });
        EXPECT_TRUE(zala->RunCommand(id));
    }
    EXPECT_EQ(members(*zala), shown);
    EXPECT_EQ(zala->m_projectionName, QStringLiteral("L2"));
    EXPECT_EQ(grid(), zalaGrid);
    EXPECT_TRUE(files().filter(QStringLiteral("mastergrid")).isEmpty());
    EXPECT_TRUE(m_ui.startedPrograms().empty());

    // A projection outside the Lambert zones.
    zala->SelectProjection(QStringLiteral("EOV"), QStringLiteral("1"));
    for (const int id : {CEditProject3D::ID_CONVERT_ORIGO, CEditProject3D::ID_CONVERT_MASTER_GRID}) {
        m_ui.expectMessage(QStringLiteral("Only French projection system can be converted presently!"));
        EXPECT_TRUE(zala->RunCommand(id));
    }
}

TEST_P(EditProject3DGridTest, AnOriginBelowOneMetreIsNotDefinedForTheFourCommandsThatNeedIt) {
    auto dlg = openEditor();
    // 0.9 has the integer part 0 and so counts as not set, even though the northing is still
    // valid. Further down the northing is emptied instead: one missing coordinate is enough.
    dlg->m_origoEasting = QStringLiteral("0.9");
    for (const int id : {CEditProject3D::ID_CONVERT_ORIGO, CEditProject3D::ID_CONVERT_MASTER_GRID,
                         CEditProject3D::ID_CREATE_LIBRI_GR, CEditProject3D::ID_CREATE_MASTER_GRID}) {
        m_ui.expectMessage(QStringLiteral("Origo is not defined!"));
        EXPECT_TRUE(dlg->RunCommand(id)) << id;
    }
    dlg->m_origoEasting = QStringLiteral("600000");
    dlg->m_origoNorthing = QString();
    m_ui.expectMessage(QStringLiteral("Origo is not defined!"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_CREATE_MASTER_GRID));
    EXPECT_TRUE(files().filter(QStringLiteral("grid"), Qt::CaseInsensitive).isEmpty());
}

TEST_P(EditProject3DGridTest, WrittenFilesTakeACleanedProjectNameAndTheHeldFields) {
    auto dlg = openEditor("11");
    dlg->m_project = QStringLiteral("A/B");
    dlg->m_origoEasting = QStringLiteral("600000.5");
    dlg->m_origoNorthing = QStringLiteral("200000.25");
    // Without a poligon every corner would be the origin: no file is written.
    m_ui.expectMessage(
        QStringLiteral("The inline or xline range of the poligon is 0, the master grid can not be created!"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_CREATE_MASTER_GRID));
    EXPECT_EQ(files(), QStringList({"main.db"}));
    // The held ranges and bin sizes; the edits are not read back.
    dlg->m_minInline = QStringLiteral("1");
    dlg->m_maxInline = QStringLiteral("3");
    dlg->m_minXline = QStringLiteral("1");
    dlg->m_maxXline = QStringLiteral("5");
    dlg->m_ilBinSize = QStringLiteral("25");
    dlg->m_xlBinSize = QStringLiteral("12.5");
    setEdit(*dlg, CEditProject3D::IDC_ORIGO_EASTING, QStringLiteral("1"));
    // The file has the held 600000.50 and not the 1 typed into the edit just before. The ranges
    // give 2 inlines and 4 xlines, so P2 lies 4 times 25 m to the east and P3 2 times 12.5 m to
    // the north.
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_CREATE_MASTER_GRID));
    EXPECT_EQ(projectstest::fileBytes(path(QStringLiteral("A_B_master_grid.txt"))),
              crlf("'MG1'\t     600000.50\t     200000.25\n'MG2'\t     600100.50\t     200000.25\n"
                   "'MG3'\t     600000.50\t     200025.25\n'MG4'\t     600100.50\t     200025.25\n"));

    // LIBRI GR reads the edits first.
    setEdit(*dlg, CEditProject3D::IDC_ORIGO_EASTING, QStringLiteral("700000.126"));
    setEdit(*dlg, CEditProject3D::IDC_ORIGO_NORTHING, QStringLiteral("200000.25"));
    // Reading the edits replaces all the held values, not just the origin. The bin sizes were set
    // in the members and never in their controls, so they are lost here and written as 0.0. The
    // easting 700000.126 is rounded to 700000.13.
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_CREATE_LIBRI_GR));
    EXPECT_EQ(projectstest::fileBytes(path(QStringLiteral("A_B_LIBRI_GR.lgr"))),
              crlf("LIBRI GR                         AZX0.000000,AZY0.000000\n"
                   "                                 XOR700000.13,YOR200000.25\n"
                   "                                 DCDP0.0,DLINE0.0\n"));
    EXPECT_EQ(shownFiles(), QStringList({path(QStringLiteral("A_B_master_grid.txt")),
                                         path(QStringLiteral("A_B_LIBRI_GR.lgr"))}));
    EXPECT_EQ(files(), QStringList({"A_B_LIBRI_GR.lgr", "A_B_master_grid.txt", "main.db"}));

    // Zala's corners from its ranges.
    auto zala = openEditor();
    EXPECT_TRUE(zala->RunCommand(CEditProject3D::ID_CREATE_MASTER_GRID));
    EXPECT_EQ(projectstest::fileBytes(path(QStringLiteral("Zala_master_grid.txt"))),
              crlf("'MG1'\t     600000.50\t     200000.25\n'MG2'\t     602500.50\t     200000.25\n"
                   "'MG3'\t     600000.50\t     200500.25\n'MG4'\t     602500.50\t     200500.25\n"));
    // Written again only on Yes: No keeps the file and shows nothing.
    const QByteArray zalaGrid = projectstest::fileBytes(path(QStringLiteral("Zala_master_grid.txt")));
    // The number of files shown so far is kept, to prove that answering No starts no viewer for
    // the old file either.
    const int shown = int(shownFiles().size());
    m_ui.expectMessage(
        QStringLiteral("%1 already exists.\nReplace it?").arg(path(QStringLiteral("Zala_master_grid.txt"))),
        platform::IDNO);
    EXPECT_TRUE(zala->RunCommand(CEditProject3D::ID_CREATE_MASTER_GRID));
    EXPECT_EQ(projectstest::fileBytes(path(QStringLiteral("Zala_master_grid.txt"))), zalaGrid);
    EXPECT_EQ(int(shownFiles().size()), shown);

    // A working directory that is gone.
    app().m_workingDirectory = path(QStringLiteral("gone"));
    const QString target = QDir(path(QStringLiteral("gone"))).filePath(QStringLiteral("Zala_LIBRI_GR.lgr"));
    m_ui.expectMessage(QStringLiteral("%1 file open error!\n%2").arg(target, support::systemText(ENOENT)));
    EXPECT_TRUE(zala->RunCommand(CEditProject3D::ID_CREATE_LIBRI_GR));
    EXPECT_EQ(m_ui.messages().back().text,
              QStringLiteral("%1 file open error!\n%2").arg(target, support::systemText(ENOENT)));
}

TEST_P(EditProject3DGridTest, WithoutTheEditRightOnlyTheWritingCommandsRun) {
    auto dlg = openEditor();
    const QString before = grid();
    // The right is taken away while the editor is open, when its menu is already enabled, so the
    // commands have to ask for it themselves. Those that change the grid do nothing, whereas
    // creating a master grid still runs because it only writes a file.
    app().m_mayEdit = 0;
    // No chooser and no zone dialog is opened.
    for (const int id : {CEditProject3D::ID_READ_LIBRI_GR, CEditProject3D::ID_READ_MASTER_GRID,
                         CEditProject3D::ID_CONVERT_ORIGO, CEditProject3D::ID_CONVERT_MASTER_GRID})
        dlg->RunCommand(id);
    EXPECT_EQ(grid(), before);
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_CREATE_MASTER_GRID));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Zala_master_grid.txt"))));

    // Opened without the right, the whole popup is greyed.
    auto greyed = openEditor();
    EXPECT_FALSE(greyed->menuBar()->actions()[0]->isEnabled());
    EXPECT_FALSE(greyed->RunCommand(CEditProject3D::ID_CREATE_LIBRI_GR));
    app().m_mayEdit = 1;
    auto editing = openEditor();
    for (const int id : {CEditProject3D::ID_READ_LIBRI_GR, CEditProject3D::ID_READ_MASTER_GRID,
                         CEditProject3D::ID_CONVERT_ORIGO, CEditProject3D::ID_CONVERT_MASTER_GRID,
                         CEditProject3D::ID_CREATE_LIBRI_GR, CEditProject3D::ID_CREATE_MASTER_GRID})
        EXPECT_TRUE(editing->commandAction(id)->isEnabled()) << id;
}

TEST_P(EditProject3DGridTest, TheProjectsWindowStoresTheTargetZoneAfterAConversion) {
    // The window opens its editor through this registration, which TearDown takes back with
    // ProjectEditors::reset().
    projects::registerProjects();
    auto window = openWindow();
    // Nothing but the row of project 3 may be selected when the update command runs.
    window->list()->clearSelection();
    for (int r = 0; r < window->list()->GetItemCount(); ++r)
        if (window->list()->GetCellText(r, projects::PC_ROWID) == "3")
            window->list()->SetItemSelected(r, true);
    // The zone answer is prepared inside the editor's handler, because the conversion runs while
    // the editor is open. The window gets the editor's result and stores the project when that is
    // OK.
    m_ui.onModal<CEditProject3D>([this](CEditProject3D& d) {
        answerZone("L2", 1, 2);
        EXPECT_TRUE(d.RunCommand(CEditProject3D::ID_CONVERT_MASTER_GRID));
        d.OnOkButton();
        return d.result();
    });
    EXPECT_TRUE(window->runCommand(CTableProjects::ID_EDIT_UPDATE));
    // The conversion alone changes the grid's projection. The project's own row follows only
    // through the window, after the editor has handed its fields back.
    EXPECT_EQ(q(QStringLiteral("SELECT projection_id FROM projects WHERE rowid=3")), QStringLiteral("23"));
    EXPECT_EQ(grid(), QStringLiteral("4000|1|60000050|220000025|0|1570796|2500|1250|23"));
}

TEST_P(EditProject3DGridTest, ANewGridLeavesTheSpsPopupGreyedWithoutPoligonOrSwath) {
    auto dlg = openEditor("11");
    // The action is looked up again at each call, so the answer is the state at that moment and
    // not the one at opening.
    auto spsEnabled = [&dlg] { return dlg->menuBar()->actions()[5]->isEnabled(); };
    EXPECT_FALSE(spsEnabled());
    // The fixture's helper for LIBRI GR files expects Zala in the caption, so the general one is
    // used for this project.
    answerFile(writeFile("grid.lgr", "AZX0.5,AZY2.070796\nXOR3,YOR4\nDCDP5,DLINE6\n"),
               QStringLiteral("Select *.lgr text file containing grid for project Somogy 3D"),
               QStringLiteral("lgr"));
    m_ui.expectMessage(QStringLiteral("Grid is read."));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_LIBRI_GR));
    EXPECT_FALSE(spsEnabled());
    // The bins and the area stay empty because there is no poligon to compute them from, and yet
    // the grid is stored, with the project's projection 22.
    EXPECT_EQ(grid(11), QStringLiteral("||300|400|500000|2070796|500|600|22"));

    // A poligon read meanwhile counts: the popup is enabled by the next grid taken.
    exec(QStringLiteral("INSERT INTO poligons3d (project_id,inline,xline) VALUES (11,0,0),(11,0,4),(11,4,4),"
                        "(11,0,0)"));
    // The rows were inserted behind the editor's back, so its list has to be loaded again before
    // the next grid is read.
    dlg->LoadPoligonList();
    answerFile(writeFile("grid.lgr", "AZX0.5,AZY2.070796\nXOR3,YOR4\nDCDP5,DLINE6\n"),
               QStringLiteral("Select *.lgr text file containing grid for project Somogy 3D"),
               QStringLiteral("lgr"));
    m_ui.expectMessage(QStringLiteral("Grid is read."));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_LIBRI_GR));
    EXPECT_TRUE(spsEnabled());
}

// The TEST_P cases are run through this instantiation, once for each parameter it supplies. The
// plain TEST cases above use no fixture and run once.
INSTANTIATE_ON_BOTH_LIBRARIES(EditProject3DGridTest);

} // namespace
