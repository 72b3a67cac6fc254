#include "projects/ProjectLines.h"

namespace projects {

controls::PickerMembership projectLinesMembership() {
    controls::PickerMembership m;
    // A line listed as available is identified by its name and the projection it was listed under.
    m.rowSql = QStringLiteral("SELECT line, projection_id FROM lines WHERE rowid=?2");
    m.memberSql = QStringLiteral("SELECT count() FROM lines WHERE project_id=?1 AND rowid=?2");
    m.elsewhereSql = QStringLiteral(
        "SELECT coalesce(p.project, l.project_id) FROM lines l LEFT JOIN projects p ON p.rowid = "
        "l.project_id "
        "WHERE l.rowid=?2 AND l.project_id IS NOT NULL AND l.project_id<>'' AND l.project_id<>?1");
    m.addSql = QStringLiteral(
        "UPDATE lines SET project_id=?1 WHERE rowid=?2 AND (project_id IS NULL OR project_id='')");
    m.removeSql = QStringLiteral("UPDATE lines SET project_id='' WHERE project_id=?1 AND rowid=?2");
    m.rowWord = QStringLiteral("line");
    m.keyWord = QStringLiteral("project");
    // A line put in another projection since the listing no longer belongs with the project's lines.
    m.conditionColumns = {1};
    return m;
}

controls::PickerMembership projectLinesMembershipWithRegionalPairs() {
    controls::PickerMembership m = projectLinesMembership();
    m.afterRemove.append(QStringLiteral("DELETE FROM rlLink2D WHERE line_id=?2 AND rline_id IN (SELECT rowid "
                                        "FROM lines WHERE project_id=?1 AND processingtype_id='5')"));
    return m;
}

} // namespace projects
