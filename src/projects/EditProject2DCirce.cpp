// The 2D project editor's conversion of a Circé point file, as Circé gives it back, into a CDP-coordinate
// file beside it.
#include "projects/EditProject2D.h"

#include "app/zelmorApp.h"
#include "controls/Listing.h"
#include "controls/ReplaceQuestion.h"
#include "platform/Ui.h"
#include "platform/WholeFile.h"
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
    // The CDP-coordinate file of an earlier conversion may stand there: No keeps it.
    if (!controls::MayReplace(output)) return;

    QFile in(input);
    if (!in.open(QIODevice::ReadOnly)) {
        ui().messageBox(QStringLiteral("%1\n%2").arg(input, in.errorString()));
        return;
    }
    const QByteArray bytes = in.readAll();
    in.close();
    QBuffer rows;
    rows.open(QIODevice::WriteOnly);
    const projects::CirceConversion result = projects::ConvertCirceToUkooa(bytes, rows);

    // Written whole or not at all: a full disk keeps the file that stood there as it was.
    platform::WholeFile out(output);
    if (!out.open()) {
        ui().messageBox(QStringLiteral("%1 megnyitási hiba!\n%2").arg(output, out.reason()));
        return;
    }
    // The rows before a stop make the file.
    out.write(rows.data());
    const bool written = out.commit();
    if (!written) {
        ui().messageBox(QStringLiteral("%1\nwrite error!\n%2").arg(output, out.reason()));
        return;
    }
    if (result.stopped) {
        ui().messageBox(projects::CirceMissingCdpMessage(result.stopRow));
        return;
    }
    controls::OpenInTextEditor(m_app, output);
}
