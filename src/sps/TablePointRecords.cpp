#include "sps/TablePointRecords.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListCtrlModel.h"
#include "db/ListedRow.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Ui.h"
#include "sps/EditPointrecord.h"
#include "sps/SelectRS.h"
#include "sps/SpsLayout.h"

#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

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

void CTablePointRecords::OnExchangeEN() {
    if (!takeUpConnection()) return;
    // One statement on the stored values: exact, and a second run restores every value.
    const sps::SpsWriteOutcome outcome = sps::RunSpsRows(
        *m_connection,
        QStringLiteral(
            "UPDATE %1 SET easting = northing, northing = easting WHERE aproject_id = ? AND id = ?")
            .arg(table()),
        {{sps::spsKeyValue(m_aprojectId), sps::spsKeyValue(m_id)}},
        {*m_app.m_mainDb,
         table(),
         QStringLiteral("aproject_id = ? AND id = ?"),
         {{sps::spsKeyValue(m_aprojectId), sps::spsKeyValue(m_id)}},
         askReplace()});
    if (!outcome.ok) {
        showWriteError(outcome);
        return;
    }
    if (shownKept(outcome)) return;
    m_cells.swapColumns(sps::PC_EASTING, sps::PC_NORTHING);
    showCellChanges();
    ui().messageBox(QStringLiteral("Easting and northing coordinates are exchanged!"));
}

void CTablePointRecords::OnDeleteSelected() {
    if (!m_connection) return;
    // The rows of the cells, which stay as they are until the list is read again after the delete: each
    // record's values are taken from them as its turn comes, not all made before the write.
    std::vector<int> records;
    for (const int row : selectedRows())
        records.push_back(list()->GetDataRow(row));
    if (ui().messageBox(QStringLiteral("Are you sure you wat to delete %1 row from %2 table?")
                            .arg(QString::number(records.size()), m_table),
                        QString(), platform::MB_YESNO) != platform::IDYES)
        return;
    if (!takeUpConnection()) return;
    // A record is the one chosen by its values, not by its rowid alone: a line replaced since the list was
    // read holds other records under the same rowids.
    const int identity[] = {sps::PC_LINE, sps::PC_POINT, sps::PC_INDEX};
    const db::SqlValue aprojectId = sps::spsKeyValue(m_aprojectId);
    const db::SqlValue id = sps::spsKeyValue(m_id);
    const auto bindRecord = [&](std::size_t i, Statement& statement) {
        const int data = records[i];
        const auto loadedRowid = m_cells.loadedValue(data, sps::PC_ROWID);
        const std::int64_t* rowid = loadedRowid ? std::get_if<std::int64_t>(&*loadedRowid) : nullptr;
        statement.bind(1, rowid ? *rowid : std::int64_t(m_cells.cell(data, sps::PC_ROWID).toLongLong()));
        // The line's keys are the same for every record: bound once, they stay bound from row to row.
        if (i == 0) {
            statement.bind(2, aprojectId);
            statement.bind(3, id);
        }
        // A value the window itself put into the cell (an edit) is not known as stored: not compared.
        int parameter = 4;
        for (const int column : identity) {
            const auto loaded = m_cells.loadedValue(data, column);
            if (!loaded)
                statement.bind(parameter++, nullptr);
            else if (const auto* number = std::get_if<std::int64_t>(&*loaded))
                statement.bind(parameter++, *number);
            else
                statement.bind(parameter++, std::get<QString>(*loaded));
        }
    };
    // Every record deleted is of the window's line or swath (the delete names it): that one line is marked,
    // found by one of its rows, instead of looking up the line of each chosen row.
    const std::vector<db::SqlValue> line{aprojectId, id};
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Deleting %1 records...").arg(records.size()), 0,
                    int(std::min<std::size_t>(records.size(), INT_MAX)));
    const sps::SpsWriteOutcome outcome = sps::RunSpsRows(
        *m_connection,
        QStringLiteral(
            "DELETE FROM %1 WHERE rowid = ? AND aproject_id = ? AND id = ? AND ifnull(line_name,'') IS "
            "coalesce(?, ifnull(line_name,'')) AND ifnull(point_number,'') IS coalesce(?, "
            "ifnull(point_number,'')) AND ifnull(point_index,'') IS coalesce(?, ifnull(point_index,''))")
            .arg(table()),
        records.size(), bindRecord,
        {*m_app.m_mainDb, table(),
         QStringLiteral("rowid = (SELECT rowid FROM %1 WHERE aproject_id = ? AND id = ? LIMIT 1)").arg(table()),
         {line}, askReplace()},
        progress.get());
    progress->finish();
    if (!outcome.ok) {
        sps::SpsWriteOutcome failed = outcome;
        if (!failed.cancelled)
            failed.error += QStringLiteral("\nNot deleted: the %1 chosen records.").arg(records.size());
        showWriteError(failed);
        return;
    }
    if (shownKept(outcome)) return;
    // The records left are named as the list showed them.
    QStringList left;
    int deleted = 0;
    for (std::size_t i = 0; i < outcome.changed.size() && i < records.size(); ++i) {
        if (outcome.changed[i] > 0) {
            ++deleted;
            continue;
        }
        QStringList shown;
        for (const int column : {sps::PC_LINE, sps::PC_POINT, sps::PC_INDEX})
            shown.append(m_cells.cell(records[i], column).toString());
        left.append(shown.join(QLatin1Char(' ')));
    }
    // The figures kept with the line or swath were counted from the records before the delete.
    if (deleted > 0) ui().messageBox(staleFiguresMessage());
    if (!left.isEmpty())
        ui().messageBox(
            db::SaidSince(
                *m_connection, m_recordsListedAt,
                QStringLiteral("%1 of the %2 chosen records were not deleted: another program deleted "
                               "or replaced them since the list was read. The list shows the records "
                               "stored now.\n\n%3"),
                QStringLiteral("%1 of the %2 chosen records were not deleted: they were deleted or "
                               "replaced since the list was read. The list shows the records stored "
                               "now.\n\n%3"))
                .arg(left.size())
                .arg(records.size())
                .arg(left.join(QLatin1Char('\n'))));
    FillList();
}

QString CTablePointRecords::staleFiguresMessage() const {
    if (is2D())
        return QStringLiteral("The figures stored for acquired line %1 (numbers of records, receivers and "
                              "sources, first and last points) no longer agree with its SPS records. Renew "
                              "them with Update naturalia -> Selected lines in the acquired lines window.")
            .arg(m_lineName);
    return QStringLiteral("The figures stored for swath %1 of project %2 (numbers of records, receivers and "
                          "sources) no longer agree with its SPS records. Renew them with Update -> Selected "
                          "swathes in the swathes window.")
        .arg(m_swathName, m_projectName);
}

void CTablePointRecords::OnSetFields() {
    const std::vector<int> selected = selectedOrTold();
    if (selected.empty()) return;
    CSelectRS dlg(this);
    dlg.m_columnIndex = 0;
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    if (sps::PointOperationRefused(dlg.m_columnIndex, dlg.m_operation)) {
        ui().messageBox(QStringLiteral("Erre az oszlopra nincs értelmezve ez a művelet"));
        return;
    }
    const QString column = QString::fromLatin1(sps::pointModColumns()[std::size_t(dlg.m_columnIndex)].column);
    changeColumnOfRows(
        selected, dlg.m_columnIndex + 2, sps::PC_ROWID, table(), column, [&dlg](QStringView stored) {
            return sps::PointColumnChange(dlg.m_columnIndex, dlg.m_operation, dlg.m_newValue, stored);
        });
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

    writeChangedFields(row, table(), dlg.m_rowid, before, dlg.m_fields, sps::pointRecordColumns(),
                       [this](int field, const QString& text) {
                           // An empty depth stays empty.
                           if (text.isEmpty() && (field + 2 == sps::PC_DEPTH || field + 2 == sps::PC_WATER))
                               return 1;
                           const int factor = fieldFactor(field);
                           return factor == 0 ? m_app.m_coordinateFactor : factor;
                       });
}

#include "moc_TablePointRecords.cpp"
