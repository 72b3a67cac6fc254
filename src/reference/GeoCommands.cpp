#include "reference/GeoCommands.h"

#include "app/zelmorApp.h"
#include "controls/ReplaceQuestion.h"
#include "controls/SelectTxtFile.h"
#include "platform/FileRows.h"
#include "platform/Progress.h"
#include "platform/RunClosing.h"
#include "platform/TextCodec.h"
#include "platform/Ui.h"
#include "platform/WholeFile.h"
#include "reference/GeoFiles.h"

#include <QDir>
#include <QFile>

using platform::ui;

namespace reference {

namespace {

// The chosen text file, or nothing after Cancel.
bool pickFile(CzelmorApp& app, QWidget* parent, const QString& caption, const QString& description,
              QString& path) {
    CSelectTxtFile dlg(app, parent);
    if (!caption.isEmpty()) dlg.m_caption = caption;
    dlg.m_description = description;
    if (ui().runModal(dlg) != platform::IDOK || dlg.m_path.isEmpty()) return false;
    path = dlg.m_path;
    return true;
}

// The file opened for reading, or false when it cannot be (said so).
bool openFile(QFile& file) {
    if (file.open(QIODevice::ReadOnly)) return true;
    ui().messageBox(QStringLiteral("%1 file open error!\n%2").arg(file.fileName(), file.errorString()));
    return false;
}

// The lines of the file, or nothing when it cannot be read (said so).
bool readLines(const QString& path, QStringList& lines) {
    QFile file(path);
    if (!openFile(file)) return false;
    lines = platform::splitLines(platform::decodeText(file.readAll()));
    return true;
}

// units names what the import inserts ("points of rivers"). An import the person's No stopped ends quietly;
// one the progress window's Cancel stopped says so: the whole file is one unit, so nothing was kept.
void showImportResult(const ImportResult& result, const QString& doneFormat, const QString& path,
                      const platform::Progress& progress, const QString& units) {
    if (result.status == ImportResult::Imported && !result.header.isEmpty())
        ui().messageBox(platform::headerSkippedMessage(path, result.header));
    if (result.status == ImportResult::Failed)
        ui().messageBox(result.message);
    else if (result.status == ImportResult::Imported)
        ui().messageBox(doneFormat.arg(result.count));
    else if (progress.cancelled())
        ui().messageBox(platform::wholeRunCancelled({QString(), units, QStringLiteral("inserted")}));
}

} // namespace

void ConvertDxfToPointList(CzelmorApp& app, QWidget* parent, PointList kind, const QString& fileName) {
    QString input;
    if (!pickFile(app, parent, QString(), QString(), input)) return;
    QStringList lines;
    if (!readLines(input, lines)) return;
    const QString output = QDir(app.m_workingDirectory).filePath(fileName);
    // The list's name is fixed: a list there may be the one in use, so No keeps it.
    if (!controls::MayReplace(output)) return;
    platform::WholeFile out(output);
    if (!out.open()) {
        ui().messageBox(QStringLiteral("%1 file open error!\n%2").arg(output, out.reason()));
        return;
    }
    std::unique_ptr<platform::Progress> progress = ui().createProgress(parent);
    progress->start(QStringLiteral("Reading %1 rows from DXF file...").arg(lines.size()), 0,
                    int(lines.size()));
    const PointListResult result = kind == PointList::Coastline
                                       ? WriteCoastlineList(lines, out.device(), *progress)
                                       : WriteRiverList(lines, out.device(), *progress);
    progress->finish();
    // After Cancel the old list stays as it was: a part of a list would read as the whole outline.
    if (result.cancelled) {
        out.cancel();
        ui().messageBox(QStringLiteral("Cancelled: nothing was written to %1.").arg(output));
        return;
    }
    if (!out.commit()) {
        ui().messageBox(QStringLiteral("%1 file write error!\n%2").arg(output, out.reason()));
        return;
    }
    ui().messageBox(QStringLiteral("%1 points of coordinates are listed in %2 file")
                        .arg(QString::number(result.count), output));
}

void InsertBorderFile(CzelmorApp& app, QWidget* parent, std::int64_t projectionId,
                      const QString& countryName) {
    QString path;
    if (!pickFile(app, parent,
                  QStringLiteral("Select txt file containing border coordinates of %1").arg(countryName),
                  QString(), path))
        return;
    QStringList lines;
    if (!readLines(path, lines)) return;
    std::unique_ptr<platform::Progress> progress = ui().createProgress(parent);
    progress->start(QStringLiteral("Reading %1 rows from txt file...").arg(lines.size()), 0,
                    int(lines.size()));
    const ImportResult result =
        ImportBorder(*app.m_mainDb, lines, projectionId, app.m_coordinateFactor, *progress, path);
    progress->finish();
    showImportResult(result, QStringLiteral("%1 points of coordinates are inserted into database."), path,
                     *progress, QStringLiteral("points of coordinates"));
}

void InsertRiverFile(CzelmorApp& app, QWidget* parent, std::int64_t projectionId,
                     const QString& projectionName) {
    const QString description =
        QStringLiteral(
            "Text file assumed to contain 4 columns separated by spaces:\n\n1. river number\n2. river-point "
            "serial number \n3. river-point easting coordinates\n4. river-point northing coordinates\n\n") +
        QStringLiteral("River points having same river number will be connected.\n\n");
    QString path;
    if (!pickFile(app, parent,
                  QStringLiteral("Select text file containing river coordinates of %1").arg(projectionName),
                  description, path))
        return;
    QFile file(path);
    if (!openFile(file)) return;
    qsizetype lines = 0;
    const QByteArray bytes = platform::readCountingLines(file, lines);
    std::unique_ptr<platform::Progress> progress = ui().createProgress(parent);
    progress->start(QStringLiteral("Reading %1 points of rivers...").arg(lines), 0, int(lines));
    const auto mayReplace = [&path, &progress](int stored, int total) {
        // The question waits for the person with the progress window out of the way.
        progress->finish();
        return ui().messageBox(
                   QStringLiteral("%1 of the %2 points of rivers in %3 are already in the database "
                                  "(same river and point numbers).\nReplace them?")
                       .arg(QString::number(stored), QString::number(total), path),
                   QString(), platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
    };
    const ImportResult result =
        ImportRivers(*app.m_mainDb, bytes, projectionId, app.m_coordinateFactor, *progress, path, mayReplace);
    progress->finish();
    showImportResult(result, QStringLiteral("%1 points of rivers are inserted into database."), path,
                     *progress, QStringLiteral("points of rivers"));
}

} // namespace reference
