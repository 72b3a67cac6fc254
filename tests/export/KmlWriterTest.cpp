// The KML document writer on seeded display lists: every document validates against the OGC schema,
// reads back through GDAL, and holds the folders, placemarks and labels of what the map shows.
#include "ExportTestSupport.h"

#include "export/KmlConversion.h"
#include "geo/Geometry.h"
#include "mapview/IlXlClip.h"

#include <QDir>

#include <cmath>
#include <functional>

using namespace exporttest;
using mapexport::KmlParameters;

namespace {

// Every kind of object at once.
mapview::ViewState fullView() {
    // Lists and flags are filled so that each folder kind of the document appears at least once.
    // FullDocumentValidatesAndGdalReadsEveryFolderAsALayer pins the resulting layers and their
    // feature counts, so an object added or resized here changes that table too.
    mapview::ViewState v = emptyView();
    // Receivers and sources need both flags, the show switch and the mark that the last drawing
    // drew them. With either one at 0 the kind gets no folder, as the two tests on switched-off
    // and undrawn kinds check. CDP lines have no such pair.
    v.m_show2DReceivers = v.m_show2DSources = 1;
    v.m_drawnReceivers2D = v.m_drawnSources2D = 1;
    v.m_drawnReceivers3D = v.m_drawnSources3D = 1;
    v.m_show3DReceivers = v.m_show3DSources = 1;
    // The returned indexes tie points to their line. Line a carries receivers and also sources, so
    // a folder R-1 occurs under both kinds.
    const int a = addSpsLine(v, QStringLiteral("R-1"));
    const int b = addSpsLine(v, QStringLiteral("R-2"));
    addSpsPoints(v.vR2D, a, 1, 100, 5);
    addSpsPoints(v.vR2D, b, 2, 200, 3);
    addSpsPoints(v.vS2D, a, 1, 101, 2);
    addCdpLine(v, QStringLiteral("L1"), 1, 4);
    addCdpLine(v, QStringLiteral("L2"), 10, 3);
    // For 3D points the line number names the folder and the point number the labels: 1010 with
    // points 1 to 3 gives a folder 1010 with three inner points. The 0 before it is the swath.
    addSpsPoints(v.m_receivers3D, 0, 1010, 1, 3);
    addSpsPoints(v.m_receivers3D, 0, 1020, 1, 3);
    addSpsPoints(v.m_sources3D, 0, 2010, 5, 2);
    // A third argument other than 0 makes the well one with a VSP, which changes its style but not
    // its folder, so both wells count in the Wells layer.
    addWell(v, QStringLiteral("W-1"), 0);
    addWell(v, QStringLiteral("W-2"), 7);
    addUphole(v, QStringLiteral("U-1"));
    // The first corner is repeated at the end to close the outline. A permit with points gives two
    // features, its name and its border.
    addPermit(v, QStringLiteral("P1"), 11,
              {{650000, 200000}, {651000, 200000}, {651000, 201000}, {650000, 200000}});
    // A line string ends where the id changes, so 1, 1, 2 gives two borders and 5, 5 gives one
    // river.
    addOutlinePoints(v.m_borderPoints, {1, 1, 2});
    addOutlinePoints(v.m_riverPoints, {5, 5});
    // With step 10, inline offset 5 and xline offset 0, inlines 5 and 15 match (both leave 5 when
    // divided by 10) and so does xline 10. All the numbers given here therefore get a folder.
    add3DProject(v, QStringLiteral("3D-A"), 10, 5, 0, {5, 15}, {10});
    return v;
}

// Gives receivers, sources and CDPs the same display and the same annotation interval; an interval
// of 0 annotates no point. All else stays as eovParameters sets it, and its display writes traces
// and ends without the inner points.
KmlParameters linesAndPoints(int interval = 0) {
    KmlParameters p = eovParameters();
    p.m_receiverDisplay = p.m_sourceDisplay = p.m_cdpDisplay = mapexport::KML_DISPLAY_LINE_AND_POINTS;
    p.m_receiverInterval = p.m_sourceInterval = p.m_cdpInterval = interval;
    return p;
}

// GDAL tells layers of one name apart by a running suffix in document order, so the third "end
// points" folder reads back as "end points (#3)". The table therefore pins the order of the
// folders as well as their contents. Inner points count the ends too: R-1 has five points, two in
// "end points" and all five in "inner points".
TEST(KmlWriter, FullDocumentValidatesAndGdalReadsEveryFolderAsALayer) {
    support::TempDir dir;
    const QByteArray bytes = writeDocument(fullView(), linesAndPoints(2));
    const QString path = saveAndValidate(dir, QStringLiteral("full.kml"), bytes);

    // One layer per folder, the nested "end points" and "inner points" folders included; the folder
    // layers themselves hold no features.
    const std::vector<std::pair<QString, int>> expected = {
        {"2D lines", 0},
        {"receiver points", 0},
        {"R-1", 1},
        {"end points", 2},
        {"inner points", 5},
        {"R-2", 1},
        {"end points (#2)", 2},
        {"inner points (#2)", 3},
        {"source points", 0},
        {"R-1 (#2)", 1},
        {"end points (#3)", 2},
        {"inner points (#3)", 2},
        {"CDP points", 0},
        {"L1", 1},
        {"end points (#4)", 2},
        {"inner points (#4)", 4},
        {"L2", 1},
        {"end points (#5)", 2},
        {"inner points (#5)", 3},
        {"3D projects", 0},
        {"3D receiver points", 0},
        {"1010", 1},
        {"end points (#6)", 2},
        {"inner points (#6)", 3},
        {"1020", 1},
        {"end points (#7)", 2},
        {"inner points (#7)", 3},
        {"3D source points", 0},
        {"2010", 1},
        {"end points (#8)", 2},
        {"inner points (#8)", 2},
        {"Wells", 2},
        {"Permits", 0},
        {"P1", 2},
        {"Upholes", 1},
        {"Border", 2},
        {"Rivers", 1},
        {"3D Poligons", 0},
        {"3D-A", 2},
        {"3D-A inlines", 0},
        {"5", 1},
        {"end points (#9)", 2},
        {"15", 1},
        {"end points (#10)", 2},
        {"3D-A xlines", 0},
        {"10", 1},
        {"end points (#11)", 2},
    };
    std::vector<std::pair<QString, int>> layers = ogrLayers(path);
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(layers.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(layers[i].first, expected[i].first) << i;
        EXPECT_EQ(layers[i].second, expected[i].second) << expected[i].first.toStdString();
    }
}

TEST(KmlWriter, GdalReadsTheFirstAndLastPointOfALineWhereTheListHasThem) {
    support::TempDir dir;
    mapview::ViewState v = emptyView();
    addCdpLine(v, QStringLiteral("L1"), 1, 40);
    const QString path = saveAndValidate(dir, QStringLiteral("line.kml"), writeDocument(v, eovParameters()));

    // The expected positions come from the list through KmlConversion directly, so the test checks
    // that the right points arrive in the right order with enough digits, not that the projection
    // itself is accurate.
    const mapexport::KmlConversion conversion(1, 100);
    double firstLon = 0, firstLat = 0, lastLon = 0, lastLat = 0;
    conversion.convert(v.vC.front().easting, v.vC.front().northing, firstLon, firstLat);
    conversion.convert(v.vC.back().easting, v.vC.back().northing, lastLon, lastLat);

    const QString listing = ogrLayerListing(path, QStringLiteral("L1"));
    // GDAL prints the geometry as well-known text, with commas between points and a space between
    // longitude and latitude. The capture stops at the first closing bracket, which is the end of
    // the point list.
    static const QRegularExpression lineString(QStringLiteral("LINESTRING \\(([^)]*)\\)"));
    const auto match = lineString.match(listing);
    ASSERT_TRUE(match.hasMatch()) << listing.toStdString();
    const QStringList points = match.captured(1).split(QLatin1Char(','));
    ASSERT_EQ(points.size(), 40);
    const QStringList first = points.front().trimmed().split(QLatin1Char(' '));
    const QStringList last = points.back().trimmed().split(QLatin1Char(' '));
    // The tolerance of 1e-9 degree is about a tenth of a millimetre on the ground, so coordinates
    // written with too few decimals fail here.
    EXPECT_NEAR(first[0].toDouble(), firstLon, 1e-9);
    EXPECT_NEAR(first[1].toDouble(), firstLat, 1e-9);
    EXPECT_NEAR(last[0].toDouble(), lastLon, 1e-9);
    EXPECT_NEAR(last[1].toDouble(), lastLat, 1e-9);

    // The end placemarks are named after the line and the first and last CDP.
    const QString ends = ogrLayerListing(path, QStringLiteral("end points"));
    EXPECT_TRUE(ends.contains(QLatin1String("Name (String) = L1-1"))) << ends.toStdString();
    EXPECT_TRUE(ends.contains(QLatin1String("Name (String) = L1-40"))) << ends.toStdString();
}

TEST(KmlWriter, DocumentIsUtf8WithCrLfLineEndsAndEndsWithTheKmlTag) {
    const QByteArray bytes = writeDocument(fullView(), linesAndPoints(5));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                 "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
                                 "xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\r\n<Document>\r\n"));
    // No line break follows the closing tag; the document stops right after it.
    EXPECT_TRUE(bytes.endsWith("</Folder>\r\n</Document>\r\n</kml>"));
    // A CRLF pair uses up one LF and one CR, so if both counts equal the number of pairs, neither
    // character stands alone anywhere.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n"));
}

