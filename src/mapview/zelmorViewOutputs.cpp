// CzelmorView: the grid switch, the displayed-objects dialog and report, the crossings of the drawn lines,
// the bitmap and Global Mapper exports, and the listings of the display lists in memory.
#include "mapview/zelmorView.h"

#include "app/CommandTable.h"
#include "app/GlobalMapperFields.h"
#include "app/MainFrame.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/Listing.h"
#include "controls/ReplaceQuestion.h"
#include "mapview/BitmapFile.h"
#include "mapview/DisplayLoader.h"
#include "mapview/DisplayedNames.h"
#include "mapview/DisplayedObjects.h"
#include "mapview/DisplayedObjectsReport.h"
#include "mapview/GlobalMapperExport.h"
#include "mapview/ObjectsInMemory.h"
#include "platform/Ui.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

using platform::ui;

namespace {

// Carries out the map's output commands from what m_state holds at that moment: listings, a
// bitmap, the crossings of drawn lines and text files for Global Mapper. The commands stop at a
// cancelled question or a failed open, and the file commands report a failed write. Listings share
// one route: a file name with the time in it, OpenListing, the text, then closing. The
// displayed-objects dialog is the one lasting object here; its pointer and
// m_displayedObjectsClosed together decide whether it is built anew or refreshed.
// RegisterOutputCommands binds all this to command ids and view modes.
QString openError(const QString& path, const QString& reason) {
    return QStringLiteral("%1 file open error!\n%2").arg(path, reason);
}

} // namespace

// Null while there is no dialog, so a caller has to test it.
CDisplayedObjects* CzelmorView::displayedObjects() const {
    return m_displayedObjects.data();
}

void CzelmorView::OnDisplayGrid() {
    m_state.m_showGrid = m_state.m_showGrid ? 0 : 1;
    InvalidateMap();
}

void CzelmorView::OnDisplayedObjects() {
    // Either sign is enough for a new dialog: the closed flag or a missing object. Only a dialog
    // that exists and counts as open is refreshed and brought forward.
    if (m_state.m_displayedObjectsClosed != 0 || !m_displayedObjects) {
        // A tick changes draw flags only: the ribbon's entries show them again, the dialog's rows stay.
        auto* dialog = new CDisplayedObjects(
            m_state, m_app.m_listedUpholes,
            [this](unsigned lists) {
                // The lists are refilled directly. ObjectsChanged would emit displayListsChanged,
                // and the dialog, which is connected to it below, would refill its rows in the
                // middle of a tick.
                RefillDisplayedCombos(lists);
                InvalidateMap();
            },
            m_mainFrame ? static_cast<QWidget*>(m_mainFrame) : this);
        // A dialog of its own window, over the main window.
        dialog->setWindowFlag(Qt::Window, true);
        m_displayedObjects = dialog;
        // Qt drops this connection when either side is destroyed, so it needs no disconnect of its
        // own.
        connect(this, &CzelmorView::displayListsChanged, dialog, &CDisplayedObjects::RefillChanged);
        dialog->OnInitDialog();
        m_state.m_displayedObjectsClosed = 0;
    } else {
        // Shown again, it shows the map as it is now.
        m_displayedObjects->RefillChanged(mapview::kListAll);
    }
    // Restores the window if it was minimised; raise then puts it above the others.
    m_displayedObjects->showNormal();
    m_displayedObjects->raise();
}

// Does no harm when there is no dialog. The flag makes the next OnDisplayedObjects build a new
// one. The delete takes effect at once, so a call from one of the dialog's own handlers would
// return into a destroyed object.
void CzelmorView::DestroyDisplayedObjects() {
    if (m_displayedObjects) delete m_displayedObjects.data();
    m_state.m_displayedObjectsClosed = 1;
}

