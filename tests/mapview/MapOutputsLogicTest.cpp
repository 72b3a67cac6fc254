/*
 * Checks four outputs of the map view: the displayed-objects report, the Global Mapper point
 * files, the bitmap writer and the listings of objects in memory. For the first two, a test fills
 * a ViewState by hand, the writer walks its lists, and the result is compared as exact text or
 * bytes. The report also looks up line details in a test database, so rows and list entries must
 * agree on their ids. Point files and one bitmap are read back with ogrinfo and gdalinfo, which
 * must be on the path of the machine that runs the tests.
 */
#include "mapview/BitmapFile.h"
#include "mapview/DisplayedObjectsReport.h"
#include "mapview/GlobalMapperExport.h"
#include "mapview/ObjectsInMemory.h"
#include "mapview/ViewState.h"
#include "support/SystemText.h"

#include "MapviewTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>

using namespace mapview;

namespace {

// ----- displayed-objects report

class DisplayedObjectsReportTest : public mapviewtest::MainDatabase {
protected:
    // The lists start empty, so a report holds only what the test adds. With a factor of 100 a
    // stored 65010000 is printed as 650100.
    void SetUp() override {
        MainDatabase::SetUp();
        m_state.ResetDisplayLists();
        m_state.m_coordinateFactor = 100;
    }

    void exec(const char* sql) { support::execOrFail(*m_db, QString::fromLatin1(sql)); }

    // Returns the text written so far even when the report fails; the failure comes back
    // separately through error. The two lookups stand in for the client and country names and take
    // the id as text. Unknown ids give an empty name, which shows as a blank at the end of the
    // line.
    QString report(QString* error = nullptr) {
        DisplayedObjectsReport writer(
            m_state, *m_db,
            [](const QString& id) { return id == QLatin1String("4") ? QStringLiteral("MOL") : QString(); },
            [](const QString& id) {
                return id == QLatin1String("1") ? QStringLiteral("Hungary") : QString();
            });
        QString text;
        // The writer hands over its text in parts, so they are joined here in the order they
        // arrive.
        const QString e = writer.write([&text](const QString& part) { text += part; });
        if (error) *error = e;
        return text;
    }

    // projectIndex is a position in vP2D, while projectId is the database id; the caller must add
    // the project at that position. The id must match the xid of a row in lines, because the
    // report fetches the row by its rowid.
    void addLine2D(const char* name, RowId id, int projectIndex, RowId projectId, int draw, int frame = 0) {
        MapLine2D l;
        l.linename = QString::fromUtf8(name);
        l.line_id = id;
        l.vP2D_index = projectIndex;
        l.project_id = projectId;
        l.draw = std::uint8_t(draw);
        l.frame = frame;
        m_state.vL.push_back(l);
    }
    // A bottom coordinate of 0 means that it is not known.
    void addWell(const char* name, int draw, int inFrame = 0, int eBottom = 0, int nBottom = 0) {
        MapWell w;
        w.well = QString::fromUtf8(name);
        w.draw = draw;
        w.inFrame = inFrame;
        w.e_bottom = eBottom;
        w.n_bottom = nBottom;
        m_state.m_wells.push_back(w);
    }

