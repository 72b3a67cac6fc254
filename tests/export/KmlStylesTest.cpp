// The head and style block: which style groups a document gets, and the values they carry.
#include "ExportTestSupport.h"

#include "export/KmlStyleValues.h"

using namespace exporttest;
using mapexport::KmlParameters;

namespace {

// The ids stand in the order they are written, and the tests compare whole lists, so order counts:
// normal style, highlight style, the map joining them, the end point style, then the two line
// styles.
const QStringList kReceiverGroup = {"sn_hide",        "sh_style",   "rPointStyle",
                                    "rPointStyleEnd", "rLineStyle", "rLineStyle4"};
const QStringList kSourceGroup = {"hideS",          "styleS",     "sPointStyle",
                                  "sPointStyleEnd", "sLineStyle", "sLineStyle4"};
// Expected for CDP lines and also for 3D project outlines, as the outlinesOnly case shows.
const QStringList kCdpGroup = {"hideC",          "styleC",     "cPointStyle",
                               "cPointStyleEnd", "cLineStyle", "cLineStyle4"};

// An empty styles list means that the seeded data must add no style at all.
struct HeadCase {
    const char* what;
    std::function<void(mapview::ViewState&)> seed;
    QStringList styles;
};

class KmlHead : public ::testing::TestWithParam<HeadCase> {};

// Passing false to writeDocument leaves out the body, so the style ids are compared alone, and the
// name and folder checks prove that loaded objects did not slip in.
TEST_P(KmlHead, WritesTheStyleGroupsOfTheLoadedKindsOnly) {
    const HeadCase& c = GetParam();
    support::TempDir dir;
    mapview::ViewState v = emptyView();
    c.seed(v);
    // The tabbed dialog's document: the head and the closing tags only.
    const QByteArray bytes = writeDocument(v, eovParameters(), false);
    saveAndValidate(dir, QStringLiteral("head.kml"), bytes);
    EXPECT_EQ(styleIds(bytes), c.styles);
    EXPECT_TRUE(placemarkNames(bytes).isEmpty());
    EXPECT_TRUE(folderNames(bytes).isEmpty());
}

// Each case seeds as little as possible, so an unexpected id in the list points at the condition
// that let its group in.
INSTANTIATE_TEST_SUITE_P(
    Cases, KmlHead,
    ::testing::Values(
        HeadCase{"nothing", [](mapview::ViewState&) {}, {}},
        HeadCase{"wellsOnly",
                 [](mapview::ViewState& v) { addWell(v, QStringLiteral("w"), 0); },
                 {"wPointStyle", "vPointStyle"}},
        HeadCase{
            "upholesOnly", [](mapview::ViewState& v) { addUphole(v, QStringLiteral("u")); }, {"uPointStyle"}},
        HeadCase{"xlinesWithoutReceivers",
                 [](mapview::ViewState& v) {
                     // Clearing the outline points matters: left in place they would add the CDP
                     // group and pLineStyle4, as in outlinesOnly, and hide what the crosslines
                     // alone bring in, which is the receiver group.
                     add3DProject(v, QStringLiteral("p"), 1, 0, 0, {}, {4});
                     v.m_poligonPoints.clear();
                 },
                 kReceiverGroup},
        HeadCase{"inlinesWithoutSources",
                 [](mapview::ViewState& v) {
                     // The mirror of the case above: inlines alone bring in the source group,
                     // again with the outline points removed.
                     add3DProject(v, QStringLiteral("p"), 1, 0, 0, {4}, {});
                     v.m_poligonPoints.clear();
                 },
                 kSourceGroup},
        HeadCase{
            "receiversSwitchedOff",
            [](mapview::ViewState& v) { addSpsPoints(v.vR2D, addSpsLine(v, QStringLiteral("r")), 1, 1, 2); },
            {}},
        HeadCase{"receiversOn",
                 [](mapview::ViewState& v) {
                     // The 3D switch is set while the points sit in vR2D, and the group is still
                     // written. EachKindTakesItsOwnScaleAndColour gets the same group with the 2D
                     // switch, so either one is enough for these points.
                     v.m_show3DReceivers = 1;
                     addSpsPoints(v.vR2D, addSpsLine(v, QStringLiteral("r")), 1, 1, 2);
                 },
                 kReceiverGroup},
        HeadCase{"sourcesOn",
                 [](mapview::ViewState& v) {
                     // Crossed the other way round: the 2D switch is on and the points are in the
                     // 3D list.
                     v.m_show2DSources = 1;
                     addSpsPoints(v.m_sources3D, 0, 1, 1, 2);
                 },
                 kSourceGroup},
        HeadCase{"drawnCdpLine", [](mapview::ViewState& v) { addCdpLine(v, QStringLiteral("l"), 1, 2); },
                 kCdpGroup},
        HeadCase{"permitsOnly",
                 [](mapview::ViewState& v) {
                     addPermit(v, QStringLiteral("p"), 1, {{650000, 200000}});
                 },
                 {"pLineStyle4"}},
        HeadCase{"outlinesOnly",
                 [](mapview::ViewState& v) { add3DProject(v, QStringLiteral("p"), 0, 0, 0, {}, {}); },
                 kCdpGroup + QStringList{"pLineStyle4"}},
        HeadCase{"borderAndRivers",
                 [](mapview::ViewState& v) {
                     // Border and rivers each bring a single line style of their own and no point
                     // styles.
                     addOutlinePoints(v.m_borderPoints, {1});
                     addOutlinePoints(v.m_riverPoints, {1});
                 },
                 {"bLineStyle4", "rivLineStyle4"}}),
    [](const ::testing::TestParamInfo<HeadCase>& info) { return std::string(info.param.what); });

// Compares the head byte for byte, so the CRLF line ends, the tabs and the runs of empty lines are
// fixed too. One well is enough to bring in both the well and the VSP style.
TEST(KmlHead, WellsOnlyHeadHoldsTheTagsAndTheTwoPushpinStylesAndNothingElse) {
    mapview::ViewState v = emptyView();
    addWell(v, QStringLiteral("w"), 0);
    KmlParameters p = eovParameters();
    // Two different pushpins are chosen so that swapping the well and VSP icons would show up in
    // the expected text.
    p.m_styles.m_wellIcon = mapexport::PUSHPIN_YELLOW;
    p.m_styles.m_vspIcon = mapexport::PUSHPIN_LIGHTBLUE;
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
        "xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\r\n"
        "<Document>\r\n\r\n\r\n\r\n"
        "<!-- WELL POINT STYLE -->\r\n"
        "<Style id='wPointStyle'>\r\n"
        "\t<IconStyle>\r\n"
        "\t\t<Icon>\r\n"
        "\t\t\t<href>https://maps.google.com/mapfiles/kml/pushpin/ylw-pushpin.png</href>\r\n"
        "\t\t</Icon>\r\n"
        "\t</IconStyle>\r\n"
        "</Style>\r\n\r\n\r\n\r\n"
        "<!-- VSP POINT STYLE -->\r\n"
        "<Style id='vPointStyle'>\r\n"
        "\t<IconStyle>\r\n"
        "\t\t<Icon>\r\n"
        "\t\t\t<href>https://maps.google.com/mapfiles/kml/pushpin/ltblu-pushpin.png</href>\r\n"
        "\t\t</Icon>\r\n"
        "\t</IconStyle>\r\n"
        "</Style>\r\n\r\n\r\n\r\n"
        "</Document>\r\n"
        "</kml>";
    EXPECT_EQ(writeDocument(v, p, false), expected);
}

// The KML 2.2 schema defines these elements as sequences, so a changed order would make the
// document invalid even if a viewer still opened it.
TEST(KmlHead, StyleGroupPutsTheIconStyleFirstAndTheColourBeforeTheScale) {
    mapview::ViewState v = emptyView();
    addCdpLine(v, QStringLiteral("l"), 1, 2);
    KmlParameters p = eovParameters();
    // Scale and colour are set to values that can be traced in the output: 1.5 appears as the icon
    // scale, and 0x0000FF becomes 7F0000FF in the icon, end label and line colours.
    p.m_styles.m_cdpScale = QStringLiteral("1.5");
    p.m_styles.m_cdpColorText = mapexport::KmlColorText(0x0000FF);
    const QByteArray bytes = writeDocument(v, p, false);
    // The same icon block is expected in the normal, highlight and end point styles, so it is
    // built once; only the label part that follows it differs.
    const QByteArray icon =
        "\t<IconStyle>\r\n"
        "\t\t<color>7F0000FF</color>\r\n"
        "\t\t<scale>1.5</scale>\r\n"
        "\t\t<Icon>\r\n"
        "\t\t\t<href>https://maps.google.com/mapfiles/kml/shapes/placemark_circle.png</href>\r\n"
        "\t\t</Icon>\r\n"
        "\t\t<hotSpot x=\"0.5\" y=\"1.0\" xunits=\"fraction\" yunits=\"fraction\"/>\r\n"
        "\t</IconStyle>\r\n";
    // A label scale of 0 hides the name while the point is in its normal state; the highlight
    // style below shows it at 1.1.
    EXPECT_TRUE(
        bytes.contains("<!-- CDP POINT STYLE -->\r\n<Style id='hideC'>\r\n" + icon +
                       "\t<LabelStyle>\r\n\t\t<scale>0</scale>\r\n\t</LabelStyle>\r\n</Style>\r\n\r\n"));
    EXPECT_TRUE(
        bytes.contains("<Style id='styleC'>\r\n" + icon +
                       "\t<LabelStyle>\r\n\t\t<scale>1.1</scale>\r\n\t</LabelStyle>\r\n</Style>\r\n\r\n"));
    // The map ties the two styles together, so a point refers to cPointStyle alone and the viewer
    // switches between hideC and styleC when the point is highlighted.
    EXPECT_TRUE(bytes.contains("<StyleMap id='cPointStyle'>\r\n\t<Pair>\r\n\t\t<key>normal</key>\r\n"
                               "\t\t<styleUrl>#hideC</styleUrl>\r\n\t</Pair>\r\n\t<Pair>\r\n"
                               "\t\t<key>highlight</key>\r\n\t\t<styleUrl>#styleC</styleUrl>\r\n\t</Pair>\r\n"
                               "</StyleMap>\r\n\r\n\r\n\r\n"));
    // The end style sets a label colour but no label scale, so the names of a line's end points
    // stay visible without highlighting.
    EXPECT_TRUE(bytes.contains("<!-- CDP POINT STYLE AT THE ENDS -->\r\n<Style id=\"cPointStyleEnd\">\r\n" +
                               icon +
                               "\t<LabelStyle>\r\n\t\t<color>7F0000FF</color>\r\n\t</LabelStyle>\r\n"
                               "</Style>\r\n\r\n"));
    // The two line styles share the colour and differ in width: 1 for a line shown with its
    // points, 4 for a line on its own.
    EXPECT_TRUE(bytes.contains("<!-- CDP LINE STYLE WITH POINTS-->\r\n<Style id='cLineStyle'>\r\n"
                               "\t<LineStyle>\r\n\t\t<color>7F0000FF</color>\r\n\t\t<width>1</width>\r\n"
                               "\t</LineStyle>\r\n</Style>\r\n\r\n\r\n\r\n"
                               "<!-- CDP LINE STYLE -->\r\n<Style id='cLineStyle4'>\r\n"
                               "\t<LineStyle>\r\n\t\t<color>7F0000FF</color>\r\n\t\t<width>4</width>\r\n"
                               "\t</LineStyle>\r\n</Style>\r\n\r\n\r\n\r\n"));
}

// Gives the kinds different values in one document, so a value taken from the wrong kind would be
// noticed.
TEST(KmlHead, EachKindTakesItsOwnScaleAndColour) {
    mapview::ViewState v = emptyView();
    v.m_show2DReceivers = v.m_show2DSources = 1;
    const int line = addSpsLine(v, QStringLiteral("a"));
    addSpsPoints(v.vR2D, line, 1, 1, 2);
    addSpsPoints(v.vS2D, line, 1, 1, 2);
    addPermit(v, QStringLiteral("p"), 1, {{650000, 200000}});
    KmlParameters p = eovParameters();
    // Only the source scale is changed; the receivers must keep 0.7 from the default parameters.
    p.m_styles.m_sourceScale = QStringLiteral("1.5");
    p.m_styles.m_receiverColorText = mapexport::KmlColorText(0xFFFF00);
    p.m_styles.m_sourceColorText = mapexport::KmlColorText(0x0000FF);
    p.m_styles.m_permitColorText = mapexport::KmlColorText(0x123456);
    const QString text = QString::fromUtf8(writeDocument(v, p, false));
    EXPECT_TRUE(
        text.contains(QStringLiteral("<Style id='sn_hide'>\r\n\t<IconStyle>\r\n\t\t<color>7FFFFF00</color>"
                                     "\r\n\t\t<scale>0.7</scale>")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("<Style id='hideS'>\r\n\t<IconStyle>\r\n\t\t<color>7F0000FF</color>"
                                     "\r\n\t\t<scale>1.5</scale>")));
    // The permit style is a plain line style, so it takes the colour and the fixed width 4 but no
    // scale.
    EXPECT_TRUE(
        text.contains(QStringLiteral("<Style id='pLineStyle4'>\r\n\t<LineStyle>\r\n\t\t<color>7F123456"
                                     "</color>\r\n\t\t<width>4</width>")));
}

// A ColorRef holds blue, green and red from the high byte down, which is also KML's order after
// alpha, so the text is 7F plus the six hex digits. Orange 0x0080FF has red FF, green 80 and blue
// 00 and gives 7F0080FF. Alpha 7F is 127 of 255, about half opaque.
TEST(KmlStyleValues, ColourTextIsAlphaBlueGreenRed) {
    const std::pair<platform::ColorRef, const char*> cases[] = {
        {0xFFFF00, "7FFFFF00"}, // cyan
        {0x0000FF, "7F0000FF"}, // red
        {0x00FF00, "7F00FF00"}, // green
        {0x0080FF, "7F0080FF"}, // orange
        {0xFF0000, "7FFF0000"}, // blue
        {0x123456, "7F123456"},
    };
    for (const auto& [color, text] : cases)
        EXPECT_EQ(mapexport::KmlColorText(color), QString::fromLatin1(text)) << text;
    // Building the colours from their components guards against red and blue being swapped:
    // Rgb(255, 0, 0) must end in FF, not begin with it after the alpha.
    EXPECT_EQ(mapexport::KmlColorText(platform::Rgb(0, 255, 255)), QStringLiteral("7FFFFF00"));
    EXPECT_EQ(mapexport::KmlColorText(platform::Rgb(255, 0, 0)), QStringLiteral("7F0000FF"));
}

// A pushpin has two texts under one index: the word used in the icon's file name and the name
// shown in a list. They differ for white, yellow, light blue and green, for example ltblu and
// lightblue.
TEST(KmlStyleValues, PushpinsAndPointSizes) {
    const char* words[] = {"purple", "red", "wht", "ylw", "pink", "ltblu", "grn", "blue"};
    const char* names[] = {"purple", "red", "white", "yellow", "pink", "lightblue", "green", "blue"};
    // Both arrays hold eight entries, so a new pushpin needs an entry in each, or this loop would
    // read past their ends.
    for (int i = 0; i < mapexport::PUSHPIN_COUNT; ++i) {
        EXPECT_STREQ(mapexport::PushpinColorWord(i), words[i]);
        EXPECT_STREQ(mapexport::PushpinListName(i), names[i]);
        EXPECT_TRUE(mapexport::PushpinHref(i).endsWith(
            QStringLiteral("mapfiles/kml/pushpin/%1-pushpin.png").arg(QLatin1String(words[i]))));
    }
    // An index outside the list cannot name a file that does not exist.
    EXPECT_STREQ(mapexport::PushpinColorWord(-1), "purple");
    // The index is clamped to the nearest end: -1 gives the first word and 8, one past the last
    // index, gives the last.
    EXPECT_STREQ(mapexport::PushpinColorWord(8), "blue");
    // Entry i is (i + 1) / 10 with one decimal, so index 6 is 0.7 and index 14 is 1.5. The last is
    // written 2.0, not 2, which matters wherever the text itself is compared.
    const QStringList sizes = mapexport::PointSizeTexts();
    ASSERT_EQ(sizes.size(), 20);
    EXPECT_EQ(sizes.front(), QStringLiteral("0.1"));
    EXPECT_EQ(sizes.at(6), QStringLiteral("0.7"));
    EXPECT_EQ(sizes.at(14), QStringLiteral("1.5"));
    EXPECT_EQ(sizes.back(), QStringLiteral("2.0"));
}

} // namespace
