#include "sps/TablePointRecords.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListCtrlModel.h"
#include "db/SqliteDB.h"
#include "platform/Ui.h"
#include "sps/EditPointrecord.h"
#include "sps/SelectRS.h"
#include "sps/SpsLayout.h"

#include <QMenu>
#include <QPushButton>

using platform::ui;

namespace {

// The editor fields stored scaled, and their factor (0: the coordinate factor).
int fieldFactor(int field) {
    switch (field + 2) {
    case sps::PC_LINE:
    case sps::PC_POINT:
        return 100;
    case sps::PC_EASTING:
    case sps::PC_NORTHING:
        return 0;
    case sps::PC_DEPTH:
    case sps::PC_WATER:
    case sps::PC_ELEVATION:
        return 10;
    default:
        return 1;
    }
}

} // namespace

CTablePointRecords::CTablePointRecords(CzelmorApp& app, QWidget* parent)
    : CSpsRecordWindow(app, recordSpec(IDD, sps::pointRecordColumns(), true), sps::pointRecordColumns(),
                       parent) {
    QPushButton* exchange = addButton(IDC_EXCHANGE, QStringLiteral("Exchange E-N"), IDC_SELECT_FROM_TEXTFILE);
    connect(exchange, &QPushButton::clicked, this, &CTablePointRecords::OnExchangeEN);
    QPushButton* set = addButton(IDC_SET_FIELDS, QStringLiteral("Set fields"), IDC_FILTER_SELECTED);
    connect(set, &QPushButton::clicked, this, &CTablePointRecords::OnSetFields);
    QMenu* edit = addMenu(QStringLiteral("Edit"));
    addCommand(edit, ID_DELETE_SELECTED, QStringLiteral("Delete selected"));
    setCommandHandler(ID_DELETE_SELECTED, [this] { OnDeleteSelected(); });
}

CTablePointRecords::~CTablePointRecords() = default;

QString CTablePointRecords::table() const {
    // The table name reaches SQL as an identifier: only the two point tables.
    return m_table == QStringLiteral("sources") ? QStringLiteral("sources") : QStringLiteral("receivers");
}

bool CTablePointRecords::fillOwnRows() {
    if (is2D())
        setWindowTitle(QStringLiteral("%1 table of line %2").arg(m_table, m_lineName));
    else
        setWindowTitle(
            QStringLiteral("%1 table of swath %2 of %3 project").arg(m_table, m_swathName, m_projectName));
    switchDatabase();
    FillList();
    return true;
}

bool CTablePointRecords::FillList() {
    return loadRows(table(), QStringLiteral("Creating points table from database..."),
                    QStringLiteral("No records in receivers table"));
}

bool CTablePointRecords::ExecuteSql(const QString& sql, const std::vector<db::SqlValue>& values) {
    if (!m_connection) return false;
    Statement statement(*m_connection, sql);
    statement.bindAll(values);
    if (statement.ok() && statement.exec() == 0) return true;
    ui().messageBox(QStringLiteral("TablePointRecords: %1\n%2")
                        .arg(sps::spsRenderedSql(sql, values), statement.errorText().isEmpty()
                                                                   ? m_connection->m_errorText
                                                                   : statement.errorText()));
    return false;
}

void CTablePointRecords::OnExchangeEN() {
    if (!m_connection) return;
    // One statement on the stored values: exact, and a second run restores every value.
    const sps::SpsWriteOutcome outcome = sps::RunSpsRows(
        *m_connection,
        QStringLiteral(
            "UPDATE %1 SET easting = northing, northing = easting WHERE aproject_id = ? AND id = ?")
            .arg(table()),
        {{sps::spsKeyValue(m_aprojectId), sps::spsKeyValue(m_id)}});
    if (!outcome.ok) {
        showWriteError(outcome);
        return;
    }
    m_cells.swapColumns(sps::PC_EASTING, sps::PC_NORTHING);
    showCellChanges();
    ui().messageBox(QStringLiteral("Easting and northing coordinates are exchanged!"));
}

