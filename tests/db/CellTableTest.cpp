#include "db/CellTable.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList rowOf(const CellTable& table, int row) {
    QStringList cells;
    for (int c = 0; c < table.columnCount(); ++c)
        cells.append(table.cell(row, c).toString());
    return cells;
}

TEST(PackedCellTable, RowsWrittenCellByCellArePaddedOrCutToTheColumns) {
    PackedCellTable table(3);
    table.reserveText(4);
    // Short, exact and long rows, mixed with rows copied whole.
    const std::vector<std::vector<QString>> rows = {{"a"}, {"b", "c", "d"}, {"e", "f", "g", "extra", "more"}};
    for (const auto& row : rows) {
        const std::size_t start = table.rowStart();
        for (const QString& cell : row)
            table.addCell(cell);
        table.endRow(start);
        table.appendRow(row);
    }
    ASSERT_EQ(table.rowCount(), 6);
    EXPECT_EQ(rowOf(table, 0), QStringList({"a", "", ""}));
    EXPECT_EQ(rowOf(table, 1), QStringList({"a", "", ""}));
    EXPECT_EQ(rowOf(table, 2), QStringList({"b", "c", "d"}));
    EXPECT_EQ(rowOf(table, 4), QStringList({"e", "f", "g"}));
    EXPECT_EQ(rowOf(table, 5), QStringList({"e", "f", "g"}));

    // A long text grows the buffer past what was reserved; earlier cells keep their texts.
    const QString longText(5000, QLatin1Char('x'));
    const std::size_t start = table.rowStart();
    table.addCell(longText);
    table.endRow(start);
    EXPECT_EQ(table.cell(6, 0), longText);
    EXPECT_EQ(rowOf(table, 2), QStringList({"b", "c", "d"}));
    table.setCell(0, 1, QStringLiteral("edited"));
    EXPECT_EQ(rowOf(table, 0), QStringList({"a", "edited", ""}));
}

} // namespace
