/*
 * Sets up the shared column dialog for the point-record columns.
 */
#include "sps/SelectRS.h"

CSelectRS::CSelectRS(QWidget* parent) : CSelectSpsColumn(IDD, sps::pointModColumns(), false, parent) {}

#include "moc_SelectRS.cpp"
