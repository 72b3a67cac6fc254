#pragma once

namespace maintenance {

// The checks of the main database as data: the tables and columns they read, the statements' targets and
// every text they write. Names come from the built-in layout only.

// One stored reference: the column of the checked table and the table whose rowid it holds.
struct ReferenceTest {
    const char* column;
    const char* target;
};

// Every reference column of one table; a reference that points nowhere is reset to ''.
struct ReferenceCheckSpec {
    const char* table;
    const char* heading;
    ReferenceTest tests[7];
    int testCount;
    const char* success;
    const char* progressCaption; // nullptr: no progress window
    bool closingLines;           // "\n\n" after the visit
};

// One reference of a table whose rows are deleted when it points nowhere.
struct DeleteCheckSpec {
    const char* table;
    const char* heading;
    const char* column;
    const char* target;
    bool groupedByColumn;     // one row per value of the column
    const char* confirmation; // %1 the value
    const char* success;
    const char* progressCaption; // nullptr: no progress window
};

enum class LinkRepair {
    ByValue, // every row of the link table holding the value
    ByRowid, // the visited row only
};

// One end of a link row.
struct LinkTest {
    const char* column;
    const char* target;
    const char* finding;     // %1 the value, %2 the row's rowid
    bool alignValue;         // the value right-aligned in five characters
    bool zeroRowidIsMissing; // the found rowid is read as a number, and 0 counts as missing
    LinkRepair repair;
    const char* confirmation; // %1 the value
};

// A link table whose rows carry two references.
struct LinkCheckSpec {
    const char* table;
    const char* heading;
    const char* progressCaption; // %1 the number of rows
    LinkTest tests[2];
    const char* success;
    bool transaction; // the visit's repairs are one unit
};

// A column of another table that uses the rows of a reference table.
struct UserColumn {
    const char* table;
    const char* column;
};

// A reference table whose rows nothing uses are listed.
struct UnreferencedSpec {
    const char* table;
    const char* nameColumn;
    const char* heading;
    UserColumn users[8];
    int userCount;
    const char* listHeader;
    const char* success;
};

enum class ReferenceCheckKind { Projects, Lines, ALines, AProjects3D, Avsp, Wells, Grids3D };
enum class DeleteCheckKind { Poligons3D, Contoures2D, Cdpcoords };
enum class LinkCheckKind { PpLink, Link3Dpps, PpLinkVSP, RlLink2D };
enum class UnreferencedKind { Processors, Countries, Clients, Contractors, Projections, ProcessingTypes };

const ReferenceCheckSpec& referenceCheckSpec(ReferenceCheckKind kind);
const DeleteCheckSpec& deleteCheckSpec(DeleteCheckKind kind);
const LinkCheckSpec& linkCheckSpec(LinkCheckKind kind);
const UnreferencedSpec& unreferencedSpec(UnreferencedKind kind);

// Texts shared by the checks.
namespace text {
// A missing reference of a reference check: table, column, value, target.
inline constexpr const char* kReferenceMissing = "%1.%2=%3 does not exists in '%4' table!";
// Its reset: table, column.
inline constexpr const char* kReferenceReset = "%1.%2 resetted";
// A missing reference of a delete check: table, rowid, column, value, target.
inline constexpr const char* kRowReferenceMissing = "%1(%2)->%3(%4) does not exists in '%5' table!\n";

inline constexpr const char* kSwathesHeading = "\n\nChecking existence of references in 'swathes' table\n";
// aproject_id, swath rowid
inline constexpr const char* kSwathMissing = "%1 acquisition project_id does not exists. (swath rowid=%2)\n";
// aproject_id
inline constexpr const char* kSwathDeleted = "%1 acquisition project_id does not exists.\nTherefore "
                                             "references to it is deleted from 'swathes' table.\n";
inline constexpr const char* kSwathesSuccess =
    "All entries in 'swathes' table reference existing 3D acquisition project.\n";

// A listed row of an unreferenced listing: name, rowid.
inline constexpr const char* kUnreferencedRow = "%1 (%2)\n";

// Written after a failed statement rolled a check's repairs back.
inline constexpr const char* kRepairsUndone = "Repairs of this check were undone after the error above.\n";

inline constexpr const char* kReportTitle = "Check seismic database integrity";
inline constexpr const char* kReportName = "integrity_%1.txt";
inline constexpr const char* kRepairWarning =
    "Wrong references and unreferenced targets will be deleted.\n\n";
} // namespace text

} // namespace maintenance
