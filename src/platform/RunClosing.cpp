/*
 * Words the closing text of a run from its tally and the caller's nouns and verb. stoppedShort
 * decides between the completed and the cancelled form.
 */
#include "platform/RunClosing.h"

namespace platform {

namespace {
QString countOf(int count, const RunWords& words) {
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? words.unit : words.units);
}
} // namespace

bool stoppedShort(const RunTally& tally) {
    // With 10 picked and 10 reached, a Cancel counts only if it stopped an item half way.
    return tally.cancelled && (!tally.stopped.isEmpty() || tally.reached < tally.picked);
}

QString runClosingHead(const RunTally& tally, const RunWords& words) {
    if (!stoppedShort(tally)) return QStringLiteral("Completed!");
    QString text = QStringLiteral("Cancelled!\n\n%1 of %2 %3 before the Cancel.")
                       .arg(tally.done)
                       .arg(countOf(tally.picked, words), words.doneVerb);
    if (!tally.stopped.isEmpty())
        text += QStringLiteral("\nThe Cancel stopped %1 %2: it is as it was before (not %3).")
                    .arg(words.unit, tally.stopped, words.doneVerb);
    // Counted from reached, not done: 10 picked, 6 reached and 4 done leave 4 not reached.
    const int notReached = tally.picked - tally.reached;
    if (notReached > 0)
        text += QStringLiteral("\nNot reached (not %1): %2.").arg(words.doneVerb, countOf(notReached, words));
    return text;
}

QString wholeRunCancelled(const RunWords& words) {
    return QStringLiteral("Cancelled!\n\nNo %1 %2: the database is as it was before.")
        .arg(words.units, words.doneVerb);
}

} // namespace platform
