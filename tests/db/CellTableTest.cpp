/*
 * Checks that PackedCellTable gives back the texts put into it, whichever way they were stored:
 * copied, shared with an earlier cell, or referring to a block that the table takes over. A row is
 * written between rowStart and endRow, with cells added in column order, or whole by appendRow.
 * The tests then grow, edit, move or shorten the table and read the cells again, since those steps
 * could disturb texts that several cells share.
 */
#include "db/CellTable.h"

#include <QStringList>

#include <cstdlib>
#include <cstring>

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
    // Less than the texts below need, so the buffer has to grow while rows are being written.
    table.reserveText(4);
    // Short, exact and long rows, mixed with rows copied whole.
    const std::vector<std::vector<QString>> rows = {{"a"}, {"b", "c", "d"}, {"e", "f", "g", "extra", "more"}};
    for (const auto& row : rows) {
        // The start has to be taken before the row's first cell, because endRow measures from it:
        // {"a"} is filled up to "a", "", "" and the row of five is cut to "e", "f", "g".
        const std::size_t start = table.rowStart();
        for (const QString& cell : row)
            table.addCell(cell);
        table.endRow(start);
        // Every row is stored a second time in one call, so rows 0 and 1, 2 and 3, and 4 and 5
        // have to be equal.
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
    // Taken before the cell is written, this is the index which that cell will get, and addCellAs
    // needs it later.
    const std::size_t name = table.nextCell();
    table.addCell(u"Geo");
    table.addCell(u"first");
    table.endRow(start);
    start = table.rowStart();
    table.addCell(u"second");
    table.addCellAs(name);
    table.endRow(start);
    EXPECT_EQ(rowOf(table, 1), QStringList({"second", "Geo"}));
    // Replacing the original gives it a text of its own; the cell written after it keeps "Geo".
    // The next edit checks the other direction.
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
    // Room for only a quarter of the rows, so the table has to grow while earlier cells are being
    // referred to.
    table.reserveRows(kRows / 4);
    table.reserveText(1000);
    for (int r = 0; r < kRows; ++r) {
        const std::size_t start = table.rowStart();
        table.addCell(QString::number(r));
        table.addCell(QStringLiteral("project %1 of the survey").arg(r));
        // Cells are numbered across the rows, so this is column 1 of the row before: for row 2 it
        // is 1 * 3 + 1 = 4. Row 0 has no predecessor and is padded by endRow.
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

// A fill refers to a query result's text and then takes the block over; the result may go first.
TEST(PackedCellTable, CellsReferToASharedBlockThatTheTableTakesOver) {
    const QString source = QStringLiteral("12Pannon7");
    // Allocated with malloc and not freed here, because keepSharedText hands it over to the table.
    auto* block = static_cast<char16_t*>(std::malloc(std::size_t(source.size()) * sizeof(char16_t)));
    std::memcpy(block, source.utf16(), std::size_t(source.size()) * sizeof(char16_t));
    const QStringView shared(block, source.size());

    PackedCellTable table(3);
    // Has to come before the cells, so that views into the block can be told from other texts. The
    // block must stay alive until keepSharedText.
    table.shareText(block, std::size_t(source.size()));
    std::size_t start = table.rowStart();
    table.addCell(shared.mid(0, 2));
    table.addCell(shared.mid(2, 6));
    table.addCell(u"Hungary"); // not in the block: copied
    table.endRow(start);
    start = table.rowStart();
    table.addCell(shared.mid(8, 1));
    // A null view takes up a column and reads back as an empty text.
    table.addCell(QStringView());
    table.addCell(shared.mid(2, 6));
    table.endRow(start);
    table.keepSharedText(block);

    EXPECT_EQ(rowOf(table, 0), QStringList({"12", "Pannon", "Hungary"}));
    EXPECT_EQ(rowOf(table, 1), QStringList({"7", "", "Pannon"}));
    // Both rows refer to the same "Pannon" in the block. The edit must redirect this one cell and
    // leave the block unchanged.
    table.setCell(0, 1, QStringLiteral("Zala"));
    EXPECT_EQ(rowOf(table, 0), QStringList({"12", "Zala", "Hungary"}));
    EXPECT_EQ(rowOf(table, 1), QStringList({"7", "", "Pannon"}));
    PackedCellTable moved = std::move(table);
    EXPECT_EQ(rowOf(moved, 1), QStringList({"7", "", "Pannon"}));
    // Moved out and back, the table must still hold the block, as its cells refer into it.
    table = std::move(moved);
    EXPECT_EQ(rowOf(table, 0), QStringList({"12", "Zala", "Hungary"}));
    table.removeRow(0);
    EXPECT_EQ(rowOf(table, 0), QStringList({"7", "", "Pannon"}));

    // A table that already holds cells copies instead of sharing, and frees a block it is handed.
    PackedCellTable copying(1);
    copying.appendRow({QStringLiteral("first")});
    // Exactly four characters without a closing zero, so the length has to be passed along.
    auto* other = static_cast<char16_t*>(std::malloc(4 * sizeof(char16_t)));
    std::memcpy(other, u"next", 4 * sizeof(char16_t));
    copying.shareText(other, 4);
    start = copying.rowStart();
    copying.addCell(QStringView(other, 4));
    copying.endRow(start);
    copying.keepSharedText(other);
    EXPECT_EQ(rowOf(copying, 1), QStringList({"next"}));
}

} // namespace