TEST(KmlWriter, NamesWithMarkupAndAccentsAreEscapedAndReadBack) {
    support::TempDir dir;
    mapview::ViewState v = emptyView();
    // Holds all five characters that XML has named entities for, and two accented letters outside
    // Latin-1.
    const QString name = QStringLiteral("K&<\u0151\u0171>\"'");
    addCdpLine(v, name, 1, 2);
    addWell(v, QStringLiteral("W\u0151&<"), 0);
    addPermit(v, QStringLiteral("\u0170&<p"), 3, {{650000, 200000}, {650100, 200000}});
    const QByteArray bytes = writeDocument(v, eovParameters());
    // Markup characters become entities while the accented letters go out as plain UTF-8, two
    // bytes each, and not as character references.
    EXPECT_TRUE(bytes.contains("<Folder><name>K&amp;&lt;\xc5\x91\xc5\xb1&gt;&quot;&apos;</name>"));
    EXPECT_TRUE(bytes.contains("<Placemark><name>W\xc5\x91&amp;&lt;</name>"));
    const QString path = saveAndValidate(dir, QStringLiteral("names.kml"), bytes);

    // Reading back through GDAL shows that a parser gets the exact original names, so nothing is
    // escaped twice. The permit's name is also its folder's name and so has to work as a layer
    // name.
    const QString well = ogrLayerListing(path, QStringLiteral("Wells"));
    EXPECT_TRUE(well.contains(QStringLiteral("Name (String) = W\u0151&<"))) << well.toStdString();
    const QString ends = ogrLayerListing(path, QStringLiteral("end points"));
    EXPECT_TRUE(ends.contains(QStringLiteral("Name (String) = ") + name + QStringLiteral("-1")))
        << ends.toStdString();
    const QString permit = ogrLayerListing(path, QStringLiteral("\u0170&<p"));
    EXPECT_TRUE(permit.contains(QStringLiteral("Name (String) = \u0170&<p"))) << permit.toStdString();
}