    ViewState m_state;
};
INSTANTIATE_ON_BOTH_LIBRARIES(DisplayedObjectsReportTest);

TEST_P(DisplayedObjectsReportTest, OnlyWellsGiveTheEmptyPairOfLinesThenWells) {
    addWell("W-1", 1, 0, 65000100, 24500100);
    addWell("W-2", 1);
    addWell("W-3", 0);
    // Only one bottom coordinate is set, so the report leaves out "with bottom". The well is
    // numbered 3 because the undrawn W-3 uses up no number.
    addWell("W-4", 1, 0, 65000100, 0);
    QString error;
    EXPECT_EQ(report(&error),
              QStringLiteral("\n\nWells:\n  1. W-1  with bottom\n  2. W-2 \n  3. W-4 \n\n\n"));
    EXPECT_TRUE(error.isEmpty());
}

TEST_P(DisplayedObjectsReportTest, DrawnLinesCarryTheirProjectWithUnderscoresAndTheirClient) {
    // The NULL client of L-12 must leave an empty name and not fail the report.
    exec(
        "INSERT INTO lines (xid, line, project_id, client_id) VALUES (10, 'L-10', 3, 4), (11, 'L-11', 3, 4), "
        "(12, 'L-12', 3, NULL)");
    // Fields in a report line are parted by spaces, so the spaces inside the project name become
    // underscores.
    m_state.vP2D.push_back(MapProject2D{QStringLiteral("North Sea 1"), 3, 2019001, 1, 0, 0});
    addLine2D("L-10", 10, 0, 3, 1);
    addLine2D("L-11", 11, 0, 3, 0);
    addLine2D("L-12", 12, 0, 3, 1);
    // L-11 has a database row but draw 0, so it is missing here.
    EXPECT_EQ(
        report(),
        QStringLiteral("2D CDP lines\n\n2019001 North_Sea_1 L-10 MOL\n2019001 North_Sea_1 L-12 \n\n\n\n\n"));
}

TEST_P(DisplayedObjectsReportTest, FrameSectionNamesLinesWithoutProjectsAndWhatLiesInTheFrame) {
    exec(
        "INSERT INTO lines (xid, line, project_id, client_id) VALUES (10, 'L-10', 0, 4), (20, 'F-20', 3, 4)");
    m_state.m_frameSet = 1;
    // The second value is the smaller northing, 24400000. The report puts the larger one, 245900
    // after division by 100, at the top left corner.
    m_state.m_frame = MapRect{65010000, 24400000, 65180000, 24590000};
    // The nameless project at index 0 collects lines without a project. Its empty name explains
    // the two spaces in "0  L-10", and its heading in the frame section reads "Lines without
    // projects".
    m_state.vP2D.push_back(MapProject2D{QString(), 0, 0, 1, 1, 0});
    m_state.vP2D.push_back(MapProject2D{QStringLiteral("Pannon"), 3, 2019001, 1, 1, 0});
    addLine2D("L-10", 10, 0, 0, 1, 1);
    addLine2D("F-20", 20, 1, 3, 1, 1);
    MapProject3D cube;
    cube.project = QStringLiteral("Cube");
    cube.inFrame = 1;
    m_state.m_projects3D.push_back(cube);
    addWell("FW-1", 1, 1);
    // In the frame but not drawn, so it appears neither among the wells nor among the wells in the
    // frame.
    addWell("FW-2", 0, 1);
    const QString expected = QStringLiteral(
        "2D CDP lines\n\n0  L-10 MOL\n2019001 Pannon F-20 MOL\n\n\n"
        "inline range:     0-    0\nxline range :     0-    0\nstep        :     0\ninline shift:     0\n"
        "xline shift :     0\n\nDisplayed inlines:\nDisplayed xlines:\n"
        "Wells:\n  1. FW-1 \n"
        "\n\nSpecified frame:\nTop left corner    :     650100 - 245900\nBottom right corner:     651800 - "
        "244000\n\n\n"
        "2D lines in frame:\n\nLines without projects\n  1. L-10\n\n\nPannon\n  1. F-20\n\n\n"
        "\n\n3D projects in frame:\n\n 1. Cube\n"
        "\n\nWells in frame:\n  1. FW-1\n\n\n");
    EXPECT_EQ(report(), expected);
}

TEST_P(DisplayedObjectsReportTest, ThreeDProjectsListRangesAndTheirDrawnLinesDrawnOrNot) {
    struct Case {
        const char* name;
        int draw;
        int step;
        const char* expected;
    };
    // An undrawn project loses only its heading and numbered name; ranges and lines are still
    // listed. With step 0 there are no multiples to test, so both line lists stay empty.
    const Case cases[] = {
        {"drawn at step 10", 1, 10,
         "3D projects:\n\n 1. Cube\ninline range:   100-  500\nxline range :    20-  400\nstep        :    "
         "10\n"
         "inline shift:     2\nxline shift :     0\n\nDisplayed inlines:\nIL102\nIL112\nDisplayed "
         "xlines:\nXL40\n"},
        {"not drawn", 0, 10,
         "inline range:   100-  500\nxline range :    20-  400\nstep        :    10\n"
         "inline shift:     2\nxline shift :     0\n\nDisplayed inlines:\nIL102\nIL112\nDisplayed "
         "xlines:\nXL40\n"},
        {"step 0", 1, 0,
         "3D projects:\n\n 1. Cube\ninline range:   100-  500\nxline range :    20-  400\nstep        :     "
         "0\n"
         "inline shift:     2\nxline shift :     0\n\nDisplayed inlines:\nDisplayed xlines:\n"},
    };
    for (const Case& c : cases) {
        // All cases share m_state, so the project and lines of the previous case must go first.
        m_state.ResetDisplayLists();
        MapProject3D p;
        p.project = QStringLiteral("Cube");
        p.draw = c.draw;
        p.minil = 100;
        p.maxil = 500;
        p.minxl = 20;
        p.maxxl = 400;
        p.ilxl_step = c.step;
        // The shift is taken off before the step test: inline 102 counts because 102 - 2 is a
        // multiple of 10. Crosslines have no shift here, so 40 counts and 45 does not.
        p.extra_il = 2;
        m_state.m_projects3D.push_back(p);
        // Connected multiples of the step count; an unconnected end, another step or project do not.
        const auto il = [](int project, int number, int connect) {
            MapIlXlLine l;
            l.project_index = project;
            l.lineNumber = number;
            l.connect = std::uint8_t(connect);
            return l;
        };
        // Inline 122 would pass the step test, since 122 - 2 is 120; only its project index keeps
        // it out.
        m_state.m_inlines = {il(0, 102, 1), il(0, 102, 0), il(0, 105, 1), il(0, 112, 1), il(1, 122, 1)};
        m_state.m_xlines = {il(0, 40, 1), il(0, 45, 1)};
        EXPECT_EQ(report(), QStringLiteral("\n\n") + QString::fromLatin1(c.expected) + QStringLiteral("\n\n"))
            << c.name;
    }
}

TEST_P(DisplayedObjectsReportTest, SpsSectionsUpholesAndPermits) {
    // The line with line_id 7 takes its country and year from this row; country 1 becomes Hungary
    // through the second lookup.
    exec("INSERT INTO alines (xid, line, country_id, year) VALUES (7, 'A-7', 1, 2004)");
    m_state.m_spsProjects3D.push_back(app::SpsProjectRequest{QStringLiteral("A3D"), 9, 1});
    // The last value is the draw flag, so this project must not be listed.
    m_state.m_spsProjects3D.push_back(app::SpsProjectRequest{QStringLiteral("Off"), 8, 0});
    m_state.vP2DSPS.push_back(MapSpsProject2D{QStringLiteral("Alf old"), 3, 2004007, 1});
    MapSpsLine2D a;
    a.line = QStringLiteral("A-7");
    a.line_id = 7;
    // No project index is set, so the line falls under the first and only 2D SPS project.
    m_state.vAL.push_back(a);
    MapUphole u;
    u.uphole = QStringLiteral("U-1");
    m_state.m_upholes.push_back(u);
    MapPermit permit;
    permit.permit = QStringLiteral("P-1");
    m_state.m_permits.push_back(permit);
    EXPECT_EQ(report(), QStringLiteral("\n\n\n\n3DSPS projects:\n\n  1. A3D 9\n2D SPS lines\n\n"
                                       "2004007 Alf_old A-7 Hungary 2004\n\n\n\n\nUpholes:\n\n  1. U-1\n"
                                       "\n\nPermits:\n\n  1. P-1\n"));
}

TEST_P(DisplayedObjectsReportTest, FailingQueryEndsTheReportWithTheStatementAndEngineText) {
    // Makes the lookup of the line fail after the section heading has already been written.
    exec("DROP TABLE lines");
    m_state.vP2D.push_back(MapProject2D{QStringLiteral("P"), 3, 1, 1, 0, 0});
    addLine2D("L-10", 10, 0, 3, 1);
    // A drawn well that must not show up: the report stops at the failed query instead of going on
    // with the next section.
    addWell("W-1", 1);
    QString error;
    EXPECT_EQ(report(&error), QStringLiteral("2D CDP lines\n\n"));
    // The error begins with the statement, so a maintainer can run it by hand; the text of the
    // engine follows on the next line.
    EXPECT_TRUE(error.startsWith(QStringLiteral("SELECT rowid,* FROM lines WHERE rowid=10\n")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("lines"))) << error.toStdString();
}

// ----- Global Mapper files

struct OgrFeature {
    // Keyed by the column names of GDAL, field_1 onward. A column that ogrinfo does not print has
    // no entry, so look up optional ones with find or count.
    std::map<std::string, std::string> fields;
};

// The features GDAL's CSV driver reads from a Global Mapper point file.
std::vector<OgrFeature> readWithOgr(const QString& path) {
    // Without HEADERS=NO the first point could be taken for column names. Type detection makes the
    // coordinates numbers, so 240000.50 comes back as 240000.5 and exact formatting has to be
    // checked on the raw bytes.
    QProcess ogr;
    ogr.start(QStringLiteral("ogrinfo"),
              {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-oo"),
               QStringLiteral("HEADERS=NO"), QStringLiteral("-oo"),
               QStringLiteral("X_POSSIBLE_NAMES=field_1"), QStringLiteral("-oo"),
               QStringLiteral("Y_POSSIBLE_NAMES=field_2"), QStringLiteral("-oo"),
               QStringLiteral("AUTODETECT_TYPE=YES"), QStringLiteral("CSV:") + path});
    EXPECT_TRUE(ogr.waitForFinished(30000));
    std::vector<OgrFeature> features;
    const QList<QByteArray> lines = ogr.readAllStandardOutput().split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        // Each feature opens with this line, and the fields below it belong to it until the next
        // one.
        if (line.startsWith("OGRFeature(")) {
            features.emplace_back();
            continue;
        }
        // Field names also stand in the layer description ahead of the first feature; those lines
        // are skipped because no feature is open yet.
        if (features.empty() || !line.startsWith("field_")) continue;
        // A line such as "field_1 (Real) = 650124.46" is cut at " (" for the name and after " = "
        // for the value. Without " = " the value is left empty.
        const int eq = line.indexOf(" = ");
        const int paren = line.indexOf(" (");
        if (paren < 0) continue;
        const std::string name = line.left(paren).toStdString();
        features.back().fields[name] = eq < 0 ? std::string() : line.mid(eq + 3).toStdString();
    }
    return features;
}

class GlobalMapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_state.ResetDisplayLists();
        m_state.m_coordinateFactor = 100;
    }
    // The position in vAL is the line_index that points refer to, so the order of these calls
    // matters.
    void addLine(const char* name) {
        MapSpsLine2D l;
        l.line = QString::fromUtf8(name);
        m_state.vAL.push_back(l);
    }
    static MapSpsPoint point(int line, int number, int easting, int northing) {
        MapSpsPoint p;
        p.line_index = line;
        // Point numbers are stored in hundredths: 101 becomes 10100 and is written as 101 again.
        p.pointNumber = number * 100;
        p.easting = easting;
        p.northing = northing;
        return p;
    }
    // Receivers 101..105 of line 0 and 201..203 of line 1; sources 101..104 of line 0 and 201..202 of line 1.
    void twoLines() {
        addLine("R-1");
        addLine("R-2");
        // Eastings grow with the point number, so every row is distinct: receiver 101 lies at
        // 65012446, written as 650124.46.
        for (int n = 101; n <= 105; ++n)
            m_state.vR2D.push_back(point(0, n, 65012345 + n, 24000050));
        for (int n = 201; n <= 203; ++n)
            m_state.vR2D.push_back(point(1, n, 65100000 + n, 24100000));
        for (int n = 101; n <= 104; ++n)
            m_state.vS2D.push_back(point(0, n, 65012345 + n, 24000050));
        for (int n = 201; n <= 202; ++n)
            m_state.vS2D.push_back(point(1, n, 65100000 + n, 24100000));
    }
    // Returns the message of the export, empty on success, and keeps both paths for the checks
    // that follow. A second call in the same test uses the same two files.
    QString write(const GlobalMapperOptions& options) {
        m_receivers = GlobalMapperExport::ReceiversPath(m_dir.path(), QStringLiteral("North Sea"));
        m_sources = GlobalMapperExport::SourcesPath(m_dir.path(), QStringLiteral("North Sea"));
        const platform::Status s = GlobalMapperExport(m_state, options).writeFiles(m_receivers, m_sources);
        return s.message();
    }
    static std::vector<std::string> numbers(const std::vector<OgrFeature>& features) {
        std::vector<std::string> out;
        // Keeps one entry per point, with an empty text for an unnumbered one, so positions in the
        // result match the rows of the file.
        for (const OgrFeature& f : features) {
            const auto it = f.fields.find("field_4");
            // GDAL leaves an empty number out.
            out.push_back(it == f.fields.end() ? std::string() : it->second);
        }
        return out;
    }

    support::TempDir m_dir;
    ViewState m_state;
    QString m_receivers;
    QString m_sources;
};

