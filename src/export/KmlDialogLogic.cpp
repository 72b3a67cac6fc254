/*
 * Decides file names, the projection number and the enabled state for the KML dialogs from the
 * view state and typed text. The functions are static and share no state, so they can be called in
 * any order. A name typed by the person is cut down by one function and given its ending by
 * another.
 */
#include "export/KmlDialogLogic.h"

#include "mapview/DisplayedNames.h"
#include "mapview/ViewState.h"
#include "platform/Strings.h"

#include <algorithm>

namespace mapexport {

bool KmlDialogLogic::OnUpdateGoogleEarth(const mapview::ViewState& view) {
    return view.m_receiver2DCount != 0 || view.m_source2DCount != 0 || view.m_cdpLineCount != 0 ||
           view.m_receiver3DCount != 0 || view.m_source3DCount != 0 || view.m_wellCount != 0 ||
           !view.m_permits.empty() || !view.m_upholes.empty() || !view.m_poligonPoints.empty();
}

int KmlDialogLogic::ProjectionIdOf(const QString& currentProjectionId) {
    bool ok = false;
    const int id = currentProjectionId.trimmed().toInt(&ok);
    return ok ? id : 0;
}

QString KmlDialogLogic::ProposeFileName(const mapview::ViewState& view) {
    QString name;
    // The name helpers can return an empty text, which the last test turns into "tempfile".
    if (view.vR2D.empty() && view.vS2D.empty() && view.vC.empty()) {
        if (view.m_receivers3D.empty() && view.m_sources3D.empty()) {
            if (!view.m_wells.empty()) name = QStringLiteral("wells");
        } else {
            name = mapview::DisplayedNames::GetDisplayed3DSpsProjectNames(view);
        }
    } else {
        name = mapview::DisplayedNames::GetDisplayed2DSpsProjectNames(view);
    }
    if (name.isEmpty()) name = QStringLiteral("tempfile");
    return name;
}

QString KmlDialogLogic::ProposeTabbedFileName(const mapview::ViewState& view, bool& shown) {
    shown = false;
    if (!view.m_poligonPoints.empty() && !view.m_projects3D.empty()) {
        shown = true;
        return view.m_projects3D.front().project;
    }
    return QStringLiteral("tmpfile");
}

QString KmlDialogLogic::PlainFileName(const QString& text) {
    // lastIndexOf gives -1 for a missing separator, so with neither present mid(0) keeps the whole
    // text; "a/b\c" has separators at 1 and 3 and yields "c".
    const qsizetype slash = std::max(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    QString name = text.mid(slash + 1);
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = QLatin1Char('_');
    }
    return name;
}

QString KmlDialogLogic::WithKmlEnding(const QString& name) {
    return WithExtension(name, u".kml");
}

} // namespace mapexport
