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

    QString projectTypeName(QStringView id) const;
    // The names of the project's processors other than leaderId, comma-separated, in link order.
    QString otherProcessorNames(QStringView projectId, QStringView leaderId) const;
    // The distinct acquisition project ids of the project's swathes, comma-separated.
    QString aprojectIds(QStringView projectId) const;

private:
    // Values by reference key (see referenceKey): integers by their value, other texts as they stand.
    template <typename T> class ByKey {
    public:
        const T* find(QStringView id) const {
            qint64 number = 0;
            if (integerKey(id, number)) {
                const auto it = m_numbers.constFind(number);
                return it == m_numbers.constEnd() ? nullptr : &*it;
            }
            const auto it = m_texts.constFind(id.toString());
            return it == m_texts.constEnd() ? nullptr : &*it;
        }

        // By a key already told apart: number when numeric, text otherwise.
        T& at(bool numeric, qint64 number, const QString& text) {
            return numeric ? m_numbers[number] : m_texts[text];
        }
        bool contains(bool numeric, qint64 number, const QString& text) const {
            return numeric ? m_numbers.contains(number) : m_texts.contains(text);
        }
        void clear() {
            m_numbers.clear();
            m_texts.clear();
        }

    private:
        QHash<qint64, T> m_numbers;
        QHash<QString, T> m_texts;
    };

public:
    // Whether id is an integer key (its value in number): plain digits, or digits with white space.
    static bool integerKey(QStringView id, qint64& number);

private:
    // A project's links to other processors, chained in link order through one array.
    struct ProcessorLink {
        qint64 processor; // the processor's rowid
        int name;         // into m_processorNames
        int next;         // the project's next link, -1 after the last
    };
    struct LinkChain {
        int first = -1;
        int last = -1;
    };
    ByKey<QString> m_projectTypes;
    ByKey<LinkChain> m_chains;
    std::vector<ProcessorLink> m_links;
    std::vector<QString> m_processorNames;
    ByKey<QStringList> m_aprojects;
};

// The projects table as the table-window kit sees it.
controls::TableSpec projectsTableSpec(CzelmorApp& app);

} // namespace projects
