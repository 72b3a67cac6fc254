/*
 * Gives the list tests a dialog that plays the list's owner, and helpers that click cells and
 * headings with real mouse events. The list calls the dialog's overrides; these store their
 * arguments in plain vectors and counters and take their answers from fields that a test fills
 * beforehand. A test sets those fields, shows the dialog, sends the input and then compares the
 * records.
 */
#pragma once

#include "controls/ComboItem.h"
#include "controls/EditItem.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListCtrlOwner.h"
#include "controls/ListHeader.h"
#include "controls/MarkedColumn.h"
#include "db/CellTable.h"
#include "support/Printers.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace listtest {

// A dialog that owns a list, answers its questions as a test tells it and records every call.
class OwnerDialog : public QDialog, public ListCtrlOwner {
public:
    struct Edit {
        bool changed;
        int row;
        int column;
        QString text;
    };

    // The OK button is the default button, so an Enter key that gets through to the dialog shows
    // up in okClicks instead of passing unseen.
    explicit OwnerDialog(CListCtrlEx::Mode mode = CListCtrlEx::Mode::OwnerData) {
        auto* layout = new QVBoxLayout(this);
        list = new CListCtrlEx(this, mode);
        other = new QLineEdit(this);
        okButton = new QPushButton(QStringLiteral("OK"), this);
        okButton->setDefault(true);
        layout->addWidget(list);
        layout->addWidget(other);
        layout->addWidget(okButton);
        QObject::connect(okButton, &QPushButton::clicked, [this] { ++okClicks; });
        resize(640, 420);
    }
    // The list goes with the dialog; it must not read a cell table that may already be gone.
    ~OwnerDialog() override {
        // This body runs before the base class deletes the child widgets, so the list still exists
        // at this point.
        if (list) list->DetachCellData();
    }

    // Shows the dialog and waits until it holds the keyboard, so focus moves as on a desktop.
    void showActive() {
        show();
        activateWindow();
        // A failed wait returns from here only, so the list does not get the focus but the calling
        // test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(this));
        list->setFocus();
        QApplication::processEvents();
    }

    // comboColumns and comboRows grow together, so the same index in both describes one request.
    void getComboItems(CListCtrlEx&, int column, ComboItemsRequest& request) override {
        comboColumns.push_back(column);
        comboRows.push_back(request.row);
        request.items.append(comboChoices);
    }
    // The marked column is coloured first, so a test's own callback sees that colour and can
    // replace it.
    void getColumnColors(CListCtrlEx&, int column, CellColors& colors) override {
        marked.colour(column, colors);
        if (columnColors) columnColors(column, colors);
    }
    void getRowColors(CListCtrlEx&, int row, CellColors& colors) override {
        if (rowColors) rowColors(row, colors);
    }
    void cellEdited(CListCtrlEx&, bool changed, int row, int column, const QString& text) override {
        edits.push_back({changed, row, column, text});
    }
    void contextMenu(CListCtrlEx&, const QPoint& globalPos) override { menus.push_back(globalPos); }
    // Besides recording the column, hands it to marked, which getColumnColors asks for colours
    // later on.
    void sortColumnChanged(CListCtrlEx&, int column) override {
        sortColumns.push_back(column);
        marked.remember(column);
    }
    void deleteKey(CListCtrlEx&) override { ++deleteKeys; }

    CListCtrlEx* list;
    QLineEdit* other;
    QPushButton* okButton;
    int okClicks = 0;
    controls::MarkedColumn marked;
    QStringList comboChoices;
    // Both colour callbacks may stay empty; they are tested before the call.
    std::function<void(int, CellColors&)> columnColors;
    std::function<void(int, CellColors&)> rowColors;
    std::vector<int> comboColumns;
    std::vector<int> comboRows;
    std::vector<Edit> edits;
    std::vector<QPoint> menus;
    std::vector<int> sortColumns;
    int deleteKeys = 0;
};

// A table of cells that counts how often a cell was replaced.
class CountingTable : public StringCellTable {
public:
    using StringCellTable::StringCellTable;
    // Counts each call, even one that writes the text already in the cell.
    void setCell(int row, int column, const QString& text) override {
        ++writes;
        StringCellTable::setCell(row, column, text);
    }
    int writes = 0;
};

// static_cast makes no check at run time, so this holds only for a list whose horizontal header
// really is a ListHeader.
inline controls::ListHeader& header(CListCtrlEx& list) {
    return *static_cast<controls::ListHeader*>(list.horizontalHeader());
}

// Uses EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value. If the
// cell has no rectangle, the test is marked as failed but goes on.
inline QPoint cellCentre(CListCtrlEx& list, int row, int column) {
    QRect rect;
    EXPECT_TRUE(list.GetCellRect(row, column, rect));
    return rect.center();
}

inline void clickCell(CListCtrlEx& list, int row, int column, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, cellCentre(list, row, column));
    QApplication::processEvents();
}

inline void clickHeading(CListCtrlEx& list, int column, Qt::KeyboardModifiers modifiers = {}) {
    QHeaderView& h = header(list);
    // Aims at the middle of the section, away from the edges where a press would start a resize. A
    // section 100 wide that begins at x 0 is clicked at x 50; the viewport position allows for
    // scrolling.
    const QPoint at(h.sectionViewportPosition(column) + h.sectionSize(column) / 2, h.height() / 2);
    QTest::mouseClick(h.viewport(), Qt::LeftButton, modifiers, at);
    QApplication::processEvents();
}

// The texts of one column from the top row down.
inline QStringList columnTexts(const CListCtrlEx& list, int column) {
    // Reads by display row, so after a sort the texts come in the sorted order and not in that of
    // the table.
    QStringList texts;
    for (int r = 0; r < list.GetItemCount(); ++r)
        texts.append(list.GetCellText(r, column));
    return texts;
}

} // namespace listtest