void CzelmorView::OnListDisplayedObjects() {
    // The time in the name keeps listings made at different seconds apart.
    const QString fileName = QStringLiteral("Displayed objects_%1.txt").arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, fileName, QStringLiteral("Displayed objects"));
    if (!report) return;
    mapview::DisplayedObjectsReport writer(
        m_state, *m_app.m_mainDb, [this](const QString& id) { return m_app.GetClientName(id); },
        [this](const QString& id) { return m_app.GetCountryName(id); });
    // The writer knows nothing of the file: it hands over pieces of text, and the function given
    // here appends them to the report in that order.
    const QString error = writer.write([&report](const QString& text) { *report << text; });
    // The listing ends where the failed query stopped it, and is still shown.
    if (!error.isEmpty()) ui().messageBox(error);
    controls::CloseListing(m_app, *report, fileName);
}

void CzelmorView::OnMapCrossings() {
    const QString path =
        QDir(m_app.m_workingDirectory).filePath(QString::fromLatin1(app::kCrossingsHandOverFile));
    platform::WholeFile file(path);
    // The file is opened before any line is gathered, so a path that cannot be written ends the
    // command early.
    if (!file.open()) {
        ui().messageBox(openError(path, file.reason()));
        return;
    }
    int count = 0;
    QByteArray rows;
    for (const mapview::MapLine2D& line : m_state.vL) {
        if (!line.draw) continue;
        rows += QByteArray::number(static_cast<qlonglong>(line.line_id)) + "\r\n";
        ++count;
    }
    // The commit is tried only after a successful write.
    if (!file.write(rows) || !file.commit()) {
        ui().messageBox(QStringLiteral("%1 file write error!\n%2").arg(path, file.reason()));
        return;
    }
    // The file has already been written, empty, by this point, so the ids of an earlier run do not
    // stay behind in it.
    if (count == 0) {
        ui().messageBox(QStringLiteral("No lines displayed"));
        return;
    }
    // The call passes a title and no ids, so the file must be complete before it.
    ListLineCrossings(QStringLiteral("Crossings of %1 displayed lines").arg(count));
}

QImage CzelmorView::RenderPrintImage() {
    QImage image(size(), QImage::Format_RGB32);
    // QImage is null for an empty view or when memory runs out. It is returned as it is, since a
    // painter cannot work on it, and OnCreateBitmap handles that case.
    if (image.isNull()) return image;
    // The screen keeps its colours: the print painter reads a copy taken now, so a colour changed since
    // the last export shows.
    m_printColors = m_colors;
    m_printColors.applyPrintColors();
    const mapview::MapTransform t = PrepareTransform();
    QPainter painter(&image);
    m_printPainter.draw(painter, t, m_state);
    return image;
}

void CzelmorView::OnCreateBitmap() {
    const QImage image = RenderPrintImage();
    mapview::PixelRows rows;
    if (!image.isNull()) {
        // rows only points at the pixels, so image has to live until Save has returned. RGB32
        // takes 4 bytes a pixel: a view 801 pixels wide has 3204 bytes in a row. For a null image
        // rows keeps its initial values.
        rows.bits = image.constBits();
        rows.width = image.width();
        rows.height = image.height();
        rows.bytesPerLine = int(image.bytesPerLine());
        rows.bitsPerPixel = image.depth();
    }
    // The check comes before the file chooser, so nobody is asked to name a picture that cannot be
    // saved.
    if (const QString problem = mapview::BitmapFile::Check(rows); !problem.isEmpty()) {
        ui().messageBox(problem);
        return;
    }
    // The chooser does not ask about replacing: the name it gives may still get its ".bmp", and the
    // question is about the file really written.
    QString path =
        ui().chooseFileName(this, QString(), QDir(m_app.m_workingDirectory).filePath(QStringLiteral(".bmp")),
                            QStringLiteral("Bitmap f\u00e1jl (*.bmp *.BMP);;All Files (*)"));
    if (path.isEmpty()) return;
    // A name like map becomes map.bmp, while map.v2 already has a suffix and stays as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".bmp");
    if (!controls::MayReplace(path)) return;
    if (const QString problem = mapview::BitmapFile::Save(path, rows); !problem.isEmpty()) {
        ui().messageBox(problem);
        return;
    }
    ui().openDocument(path);
}

