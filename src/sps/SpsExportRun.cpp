/*
 * Drives an SPS export over a list of lines or swaths: one CSpsOut is given each item through its
 * members, its results become the outcome's count and cancel flag, and the file list then opens
 * modally, after a cancelled run too.
 */
#include "sps/SpsExportRun.h"

#include "app/zelmorApp.h"
#include "platform/Progress.h"
#include "platform/Ui.h"
#include "sps/ShowFiles.h"
#include "sps/SpsOut.h"

namespace sps {

SpsExportOutcome RunSpsExport(CzelmorApp& app, QWidget* parent, const std::vector<SpsExportItem>& items,
                              int offerConversion, const QString& progressTitle, std::int64_t unixTime,
                              int progressRange) {
    SpsExportOutcome outcome;
    CSpsOut out(app, parent);
    out.m_fileCount = int(items.size());
    out.m_offerConversion = offerConversion;
    out.m_unixTime = unixTime;
    {
        // Owned by this block, so the progress window is destroyed before the modal list opens.
        std::unique_ptr<platform::Progress> progress = platform::ui().createProgress(parent);
        progress->start(progressTitle, 0, progressRange > 0 ? progressRange : int(items.size()));
        for (std::size_t i = 0; i < items.size(); ++i) {
            const SpsExportItem& item = items[i];
            out.m_fileIndex = int(i) + 1;
            // The same object serves every item, so all six fields are set each time; otherwise
            // one would carry over from the item before.
            out.m_lineName = item.lineName;
            out.m_lineId = item.lineId;
            out.m_projectName = item.projectName;
            out.m_aprojectId = item.aprojectId;
            out.m_swathName = item.swathName;
            out.m_swathId = item.swathId;
            const CSpsOut::Result result = out.CreateFiles();
            if (result == CSpsOut::Result::Cancelled) {
                outcome.cancelled = true;
                break;
            }
            if (result == CSpsOut::Result::Written) ++outcome.written;
            // Asked after counting: a cancel seen here after two written items of five gives
            // written = 2 with cancelled set.
            if (!progress->step()) {
                outcome.cancelled = true;
                break;
            }
        }
        progress->finish();
    }
    ShowSpsFiles(app, parent);
    return outcome;
}

int ShowSpsFiles(CzelmorApp& app, QWidget* parent) {
    CShowFiles dlg(app, parent);
    dlg.OnInitDialog();
    return platform::ui().runModal(dlg);
}

} // namespace sps
