/*
 * Works out a table window's filter and captions from its TableSpec, holding no state of its own.
 * CTableWindow::ApplyFilter takes a new filter through NeedsJoinQuestion and JoinFilters, then
 * runs the query ListingSql gives for the result. Only when that query succeeds is the filter
 * handed to save, so a condition the database refuses is not stored.
 */
#include "controls/TableSpec.h"

#include "platform/Profile.h"

namespace controls {

namespace {

// An empty prefix adds no underscore: "filterix" stays bare, while the prefix "abc" gives
// "abc_filterix".
QString keyOf(const QString& prefix, const char* ending) {
    const QString bare = QString::fromLatin1(ending);
    return prefix.isEmpty() ? bare : prefix + QLatin1Char('_') + bare;
}

} // namespace

QString SavedFilterKeys::conditionKey() const {
    return keyOf(prefix, "condition_new");
}

QString SavedFilterKeys::textKey() const {
    return keyOf(prefix, "conditionText_new");
}

QString SavedFilterKeys::indexKey() const {
    return keyOf(prefix, "filterix");
}

TableFilter SavedFilterKeys::load(bool refreshing) const {
    using platform::Profile;
    if (!kept) return {};
    TableFilter filter;
    filter.condition = Profile::settingString(conditionKey());
    filter.text = Profile::settingString(
        textKey(), refreshing && !refreshDefaultText.isEmpty() ? refreshDefaultText : defaultText);
    // Without an index key a saved condition is still a filter; only an empty one lists everything.
    filter.index = hasIndexKey ? Profile::settingInt(indexKey(), 0) : (filter.condition.isEmpty() ? 0 : 1);
    return filter;
}

void SavedFilterKeys::save(const TableFilter& filter) const {
    using platform::Profile;
    if (!kept) return;
    Profile::writeSettingString(conditionKey(), filter.condition);
    Profile::writeSettingString(textKey(), filter.text);
    if (hasIndexKey) Profile::writeSettingInt(indexKey(), filter.index);
}

// Goes over format once and does not rescan inserted text, so a "%d" inside a filter's text stays
// as it is. Both "%s" and "%d" take the next argument: "%s: %d of %d" with "a", "3" and "10" gives
// "a: 3 of 10".
QString FormatCaption(const QString& format, const QStringList& arguments) {
    QString out;
    out.reserve(format.size() + 32);
    int next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar kind = format[i + 1];
            if (kind == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            if (kind == QLatin1Char('s') || kind == QLatin1Char('d')) {
                // A place holder with no argument left is dropped from the output.
                if (next < arguments.size()) out += arguments[next];
                ++next;
                ++i;
                continue;
            }
        }
        // A "%" at the very end, or before another character, also lands here and is kept as
        // written.
        out += c;
    }
    return out;
}

QString TableSpec::caption(const QString& text, int listed, int total) const {
    return FormatCaption(captionFormat, {text, QString::number(listed), QString::number(total)});
}

QString TableSpec::selectedCaption(int listed, int total) const {
    return FormatCaption(selectedCaptionFormat, {QString::number(listed), QString::number(total)});
}

QString ListingSql(const TableSpec& spec, const TableFilter& filter) {
    if (spec.filterListingSql) return spec.filterListingSql(filter);
    // listingSql must be set when filterListingSql is not, since calling an empty std::function
    // throws.
    return spec.listingSql(filter.condition);
}

// On false ApplyFilter goes on with FILTER_ONLY_NEW, so the current condition is not joined to the
// new one.
bool NeedsJoinQuestion(const TableSpec& spec, const TableFilter& current, const TableFilter& added) {
    if (!spec.saved.kept || current.condition.isEmpty() || added.index == 0) return false;
    if (spec.replacesFilter && spec.replacesFilter(current, added)) return false;
    return !(spec.replacesWithoutAsking && spec.replacesWithoutAsking(current.condition, added.condition));
}

JoinedFilter JoinFilters(const TableSpec& spec, const TableFilter& current, const TableFilter& added,
                         int answer) {
    QString condition = current.condition;
    QString text = current.text;
    // A window that does not keep its filter drops the old condition whatever the answer.
    if (!spec.saved.kept || (!condition.isEmpty() && added.index != 0 && answer == FILTER_ONLY_NEW))
        condition.clear();
    JoinedFilter joined;
    if (added.index == 0 || (spec.dropsCondition && spec.dropsCondition(condition))) {
        joined.current = {QString(), spec.unfilteredKeepsText ? added.text : QString(), added.index};
    } else {
        const CombinedFilter combined =
            CombineFilter(condition, text, added.condition, added.text, answer, spec.joinTextFormat);
        joined.current = {combined.condition, combined.text, added.index};
    }
    // With newestOnly the window lists the joined rows, but the next load brings back the newest
    // filter alone.
    joined.saved = spec.saved.newestOnly ? added : joined.current;
    return joined;
}

} // namespace controls
