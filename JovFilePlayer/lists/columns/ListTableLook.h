#pragma once
// The look and behaviour the player's list tables share: light text on a
// dark ground, whole rows selected (several at once), no editing, grid or
// word wrap, scrolling by the pixel, no row header; and a column header of
// movable, clickable sections that show the sort arrow, ask for the column
// chooser by a right click and take no automatic width on a double click
// on a divider.
//
// Threads: the UI thread.

#include <QColor>

class QTableView;

inline const QColor kListBackground(0x20, 0x20, 0x20);
inline const QColor kListText(0xF0, 0xF0, 0xF0);

void SetUpListTable(QTableView& view);