TEST(KmlWriter, ControlCharactersInNamesDoNotBreakTheDocument) {
    support::TempDir dir;
    mapview::ViewState v = emptyView();
    // The literal is split after \x01 because a hex escape takes all hex digits that follow, and
    // "b" is one. QChar(0xD800) is half of a surrogate pair without its partner, which has no
    // valid UTF-8 form.
    addWell(v,
            QStringLiteral("a\x01"
                           "b") +
                QChar(0xD800) + QStringLiteral("c"),
            0);
    const QByteArray bytes = writeDocument(v, eovParameters());
    // XML 1.0 does not allow U+0001 even as a character reference, so it is replaced by "?". The
    // lone surrogate becomes the replacement character U+FFFD, the bytes EF BF BD. The letters
    // around both stay.
    EXPECT_TRUE(bytes.contains("<name>a?b\xef\xbf\xbd"
                               "c</name>"));
    saveAndValidate(dir, QStringLiteral("control.kml"), bytes);
}

// One CDP line named "L" with count consecutive numbers from first, written with the given
// interval. The annotated list holds the numbers expected to stand without the "L-" prefix.
struct AnnotationCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores, and
    // must differ from case to case.
    const char* what;
    int first;
    int count;
    int interval;
    QStringList annotated; // placemarks named by the label alone
};

class KmlAnnotation : public ::testing::TestWithParam<AnnotationCase> {};

// The case every5 has labels 100 to 110 and interval 5. Points 100, 105 and 110 are named by the
// number alone, the other eight "L-101" and so on. The first and last point take part like the
// rest, although they already have placemarks of their own among the end points.
TEST_P(KmlAnnotation, MultiplesOfTheIntervalAreAnnotatedEndsIncluded) {
    const AnnotationCase& c = GetParam();
    support::TempDir dir;
    mapview::ViewState v = emptyView();
    addCdpLine(v, QStringLiteral("L"), c.first, c.count);
    const QByteArray bytes = writeDocument(v, linesAndPoints(c.interval));
    saveAndValidate(dir, QStringLiteral("annotation.kml"), bytes);

    // The order is that of the document: the trace, the two end placemarks, then one placemark for
    // each point. For every5 that makes 3 + 11 = 14 names.
    QStringList expectedNames = {QStringLiteral("trace"), QStringLiteral("L-%1").arg(c.first),
                                 QStringLiteral("L-%1").arg(c.first + c.count - 1)};
    for (int label = c.first; label < c.first + c.count; ++label) {
        const QString number = QString::number(label);
        expectedNames.append(c.annotated.contains(number) ? number : QStringLiteral("L-") + number);
    }
    EXPECT_EQ(placemarkNames(bytes), expectedNames);
    // Plain points carry a description and the hiding style map; annotated ones the end style.
    EXPECT_EQ(countOf(bytes, "<description>point: L-"), c.count - int(c.annotated.size()));
    // The two end placemarks use the end style in each case, and each annotated point adds one
    // more: 2 + 3 = 5 for every5 and 2 for none.
    EXPECT_EQ(countOf(bytes, "#cPointStyleEnd"), 2 + int(c.annotated.size()));
}

// The negative cases pin the arithmetic. Of the labels -12 to -8 only -10 is a multiple of 5, and
// an interval of -4 works like 4, picking 8 and 12 from 8 to 12.
INSTANTIATE_TEST_SUITE_P(Cases, KmlAnnotation,
                         ::testing::Values(AnnotationCase{"every5", 100, 11, 5, {"100", "105", "110"}},
                                           AnnotationCase{"none", 100, 11, 0, {}},
                                           AnnotationCase{"negative", -12, 5, 5, {"-10"}},
                                           AnnotationCase{"negativeInterval", 8, 5, -4, {"8", "12"}}),
                         [](const ::testing::TestParamInfo<AnnotationCase>& info) {
                             return std::string(info.param.what);
                         });

TEST(KmlWriter, LineDisplayWritesTraceAndEndsWithTheWideStyleOnly) {
    mapview::ViewState v = emptyView();
    addCdpLine(v, QStringLiteral("L"), 1, 6);
    const QByteArray bytes = writeDocument(v, eovParameters());
    // With the default display the six points give no placemarks of their own: only the trace and
    // the first and last point are named, and no folder for inner points is opened.
    EXPECT_EQ(placemarkNames(bytes), (QStringList{"trace", "L-1", "L-6"}));
    EXPECT_TRUE(bytes.contains("<styleUrl>#cLineStyle4</styleUrl>"));
    EXPECT_FALSE(bytes.contains("inner points"));
}

