// The 2D project editor's conversion of a Circé point file, as Circé gives it back, into a CDP-coordinate
// file beside it.
#include "projects/EditProject2D.h"

#include "app/zelmorApp.h"
#include "controls/Listing.h"
#include "platform/Ui.h"
#include "projects/Circe.h"

#include <QBuffer>
#include <QFile>

using platform::ui;

void CEditProject2D::OnConvertCirceToUkooa() {
    const QString input =
        ui().openFileName(this, QString(), m_app.m_workingDirectory,
                          QStringLiteral("Text files(*.txt *.TXT);;(*.text *.TEXT);;All Files (*)"));
    if (input.isEmpty()) return;
    // The output takes the input's name with ".ukooa": an input of that name would be emptied before it
    // was read.
    if (projects::CirceOutputReplacesInput(input)) {
        ui().messageBox(QStringLiteral("%1\nThe output file would replace the input file!").arg(input));
        return;
    }
    const QString output = projects::CirceOutputPath(input);

    QFile in(input);
    if (!in.open(QIODevice::ReadOnly)) {
        ui().messageBox(QStringLiteral("%1\n%2").arg(input, in.errorString()));
        return;
    }
    std::unique_ptr<controls::ReportFile> out =
        controls::OpenOutputFile(output, controls::FileEncoding::Windows1250);
    if (!out) return;

    QBuffer rows;
    rows.open(QIODevice::WriteOnly);
    const projects::CirceConversion result = projects::ConvertCirceToUkooa(in.readAll(), rows);
    in.close();
    // The rows before a stop stay in the file.
    out->writeRaw(rows.data());
    const bool written = out->close();
    if (result.stopped) {
        ui().messageBox(projects::CirceMissingCdpMessage(result.stopRow));
        return;
    }
    if (!written) {
        ui().messageBox(QStringLiteral("%1\nwrite error!").arg(output));
        return;
    }
    controls::OpenInTextEditor(m_app, output);
}
