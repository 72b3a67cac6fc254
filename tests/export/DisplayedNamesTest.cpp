// The names and clients of what the map shows, on seeded display lists and a real main database.
#include "ExportAppFixture.h"

#include "export/ProjectClient.h"
#include "mapview/DisplayedNames.h"

using namespace exporttest;
using mapview::DisplayedNames;

namespace {

// Works on the display lists and on the request-shaped list of 3D acquisition projects alike.
template <typename List>
void addProjects(List& list, const QStringList& names, const std::vector<int>& draws,
                 mapview::RowId firstId = 1) {
    // The ids run consecutively from firstId, so three names with the default give 1, 2 and 3.
    // draws is indexed in step with names and must hold at least as many entries; operator[] does
    // not check.
    for (qsizetype i = 0; i < names.size(); ++i) {
        typename List::value_type e;
        e.project = names[i];
        e.project_id = firstId + i;
        e.draw = draws[std::size_t(i)];
        list.push_back(e);
    }
}

// One display list and the text it must join to. The same names and flags are fed to four lists,
// so a case holds for the 2D and the 3D kinds alike.
struct NamesCase {
    const char* what;
    QStringList names;
    std::vector<int> draws;
    const char* joined;
};

// An empty name shows how the separator is placed: it goes in once the text so far is not empty.
// An empty first name therefore leaves just "B", while an empty second one still leaves its dash,
// "A-".
class DisplayedNamesJoin : public ::testing::TestWithParam<NamesCase> {};

TEST_P(DisplayedNamesJoin, JoinsTheDrawnNamesOfEveryKind) {
    const NamesCase& c = GetParam();
    mapview::ViewState v = emptyView();
    addProjects(v.vP2D, c.names, c.draws);
    addProjects(v.vP2DSPS, c.names, c.draws);
    addProjects(v.m_projects3D, c.names, c.draws);
    addProjects(v.m_spsProjects3D, c.names, c.draws);
    const QString joined = QString::fromUtf8(c.joined);
    EXPECT_EQ(DisplayedNames::GetDisplayed2DProjectNames(v), joined);
    EXPECT_EQ(DisplayedNames::GetDisplayed2DSpsProjectNames(v), joined);
    EXPECT_EQ(DisplayedNames::GetDisplayed3DProjectNames(v), joined);
    EXPECT_EQ(DisplayedNames::GetDisplayed3DSpsProjectNames(v), joined);
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayedNamesJoin,
                         ::testing::Values(NamesCase{"all", {"A", "B", "C"}, {1, 1, 1}, "A-B-C"},
                                           NamesCase{"middleOff", {"A", "B", "C"}, {1, 0, 1}, "A-C"},
                                           NamesCase{"emptyFirst", {"", "B"}, {1, 1}, "B"},
                                           NamesCase{"emptyAfter", {"A", ""}, {1, 1}, "A-"},
                                           NamesCase{"noneDrawn", {"A", "B"}, {0, 0}, ""},
                                           NamesCase{"empty", {}, {}, ""}),
                         [](const ::testing::TestParamInfo<NamesCase>& info) {
                             // This becomes part of the test's name, so it must be unique among
                             // the cases and made of letters, digits or underscores.
                             return std::string(info.param.what);
                         });

// Two lists are filled and two stay empty, so a getter that read its neighbour's list would return
// a name where none is expected.
TEST(DisplayedNames, KindsAreKeptApart) {
    mapview::ViewState v = emptyView();
    addProjects(v.vP2D, {"two"}, {1});
    addProjects(v.m_spsProjects3D, {"three"}, {1});
    EXPECT_EQ(DisplayedNames::GetDisplayed2DProjectNames(v), QStringLiteral("two"));
    EXPECT_TRUE(DisplayedNames::GetDisplayed2DSpsProjectNames(v).isEmpty());
    EXPECT_TRUE(DisplayedNames::GetDisplayed3DProjectNames(v).isEmpty());
    EXPECT_EQ(DisplayedNames::GetDisplayed3DSpsProjectNames(v), QStringLiteral("three"));
}

using DisplayedClients = ExportAppFixture;

TEST_F(DisplayedClients, TwoDimensionalSpsClientIsThatOfTheFirstDrawnReceiversProject) {
    mapview::ViewState v = emptyView();
    // Project 1 (MOL) is drawn first but has no receivers; project 2 (Total) owns the first receiver.
    addProjects(v.vP2DSPS, {"Pannon", "Bassin", "Hidden"}, {1, 1, 0});
    // project_index is a zero-based position in vP2DSPS, not a project id: 2 means "Hidden", whose
    // draw flag is 0.
    mapview::MapSpsLine2D hiddenLine;
    hiddenLine.line = QStringLiteral("h");
    hiddenLine.project_index = 2;
    v.vAL.push_back(hiddenLine);
    // Position 1 is "Bassin", which addProjects gave the id 2, the project whose client is Total.
    mapview::MapSpsLine2D line;
    line.line = QStringLiteral("b");
    line.project_index = 1;
    v.vAL.push_back(line);
    addSpsPoints(v.vR2D, 0, 1, 1, 2); // the hidden project's receivers come first
    addSpsPoints(v.vR2D, 1, 2, 1, 2);
    const auto lookup = mapexport::ProjectClient::Lookup(app());
    EXPECT_EQ(DisplayedNames::Get2DSpsClientName(v, lookup), QStringLiteral("Total"));
    mapview::RowId id = 0;
    EXPECT_TRUE(DisplayedNames::First2DSpsClientProject(v, id));
    EXPECT_EQ(id, 2);

    // With Bassin off, Pannon is still drawn but owns no receivers, and Hidden owns receivers but
    // is not drawn. The result is empty; it does not fall back to Pannon's client MOL.
    v.vP2DSPS[1].draw = 0;
    EXPECT_TRUE(DisplayedNames::Get2DSpsClientName(v, lookup).isEmpty());
}

TEST_F(DisplayedClients, ThreeDimensionalClientsAreThoseOfTheFirstDrawnProject) {
    mapview::ViewState v = emptyView();
    const auto lookup = mapexport::ProjectClient::Lookup(app());
    // Empty project lists give an empty client, not a failure.
    EXPECT_TRUE(DisplayedNames::Get3DProjectClientName(v, lookup).isEmpty());
    EXPECT_TRUE(DisplayedNames::Get3DSpsClientName(v, lookup).isEmpty());

    // "Off" takes id 1 (MOL) and "Bassin" id 2 (Total). The answer Total shows that the undrawn
    // first project is passed over.
    addProjects(v.m_projects3D, {"Off", "Bassin"}, {0, 1}, 1);
    EXPECT_EQ(DisplayedNames::Get3DProjectClientName(v, lookup), QStringLiteral("Total"));
    // The acquisition project's id is looked up among the processing projects.
    addProjects(v.m_spsProjects3D, {"Acq"}, {1}, 1);
    EXPECT_EQ(DisplayedNames::Get3DSpsClientName(v, lookup), QStringLiteral("MOL"));
    // An id that names no processing project has no client.
    v.m_spsProjects3D[0].project_id = 99;
    EXPECT_TRUE(DisplayedNames::Get3DSpsClientName(v, lookup).isEmpty());
}

// The first two ids are the ones the tests above rely on. Id 3 yields an empty name, as id 99 does
// through the lookup.
TEST_F(DisplayedClients, ProjectClientNamesTheClientOfTheProjectRow) {
    EXPECT_EQ(mapexport::ProjectClient::Name(app(), 1), QStringLiteral("MOL"));
    EXPECT_EQ(mapexport::ProjectClient::Name(app(), 2), QStringLiteral("Total"));
    EXPECT_TRUE(mapexport::ProjectClient::Name(app(), 3).isEmpty());
}

} // namespace
