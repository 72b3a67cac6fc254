#include "projects/SelectAVSP.h"

#include "controls/ColorStatic.h"
#include "controls/ListCtrlEx.h"

namespace {

CSelectLinkedRows::Kind vspKind() {
    CSelectLinkedRows::Kind kind;
    // A link to an acquisition that is gone shows its id with an empty name; OK does not keep it.
    kind.linkedSql =
        QStringLiteral("SELECT l.avsp_id, v.vsp_name, v.year FROM ppLinkVSP l LEFT JOIN avsp v ON v.rowid = "
                       "l.avsp_id WHERE l.project_id = ? ORDER BY l.rowid");
    kind.availableSql = QStringLiteral("SELECT rowid, vsp_name, year FROM avsp ORDER BY rowid");
    kind.rowidColumn = CSelectAVSP::VC_ROWID;
    kind.searchColumn = CSelectAVSP::VC_VSP;
    kind.fillOrder = {CSelectAVSP::VC_VSP + 1};
    // The rowid column holds text: after a move 10 comes before 9.
    kind.moveOrder = {CSelectAVSP::VC_ROWID + 1, CSelectAVSP::VC_YEAR + 1};
    kind.nameColumns = {CSelectAVSP::VC_VSP};
    controls::PickerMembership& m = kind.membership;
    m.rowSql = QStringLiteral("SELECT vsp_name, year FROM avsp WHERE rowid = ?2");
    m.memberSql = QStringLiteral("SELECT count() FROM ppLinkVSP WHERE project_id=? AND avsp_id=?");
    m.addSql = QStringLiteral(
        "INSERT INTO ppLinkVSP (project_id,avsp_id ) SELECT ?, rowid FROM avsp WHERE rowid = ?");
    m.removeSql = QStringLiteral("DELETE FROM ppLinkVSP WHERE project_id=? AND avsp_id=?");
    m.cleanupSql.append(QStringLiteral(
        "DELETE FROM ppLinkVSP WHERE project_id=? AND avsp_id NOT IN (SELECT rowid FROM avsp)"));
    m.rowWord = QStringLiteral("VSP");
    m.keyWord = QStringLiteral("project");
    return kind;
}

} // namespace

CSelectAVSP::CSelectAVSP(CzelmorApp& app, QWidget* parent) : CSelectLinkedRows(app, vspKind(), parent) {
    availableList()->m_sortable = 1;
    availableList()->m_keepSorted = 1;
    // A click on the search label goes on in the available list.
    connect(searchLabel(), &CColorStatic::clicked, this, [this] { availableList()->setFocus(); });
}

void CSelectAVSP::addColumns(CListCtrlEx& list) {
    list.AddColumn(VC_ROWID, QStringLiteral("rowid"), LVCFMT_LEFT, 60, -1, LCX_COL_TEXT);
    list.AddColumn(VC_VSP, QStringLiteral("VSP"), LVCFMT_LEFT, 160, -1, LCX_COL_TEXT);
    list.AddColumn(VC_YEAR, QStringLiteral("year"), LVCFMT_RIGHT, 45, -1, LCX_COL_NUMERIC);
}

#include "moc_SelectAVSP.cpp"
