#pragma once

#include "controls/TableSpec.h"

#include <QString>

namespace projects {

// The filters of the projects table: the SQL condition over `projects`, its readable text and the kind
// of list query (0 every project, 1 the join with `ppLink`, which only a stored filter brings, 2 every
// filter command). Every value from a picker or a person enters the condition as a quoted literal.
struct ProjectsFilter {
    // Where the window keeps its filter in Settings: the bare keys, "All processing projects" by default
    // at opening and "all projects" at a refresh.
    static controls::SavedFilterKeys keys();
    // The country filters, which replace the filter in force without a question.
    static bool replacesCurrent(const controls::TableFilter& added);

    static controls::TableFilter unfiltered();
    static controls::TableFilter byCountry(const QString& rowid, const QString& name);
    static controls::TableFilter hungary();
    static controls::TableFilter notHungary();
    static controls::TableFilter projects2D();
    static controls::TableFilter regional2D();
    static controls::TableFilter projects3D();
    static controls::TableFilter vsp();
    static controls::TableFilter other();
    static controls::TableFilter byTypeCode(const QString& typeCode);
    static controls::TableFilter byProjection(const QString& rowid, const QString& name);
    static controls::TableFilter inName(const QString& typed);
    static controls::TableFilter byProjectType(const QString& rowid, const QString& name);
    static controls::TableFilter current();
    static controls::TableFilter thisYear(const QString& currentYear);
    static controls::TableFilter startedIn(const QString& year);
    static controls::TableFilter finishedIn(const QString& year);
    static controls::TableFilter activeIn(const QString& year);
    static controls::TableFilter byClient(const QString& rowid, const QString& name);
    static controls::TableFilter byProcessor(const QString& rowid, const QString& name);

    // The year conditions: started in, finished in, and started or finished in or unfinished since.
    static QString startYearCondition(const QString& year);
    static QString endYearCondition(const QString& year);
    static QString activeYearCondition(const QString& year);
};

} // namespace projects
