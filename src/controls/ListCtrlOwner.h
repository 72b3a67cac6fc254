#pragma once

#include "controls/ListCtrlDefs.h"

#include <QPoint>
#include <QString>

class CListCtrlEx;

// What a CListCtrlEx asks of and tells the window that owns it. Every call has an empty default:
// an owner answers only what it needs (unanswered colours stay white and black, an unanswered
// drop-down stays empty).
class ListCtrlOwner {
public:
    virtual ~ListCtrlOwner() = default;

    // LCX_GETCOMBOITEMS: before an in-place drop-down list opens on (request.row, column).
    virtual void getComboItems(CListCtrlEx& list, int column, ComboItemsRequest& request) {
        (void)list, (void)column, (void)request;
    }
    // LCX_GETCOLUMNCOLORS: for every painted cell, with the logical column.
    virtual void getColumnColors(CListCtrlEx& list, int column, CellColors& colors) {
        (void)list, (void)column, (void)colors;
    }
    // LCX_GETROWCOLORS: after getColumnColors with the same record, with the display row; it wins.
    virtual void getRowColors(CListCtrlEx& list, int row, CellColors& colors) {
        (void)list, (void)row, (void)colors;
    }
    // LCX_CELLEDITED: an in-place edit ended with a text; changed tells whether the cell changed.
    virtual void cellEdited(CListCtrlEx& list, bool changed, int row, int column, const QString& text) {
        (void)list, (void)changed, (void)row, (void)column, (void)text;
    }
    // LCX_CONTEXTMENU: a context menu is asked for over the list, at a global screen point.
    virtual void contextMenu(CListCtrlEx& list, const QPoint& globalPos) { (void)list, (void)globalPos; }
    // LCX_SORTCOLUMNCHANGED: a heading click on a sortable list, before it sorts.
    virtual void sortColumnChanged(CListCtrlEx& list, int column) { (void)list, (void)column; }
    // LCX_DELETEKEY: Delete was pressed in a list whose m_deleteKeyEnabled is set.
    virtual void deleteKey(CListCtrlEx& list) { (void)list; }
};