TEST(KmlWriter, OnePointLineHasOneCoordinateAndBothEndsOnIt) {
    support::TempDir dir;
    mapview::ViewState v = emptyView();
    addCdpLine(v, QStringLiteral("P"), 7, 1);
    const QByteArray bytes = writeDocument(v, eovParameters());
    const QString path = saveAndValidate(dir, QStringLiteral("one.kml"), bytes);
    const std::vector<QStringList> lines = lineStrings(bytes);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 1);
    // First and last point are the same one, 7, yet both end placemarks are written, so a reader
    // can count on two ends for each trace.
    EXPECT_EQ(placemarkNames(bytes), (QStringList{"trace", "P-7", "P-7"}));
    // The position must stand alone in exactly two coordinates elements, those of the ends. The
    // trace holds it as well, but laid out so that this text does not match.
    EXPECT_EQ(
        countOf(bytes, (QStringLiteral("<coordinates>") + lines[0][0] + QStringLiteral("</coordinates>"))
                           .toUtf8()
                           .constData()),
        2);
    const auto layers = ogrLayers(path);
    // Layers 0 and 1 are the enclosing "2D lines" and "CDP points" folders, so the line's own
    // folder is at index 2 and its ends at 3.
    ASSERT_GE(layers.size(), 4u);
    EXPECT_EQ(layers[2], std::make_pair(QStringLiteral("P"), 1));
    EXPECT_EQ(layers[3], std::make_pair(QStringLiteral("end points"), 2));
}

TEST(KmlWriter, BorderIsCutWhereTheIntervalIdChanges) {
    support::TempDir dir;
    mapview::ViewState v = emptyView();
    // Ids 1, 1, 2, 2, 1 make three runs of 2, 2 and 1 points. The last 1 does not rejoin the first
    // run, because only neighbours are compared. The rivers 4, 4, 4, 9 give runs of 3 and 1.
    addOutlinePoints(v.m_borderPoints, {1, 1, 2, 2, 1});
    addOutlinePoints(v.m_riverPoints, {4, 4, 4, 9});
    const QByteArray bytes = writeDocument(v, eovParameters());
    const QString path = saveAndValidate(dir, QStringLiteral("border.kml"), bytes);
    const std::vector<QStringList> lines = lineStrings(bytes);
    // Border lines come before rivers, three and two of them. A run of a single point still gives
    // a line string, with one coordinate.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].size(), 2);
    EXPECT_EQ(lines[1].size(), 2);
    EXPECT_EQ(lines[2].size(), 1);
    EXPECT_EQ(lines[3].size(), 3);
    EXPECT_EQ(lines[4].size(), 1);
    EXPECT_EQ(countOf(bytes, "#bLineStyle4</styleUrl>"), 3);
    EXPECT_EQ(countOf(bytes, "#rivLineStyle4</styleUrl>"), 2);
    const auto layers = ogrLayers(path);
    EXPECT_EQ(layers, (std::vector<std::pair<QString, int>>{{"Border", 3}, {"Rivers", 2}}));
}

TEST(KmlWriter, PermitWithoutPointsGetsAnEmptyOutlineAndNoNamePlacemark) {
    support::TempDir dir;
    mapview::ViewState v = emptyView();
    addPermit(v, QStringLiteral("Empty"), 1, {});
    addPermit(v, QStringLiteral("Full"), 2, {{650000, 200000}, {650500, 200000}, {650500, 200500}});
    const QByteArray bytes = writeDocument(v, eovParameters());
    saveAndValidate(dir, QStringLiteral("permit.kml"), bytes);
    EXPECT_EQ(folderNames(bytes), (QStringList{"Permits", "Empty", "Full"}));
    // The permit "Empty" contributes just the first "border". A name placemark needs a position
    // and there is no point to take it from. "Full" has its name first and then its outline.
    EXPECT_EQ(placemarkNames(bytes), (QStringList{"border", "Full", "border"}));
    const std::vector<QStringList> lines = lineStrings(bytes);
    ASSERT_EQ(lines.size(), 2u);
    // The outline without points is still written, with no coordinates in it, and the document
    // passes the schema check all the same.
    EXPECT_TRUE(lines[0].isEmpty());
    EXPECT_EQ(lines[1].size(), 3);
}

TEST(KmlWriter, PermitNameSwitchOffLeavesOnlyTheOutline) {
    mapview::ViewState v = emptyView();
    addPermit(v, QStringLiteral("Full"), 2, {{650000, 200000}, {650500, 200000}});
    KmlParameters p = eovParameters();
    // Only the name placemark depends on this switch; the folder's "border" stays.
    p.m_showPermitName = 0;
    EXPECT_EQ(placemarkNames(writeDocument(v, p)), (QStringList{"border"}));
}

TEST(KmlWriter, UndrawnCdpLinesLeaveTheTwoDimensionalFolderEmpty) {
    support::TempDir dir;
    mapview::ViewState v = emptyView();
    addCdpLine(v, QStringLiteral("L1"), 1, 3, false);
    const QByteArray bytes = writeDocument(v, eovParameters());
    saveAndValidate(dir, QStringLiteral("undrawn.kml"), bytes);
    // The enclosing folder is written because the list has a line, but the undrawn line opens no
    // "CDP points" folder and brings in no style definitions.
    EXPECT_EQ(folderNames(bytes), (QStringList{"2D lines"}));
    EXPECT_TRUE(styleIds(bytes).isEmpty());
}

