#pragma once
// The look and behaviour of a list's column header: movable, clickable
// sections that show the sort arrow and ask for the column chooser by a
// right click, and no automatic width on a double click on a divider.
//
// Threads: the UI thread.

class QTableView;

void SetUpColumnHeader(QTableView& view);