TEST_F(GlobalMapperTest, ReceiverAndSourceNumbersFollowTheChoices) {
    twoLines();
    struct Case {
        GlobalMapperOptions options;
        std::vector<std::string> receivers;
        std::vector<std::string> sources;
    };
    using V = std::vector<std::string>;
    // The options are the receiver choice and step, then the source choice and step. For
    // receivers, 0 numbers nothing, 1 the two ends of each line, and 2 also the multiples of the
    // step: with step 2 that adds 102, 104 and 202. For sources, choice 0 still numbers 101, 104
    // and 202.
    const Case cases[] = {
        {{1, 10, 0, 10}, V{"101", "", "", "", "105", "201", "", "203"}, V{"101", "", "", "104", "", "202"}},
        {{2, 2, 2, 2},
         V{"101", "102", "", "104", "105", "201", "202", "203"},
         V{"101", "102", "", "104", "", "202"}},
        {{0, 10, 0, 10}, V{"", "", "", "", "", "", "", ""}, V{"101", "", "", "104", "", "202"}},
        // A step of 0 marks no multiples.
        {{2, 0, 2, 0}, V{"101", "", "", "", "105", "201", "", "203"}, V{"101", "", "", "104", "", "202"}},
    };
    for (const Case& c : cases) {
        // Each case replaces the files of the one before, so they must be read back before the
        // next write.
        ASSERT_TRUE(write(c.options).isEmpty());
        const std::vector<OgrFeature> r = readWithOgr(m_receivers);
        const std::vector<OgrFeature> s = readWithOgr(m_sources);
        EXPECT_EQ(numbers(r), c.receivers);
        EXPECT_EQ(numbers(s), c.sources);
    }
}