TEST(KmlWriter, ReceiversSwitchedOffGiveNoReceiverFolder) {
    mapview::ViewState v = emptyView();
    // The receivers count as drawn here, so it is the show switch alone that keeps them out. The
    // CDP line shows that the rest of the 2D folder is still written.
    v.m_drawnReceivers2D = 1;
    v.m_show2DReceivers = 0;
    addSpsPoints(v.vR2D, addSpsLine(v, QStringLiteral("R")), 1, 1, 3);
    addCdpLine(v, QStringLiteral("L1"), 1, 3);
    const QByteArray bytes = writeDocument(v, eovParameters());
    EXPECT_EQ(folderNames(bytes), (QStringList{"2D lines", "CDP points", "L1", "end points"}));
}

TEST(KmlWriter, UndrawnSpsLinesAndKindsNotDrawnAreLeftOut) {
    mapview::ViewState v = emptyView();
    v.m_show2DReceivers = v.m_show2DSources = 1;
    v.m_drawnReceivers2D = 1;
    v.m_drawnSources2D = 0; // the last drawing drew no sources
    const int shown = addSpsLine(v, QStringLiteral("A"));
    // Line "B" is marked as not drawn and its points are skipped, though its kind is both shown
    // and drawn. The sources of the drawn line "A" are left out for the opposite reason: their
    // kind was not drawn.
    const int hidden = addSpsLine(v, QStringLiteral("B"), false);
    addSpsPoints(v.vR2D, shown, 1, 1, 2);
    addSpsPoints(v.vR2D, hidden, 2, 1, 2);
    addSpsPoints(v.vS2D, shown, 1, 1, 2);
    const QByteArray bytes = writeDocument(v, eovParameters());
    EXPECT_EQ(folderNames(bytes), (QStringList{"2D lines", "receiver points", "A", "end points"}));
}

TEST(KmlWriter, SplitReceiverLineGivesTwoFoldersOfTheSameName) {
    mapview::ViewState v = emptyView();
    v.m_show2DReceivers = v.m_drawnReceivers2D = 1;
    const int a = addSpsLine(v, QStringLiteral("A"));
    const int b = addSpsLine(v, QStringLiteral("B"));
    addSpsPoints(v.vR2D, a, 1, 1, 2);
    addSpsPoints(v.vR2D, b, 2, 1, 2);
    // Returns to line a after b. A folder covers a run of neighbouring points of one line, so this
    // opens a second folder "A" with its own trace and ends A-3 and A-4 instead of extending the
    // first. Merging the two would draw a trace straight across the gap.
    addSpsPoints(v.vR2D, a, 1, 3, 2);
    const QByteArray bytes = writeDocument(v, eovParameters());
    EXPECT_EQ(placemarkNames(bytes),
              (QStringList{"trace", "A-1", "A-2", "trace", "B-1", "B-2", "trace", "A-3", "A-4"}));
    EXPECT_EQ(folderNames(bytes).count(QStringLiteral("A")), 2);
}

// Two stored lines of one name side by side in the lists (the same line reprocessed in two projects, two
// swaths sharing a line number): every kind keeps them apart, each with its own trace and ends.
struct TwinLinesCase {
    const char* what;
    const char* folder; // the kind's folder
    QString name;       // of both lines
    // Must add exactly two lines of that name, each with four points labelled 1 to 4 and no
    // position in common, since the test body counts on all of this. The show and drawn flags are
    // already set when it runs.
    std::function<void(mapview::ViewState&)> seed;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it, failure messages would show the parameter as raw bytes.
void PrintTo(const TwinLinesCase& c, std::ostream* os) {
    *os << c.what;
}

class KmlTwinLines : public ::testing::TestWithParam<TwinLinesCase> {};

using SpsList = mapview::DisplayList<mapview::MapSpsPoint> mapview::ViewState::*;

// Two stored 2D lines named "A-1", four points each, in the receiver or source list.
std::function<void(mapview::ViewState&)> twinSpsLines2D(SpsList list) {
    // The member pointer is captured by value because the returned function runs long after this
    // call has ended. The two lines share their name but not their index, so the index is what has
    // to keep them apart.
    return [list](mapview::ViewState& v) {
        const int a = addSpsLine(v, QStringLiteral("A-1"));
        const int b = addSpsLine(v, QStringLiteral("A-1"));
        addSpsPoints(v.*list, a, 1, 1, 4);
        addSpsPoints(v.*list, b, 3, 1, 4);
    };
}

// Line lineNumber of two swaths, 100 m apart, four points each, in the receiver or source list.
std::function<void(mapview::ViewState&)> twinSpsLines3D(SpsList list, int lineNumber) {
    // The points of the two swaths follow each other in the list under one line number. Comparing
    // line numbers alone would join them into one trace of eight points; the swath tells them
    // apart.
    return [list, lineNumber](mapview::ViewState& v) {
        addSpsPoints(v.*list, 0, lineNumber, 1, 4);
        addSpsPoints(v.*list, 1, lineNumber, 1, 4, {650000.0, 200100.0});
    };
}

TEST_P(KmlTwinLines, LinesOfOneNameStayApartEachWithItsEnds) {
    const TwinLinesCase& c = GetParam();
    support::TempDir dir;
    mapview::ViewState v = emptyView();
    // All kinds are switched on so that one body serves every case. Kinds whose lists stay empty
    // add no traces, which is why exactly two are expected.
    v.m_show2DReceivers = v.m_show2DSources = v.m_drawnReceivers2D = v.m_drawnSources2D = 1;
    v.m_show3DReceivers = v.m_show3DSources = v.m_drawnReceivers3D = v.m_drawnSources3D = 1;
    c.seed(v);
    const QByteArray bytes = writeDocument(v, eovParameters());
    saveAndValidate(dir, QStringLiteral("twins.kml"), bytes);
    const std::vector<QStringList> traces = lineStrings(bytes);
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].size(), 4);
    EXPECT_EQ(traces[1].size(), 4);
    // 100 m apart: the two traces share no point.
    for (const QString& point : traces[0])
        EXPECT_FALSE(traces[1].contains(point)) << point.toStdString();
    const QString first = c.name + QStringLiteral("-1"), last = c.name + QStringLiteral("-4");
    EXPECT_EQ(placemarkNames(bytes), (QStringList{"trace", first, last, "trace", first, last}));
    EXPECT_EQ(folderNames(bytes).count(c.name), 2);
    EXPECT_TRUE(folderNames(bytes).contains(QString::fromLatin1(c.folder)));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KmlTwinLines,
    ::testing::Values(TwinLinesCase{"cdp", "CDP points", QStringLiteral("PD-7/89"),
                                    [](mapview::ViewState& v) {
                                        // Both lines have the same name and the same CDP numbers 1
                                        // to 4, so neither the name nor the labels can separate
                                        // them.
                                        addCdpLine(v, QStringLiteral("PD-7/89"), 1, 4);
                                        addCdpLine(v, QStringLiteral("PD-7/89"), 1, 4);
                                    }},
                      TwinLinesCase{"receivers2D", "receiver points", QStringLiteral("A-1"),
                                    twinSpsLines2D(&mapview::ViewState::vR2D)},
                      TwinLinesCase{"sources2D", "source points", QStringLiteral("A-1"),
                                    twinSpsLines2D(&mapview::ViewState::vS2D)},
                      TwinLinesCase{"receivers3D", "3D receiver points", QStringLiteral("1010"),
                                    twinSpsLines3D(&mapview::ViewState::m_receivers3D, 1010)},
                      TwinLinesCase{"sources3D", "3D source points", QStringLiteral("2010"),
                                    twinSpsLines3D(&mapview::ViewState::m_sources3D, 2010)}),
    [](const ::testing::TestParamInfo<TwinLinesCase>& info) { return std::string(info.param.what); });

