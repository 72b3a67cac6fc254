/*
 * Sets up the shared column dialog for the relation columns.
 */
#include "sps/SelectRelationsColumn.h"

CSelectRelationsColumn::CSelectRelationsColumn(QWidget* parent)
    : CSelectSpsColumn(IDD, sps::relationModColumns(), true, parent) {}

#include "moc_SelectRelationsColumn.cpp"
