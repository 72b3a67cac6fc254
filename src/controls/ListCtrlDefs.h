#pragma once

#include "platform/Color.h"

#include <QString>
#include <QStringList>

// Column flags, owner call numbers and the records a CListCtrlEx exchanges with its owner.

// Column flags given to CListCtrlEx::AddColumn.
enum : unsigned {
    LCX_COL_EDITBOX = 0x1,  // a second click opens an in-place edit box
    LCX_COL_COMBOBOX = 0x2, // a second click opens an in-place drop-down list filled by the owner
    LCX_COL_NUMERIC = 0x4,  // the column sorts by number
    LCX_COL_TEXT = 0x8,     // the usual flag of text columns; no behaviour of its own
    LCX_COL_HIDDEN = 0x10,  // first in the display order, zero width, cannot be resized or passed
};

// The numbers of the owner calls, as the rest of the program knows them (see ListCtrlOwner).
enum : int {
    LCX_GETCOMBOITEMS = 9201,
    LCX_GETCOLUMNCOLORS = 9202,
    LCX_GETROWCOLORS = 9203,
    LCX_CELLEDITED = 9204,
    LCX_CONTEXTMENU = 9205,
    LCX_SORTCOLUMNCHANGED = 9206,
    LCX_DATACHANGED = 9207,
    LCX_DELETEKEY = 9208,
};

// Column alignment, as InsertColumn takes it.
enum : int {
    LVCFMT_LEFT = 0,
    LVCFMT_RIGHT = 1,
    LVCFMT_CENTER = 2,
};

// Control ids of the in-place editors (their objectName).
enum : int {
    IDC_LCX_EDITITEM = 4660,
    IDC_LCX_COMBOITEM = 4661,
};

// The colours of one painted cell; preset to white and black before the owner is asked.
struct CellColors {
    platform::ColorRef background = 0xFFFFFF;
    platform::ColorRef text = 0;
};

// The choices of an in-place drop-down list: the owner appends to items.
struct ComboItemsRequest {
    int row = -1;
    QStringList items;
};

// A column described as a record, for CListCtrlEx::AddColumnFromStruct.
struct ListColumn {
    QString heading;
    int format = LVCFMT_LEFT;
    int width = 100;
    int subItem = -1;
};

namespace controls {

// Colours the table windows give their marked column, and the background of a selected row while the
// list does not hold the keyboard focus.
constexpr platform::ColorRef kMarkedColumnBackground = platform::Rgb(250, 250, 250);
constexpr platform::ColorRef kMarkedColumnText = platform::Rgb(250, 0, 0);
constexpr platform::ColorRef kInactiveSelectionBackground = platform::Rgb(180, 180, 180);

} // namespace controls
