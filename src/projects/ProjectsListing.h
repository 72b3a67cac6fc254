#pragma once

#include "controls/TableSpec.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class CSqliteDB;
class CSqliteDBRecordSet;
class CzelmorApp;

namespace projects {

// Result columns of the listing queries: the rowid, then the columns of `projects` in table order.
enum ListingColumn : int {
    PQ_ROWID,
    PQ_XID,
    PQ_PROJECT,
    PQ_PROJECTNUMBER1,
    PQ_PROJECTNUMBER2,
    PQ_YEAR,
    PQ_PROJECTTYPE_ID,
    PQ_REPORTNUMBER,
    PQ_COUNTRY_ID,
    PQ_CLIENT_ID,
    PQ_PROCESSOR_ID,
    PQ_PROJECTION_ID,
    PQ_STARTDATE,
    PQ_PLANDATE,
    PQ_ENDDATE,
    PQ_COMMENT,
    PQ_STATUS,
};

// The columns of the projects list, in display order.
enum ProjectsColumn : int {
    PC_ROWID,
    PC_PROJECT,
    PC_COUNTRY,
    PC_PRNUM,
    PC_TYPECODE,
    PC_APROJECT_ID,
    PC_PROJECTTYPE,
    PC_CLIENT,
    PC_PROJECTION,
    PC_LEADER,
    PC_OTHER_PROCESSORS,
    PC_START,
    PC_PLANNED,
    PC_FINISHED,
    PC_REPORTNUMBER,
    PC_COMMENT,
    PC_STATUS,
    PC_COUNT
};

// The listing query of a filter: every project for index 0 or an empty condition, the join with
// `ppLink` for index 1 and `projects` alone for the others.
QString listingSql(const controls::TableFilter& filter);

// A Unix time as the list shows it: the local date as year.month.day, empty for 0 or an empty text.
QString unixToDate(const QString& unixTime);

// What a fill looks up for its rows, read once: project type names, the other processors of each
// project and the acquisition projects linked through swathes.
class ProjectLookups {
public:
    // Reads the three look-ups; each failing query appends "sql\nerror" to messages and leaves its cells
    // empty.
    void load(CSqliteDB& db, QStringList& messages);

    QString projectTypeName(const QString& id) const;
    // The names of the project's processors other than leaderId, comma-separated, in link order.
    QString otherProcessorNames(const QString& projectId, const QString& leaderId) const;
    // The distinct acquisition project ids of the project's swathes, comma-separated.
    QString aprojectIds(const QString& projectId) const;

private:
    struct OtherProcessor {
        QString processorKey;
        QString name;
    };
    QHash<QString, QString> m_projectTypes;
    QHash<QString, std::vector<OtherProcessor>> m_processors;
    QHash<QString, QStringList> m_aprojects;
};

// Appends the PC_COUNT cells of one result row laid out as ListingColumn.
void appendProjectCells(const CSqliteDBRecordSet& set, int row, const ProjectLookups& lookups,
                        CzelmorApp& app, std::vector<QString>& out);

// The projects table as the table-window kit sees it.
controls::TableSpec projectsTableSpec(CzelmorApp& app);

} // namespace projects
