/*
 * Hands the row to db::InsertAboveReferences and reduces the result to 1 or 0; the caller gets
 * neither its value nor the failure's text.
 */
#include "reference/InsertNewRow.h"

#include "app/zelmorApp.h"
#include "db/ReferenceIds.h"
#include "platform/Ui.h"

namespace reference {

int InsertNewRow(CzelmorApp& app, const QString& table, const QStringList& columns,
                 const std::vector<db::SqlValue>& values) {
    const platform::Result<std::int64_t> inserted =
        db::InsertAboveReferences(*app.m_mainDb, table, columns, values);
    if (inserted) return 1;
    platform::ui().messageBox(inserted.message());
    return 0;
}

} // namespace reference
