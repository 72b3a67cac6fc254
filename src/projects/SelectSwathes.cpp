/*
 * Supplies the swath-specific half of a linked-rows picker, while the picking itself is left to
 * CSelectLinkedRows. swathKind bundles the queries, column numbers and link statements into one
 * Kind, which the constructor hands to the base class. The column enum, the SELECT lists and the
 * indexes in addColumns describe the same four columns, so they have to change together.
 */
#include "projects/SelectSwathes.h"

#include "controls/ListCtrlEx.h"

namespace {

CSelectLinkedRows::Kind swathKind() {
    CSelectLinkedRows::Kind kind;
    // The acquisition project's name and year by one join; a link to a swath that is gone lists nothing.
    kind.linkedSql = QStringLiteral(
        "SELECT a.project, a.year, s.swath, s.rowid FROM link3Dpps l JOIN swathes s ON s.rowid = l.swath_id "
        "LEFT JOIN aprojects3D a ON a.rowid = s.aproject_id WHERE l.project_id = ? ORDER BY l.rowid");
    kind.availableSql =
        QStringLiteral("SELECT a.project, a.year, s.swath, s.rowid FROM swathes s LEFT JOIN aprojects3D a "
                       "ON a.rowid = s.aproject_id ORDER BY s.rowid");
    kind.rowidColumn = CSelectSwathes::SC_ROWID;
    kind.searchColumn = CSelectSwathes::SC_PROJECT;
    // Sort orders count columns from one, unlike searchColumn: project and swath become 1 and 3.
    kind.fillOrder = {CSelectSwathes::SC_PROJECT + 1, CSelectSwathes::SC_SWATH + 1};
    kind.moveOrder = kind.fillOrder;
    kind.nameColumns = {CSelectSwathes::SC_PROJECT, CSelectSwathes::SC_SWATH};
    kind.membership = CSelectSwathes::membership();
    return kind;
}

} // namespace

controls::PickerMembership CSelectSwathes::membership() {
    controls::PickerMembership m;
    // ?2 takes the swath from the second parameter, the place it also has in the statements below,
    // where the project comes first.
    m.rowSql = QStringLiteral("SELECT a.project, a.year, s.swath FROM swathes s LEFT JOIN aprojects3D a ON "
                              "a.rowid = s.aproject_id WHERE s.rowid = ?2");
    m.memberSql = QStringLiteral("SELECT count() FROM link3Dpps WHERE project_id=? AND swath_id=?");
    // Taking the rowid from swathes makes the insert add nothing when that swath no longer exists.
    m.addSql = QStringLiteral(
        "INSERT INTO link3Dpps (project_id,swath_id) SELECT ?, rowid FROM swathes WHERE rowid = ?");
    m.removeSql = QStringLiteral("DELETE FROM link3Dpps WHERE project_id=? AND swath_id=?");
    m.cleanupSql.append(QStringLiteral(
        "DELETE FROM link3Dpps WHERE project_id=? AND swath_id NOT IN (SELECT rowid FROM swathes)"));
    m.rowWord = QStringLiteral("swath");
    m.keyWord = QStringLiteral("project");
    return m;
}

CSelectSwathes::CSelectSwathes(CzelmorApp& app, QWidget* parent)
    : CSelectLinkedRows(app, swathKind(), parent) {}

void CSelectSwathes::addColumns(CListCtrlEx& list) {
    // Added in this order at these indexes, which gives project, year, swath, rowid.
    list.AddColumn(0, QStringLiteral("project"), LVCFMT_LEFT, 160, -1, LCX_COL_TEXT);
    list.AddColumn(2, QStringLiteral("swath"), LVCFMT_RIGHT, 50, -1, LCX_COL_NUMERIC);
    list.AddColumn(1, QStringLiteral("year"), LVCFMT_RIGHT, 45, -1, LCX_COL_NUMERIC);
    list.AddColumn(3, QString(), LVCFMT_LEFT, 20, -1, LCX_COL_HIDDEN);
}

#include "moc_SelectSwathes.cpp"
