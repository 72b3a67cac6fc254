#include "sps/TableRelations.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListCtrlModel.h"
#include "db/SqliteDB.h"
#include "platform/Ui.h"
#include "sps/EditRelation.h"
#include "sps/SelectRelationsColumn.h"
#include "sps/SpsLayout.h"

#include <QPushButton>

using platform::ui;

namespace {

// The editor fields stored times 100.
bool scaledField(int field) {
    switch (field + 2) {
    case sps::RC_SOURCE_LINE:
    case sps::RC_SOURCE_POINT:
    case sps::RC_RECEIVER_LINE:
    case sps::RC_FROM_RECEIVER:
    case sps::RC_TO_RECEIVER:
        return true;
    default:
        return false;
    }
}

} // namespace

CTableRelations::CTableRelations(CzelmorApp& app, QWidget* parent)
    : CSpsRecordWindow(app, recordSpec(IDD, sps::relationColumns(), false), sps::relationColumns(), parent) {
    QPushButton* modify = addButton(IDC_MODIFY_FIELDS, QStringLiteral("Modify fields"), IDC_FILTER_SELECTED);
    connect(modify, &QPushButton::clicked, this, &CTableRelations::OnModifyFields);
}

CTableRelations::~CTableRelations() = default;

bool CTableRelations::fillOwnRows() {
    if (is2D())
        setWindowTitle(QStringLiteral("Relation records of line %1").arg(m_lineName));
    else
        setWindowTitle(
            QStringLiteral("Relation records of swath %1 of project %2").arg(m_swathName, m_projectName));
    FillList();
    return true;
}

bool CTableRelations::FillList() {
    switchDatabase();
    // A line without relation records simply shows an empty list.
    return loadRows(QStringLiteral("relations"), QStringLiteral("Creating relation table from database..."),
                    QString());
}

bool CTableRelations::ExecuteSql(const QString& sql, const std::vector<db::SqlValue>& values) {
    if (!m_connection) return false;
    Statement statement(*m_connection, sql);
    statement.bindAll(values);
    if (statement.ok() && statement.exec() == 0) return true;
    ui().messageBox(QStringLiteral("sps2DNew: %1\n%2")
                        .arg(sps::spsRenderedSql(sql, values), statement.errorText().isEmpty()
                                                                   ? m_connection->m_errorText
                                                                   : statement.errorText()));
    return false;
}

void CTableRelations::OnModifyFields() {
    const std::vector<int> selected = selectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("Nincs kijelölve egy sor sem!"));
        return;
    }
    CSelectRelationsColumn dlg(this);
    dlg.m_columnIndex = 0;
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    if (!m_connection) return;
    const int column = dlg.m_columnIndex + 2;
    const QString sql =
        QStringLiteral("UPDATE relations SET %1 = ? WHERE rowid = ?")
            .arg(QString::fromLatin1(sps::relationModColumns()[std::size_t(dlg.m_columnIndex)].column));
    const auto* model = qobject_cast<const controls::ListCtrlModel*>(list()->model());
    std::vector<std::vector<db::SqlValue>> rows;
    std::vector<QString> shown;
    for (const int row : selected) {
        const QString rowid = list()->GetCellText(row, sps::RC_ROWID);
        const platform::Result<sps::SpsCellChange> change = sps::RelationColumnChange(
            dlg.m_columnIndex, dlg.m_operation, dlg.m_newValue, model->cellView(row, column));
        if (!change) {
            showWriteError({false, sql, change.message()});
            return;
        }
        rows.push_back({change->value, sps::spsKeyValue(rowid)});
        shown.push_back(change->shown);
    }
    const sps::SpsWriteOutcome outcome = sps::RunSpsRows(*m_connection, sql, rows);
    if (!outcome.ok) {
        showWriteError(outcome);
        return;
    }
    for (std::size_t i = 0; i < selected.size(); ++i)
        putCell(selected[i], column, shown[i]);
    showCellChanges();
}

void CTableRelations::editRecord() {
    const std::vector<int> selected = selectedRows();
    const int row = selected.empty() ? -1 : selected.front();
    const auto cellAt = [&](int column) { return row < 0 ? QString() : list()->GetCellText(row, column); };
    CEditRelation dlg(this);
    dlg.m_order = cellAt(sps::RC_ONUMBER);
    std::array<QString, CEditRelation::FIELD_COUNT> before;
    for (int i = 0; i < CEditRelation::FIELD_COUNT; ++i)
        before[std::size_t(i)] = cellAt(i + 2);
    dlg.m_fields = before;
    dlg.m_rpoints = cellAt(sps::RC_RPOINTS);
    const QString rowid = cellAt(sps::RC_ROWID);
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    if (row < 0 || !m_connection) return;

    // Only the fields the person changed are written.
    std::vector<std::pair<QString, db::SqlValue>> changed;
    std::vector<int> fields;
    for (int i = 0; i < CEditRelation::FIELD_COUNT; ++i) {
        const QString& text = dlg.m_fields[std::size_t(i)];
        if (text == before[std::size_t(i)]) continue;
        const QString column = QString::fromLatin1(sps::relationColumns()[std::size_t(i + 2)].heading);
        db::SqlValue value = text;
        if (scaledField(i)) {
            const QByteArray bytes = text.toUtf8();
            const platform::Result<std::int32_t> scaled =
                sps::ReadSpsScaledValue(std::string_view(bytes.constData(), std::size_t(bytes.size())), 100);
            if (!scaled) {
                showWriteError({false, column + QStringLiteral(" = ") + text, scaled.message()});
                return;
            }
            value = std::int64_t(*scaled);
        }
        changed.emplace_back(column, value);
        fields.push_back(i);
    }
    if (changed.empty()) return;
    std::vector<db::SqlValue> values;
    for (const auto& [column, value] : changed) {
        (void)column;
        values.push_back(value);
    }
    values.push_back(sps::spsKeyValue(rowid));
    const sps::SpsWriteOutcome outcome =
        sps::RunSpsRows(*m_connection, sps::spsUpdateSql(QStringLiteral("relations"), changed), {values});
    if (!outcome.ok) {
        showWriteError(outcome);
        return;
    }
    for (const int i : fields)
        putCell(row, i + 2, dlg.m_fields[std::size_t(i)]);
    showCellChanges();
}
