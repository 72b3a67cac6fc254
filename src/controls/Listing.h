#pragma once

#include "controls/ReportFile.h"

#include <QString>

#include <memory>

class CzelmorApp;

namespace controls {

// The report routines every check, listing and export uses: reports live in the working directory,
// start with the listing header and end up in the text editor. Failures are shown through the Ui.

// Opens path for writing (an existing file is emptied); null after "%s megnyitási hiba!".
std::unique_ptr<ReportFile> OpenOutputFile(const QString& path, FileEncoding encoding = FileEncoding::Utf8);

// The path of a report: the working directory joined with the cleaned file name.
QString ListingPath(const CzelmorApp& app, const QString& fileName);

// Creates the report fileName in the working directory, writes the header (only the database line
// when title is empty) and starts the elapsed-time timer. Null after "%s log file open error!". A data
// file for other programs takes Windows-1250, its header included.
std::unique_ptr<ReportFile> OpenListing(CzelmorApp& app, const QString& fileName, const QString& title,
                                        FileEncoding encoding = FileEncoding::Utf8);

// Opens the report fileName for appending; null after "%s log reopen error!".
std::unique_ptr<ReportFile> ReopenListing(CzelmorApp& app, const QString& fileName);

// Writes "\nElapsed time: %s\n", closes the report and shows it in the text editor. A report that could
// not be written whole is not shown: false after CloseReport's message.
bool CloseListing(CzelmorApp& app, ReportFile& report, const QString& fileName);

// Closes report; false, after "%1 file write error!\n%2" (the path and the system's reason), when it could
// not be written whole. The old file under its name then stands as it was.
bool CloseReport(ReportFile& report);

// The message CloseReport shows for report.
QString ReportWriteError(const ReportFile& report);

// Closes report and shows it in the text editor only when it was written whole (CloseReport).
bool CloseAndShowListing(CzelmorApp& app, ReportFile& report, const QString& fileName);

// Opens the report fileName of the working directory in the text editor.
void ShowListing(CzelmorApp& app, const QString& fileName);

// Starts the configured text editor with path as its one argument. A missing editor is reported with
// "%s\ntext editor does not exist!" and nothing starts. True when the editor was started. When the
// editor ends saying that no program could open the file (xdg-open finding no tool), the file is shown
// in the program's own text-file viewer.
bool OpenInTextEditor(const CzelmorApp& app, const QString& path);

// Shows the text file path in the program's own viewer (CDisplayTextFile), the path as its caption.
void ShowInViewer(const QString& path);

// The program OpenInTextEditor starts: the editor's folder and file, or the setting as it stands.
QString TextEditorProgram(const CzelmorApp& app);

} // namespace controls