TEST_F(GlobalMapperTest, CoordinatesAreWrittenInDoublePrecision) {
    twoLines();
    ASSERT_TRUE(write({1, 10, 0, 10}).isEmpty());
    const std::vector<OgrFeature> r = readWithOgr(m_receivers);
    ASSERT_EQ(r.size(), 8u);
    // A float has steps of 1/16 at this size and would turn .46 into .44, so the division by 100
    // must be done in double.
    EXPECT_EQ(r.front().fields.at("field_1"), "650124.46");
    EXPECT_EQ(r.front().fields.at("field_2"), "240000.5");
    EXPECT_EQ(r.front().fields.at("field_3"), "1");
    EXPECT_EQ(r.back().fields.at("field_1"), "651002.03");
    EXPECT_EQ(r.back().fields.at("field_2"), "241000");

    QFile raw(m_receivers);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The raw bytes show what ogrinfo hides: two decimals throughout, CRLF line ends, and the
    // space that stays after 1.00 when a point has no number.
    EXPECT_TRUE(raw.readAll().startsWith("650124.46 240000.50 1.00 101\r\n650124.47 240000.50 1.00 \r\n"));
    EXPECT_TRUE(m_receivers.endsWith(QStringLiteral("/North Sea_receivers.txt")));
}

TEST_F(GlobalMapperTest, EdgeCaseOfTheStoredEastingKeepsItsCents) {
    addLine("L");
    // A single receiver is both ends of its line, so it is numbered.
    m_state.vR2D.push_back(point(0, 1, 65012345, 24000050));
    ASSERT_TRUE(write({1, 10, 0, 10}).isEmpty());
    QFile raw(m_receivers);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.readAll(), QByteArray("650123.45 240000.50 1.00 1\r\n"));
}

