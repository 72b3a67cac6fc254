#pragma once

#include <QString>

namespace platform {

// How far a run over the items a person picked got, for the box that closes it.
struct RunTally {
    // The items the run was asked to do.
    int picked = 0;
    // The items it finished.
    int done = 0;
    // The items it took up: finished, failed, skipped, or stopped half way by the Cancel.
    int reached = 0;
    // The person stopped the run.
    bool cancelled = false;
    // The item the Cancel stopped half way, left as it was before; empty when the Cancel fell between
    // items.
    QString stopped;
};

// The words a closing text uses for a run's items: "line", "lines", "imported".
struct RunWords {
    QString unit;
    QString units;
    QString doneVerb;
};

// Whether the Cancel left anything undone: one after the last item stopped nothing.
bool stoppedShort(const RunTally& tally);

// The head of the box that closes a run: "Completed!" for a run that went to its end; after a Cancel,
// "Cancelled!" with how many of the picked items were done, the one the Cancel stopped (as it was before)
// and how many were not reached. An item a Cancel stopped is never called failed.
QString runClosingHead(const RunTally& tally, const RunWords& words);

// The box that closes a run kept whole or not at all, after a Cancel: none of its items were kept.
QString wholeRunCancelled(const RunWords& words);

} // namespace platform
