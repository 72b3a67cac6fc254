// CzelmorView: the objects of the current projection that lie in the frame, added from the ribbon's box.
#include "mapview/zelmorView.h"

#include "app/CommandTable.h"
#include "app/zelmorApp.h"
#include "controls/Listing.h"
#include "controls/ReportFile.h"
#include "controls/SelectOne.h"
#include "mapview/DisplayLoader.h"
#include "mapview/FrameLoader.h"
#include "platform/Progress.h"
#include "platform/Ui.h"

#include <QComboBox>

using mapview::FrameLoader;
using platform::ui;

namespace {

// The display lists the loader of an item appends to.
unsigned FrameItemLists(int item) {
    // Wells and VSPs go to the same list, while lines touch two, projects and lines. An item
    // without a list gives 0, which adds nothing when it is combined with the loader's own flags.
    switch (item) {
    case CzelmorView::FRAME_ITEM_LINES:
        return mapview::kListProjects2DInFrame | mapview::kListLines2DInFrame;
    case CzelmorView::FRAME_ITEM_POLIGONS:
        return mapview::kListPoligons3DInFrame;
    case CzelmorView::FRAME_ITEM_WELLS:
    case CzelmorView::FRAME_ITEM_VSPS:
        return mapview::kListWellsInFrame;
    case CzelmorView::FRAME_ITEM_UPHOLES:
        return mapview::kListUpholes;
    case CzelmorView::FRAME_ITEM_PERMITS:
        return mapview::kListPermits;
    default:
        return 0;
    }
}

} // namespace

// Answering No and cancelling the selection both return an empty id, so a cancel means "no client
// filter" and does not stop the loading.
QString CzelmorView::SelectClientFilter() {
    if (ui().messageBox(QStringLiteral("Do you want to select according to client?"), QString(),
                        platform::MB_YESNO) != platform::IDYES)
        return QString();
    CSelectOne dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select client!");
    dlg.m_table = QStringLiteral("clients");
    dlg.m_column = QStringLiteral("client");
    if (ui().runModal(dlg) != platform::IDOK) return QString();
    return dlg.m_rowid;
}

// Common path of the Add...InFrame methods and of the ribbon's box. It makes sure of a projection
// and a frame, asks for a client where one applies, runs the loader of the item and then reports
// the changed lists. True is returned only when the loader gave a result other than 0.
bool CzelmorView::RunFrameLoader(FrameItem item) {
    // Without a projection every query would find nothing or fail.
    const QString projection = m_app.m_currentProjectionId;
    if (projection.isEmpty()) {
        ui().messageBox(QString::fromLatin1(FrameLoader::kNoProjection));
        return false;
    }
    // SetFrame(false) opens no dialog and cannot be cancelled, so its result needs no check.
    if (!m_state.m_frameSet) SetFrame(false);

    const bool byClient = item == FRAME_ITEM_LINES || item == FRAME_ITEM_POLIGONS;
    const QString client = byClient ? SelectClientFilter() : QString();
    // Every loader but the lines' appends to a listing, closed however the loader ends.
    std::unique_ptr<controls::ReportFile> listing;
    if (item != FRAME_ITEM_LINES) {
        // Permits have a listing of their own; polygons, wells, VSPs and upholes share "input".
        listing = controls::ReopenListing(m_app, item == FRAME_ITEM_PERMITS ? QStringLiteral("addpermits")
                                                                            : QStringLiteral("input"));
        // Stops before a loader exists, so no object has been added by then.
        if (!listing) return false;
    }

    int result = 0;
    unsigned changed = 0;
    {
        std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
        FrameLoader loader(m_state, *m_app.m_mainDb, *progress);
        // The loader gets a plain pointer, null for lines. The listing is declared outside this
        // block and therefore outlives the loader.
        loader.setListing(listing.get());
        switch (item) {
        case FRAME_ITEM_LINES:
            result = loader.AddLinesInFrame(projection, client);
            break;
        case FRAME_ITEM_POLIGONS:
            result = loader.AddPoligonsInFrame(projection, client);
            break;
        case FRAME_ITEM_WELLS:
            result = loader.AddWellsInFrame(projection);
            break;
        case FRAME_ITEM_VSPS:
            result = loader.AddVspsInFrame(projection);
            break;
        case FRAME_ITEM_UPHOLES:
            result = loader.AddUpholesInFrame(projection);
            break;
        case FRAME_ITEM_PERMITS:
            result = loader.AddPermitsInFrame(projection);
            break;
        }
        changed = loader.changedLists();
        // Closed before a possible error box, so the listing is not held open while the user reads
        // the message.
        if (listing) controls::CloseReport(*listing);
        if (result == 0) {
            // Takes the progress window away before the box opens. The loader was built on this
            // progress, so no loading call may follow.
            progress.reset();
            ui().messageBox(loader.errorText());
        }
    }
    // What a loader appended before it stopped stays on the map, so its lists are told in any case.
    ObjectsChanged(changed | FrameItemLists(item));
    // A failed 3D outline or permit read does not finish its loader.
    if (result == 0 && (item == FRAME_ITEM_POLIGONS || item == FRAME_ITEM_PERMITS)) return false;

    // A failed load of lines, wells, VSPs or upholes is redrawn too, which shows what was appended
    // before it stopped.
    InvalidateMap();
    return result != 0;
}

bool CzelmorView::AddLinesInFrame() {
    return RunFrameLoader(FRAME_ITEM_LINES);
}

bool CzelmorView::AddPoligonsInFrame() {
    return RunFrameLoader(FRAME_ITEM_POLIGONS);
}

bool CzelmorView::AddWellsInFrame() {
    return RunFrameLoader(FRAME_ITEM_WELLS);
}

bool CzelmorView::AddVspsInFrame() {
    return RunFrameLoader(FRAME_ITEM_VSPS);
}

bool CzelmorView::AddUpholesInFrame() {
    return RunFrameLoader(FRAME_ITEM_UPHOLES);
}

bool CzelmorView::AddPermitsInFrame() {
    return RunFrameLoader(FRAME_ITEM_PERMITS);
}

void CzelmorView::OnAddIntoFrame() {
    const int item = m_frameCombo ? m_frameCombo->currentIndex() : 0;
    // The choice is read first and the box then put back to its first entry, so the same item can
    // be picked twice in a row.
    if (m_frameCombo) m_frameCombo->setCurrentIndex(0);
    // The index is cast straight to FrameItem, so the entries of the box must stand in the order
    // of the enum.
    if (item >= FRAME_ITEM_LINES && item <= FRAME_ITEM_PERMITS) RunFrameLoader(FrameItem(item));
}