TEST_F(GlobalMapperTest, ThreeDRowsHaveThreeFieldsAndWellsTheirNamesInTheCodePage) {
    MapSpsPoint r3;
    r3.easting = 65000000;
    r3.northing = 24500000;
    m_state.m_receivers3D.push_back(r3);
    m_state.m_sources3D.push_back(r3);
    MapWell w;
    // U+0151 has a place in the code page and becomes the single byte F5; U+6F22 has none and
    // becomes a question mark.
    w.well = QStringLiteral("K\u0151-\u6f22");
    w.easting = 65000100;
    w.northing = 24500100;
    m_state.m_wells.push_back(w);
    ASSERT_TRUE(write({1, 10, 0, 10}).isEmpty());
    const std::vector<OgrFeature> r = readWithOgr(m_receivers);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].fields.at("field_1"), "650000");
    // The missing number may come back as no field or as an empty one; both are accepted.
    EXPECT_EQ(r[0].fields.count("field_4") ? r[0].fields.at("field_4") : "", "");
    QFile raw(m_receivers);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The 3D row ends right after 1.00, without the trailing space that an unnumbered 2D point
    // has.
    EXPECT_EQ(raw.readAll(), QByteArray("650000.00 245000.00 1.00\r\n650001.00 245001.00 1.00 K\xF5-?\r\n"));
    const std::vector<OgrFeature> s = readWithOgr(m_sources);
    // Wells go to the receivers file only, so the sources hold just the one 3D point.
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].fields.at("field_2"), "245000");
}

TEST_F(GlobalMapperTest, OpenFailureNamesThePathAndReasonAndWritesNeitherFile) {
    twoLines();
    const QString receivers = m_dir.file(QStringLiteral("r.txt"));
    // The folder does not exist, so opening the sources fails while the receivers could have been
    // written.
    const QString sources = m_dir.file(QStringLiteral("missing/s.txt"));
    const platform::Status s = GlobalMapperExport(m_state, {}).writeFiles(receivers, sources);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.message(), sources + QStringLiteral(" file open error!\n") + support::systemText(ENOENT));
    // The pair is one export: the receivers are not written without their sources.
    EXPECT_FALSE(QFile::exists(receivers));
    // Hidden files are included so that a temporary file left behind would be noticed too.
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(GlobalMapperTest, TypedNamesStayInTheWorkingDirectory) {
    // Both kinds of slash become underscores. With no separator left, the leading dots are just
    // part of a file name and cannot lead out of the folder.
    EXPECT_EQ(GlobalMapperExport::ReceiversPath(QStringLiteral("/w"), QStringLiteral("../x/y")),
              QStringLiteral("/w/.._x_y_receivers.txt"));
    EXPECT_EQ(GlobalMapperExport::SourcesPath(QStringLiteral("/w"), QStringLiteral("a\\b")),
              QStringLiteral("/w/a_b_sources.txt"));
}

// ----- bitmap writer

