// CzelmorView: the country border and the rivers of one projection system under the map.
#include "mapview/zelmorView.h"

#include "app/CommandTable.h"
#include "app/zelmorApp.h"
#include "controls/SelectOne.h"
#include "db/SqliteDBRecordSet.h"
#include "mapview/Outlines.h"
#include "platform/Ui.h"

using platform::ui;

namespace {

struct OutlineKind {
    const char* sql;
    const char* none;
};

// Order matters: the border joins consecutive rows as stored, and a river joins its points one after the
// other until its number changes. A river's points come by their serial numbers, so that a point replaced
// by a later import (a new row) keeps its place between its neighbours.
const OutlineKind kBorder{
    "SELECT ident,interval_id,easting,northing FROM borders WHERE projection_id = ? ORDER BY rowid",
    "No border coordinates defined for %1"};
const OutlineKind kRivers{"SELECT river_id,interval_id,easting,northing FROM rivers WHERE projection_id = ? "
                          "ORDER BY interval_id, river_id, rowid",
                          "No rivers coordinates defined for %1"};
const char* const kCountryProjectionsSql =
    "SELECT rowid FROM projections WHERE country_id = ? ORDER BY rowid";

} // namespace

bool CzelmorView::AskOutlineCountry(QString& country, QString& projectionId, const char* none) {
    CSelectOne dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select country!");
    dlg.m_table = QStringLiteral("countries");
    dlg.m_column = QStringLiteral("country");
    if (ui().runModal(dlg) != platform::IDOK) return false;
    country = dlg.m_value;
    if (!RunQuery1(QString::fromLatin1(kCountryProjectionsSql), {dlg.m_rowid})) return false;
    if (m_querySet1->GetRowCount() == 0) {
        ui().messageBox(QString::fromLatin1(none).arg(country));
        return false;
    }
    projectionId = m_querySet1->GetItem(0);
    return true;
}

bool CzelmorView::DisplayOutline(bool rivers) {
    const OutlineKind& kind = rivers ? kRivers : kBorder;
    const QString sql = QString::fromLatin1(kind.sql);
    QString p = m_app.m_currentProjectionId;
    QString country;
    if (!p.isEmpty()) {
        if (!RunQuery1(sql, {p})) return false;
        if (m_querySet1->GetRowCount() == 0) {
            if (!AskOutlineCountry(country, p, kind.none)) return false;
            const QString name = m_app.GetProjectionName(p);
            m_app.m_askProjection = 1;
            // A cancelled question loads nothing either.
            if (m_app.CheckProjection(name, p, name) == 0 || m_app.m_projectionAccepted == 0) return false;
            if (!RunQuery1(sql, {p})) return false;
            if (m_querySet1->GetRowCount() == 0) {
                ui().messageBox(QString::fromLatin1(kind.none).arg(country));
                return false;
            }
        }
    } else {
        if (!AskOutlineCountry(country, p, kind.none)) return false;
        if (!RunQuery1(sql, {p})) return false;
        if (m_querySet1->GetRowCount() == 0) {
            ui().messageBox(QString::fromLatin1(kind.none).arg(country));
            return false;
        }
    }

    std::vector<mapview::OutlineRow> rows;
    CSqliteDBRecordSet& set = *m_querySet1;
    rows.reserve(std::size_t(set.GetRowCount()));
    for (int r = 0; r < set.GetRowCount(); ++r)
        rows.push_back(mapview::OutlineRow{set.cell(r, 0).toInt(), set.cell(r, 1).toInt(),
                                           set.cell(r, 2).toInt(), set.cell(r, 3).toInt()});
    set.Clear();
    m_app.m_currentProjectionId = p;
    const bool framed = m_state.m_frameSet != 0;
    mapview::LoadOutline(rivers ? m_state.m_riverPoints : m_state.m_borderPoints, rows,
                         framed ? &m_state.m_frame : nullptr, m_state.m_coordinateFactor, rivers);
    m_state.ComputeExtent();
    (rivers ? m_state.m_showRivers : m_state.m_showBorder) = 1;
    if (!framed) {
        m_state.m_zoomWindow.setNull();
        m_state.m_frame.setNull();
    }
    m_state.m_viewMode = mapview::VIEW_MODE_MAP;
    // No list names outline points; the switch shows on the dialog's button and the ribbon's check box.
    ObjectsChanged(0);
    InvalidateMap();
    return true;
}

void CzelmorView::OnDisplayBorder() {
    DisplayOutline(false);
}

void CzelmorView::OnDisplayRivers() {
    DisplayOutline(true);
}

void CzelmorView::RegisterOutlineCommands() {
    if (!m_commands) return;
    const auto mapOrNothing = [this] {
        return m_state.m_viewMode == mapview::VIEW_MODE_NONE || m_state.m_viewMode == mapview::VIEW_MODE_MAP;
    };
    m_commands->setHandler(
        ID_BORDER, [this] { OnDisplayBorder(); }, mapOrNothing);
    m_commands->setHandler(
        ID_RIVERS, [this] { OnDisplayRivers(); }, mapOrNothing);
}
