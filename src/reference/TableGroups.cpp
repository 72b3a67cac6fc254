/*
 * Fills in a family of dialog settings and a table spec of columns for the groups table, and the
 * constructor hands both to CReferenceTable. No command is handled here; beyond the two
 * descriptions the class adds just its title.
 */
#include "reference/TableGroups.h"

#include "controls/ListCtrlDefs.h"

namespace {

reference::ReferenceFamily groupsFamily() {
    reference::ReferenceFamily f;
    f.dialogId = CTableGroups::IDD;
    f.templateTitle = QStringLiteral("User's groups");
    f.listId = CTableGroups::IDC_LIST;
    f.multipleSelection = true;
    f.contextMenuId = 0;
    f.answersColours = false;
    f.doubleClickUpdates = false;
    return f;
}

// The numbers 0, 2 and 3 follow the order of the three columns, so a column added to one list
// needs its entry in the other.
controls::TableSpec groupsSpec() {
    return reference::ReferenceTableSpec(QStringLiteral("groups"),
                                         {{QStringLiteral("rowid"), LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
                                          {QStringLiteral("group"), LVCFMT_LEFT, 80, LCX_COL_TEXT},
                                          {QStringLiteral("description"), LVCFMT_LEFT, 180, LCX_COL_TEXT}},
                                         {0, 2, 3});
}

} // namespace

CTableGroups::CTableGroups(CzelmorApp& app, QWidget* parent)
    : CReferenceTable(app, groupsFamily(), groupsSpec(), parent) {}

QString CTableGroups::FilledTitle() const {
    return QStringLiteral("%1 groups").arg(listedCount());
}

#include "moc_TableGroups.cpp"
