/*
 * Runs CSelectOne as a modal dialog and copies the choice back only after IDOK, so Cancel leaves
 * the caller's rowid and value as they were.
 */
#include "acquisition/PickOne.h"

#include "controls/SelectOne.h"
#include "platform/Ui.h"

namespace acquisition {

bool PickOne(CzelmorApp& app, QWidget* parent, const QString& caption, const QString& table,
             const QString& column, QString& rowid, QString& value) {
    CSelectOne dlg(app, parent);
    dlg.m_caption = caption;
    dlg.m_table = table;
    dlg.m_column = column;
    dlg.m_value = value;
    if (platform::ui().runModal(dlg) != platform::IDOK) return false;
    rowid = dlg.m_rowid;
    value = dlg.m_value;
    return true;
}

} // namespace acquisition