void CzelmorView::OnGlobalMapperText() {
    app::GlobalMapperFields fields;
    // The names of the displayed projects are only a proposal; both paths below are built from the
    // name as the dialog leaves it.
    fields.fileName = mapview::DisplayedNames::GetDisplayed2DSpsProjectNames(m_state);
    fields.receiverAnnotationStep = 10;
    if (app::Windows::run<app::GlobalMapperFields>(this, fields) != platform::IDOK) return;
    mapview::GlobalMapperOptions options;
    options.receiverChoice = fields.receiverAnnotation;
    options.receiverStep = fields.receiverAnnotationStep;
    options.sourceChoice = fields.sourceAnnotation;
    options.sourceStep = fields.sourceAnnotationStep;
    const QString receivers =
        mapview::GlobalMapperExport::ReceiversPath(m_app.m_workingDirectory, fields.fileName);
    const QString sources =
        mapview::GlobalMapperExport::SourcesPath(m_app.m_workingDirectory, fields.fileName);
    // A file there may be a person's own work: one question for the pair, and No keeps both.
    if (!controls::MayReplace(QStringList{receivers, sources})) return;
    // The export gets its options only now, after the dialog was accepted and replacing was
    // allowed.
    const platform::Status written =
        mapview::GlobalMapperExport(m_state, options).writeFiles(receivers, sources);
    if (!written) {
        ui().messageBox(written.message());
        return;
    }
    // The two-argument form of arg fills both places in one pass, so a percent sign with a digit
    // in the first path is not taken for a place.
    ui().messageBox(QString::fromLatin1(mapview::GlobalMapperExport::kCreated).arg(receivers, sources),
                    QString(), platform::MB_OK | platform::MB_ICONINFORMATION);
}

void CzelmorView::OnObjectsInMemory(int commandId) {
    const mapview::ObjectsInMemoryListing* listing = mapview::ObjectsInMemory::Find(commandId);
    if (!listing) return;
    const QString fileName = mapview::ObjectsInMemory::FileName(*listing, m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, fileName, QString::fromLatin1(listing->title));
    if (!report) return;
    *report << listing->text(m_state);
    controls::CloseAndShowListing(m_app, *report, fileName);
}

void CzelmorView::RegisterOutputCommands() {
    if (!m_commands) return;
    app::CommandTable& table = *m_commands;
    // The grid switch works in every view but the empty one; commands given the map test need the
    // map itself.
    const auto shown = [this] { return m_state.m_viewMode != mapview::VIEW_MODE_NONE; };
    const auto map = [this] { return m_state.m_viewMode == mapview::VIEW_MODE_MAP; };

    table.setHandler(
        ID_DISPLAYGRID, [this] { OnDisplayGrid(); }, shown);
    table.setHandler(
        ID_DISPLAYEDOBJECTS, [this] { OnDisplayedObjects(); }, map);
    table.setHandler(
        ID_LIST_DISPLAYEDOBJECTS, [this] { OnListDisplayedObjects(); }, map);
    // The test asks whether the lists hold anything, not whether a line is drawn. That is why
    // OnMapCrossings deals with a count of 0 itself.
    table.setHandler(
        ID_MAP_CROSSINGS, [this] { OnMapCrossings(); },
        [this] { return !m_state.vL.empty() && !m_state.vC.empty(); });
    table.setHandler(
        IDC_CREATEBITMAP, [this] { OnCreateBitmap(); }, map);
    // Any one of the three lists is enough, but the parameter dialog must be registered too.
    table.setHandler(
        IDC_CREATETXTFORKMZ, [this] { OnGlobalMapperText(); },
        [this] {
            // The parameter dialog comes with the exports; until then the command waits for it.
            return app::Windows::has<app::GlobalMapperFields>() &&
                   (!m_state.vR2D.empty() || !m_state.m_receivers3D.empty() || !m_state.m_wells.empty());
        });

    for (const mapview::ObjectsInMemoryListing& listing : mapview::ObjectsInMemory::Listings()) {
        // The id and the content test are copied out, so the functions below hold no reference to
        // the listing.
        const int id = listing.commandId;
        const auto hasContent = listing.hasContent;
        table.setHandler(
            id, [this, id] { OnObjectsInMemory(id); },
            [this, hasContent] { return m_app.m_networkMode == 0 && hasContent(m_state); });
        table.setRule(id, listing.developerOnly ? app::EnableRule::Private : app::EnableRule::None);
    }
}
