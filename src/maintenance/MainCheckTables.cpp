/*
 * Supplies the constant data that drives the integrity checks of MainChecks. A check routine
 * passes an enumerator to one of the lookup functions, gets a reference to one row, and hands it
 * to the runner of that family, which builds its SQL and its report lines from the row. The
 * enumerator is the array index, so the rows must stay in the order of the enums in the header.
 * Table and column names are pasted into the SQL unquoted and must be plain identifiers, while the
 * values found in the database are bound or written as text.
 */
#include "maintenance/MainCheckTables.h"

#include <array>
#include <cstddef>

namespace maintenance {

namespace {

// Rows follow ReferenceCheckKind. The position of a test matters: test k is read from result
// columns 1+2k (value) and 2+2k (missing flag), and a finding carries k back to pick its column
// and target here. For 'wells', two tests give five columns, the rowid first. The count must match
// the filled tests, because the slots after them hold null pointers; 'lines' fills all seven, so
// an eighth needs a larger array in the header. A null caption also means that the visit cannot be
// cancelled, as Cancel is noticed in the progress step.
constexpr std::array<ReferenceCheckSpec, 7> kReferenceChecks = {{
    {"projects",
     "\n\nChecking existence of references in 'projects' table\n",
     {{"client_id", "clients"},
      {"processor_id", "processors"},
      {"country_id", "countries"},
      {"projection_id", "projections"},
      {"projecttype_id", "projecttypes"}},
     5,
     "All entries in 'projects' table reference existing items.\n",
     nullptr,
     false},
    {"lines",
     "\n\nChecking existence of references in 'lines' table\n",
     {{"project_id", "projects"},
      {"country_id", "countries"},
      {"processor_id", "processors"},
      {"projection_id", "projections"},
      {"aline_id", "alines"},
      {"client_id", "clients"},
      {"processingtype_id", "processingtypes"}},
     7,
     "All entries in 'lines' table reference existing items.\n",
     "Checking existence of references in 'lines' table...",
     true},
    {"alines",
     "\n\nChecking existence of references in 'alines' table\n",
     {{"country_id", "countries"}, {"projection_id", "projections"}, {"contractor_id", "contractors"}},
     3,
     "All entries in 'alines' table referenc existing items.\n",
     "Checking existence of references in 'alines' table...",
     true},
    {"aprojects3D",
     "\n\nChecking existence of references in 'aprojects3D' table\n",
     {{"country_id", "countries"}, {"contractor_id", "contractors"}, {"projection_id", "projections"}},
     3,
     "All entries in 'aprojects3D' table reference existing items.\n",
     nullptr,
     false},
    {"avsp",
     "\n\nChecking existence of references in 'avsp' table\n",
     {{"contractor_id", "contractors"}, {"country_id", "countries"}, {"well_id", "wells"}},
     3,
     "All entries in 'avsp' table reference existing items.\n",
     nullptr,
     false},
    {"wells",
     "\n\nChecking existence of references in 'wells' table\n",
     {{"projection_id", "projections"}, {"country_id", "countries"}},
     2,
     "All entries in 'wells' table reference existing items.\n",
     nullptr,
     false},
    {"grids3d",
     "\n\nChecking existence of references in 'grids3d' table\n",
     {{"project_id", "projects"}},
     1,
     "All entries in 'grids3d' table reference existing items.\n",
     nullptr,
     false},
}};

constexpr std::array<DeleteCheckSpec, 3> kDeleteChecks = {{
    {"poligons3d", "\n\nChecking existence of references in 'poligons3d' table\n", "project_id", "projects",
     false, "project_id=%1 is deleted from poligon3d, as this project is non existing\n",
     "All entries in 'poligons' table reference existing items.\n", nullptr},
    {"contoures2D", "\n\nChecking contoures2D.project_id existence of projects\n", "project_id", "projects",
     false, "project_id=%1 is deleted from contoures2D, as this project does non exist in projects\n",
     "All contoures2D.project_id exist in 'projects' table.\n", nullptr},
    {"cdpcoords", "\n\nChecking existence of references in 'cdpcoords' table\n", "line_id", "lines", true,
     "line_id=%1 is deleted from cdpcoords, as it dpes not exists in 'line' table\n",
     "All entries in 'cdpcoords' table reference existing items.\n",
     "Checking existence of lines referenced by 'cdpcoords' table ..."},
}};

// Rows follow LinkCheckKind, and both tests must be filled, since the query reads two ends without
// a count. The two adjacent flags are positional, alignment first and zero rowid second, so
// swapping them still compiles. ByValue removes all link rows with the missing value, ByRowid just
// the visited one. A row with both ends missing gives two findings, and the second delete may then
// match nothing, which counts as success. The last flag puts the repairs into one transaction that
// a failure rolls back; ppLink has none, so a failure ends its visit without that rollback.
constexpr std::array<LinkCheckSpec, 4> kLinkChecks = {{
    {"ppLink",
     "\n\nChecking ppLink\n\n",
     "Checking %1 records of ppLink database table...",
     {{"processor_id", "processors",
       "ppLink.processor_id='%1' (rowid=%2) does not exist in 'processors' database table. ", true, false,
       LinkRepair::ByValue, "Deleted."},
      {"project_id", "projects",
       "ppLink.project_id='%1' (rowid=%2) does not exist in 'projects' database table. ", true, false,
       LinkRepair::ByValue, "Deleted."}},
     "All ppLink.processor_id entries exist in processors and ppLink.project_id exist in project tables.",
     false},
    {"link3Dpps",
     "\n\nChecking link3Dpps\n\n",
     "Checking %1 records of link3Dpps database table...",
     {{"project_id", "projects", "link3Dpps.project_id='%1' does not exist in 'projects' database table. ",
       true, false, LinkRepair::ByValue, "Deleted."},
      {"swath_id", "swathes", "link3Dpps.swath_id ='%1' does not exist in 'swathes' database table. ", false,
       true, LinkRepair::ByValue, "Deleted %1 swath_id from link3Dpps."}},
     "All link3Dpps.project_id exist in projects table,\nAll link3Dpps.swath_id exist in swathnew table\n",
     true},
    {"ppLinkVSP",
     "\n\nChecking ppLinkVSP\n\n",
     "Checking %1 records of ppLinkVSP database table...",
     {{"project_id", "projects", "ppLinkVSP.project_id='%1' does noot exists in 'project' table. ", false,
       false, LinkRepair::ByValue, "Deleted."},
      {"avsp_id", "avsp", "ppLinkVSP.avsp_id='%1' does noot exists in 'avsp' table. ", false, false,
       LinkRepair::ByValue, "Deleted."}},
     "All ppLinkVSP.project_id and ppLinkVSP.avsp_id exist in project table.\n",
     true},
    {"rlLink2D",
     "\n\nChecking rlLink2D\n\n",
     "Checking %1 records of rlLink2D database table...",
     {{"line_id", "lines", "rlLink2D.line_id='%1' does not exists in 'lines' table. ", false, false,
       LinkRepair::ByRowid, "This reference deleted from rlLink2D."},
      {"rline_id", "lines", "rlLink2D.rline_id='%1' does not exists in 'lines' table. ", false, false,
       LinkRepair::ByRowid, "This reference deleted from rlLink2D.\n"}},
     "All rlLink2D.line_id AND rlLink2D.rline_id exist in 'lines' table.\n",
     true},
}};

// Rows follow UnreferencedKind. An entry is listed when its rowid is in none of the user columns,
// so a user column left out here would get entries that are in use reported as deletable. A
// country held just by wells.country_id passes seven of the eight conditions, fails the last and
// stays off the list. The count must match the filled users; 'countries' and 'projections' fill
// all eight slots. This family reads and reports, and deletes nothing even in repair mode.
constexpr std::array<UnreferencedSpec, 6> kUnreferenced = {{
    {"processors",
     "processor",
     "\n\nChecking all entries in 'processors table are referenced\n",
     {{"lines", "processor_id"}, {"projects", "processor_id"}, {"ppLink", "processor_id"}},
     3,
     "The following entries are not referenced in the database. Could be deleted.\n",
     "All entries in the 'processors' table are referenced."},
    {"countries",
     "country",
     "\n\nChecking all entries in 'countries table are referenced\n",
     {{"projections", "country_id"},
      {"clients", "country_id"},
      {"projects", "country_id"},
      {"lines", "country_id"},
      {"aprojects3D", "country_id"},
      {"alines", "country_id"},
      {"avsp", "country_id"},
      {"wells", "country_id"}},
     8,
     "The following entries are not referenced in the database. Could be deleted.\n",
     "All entries in the 'countries' table are referenced."},
    {"clients",
     "client",
     "\n\nChecking all entries in 'clients table are referenced\n",
     {{"projects", "client_id"}, {"lines", "client_id"}},
     2,
     "The following entries in 'clients' table are not referenced in the database. Could be deleted.\n",
     "All entries in the 'clients' table are referenced."},
    {"contractors",
     "contractor",
     "\n\nChecking all entries in 'contractors' table are referenced\n",
     {{"aprojects3D", "contractor_id"}, {"alines", "contractor_id"}, {"avsp", "contractor_id"}},
     3,
     "The following entries in 'contractors' table are not referenced in the database. Could be deleted.\n",
     "All entries in the 'contractors' table are referenced."},
    {"projections",
     "projection",
     "\n\nChecking all entries in 'projections' table are referenced\n",
     {{"projects", "projection_id"},
      {"lines", "projection_id"},
      {"grids3d", "projection_id"},
      {"aprojects3D", "projection_id"},
      {"alines", "projection_id"},
      {"wells", "projection_id"},
      {"borders", "projection_id"},
      {"rivers", "projection_id"}},
     8,
     "The following entries in 'projections' table are not referenced in the database. Could be deleted.\n",
     "All entries in the 'projections' table are referenced."},
    {"processingtypes",
     "processingtype",
     "\n\nChecking all entries in 'processingtypes' table are referenced\n",
     {{"lines", "processingtype_id"}},
     1,
     "The following entries in 'processingtypes' table are not referenced in the database. Could be "
     "deleted.\n",
     "All entries in the 'processingtypes' table are referenced."},
}};

} // namespace

// The index is not range-checked: Lines is 1 and picks the second row. The reference stays valid
// for the whole run, as the arrays are static constants.
const ReferenceCheckSpec& referenceCheckSpec(ReferenceCheckKind kind) {
    return kReferenceChecks[std::size_t(kind)];
}

// A new kind needs its row at the same position and a larger array size; Cdpcoords, 2, is the last
// valid index.
const DeleteCheckSpec& deleteCheckSpec(DeleteCheckKind kind) {
    return kDeleteChecks[std::size_t(kind)];
}

// The runner uses the test number of a finding, 0 or 1, to index the tests of the row returned
// here.
const LinkCheckSpec& linkCheckSpec(LinkCheckKind kind) {
    return kLinkChecks[std::size_t(kind)];
}

// Projections is 4 and picks the fifth row; a reordered enum would run a different check under the
// same routine name.
const UnreferencedSpec& unreferencedSpec(UnreferencedKind kind) {
    return kUnreferenced[std::size_t(kind)];
}

} // namespace maintenance
