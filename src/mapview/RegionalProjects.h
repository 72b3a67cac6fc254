#pragma once

#include "mapview/ViewState.h"

#include "db/Statement.h"

#include <QString>

#include <cstdint>
#include <unordered_set>
#include <vector>

class CSqliteDB;

namespace platform {
class Progress;
}

namespace mapview {

// What the regional projects of the map change in the main database: the next project number of a year,
// the "2R" project row, copies of processed lines with their CDPs, regional lines and the links of their
// members. Every value is bound; the callers hold the transaction.
class RegionalProjects {
public:
    static constexpr const char* kNoMoreNumbers = "No more regional project numbers in %1!";

    explicit RegionalProjects(CSqliteDB& mainDb) : m_db(mainDb) {}

    // year x 1000 + the largest sequence number of the year's range + 1. 0 when the query failed or the
    // year has had its 999 projects (errorText() says which).
    std::int64_t NextNumber(int year);
    // The country of a projection, "" when it has none; 0 when the query failed.
    int CountryOfProjection(const QString& projection, QString& country);
    // Inserts the regional project's row; its rowid, or 0 when the insert failed.
    RowId InsertProject(const QString& name, const QString& country, std::int64_t number, int year,
                        const QString& projection);
    // Inserts the project's row and copies into it the drawn lines of state (fromFrame: only those with a
    // CDP point in the frame, western and southern edges included), one progress step per line, all in one
    // transaction. Its rowid; 0 after a failure, when nothing is left behind (errorText() says why). A
    // cancel keeps the lines copied so far.
    RowId CreateProject(const ViewState& state, bool fromFrame, const QString& name, const QString& country,
                        std::int64_t number, int year, const QString& projection,
                        platform::Progress& progress);
    // Copies processed line source into project: the row with the project, processing type 3 and no
    // SEG-Y names, then its CDP rows in stored order. copy receives the new rowid (0 when the source is
    // gone and nothing was copied). 1, or 0 after a failed statement.
    int CopyLine(RowId source, RowId project, RowId* copy = nullptr);
    // Whether project has a line of that name: 1 yes, 0 no, -1 the query failed.
    int HasLineNamed(RowId project, const QString& name);
    // Deletes a line of project with its CDPs and its links, as member and as regional line; a row that is
    // not a line of project (gone, or its id taken by another line) is left alone with whatever refers to
    // it. 1, or 0 on failure.
    int DeleteLine(RowId project, RowId line);
    // The rowids of project's lines, regional lines included; false when the query failed.
    bool Lines(RowId project, std::unordered_set<RowId>& lines);
    // Keeps of lines those that some regional line still links; false when a query failed.
    bool KeepLinked(std::unordered_set<RowId>& lines);
    // Inserts a regional line of project; its rowid, or 0 when the insert failed.
    RowId InsertRegionalLine(RowId project, const QString& name);
    // The regional lines of project in stored order; false when the query failed.
    bool RegionalLines(RowId project, std::vector<RowId>& lines);
    // Links line to the regional line unless it is linked to it already. 1, or 0 on failure.
    int Link(RowId regional, RowId line);
    // Removes line from every regional line. 1, or 0 on failure.
    int Unlink(RowId line);
    // The members of a regional line; false when the query failed.
    bool Members(RowId regional, std::unordered_set<RowId>& members);
    // The SEG-Y file of a line to show: its stacked file, else its migrated one; "" when it has neither or
    // is gone. False when the query failed.
    bool SegyFile(RowId line, QString& fileName);
    // The lines of project that belong to some regional line; false when the query failed.
    bool AssignedLines(RowId project, std::unordered_set<RowId>& lines);

    // Whether project is still in the main database as the regional project the map took, name being the
    // name it took it by: 1 yes; 0 no, with ProjectGoneMessage(name) in errorText(), or
    // ProjectReplacedMessage when the id now belongs to another project (another name or type code);
    // -1 when the query failed. A write into the project asks inside its own transaction.
    int ProjectStillTheSame(RowId project, const QString& name);
    // Whether regional is still a regional line of project: 1 yes; 0 no, said in errorText(); -1 when the
    // query failed.
    int RegionalLineStillThere(RowId project, RowId regional);

    // "statement\nengine text" of the last failure, or the refusal of NextNumber.
    const QString& errorText() const { return m_errorText; }

private:
    bool execute(const QString& sql, const std::vector<db::SqlValue>& values);
    bool readIds(const QString& sql, const std::vector<db::SqlValue>& values, std::vector<RowId>& ids);

    CSqliteDB& m_db;
    QString m_errorText;
};

// What a write into a regional project that is no longer in the main database says; name is the project.
QString ProjectGoneMessage(const QString& name);
// What a write says when the regional project's id now belongs to the project other, of that type code.
QString ProjectReplacedMessage(const QString& name, const QString& other, const QString& otherCode);

// Sets the assigned flag of every shown line of project that belongs to a regional line (the others keep
// theirs). False, with "statement\nengine text" in error, when the query failed.
bool MarkAssignedLines(ViewState& state, CSqliteDB& mainDb, RowId project, QString& error);

} // namespace mapview
