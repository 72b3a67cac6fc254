#pragma once

#include <QString>

namespace controls {

// How a new filter condition joins the current one: the answers of CFilter.
enum : int {
    FILTER_AND = 0,
    FILTER_OR = 1,
    FILTER_CANCEL = 2, // IDCANCEL: the filter stays as it was
    FILTER_ONLY_NEW = 3,
};

// A table window's filter: the SQL condition and the text the person reads.
struct CombinedFilter {
    QString condition;
    QString text;
    // The filter differs from the current one (false after a cancel).
    bool changed = false;
};

// The readable text of two joined filters: current text, "AND" or "OR", new text.
inline constexpr const char* kFilterTextFormat = "%s %s %s";
// The form some windows use, with the current text in parentheses.
inline constexpr const char* kFilterTextFormatParenthesized = "(%s) %s %s";

// Joins a new condition to the current one as CFilter's answer says. With no current condition the new
// one applies alone, whatever the answer. AND and OR give the condition "(current) WORD (new)", both
// sides in parentheses so that a top-level OR in either keeps its meaning, and the text textFormat with
// its three "%s" filled by the current text, the word and the new text. FILTER_ONLY_NEW gives the new
// condition and text; any other answer keeps the current ones.
CombinedFilter CombineFilter(const QString& current, const QString& currentText, const QString& newCondition,
                             const QString& newText, int answer,
                             const QString& textFormat = QString::fromLatin1(kFilterTextFormat));

// format with its "%s" place holders filled in order by the arguments ("%%" is one percent sign).
QString FormatStrings(const QString& format, const QStringList& arguments);

} // namespace controls