QString gdalinfo(const QString& path) {
    // Returns what gdalinfo prints, so a reader independent of BitmapFile decides whether the file
    // is a valid BMP.
    QProcess p;
    p.start(QStringLiteral("gdalinfo"), {path});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

TEST(BitmapFileTest, TwentyFourBitRowsArePaddedToFourBytes) {
    support::TempDir dir;
    // 101 pixels of 3 bytes make 303, one short of a multiple of 4, so each row needs a padding
    // byte.
    QImage image(101, 7, QImage::Format_BGR888);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(0, 0, QColor(255, 0, 0));
    // The rows only point into the image, which must therefore stay alive and unchanged until Save
    // returns. The line length is taken from the image because QImage pads its lines as well.
    PixelRows rows{image.constBits(), image.width(), image.height(), int(image.bytesPerLine()), 24, 1};
    EXPECT_EQ(BitmapFile::RowSize(101, 24), 304);
    const QString path = dir.file(QStringLiteral("w101.bmp"));
    ASSERT_TRUE(BitmapFile::Save(path, rows).isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The 54 bytes are the file header of 14 and the info header of 40; the bits per pixel stand
    // at offset 28.
    ASSERT_EQ(bytes.size(), 304 * 7 + 54);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(quint8(bytes[28]), 24);
    // The top-left pixel is stored in the last row, blue first; the padding is zero.
    const int last = 54 + 304 * 6;
    // The pixel is red, so its first byte, blue, is 0 and its third is 255.
    EXPECT_EQ(quint8(bytes[last]), 0);
    EXPECT_EQ(quint8(bytes[last + 2]), 255);
    EXPECT_EQ(bytes.mid(last + 303, 1), QByteArray(1, '\0'));
    const QString info = gdalinfo(path);
    EXPECT_TRUE(info.contains(QStringLiteral("Driver: BMP/"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Size is 101, 7"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Band 3"))) << info.toStdString();
}

TEST(BitmapFileTest, MessagesOfRowsThatCannotBeWritten) {
    // Sixty-four bytes are exactly 4 rows of 4 pixels at 32 bits, the one valid case below.
    const std::uint8_t pixels[64] = {};
    struct Case {
        PixelRows rows;
        const char* message;
    };
    // An empty message means that the rows can be written. The other rows show the refusals: no
    // pixels, a width of 0 and an unsupported depth, which is named in the text.
    const Case cases[] = {
        {PixelRows{nullptr, 4, 4, 16, 32, 1}, "There is no bitmap to be saved"},
        {PixelRows{pixels, 0, 4, 16, 32, 1}, "Bitmap header parameters can not be read"},
        {PixelRows{pixels, 4, 4, 8, 16, 1},
         "Only the 24 or 32 bits per pixel format is supported. The present one is 16"},
        {PixelRows{pixels, 4, 4, 16, 32, 1}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BitmapFile::Check(c.rows), QString::fromLatin1(c.message));
}

TEST(BitmapFileTest, UnwritableFolderLeavesNoFile) {
    const std::uint8_t pixels[64] = {};
    support::TempDir dir;
    const QString path = dir.file(QStringLiteral("none/x.bmp"));
    // The rows themselves are valid, so the message can only come from opening the file; Save does
    // not create the missing folder.
    EXPECT_EQ(BitmapFile::Save(path, PixelRows{pixels, 4, 4, 16, 32, 1}),
              QStringLiteral("Bitmap File Opening Error"));
    EXPECT_FALSE(QFile::exists(path));
}

// ----- objects in memory

TEST(ObjectsInMemoryTest, SizeBlockGroupsThousands) {
    // The numbers are padded to one width, so with the tabs after the names they line up on the
    // right.
    EXPECT_EQ(
        ObjectsInMemory::SizeBlock(1234567, 2000000, 5),
        QStringLiteral("size:\t\t     1,234,567\ncapacity:\t     2,000,000\nmax_size:\t             5\n\n"));
}

TEST(ObjectsInMemoryTest, OnlyPermitsAreOpenToEveryUserAndFileNamesTakeTheTime) {
    int open = 0;
    for (const ObjectsInMemoryListing& l : ObjectsInMemory::Listings())
        if (!l.developerOnly) {
            ++open;
            EXPECT_EQ(l.commandId, 34378);
        }
    // The loop alone would also pass with no open listing at all, so the count is checked as well.
    EXPECT_EQ(open, 1);
    EXPECT_EQ(ObjectsInMemory::Listings().size(), 11u);
    // The number goes only into names that have a place for it; this one stays the same whatever
    // is passed. The result of Find is dereferenced, so the ids used here must exist in the
    // listings.
    EXPECT_EQ(ObjectsInMemory::FileName(*ObjectsInMemory::Find(33552), 99), QStringLiteral("SPSENVELOPE3D"));
    EXPECT_EQ(ObjectsInMemory::FileName(*ObjectsInMemory::Find(33677), 99),
              QStringLiteral("wells in frame_99.txt"));
    // The ending belongs to each listing, .text here and .txt above, and is not added by a common
    // rule.
    EXPECT_EQ(ObjectsInMemory::FileName(*ObjectsInMemory::Find(33749), 7),
              QStringLiteral("poligon3D_7.text"));
}

} // namespace