TEST(KmlWriter, ThreeDimensionalLinesAreKeyedByLineNumberAndLabelledByPoint) {
    mapview::ViewState v = emptyView();
    v.m_drawnReceivers3D = v.m_drawnSources3D = 1;
    v.m_show3DReceivers = v.m_show3DSources = 1;
    addSpsPoints(v.m_receivers3D, 0, 1010, 1, 2);
    // A line of one point gets the same label for both ends, 1011-5 twice, just as a CDP line
    // does.
    addSpsPoints(v.m_receivers3D, 0, 1011, 5, 1);
    addSpsPoints(v.m_sources3D, 0, 3000, 9, 2);
    const QByteArray bytes = writeDocument(v, eovParameters());
    EXPECT_EQ(folderNames(bytes),
              (QStringList{"3D projects", "3D receiver points", "1010", "end points", "1011", "end points",
                           "3D source points", "3000", "end points"}));
    EXPECT_EQ(placemarkNames(bytes), (QStringList{"trace", "1010-1", "1010-2", "trace", "1011-5", "1011-5",
                                                  "trace", "3000-9", "3000-10"}));
    EXPECT_TRUE(bytes.contains("#rLineStyle4"));
    EXPECT_TRUE(bytes.contains("#sLineStyle4"));
}

TEST(KmlWriter, CdpNumbersAreLabelledAsTheListHoldsThem) {
    mapview::ViewState v = emptyView();
    // Label and name are joined by a hyphen whatever the sign, so CDP -2 gives "N--2". Numbers -2
    // to 0 also show that zero is written as a normal label.
    addCdpLine(v, QStringLiteral("N"), -2, 3);
    EXPECT_EQ(placemarkNames(writeDocument(v, eovParameters())), (QStringList{"trace", "N--2", "N-0"}));
}

TEST(KmlWriter, WellsWithAVspTakeTheVspStyle) {
    mapview::ViewState v = emptyView();
    addWell(v, QStringLiteral("plain"), 0);
    addWell(v, QStringLiteral("vsp"), 42);
    addUphole(v, QStringLiteral("u"));
    const QByteArray bytes = writeDocument(v, eovParameters());
    EXPECT_EQ(folderNames(bytes), (QStringList{"Wells", "Upholes"}));
    const QString text = QString::fromUtf8(bytes);
    // The match spans the line break and the indentation between name and style, which ties each
    // style to its own placemark. A change of the writer's indentation therefore breaks these
    // three checks.
    EXPECT_TRUE(
        text.contains(QStringLiteral("<name>plain</name>\r\n\t\t\t\t<styleUrl>#wPointStyle</styleUrl>")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("<name>vsp</name>\r\n\t\t\t\t<styleUrl>#vPointStyle</styleUrl>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<name>u</name>\r\n\t\t\t\t<styleUrl>#uPointStyle</styleUrl>")));
}

