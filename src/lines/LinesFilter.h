#pragma once

#include "controls/TableSpec.h"

#include <QString>

namespace lines {

// One filter of the processed-lines table: the SQL condition over `lines`, its readable text and the
// filter index (0 none, 2 line name or country, 3 year, 4 project, 5 client, 6 processor, 7 projection
// and the yes/no filters, 8 line type). Every value from a picker or a person enters the condition as a
// quoted literal.
struct LinesFilter {
    QString condition;
    QString text;
    int index = 0;

    bool operator==(const LinesFilter&) const = default;
    operator controls::TableFilter() const { return {condition, text, index}; }
    static LinesFilter from(const controls::TableFilter& filter) {
        return {filter.condition, filter.text, filter.index};
    }
    // Where the table keeps its filter in Settings.
    static controls::SavedFilterKeys keys();

    static LinesFilter byCountry(const QString& rowid, const QString& name);
    static LinesFilter byProjection(const QString& rowid, const QString& name);
    static LinesFilter inLineName(const QString& typed);
    static LinesFilter byLineType(const QString& rowid, const QString& name);
    static LinesFilter byProcessor(const QString& rowid, const QString& name);
    static LinesFilter byProject(const QString& rowid, const QString& project);
    static LinesFilter byClient(const QString& rowid, const QString& name);
    static LinesFilter byYear(const QString& year);
    static LinesFilter noCdpCoordinates();
    static LinesFilter withCdpCoordinates();
    static LinesFilter noSps();
    static LinesFilter withSps();
    static LinesFilter belongingToProject();
    static LinesFilter notBelongingToProject();

    // The filter saved in Settings (lines_condition_new, lines_conditionText_new, lines_filterix), with
    // the defaults empty, "all processed lines" and 0.
    static LinesFilter saved();
    // Writes the three Settings values.
    static void save(const LinesFilter& filter);
};

} // namespace lines
