/*
 * Sets up a list's column header in one call.
 */
#include "JovFilePlayer/listcolumns/ColumnHeader.h"

#include <QHeaderView>
#include <QTableView>

void SetUpColumnHeader(QTableView& view) {
  QHeaderView* header = view.horizontalHeader();
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setSortIndicatorShown(true);
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  // The view itself resizes the column on this signal, so its connection is cut.
  QObject::disconnect(header, &QHeaderView::sectionHandleDoubleClicked, &view, nullptr);
}