// The folder names directly inside the folder of this name, in order.
QStringList folderNamesIn(const QByteArray& bytes, const QString& parent) {
    // The list is flat, so nesting is judged by names: entries after the parent belong to it up to
    // the next name ending in " inlines" or " xlines". Use it for those folders only, and with no
    // other kind of folder after them, since such a folder would be counted as inside.
    const QStringList all = folderNames(bytes);
    QStringList inside;
    const qsizetype from = all.indexOf(parent);
    // If the parent is not found, from is -1 and the condition on it stops the loop at once,
    // giving an empty list instead of all the names from the start.
    for (qsizetype i = from + 1; from >= 0 && i < all.size(); ++i) {
        if (all[i].endsWith(QLatin1String(" inlines")) || all[i].endsWith(QLatin1String(" xlines"))) break;
        if (all[i] != QLatin1String("end points")) inside << all[i];
    }
    return inside;
}

TEST(KmlWriter, EveryInlineAndXlineHasOneFolderThoughItLeavesAConcaveOutline) {
    support::TempDir dir;
    mapview::ViewState v = emptyView();
    // A U-shaped outline on a 25 m grid: inlines run east and cross both arms above the base.
    mapview::MapProject3D project;
    project.project = QStringLiteral("U");
    project.origo_east = stored(kEovOrigin.easting);
    project.origo_north = stored(kEovOrigin.northing);
    // Stored lengths are in centimetres, so 2500 is the 25 m bin.
    project.ilbinsize = project.xlbinsize = 2500;
    project.ileasting = 0.0;
    // The arc cosine of 0 is a quarter turn, so xlines run at right angles to the inlines, whose
    // direction is 0.
    project.xleasting = std::acos(0.0);
    project.minil = project.minxl = 0;
    project.maxil = 22;
    project.maxxl = 30;
    // A line is exported when its number leaves the extra value on division by the step. Inlines 0
    // to 22 with extra 1 give 1, 6, 11, 16 and 21; xlines 0 to 30 with extra 2 give 2, 7, 12, 17,
    // 22 and 27.
    project.ilxl_step = 5;
    project.extra_il = 1;
    project.extra_xl = 2;
    // Pairs of inline and xline number, closed by repeating the first. The base covers inlines 0
    // to 12; above it the arms cover xlines 0 to 10 and 20 to 30. Inline 16 is thus inside twice,
    // while xline 12 has one piece, from inline 0 to 12.
    const int corners[][2] = {{0, 0},   {0, 30},  {22, 30}, {22, 20}, {12, 20},
                              {12, 10}, {22, 10}, {22, 0},  {0, 0}};
    // Has to equal the number of corners pushed below, as the project's outline is that many
    // entries of the shared point list.
    project.pointCount = int(std::size(corners));
    v.m_projects3D.push_back(project);
    for (const auto& c : corners) {
        geo::RealPoint at;
        geo::IlXlToEastNorth(c[0], c[1], at, mapview::GridOf(project));
        mapview::MapPoligonPoint p;
        p.iline = c[0];
        p.xline = c[1];
        p.eastingExact = at.x;
        p.northingExact = at.y;
        p.easting = mapview::RoundStored(at.x);
        p.northing = mapview::RoundStored(at.y);
        v.m_poligonPoints.push_back(p);
    }
    // Clipping gets the view, not an outline, so the project and its corners must be in place
    // first. All lines are clipped, also those the step leaves out; the writer picks from them.
    for (int il = project.minil; il <= project.maxil; ++il)
        mapview::ClipIlXlLine(v, v.m_inlines, il, 0);
    for (int xl = project.minxl; xl <= project.maxxl; ++xl)
        mapview::ClipIlXlLine(v, v.m_xlines, xl, 0);

    const QByteArray bytes = writeDocument(v, eovParameters());
    saveAndValidate(dir, QStringLiteral("u.kml"), bytes);
    EXPECT_EQ(folderNamesIn(bytes, QStringLiteral("U inlines")), (QStringList{"1", "6", "11", "16", "21"}));
    EXPECT_EQ(folderNamesIn(bytes, QStringLiteral("U xlines")),
              (QStringList{"2", "7", "12", "17", "22", "27"}));
    // Inlines 16 and 21 cross both arms: two traces each, and the ends of both.
    EXPECT_EQ(countOf(bytes, "#sLineStyle</styleUrl>"), 7);
    // Inlines 1, 6 and 11 have one trace and 16 and 21 have two, 3 + 4 = 7, and each trace has two
    // ends. Xlines 2 to 27 cross the shape once each, hence six traces in the receiver style.
    EXPECT_EQ(countOf(bytes, "#sPointStyleEnd</styleUrl>"), 14);
    EXPECT_EQ(countOf(bytes, "#rLineStyle</styleUrl>"), 6);
}

