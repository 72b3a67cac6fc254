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

TEST(PackedCellTable, ACellWrittenAsAnEarlierOneSharesItsTextUntilEitherIsReplaced) {
    PackedCellTable table(2);
    std::size_t start = table.rowStart();
    const std::size_t name = table.nextCell();
    table.addCell(u"Geo");
    table.addCell(u"first");
    table.endRow(start);
    start = table.rowStart();
    table.addCell(u"second");
    table.addCellAs(name);
    table.endRow(start);
    EXPECT_EQ(rowOf(table, 1), QStringList({"second", "Geo"}));
    table.setCell(0, 0, QStringLiteral("Kovács"));
    EXPECT_EQ(rowOf(table, 0), QStringList({"Kovács", "first"}));
    EXPECT_EQ(rowOf(table, 1), QStringList({"second", "Geo"}));
    table.setCell(1, 1, QStringLiteral("Nagy"));
    EXPECT_EQ(table.cell(0, 0), QStringLiteral("Kovács"));
    EXPECT_EQ(table.cell(1, 1), QStringLiteral("Nagy"));
}

// Megabytes of rows: the blocks grow and move while their pages are brought in ahead of the writes.
TEST(PackedCellTable, AListOfManyRowsKeepsEveryCellAcrossGrowth) {
    constexpr int kRows = 60000;
    PackedCellTable table(3);
    table.reserveRows(kRows / 4);
    table.reserveText(1000);
    for (int r = 0; r < kRows; ++r) {
        const std::size_t start = table.rowStart();
        table.addCell(QString::number(r));
        table.addCell(QStringLiteral("project %1 of the survey").arg(r));
        if (r > 0) table.addCellAs(std::size_t(r - 1) * 3 + 1);
        table.endRow(start);
    }
    ASSERT_EQ(table.rowCount(), kRows);
    for (const int r : {0, 1, 4095, 4096, 30001, kRows - 1}) {
        EXPECT_EQ(table.cell(r, 0), QString::number(r));
        EXPECT_EQ(table.cell(r, 1), QStringLiteral("project %1 of the survey").arg(r));
        EXPECT_EQ(table.cell(r, 2),
                  r > 0 ? QStringLiteral("project %1 of the survey").arg(r - 1) : QString());
    }
    PackedCellTable moved = std::move(table);
    EXPECT_EQ(moved.cell(kRows - 1, 0), QString::number(kRows - 1));
}

} // namespace