void CTablePointRecords::OnDeleteSelected() {
    if (!m_connection) return;
    std::vector<std::vector<db::SqlValue>> rowids;
    for (const int row : selectedRows())
        rowids.push_back({std::int64_t(list()->GetCellText(row, sps::PC_ROWID).toLongLong())});
    if (ui().messageBox(QStringLiteral("Are you sure you wat to delete %1 row from %2 table?")
                            .arg(QString::number(rowids.size()), m_table),
                        QString(), platform::MB_YESNO) != platform::IDYES)
        return;
    const sps::SpsWriteOutcome outcome =
        sps::RunSpsRows(*m_connection, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table()), rowids);
    if (!outcome.ok) {
        showWriteError(outcome);
        return;
    }
    FillList();
}

void CTablePointRecords::OnSetFields() {
    const std::vector<int> selected = selectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("Nincs kijelölve egy sor sem!"));
        return;
    }
    CSelectRS dlg(this);
    dlg.m_columnIndex = 0;
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    if (sps::PointOperationRefused(dlg.m_columnIndex, dlg.m_operation)) {
        ui().messageBox(QStringLiteral("Erre az oszlopra nincs értelmezve ez a művelet"));
        return;
    }
    if (!m_connection) return;
    const int column = dlg.m_columnIndex + 2;
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
            .arg(table(), QString::fromLatin1(sps::pointModColumns()[std::size_t(dlg.m_columnIndex)].column));
    const auto* model = qobject_cast<const controls::ListCtrlModel*>(list()->model());
    std::vector<std::vector<db::SqlValue>> rows;
    std::vector<QString> shown;
    for (const int row : selected) {
        const QString rowid = list()->GetCellText(row, sps::PC_ROWID);
        const platform::Result<sps::SpsCellChange> change = sps::PointColumnChange(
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

void CTablePointRecords::editRecord() {
    const std::vector<int> selected = selectedRows();
    const int row = selected.empty() ? -1 : selected.front();
    CEditPointrecord dlg(this);
    dlg.m_rowid = row < 0 ? QString() : list()->GetCellText(row, sps::PC_ROWID);
    dlg.m_tableName = m_table;
    std::array<QString, CEditPointrecord::FIELD_COUNT> before;
    for (int i = 0; i < CEditPointrecord::FIELD_COUNT; ++i)
        before[std::size_t(i)] = row < 0 ? QString() : list()->GetCellText(row, i + 2);
    dlg.m_fields = before;
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    // Without a row there is nothing to write.
    if (row < 0 || !m_connection) return;

    // Only the fields the person changed are written, so the stored values of the others keep every
    // digit the list does not show.
    std::vector<std::pair<QString, db::SqlValue>> changed;
    std::vector<int> fields;
    for (int i = 0; i < CEditPointrecord::FIELD_COUNT; ++i) {
        const QString& text = dlg.m_fields[std::size_t(i)];
        if (text == before[std::size_t(i)]) continue;
        const QString column = QString::fromLatin1(sps::pointRecordColumns()[std::size_t(i + 2)].heading);
        int factor = fieldFactor(i);
        if (factor == 0) factor = m_app.m_coordinateFactor;
        db::SqlValue value = text;
        const bool emptyDepth = text.isEmpty() && (i + 2 == sps::PC_DEPTH || i + 2 == sps::PC_WATER);
        if (factor > 1 && !emptyDepth) {
            const QByteArray bytes = text.toUtf8();
            const platform::Result<std::int32_t> scaled = sps::ReadSpsScaledValue(
                std::string_view(bytes.constData(), std::size_t(bytes.size())), factor);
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
    values.push_back(sps::spsKeyValue(dlg.m_rowid));
    const sps::SpsWriteOutcome outcome =
        sps::RunSpsRows(*m_connection, sps::spsUpdateSql(table(), changed), {values});
    if (!outcome.ok) {
        showWriteError(outcome);
        return;
    }
    for (const int i : fields)
        putCell(row, i + 2, dlg.m_fields[std::size_t(i)]);
    showCellChanges();
}