TEST(KmlWriter, ThreeDimensionalOutlinesInlinesAndXlinesFollowTheStep) {
    support::TempDir dir;
    mapview::ViewState v = emptyView();
    // With step 10 and extra 5, inlines 5, 15 and 25 pass while 10 and 26 do not. With extra 0,
    // xline 20 passes and 25 does not.
    add3DProject(v, QStringLiteral("Stepped"), 10, 5, 0, {5, 10, 15, 25, 26}, {20, 25});
    // A step of 0 selects no lines, so this project has its outline but no folders for inlines or
    // xlines. It also guards against a division by zero.
    add3DProject(v, QStringLiteral("NoStep"), 0, 0, 0, {10}, {10});
    const QByteArray bytes = writeDocument(v, eovParameters());
    saveAndValidate(dir, QStringLiteral("3d.kml"), bytes);
    EXPECT_EQ(folderNames(bytes),
              (QStringList{"3D Poligons", "Stepped", "NoStep", "Stepped inlines", "5", "end points", "15",
                           "end points", "25", "end points", "Stepped xlines", "20", "end points"}));
    // Outline names at their first corner, then the outlines named "border".
    EXPECT_EQ(placemarkNames(bytes).mid(0, 4), (QStringList{"Stepped", "border", "NoStep", "border"}));
    // One outline for each of the two projects. Both outlines stand in the folder "3D Poligons"
    // ahead of the first project's lines.
    EXPECT_EQ(countOf(bytes, "#cLineStyle4"), 2);
    EXPECT_EQ(countOf(bytes, "#sLineStyle</styleUrl>"), 3);
    EXPECT_EQ(countOf(bytes, "#rLineStyle</styleUrl>"), 1);
    // Inlines and xlines bring their style groups, the outlines the CDP group and the permit line style.
    EXPECT_EQ(
        styleIds(bytes),
        (QStringList{"sn_hide", "sh_style", "rPointStyle", "rPointStyleEnd", "rLineStyle", "rLineStyle4",
                     "hideS", "styleS", "sPointStyle", "sPointStyleEnd", "sLineStyle", "sLineStyle4", "hideC",
                     "styleC", "cPointStyle", "cPointStyleEnd", "cLineStyle", "cLineStyle4", "pLineStyle4"}));
}

TEST(KmlWriter, KmlPathIsInTheWorkingDirectoryWithOneKmlEnding) {
    EXPECT_EQ(mapexport::KmlWriter::KmlPath(QStringLiteral("/w"), QStringLiteral("a")),
              QStringLiteral("/w/a.kml"));
    EXPECT_EQ(mapexport::KmlWriter::KmlPath(QStringLiteral("/w"), QStringLiteral("a.kml")),
              QStringLiteral("/w/a.kml"));
    // The ending is recognised in any mix of case and kept as typed, so no second ".kml" is added.
    EXPECT_EQ(mapexport::KmlWriter::KmlPath(QStringLiteral("/w"), QStringLiteral("a.KmL")),
              QStringLiteral("/w/a.KmL"));
}

TEST(KmlWriter, UnsupportedProjectionWritesNothing) {
    mapview::ViewState v = emptyView();
    addWell(v, QStringLiteral("w"), 0);
    KmlParameters p = eovParameters();
    // The refusal has to come before the first byte goes out: the buffer is still empty, without
    // even the XML header.
    p.m_projectionId = 2;
    mapexport::KmlWriter writer(v, p);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const platform::Status status = writer.WriteKmlFile(buffer);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.message(), QStringLiteral("Sorry, 2-WGS48 conversion is not solved yet"));
    EXPECT_TRUE(buffer.data().isEmpty());
}

// A device that takes the first bytes and then refuses.
class FullDevice : public QIODevice {
public:
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    // Pure virtual in QIODevice, so it must be defined; the device is opened for writing only.
    qint64 readData(char*, qint64) override { return -1; }
    // Takes a block whole or refuses it whole, with no partial writes. The error string is set
    // before returning -1, as that text is what the writer passes on in its status.
    qint64 writeData(const char*, qint64 size) override {
        if (size > m_room) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_room -= size;
        return size;
    }

private:
    qint64 m_room;
};

TEST(KmlWriter, RefusedBytesAreAFailureNotASuccess) {
    mapview::ViewState v = emptyView();
    // A hundred thousand points make a document far larger than the 1000 bytes the device takes,
    // so the refusal comes while writing is under way.
    addCdpLine(v, QStringLiteral("L"), 1, 100000);
    mapexport::KmlWriter writer(v, eovParameters());
    FullDevice device(1000);
    const platform::Status status = writer.WriteKmlFile(device);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.message(), QStringLiteral("No space left on device"));
}

TEST(KmlWriter, SaveDocumentReportsOpenAndWriteFailuresAndLeavesNoFile) {
    support::TempDir dir;
    // The parent directory does not exist and is not created, so the open fails. The callback
    // would report success, which leaves the open as the only source of the failure.
    const QString missing = QDir(dir.file(QStringLiteral("missing"))).filePath(QStringLiteral("a.kml"));
    const platform::Status open =
        mapexport::KmlWriter::SaveDocument(missing, [](QIODevice&) { return platform::Status(); });
    ASSERT_FALSE(open.ok());
    // Only the start is compared, because the text after the line break is the reason for the
    // failed open and depends on the system.
    EXPECT_TRUE(open.message().startsWith(missing + QStringLiteral(" file open error!\n")))
        << open.message().toStdString();

    const QString path = dir.file(QStringLiteral("b.kml"));
    // The callback's own message is appended after the path and the fixed text, and the file
    // opened for it is gone afterwards.
    const platform::Status write = mapexport::KmlWriter::SaveDocument(
        path, [](QIODevice&) { return platform::Status::failure(QStringLiteral("disk full")); });
    ASSERT_FALSE(write.ok());
    EXPECT_EQ(write.message(), path + QStringLiteral(" file write error!\ndisk full"));
    EXPECT_FALSE(QFile::exists(path));

    // The same path works after the failed attempt, and this time the file stays because the
    // callback returned success.
    const platform::Status ok = mapexport::KmlWriter::SaveDocument(path, [](QIODevice& d) {
        d.write("x");
        return platform::Status();
    });
    EXPECT_TRUE(ok.ok());
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace
