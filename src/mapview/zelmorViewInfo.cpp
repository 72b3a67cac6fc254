// CzelmorView: the information boxes of a double click on the objects under the cursor.
#include "mapview/zelmorView.h"

#include "app/zelmorApp.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "mapview/ObjectInfo.h"
#include "platform/Ui.h"

#include <QMouseEvent>

using mapview::InfoHit;
using mapview::InfoKind;
using mapview::ObjectInfo;
using platform::ui;

namespace {

// The statement as the error box shows it: the values written in place of the parameters.
QString readable(const QString& sql, const std::vector<db::SqlValue>& values) {
    // For display only; the query itself runs with bound values. Values are used up from left to
    // right, and a question mark beyond the last value stays: "a=? AND b=?" with one value keeps
    // the second mark.
    QString text;
    std::size_t next = 0;
    for (const QChar c : sql) {
        if (c == QLatin1Char('?') && next < values.size())
            text += db::literal(values[next++]);
        else
            text += c;
    }
    return text;
}

QString cellOf(const CSqliteDBRecordSet& set, int column) {
    return set.GetRowCount() > 0 ? set.GetItem(column) : QString();
}

} // namespace

// Runs the statement on the main database and leaves the rows in m_querySet1, which is reused from
// call to call: whatever is needed from an earlier query has to be copied out first. Returns 1 on
// success. On failure it shows the statement with the engine's text and returns 0, so callers need
// no message of their own.
int CzelmorView::RunQuery1(const QString& sql, const std::vector<db::SqlValue>& values) {
    m_viewSql = readable(sql, values);
    if (!m_querySet1) m_querySet1 = std::make_unique<CSqliteDBRecordSet>();
    Statement statement(*m_app.m_mainDb, sql);
    // A statement that could not be prepared is not bound, but it still goes to Query, which
    // leaves the error to be reported in one place.
    if (statement.ok()) statement.bindAll(values);
    if (m_querySet1->Query(statement) == CSqliteDBRecordSet::SRS_OK) return 1;
    ui().messageBox(QStringLiteral("%1\n%2").arg(m_viewSql, m_querySet1->m_errorText));
    return 0;
}

void CzelmorView::ClearMarkedPoint() {
    m_state.m_markedPoint = mapview::MapPoint();
    InvalidateMap();
}

// Goes from the clicked point through vL_index to its line, reads the line's row and turns the ids
// in it into names. False means that a query failed and the user has already been told; text is
// then unchanged.
bool CzelmorView::LineInfoText(const InfoHit& hit, QString& text) {
    const mapview::MapCdpPoint& point = m_state.vC[hit.index];
    // An index outside vL yields line id 0, so the query runs with 0 instead of the list being
    // read out of bounds.
    const mapview::RowId lineId = point.vL_index >= 0 && std::size_t(point.vL_index) < m_state.vL.size()
                                      ? m_state.vL[std::size_t(point.vL_index)].line_id
                                      : 0;
    if (!RunQuery1(QString::fromLatin1(ObjectInfo::kLineSql), {std::int64_t(lineId)})) return false;
    const CSqliteDBRecordSet& set = *m_querySet1;
    mapview::LineInfo info;
    info.project = cellOf(set, 0);
    info.line = cellOf(set, 1);
    // The two columns are joined as text, not added: 12 and 07 give 1207.
    info.projectnumber = cellOf(set, 2) + cellOf(set, 3);
    const QString clientId = cellOf(set, 4);
    const QString endDate = cellOf(set, 5);
    const QString projectionId = cellOf(set, 6);
    const QString typeId = cellOf(set, 7);
    // Keeps an empty date from being formatted when the line has no row.
    const bool found = set.GetRowCount() > 0;
    info.type = m_app.GetProcessingTypeName(typeId);
    info.date = found ? m_app.UnixToDate(endDate) : QString();
    info.projection = m_app.GetProjectionName(projectionId);
    // A line without a client id skips the second query, and info.client keeps its initial value.
    if (!clientId.isEmpty()) {
        // The client comes from the second record set; its failure shows the engine and the statement
        // each in a box of their own.
        if (!m_querySet2) m_querySet2 = std::make_unique<CSqliteDBRecordSet>();
        m_viewSql = readable(QString::fromLatin1(ObjectInfo::kClientSql), {clientId});
        Statement statement(*m_app.m_mainDb, QString::fromLatin1(ObjectInfo::kClientSql));
        if (statement.ok()) statement.bindAll({clientId});
        if (m_querySet2->Query(statement) != CSqliteDBRecordSet::SRS_OK) {
            ui().messageBox(m_querySet2->m_errorText);
            ui().messageBox(m_viewSql);
            return false;
        }
        info.client = cellOf(*m_querySet2, 0);
    }
    text = ObjectInfo::LineText(m_state, hit, info);
    return true;
}

void CzelmorView::WellInfoText(const InfoHit& hit, QString& text) {
    const mapview::MapWell& well = m_state.m_wells[hit.index];
    QString vspName, year;
    // An id of 0 stands for a well without a VSP; name and year then stay empty.
    if (well.vsp_id != 0) {
        const QString key = QString::number(well.vsp_id);
        vspName = m_app.SelectValue(QStringLiteral("vsp_name"), QStringLiteral("avsp"),
                                    QStringLiteral("rowid"), key);
        year =
            m_app.SelectValue(QStringLiteral("year"), QStringLiteral("avsp"), QStringLiteral("rowid"), key);
    }
    // By the well's own row: names need not be unique.
    const QString comment = m_app.SelectValue(QStringLiteral("comment"), QStringLiteral("wells"),
                                              QStringLiteral("rowid"), QString::number(well.well_id));
    text = ObjectInfo::WellText(m_state, hit, comment, vspName, year);
}

// Runs three queries with the same project id: the inline and crossline range, the project and the
// grid. All use m_querySet1, so each result is copied into info before the next query. The first
// failure returns false and leaves text unchanged.
bool CzelmorView::PoligonInfoText(const InfoHit& hit, QString& text) {
    const mapview::MapPoligonPoint& point = m_state.m_poligonPoints[hit.index];
    const mapview::RowId projectId =
        point.project_index >= 0 && std::size_t(point.project_index) < m_state.m_projects3D.size()
            ? m_state.m_projects3D[std::size_t(point.project_index)].project_id
            : 0;
    const std::vector<db::SqlValue> key{std::int64_t(projectId)};
    mapview::PoligonInfo info;
    if (!RunQuery1(QString::fromLatin1(ObjectInfo::kPoligonRangeSql), key)) return false;
    info.minInline = cellOf(*m_querySet1, 0).toInt();
    info.maxInline = cellOf(*m_querySet1, 1).toInt();
    info.minXline = cellOf(*m_querySet1, 2).toInt();
    info.maxXline = cellOf(*m_querySet1, 3).toInt();
    if (!RunQuery1(QString::fromLatin1(ObjectInfo::kProjectSql), key)) return false;
    info.project = cellOf(*m_querySet1, 0);
    const QString clientId = cellOf(*m_querySet1, 1);
    const QString endDate = cellOf(*m_querySet1, 2);
    info.client = m_app.GetClientName(clientId);
    info.processing = m_app.UnixToDate(endDate);
    if (!RunQuery1(QString::fromLatin1(ObjectInfo::kGridSql), key)) return false;
    // hasGrid is set only when a row came back, so a project without a grid can be told from one
    // whose values are zero.
    if (m_querySet1->GetRowCount() > 0) {
        info.hasGrid = true;
        info.ilBinSize = cellOf(*m_querySet1, 0).toDouble();
        info.xlBinSize = cellOf(*m_querySet1, 1).toDouble();
        info.origoEast = cellOf(*m_querySet1, 2).toDouble();
        info.origoNorth = cellOf(*m_querySet1, 3).toDouble();
        info.ilEasting = cellOf(*m_querySet1, 4).toDouble();
        info.xlEasting = cellOf(*m_querySet1, 5).toDouble();
    }
    text = ObjectInfo::PoligonText(m_state, hit, info);
    return true;
}

// Shows the hits one after another, each in its own box. OK goes on to the next hit, any other
// answer ends the round with false: with three hits, OK and then Cancel shows two boxes. A click
// that hits nothing returns true.
bool CzelmorView::OnLButtonDblClk(const QPoint& device) {
    m_viewText = QStringLiteral("info");
    const std::vector<InfoHit> hits = ObjectInfo::Hits(m_state, HitBox(device));
    for (const InfoHit& hit : hits) {
        QString text;
        bool read = true;
        switch (hit.kind) {
        case InfoKind::CdpPoint:
            read = LineInfoText(hit, text);
            break;
        case InfoKind::Well:
            WellInfoText(hit, text);
            break;
        case InfoKind::PoligonPoint:
            read = PoligonInfoText(hit, text);
            break;
        default:
            text = ObjectInfo::Text(m_state, hit);
            break;
        }
        if (!read) {
            // Nothing stays marked after a failed read.
            ClearMarkedPoint();
            return false;
        }
        m_viewText = text;
        // The mark is drawn behind the box.
        m_state.m_markedPoint = hit.point;
        InvalidateMap();
        const int answer =
            ui().messageBox(m_viewText, QString(), platform::MB_OKCANCEL | platform::MB_ICONINFORMATION);
        if (answer != platform::IDOK) {
            // For the other kinds of object the mark stays on the map after the box is closed.
            if (ObjectInfo::ClearsMarkOnCancel(hit.kind)) ClearMarkedPoint();
            return false;
        }
        ClearMarkedPoint();
    }
    return true;
}

void CzelmorView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        OnLButtonDblClk(event->position().toPoint());
        event->accept();
        return;
    }
    // Qt's default treats the double click as a press, so a quick second click of another button
    // still reaches mousePressEvent.
    QWidget::mouseDoubleClickEvent(event);
}
