/*
 * Opens, closes and shows text reports and reports a failed step to the user in a message box. A
 * listing runs from OpenListing through the caller's own writes to CloseListing, which passes
 * through CloseReport to the text editor. The caller owns the ReportFile and gives the same file
 * name at both ends, because the path is built anew from it when the report is shown. The elapsed
 * time is kept in the app object and not in the report.
 */
#include "controls/Listing.h"

#include "app/zelmorApp.h"
#include "controls/DisplayTextFile.h"
#include "platform/Ui.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace controls {

std::unique_ptr<ReportFile> OpenOutputFile(const QString& path, FileEncoding encoding) {
    auto file = std::make_unique<ReportFile>(path, encoding);
    if (!file->open()) {
        platform::ui().messageBox(QStringLiteral("%1 megnyitási hiba!").arg(path));
        return nullptr;
    }
    return file;
}

QString ListingPath(const CzelmorApp& app, const QString& fileName) {
    return QDir(app.m_workingDirectory).filePath(CleanReportFileName(fileName));
}

std::unique_ptr<ReportFile> OpenListing(CzelmorApp& app, const QString& fileName, const QString& title,
                                        FileEncoding encoding) {
    const QString path = ListingPath(app, fileName);
    auto file = std::make_unique<ReportFile>(path, encoding);
    if (!file->open()) {
        platform::ui().messageBox(QStringLiteral("%1 log file open error!").arg(path));
        return nullptr;
    }
    // The clock is read only for a titled report; with an empty title the header gets an empty
    // time.
    const QString now = title.isEmpty() ? QString() : app.GetNowDateTime();
    file->write(FormatListingHeader(title, now, QString::fromLatin1(CzelmorApp::kVersion),
                                    app.m_seismicDatabase, app.m_dbModificationTime));
    // The timer belongs to app, so opening a second listing before the first is closed restarts
    // the time that CloseListing prints for the first.
    app.StartTimer();
    return file;
}

// Neither writes a header nor starts the timer: a later CloseListing counts from the last
// StartTimer.
std::unique_ptr<ReportFile> ReopenListing(CzelmorApp& app, const QString& fileName) {
    const QString path = ListingPath(app, fileName);
    auto file = std::make_unique<ReportFile>(path);
    if (!file->openForAppend()) {
        platform::ui().messageBox(QStringLiteral("%1 log reopen error!").arg(path));
        return nullptr;
    }
    return file;
}

bool CloseListing(CzelmorApp& app, ReportFile& report, const QString& fileName) {
    // Must come before the close, while the report still takes text.
    report.write(QStringLiteral("\nElapsed time: %1\n").arg(app.GetElapsedTime()));
    return CloseAndShowListing(app, report, fileName);
}

QString ReportWriteError(const ReportFile& report) {
    return QStringLiteral("%1 file write error!\n%2").arg(report.path(), report.errorString());
}

bool CloseReport(ReportFile& report) {
    if (report.close()) return true;
    platform::ui().messageBox(ReportWriteError(report), QString(), platform::MB_ICONERROR);
    return false;
}

bool CloseAndShowListing(CzelmorApp& app, ReportFile& report, const QString& fileName) {
    if (!CloseReport(report)) return false;
    ShowListing(app, fileName);
    return true;
}

void ShowListing(CzelmorApp& app, const QString& fileName) {
    OpenInTextEditor(app, ListingPath(app, fileName));
}

QString TextEditorProgram(const CzelmorApp& app) {
    // A set m_editorFile wins over m_texteditor: folder /usr/bin and file gedit give
    // /usr/bin/gedit.
    if (!app.m_editorFile.isEmpty()) return QDir(app.m_editorDir).filePath(app.m_editorFile);
    return app.m_texteditor;
}

bool OpenInTextEditor(const CzelmorApp& app, const QString& path) {
    const QString program = TextEditorProgram(app);
    // isFile tests the path itself and does not search PATH, so a bare command name passes only if
    // such a file is in the current directory.
    if (program.isEmpty() || !QFileInfo(program).isFile()) {
        platform::ui().messageBox(QStringLiteral("%1\ntext editor does not exist!").arg(program));
        return false;
    }
    // The path is one argument however many blanks or quotes it holds. A text that no program could
    // open is shown in the program's own viewer, so that the person reads it anyway.
    return platform::ui().openFileWith(program, path, [path] { ShowInViewer(path); });
}

void ShowInViewer(const QString& path) {
    CDisplayTextFile viewer(QApplication::activeWindow());
    // Path and caption are set before runModal, which shows the dialog.
    viewer.m_path = path;
    viewer.m_caption = path;
    platform::ui().runModal(viewer);
}

} // namespace controls
