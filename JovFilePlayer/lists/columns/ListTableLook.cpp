/*
 * Gives a table view the shared list look in one call. It changes the view's current palette and
 * its present headers, so a header installed later would not have these settings.
 */
#include "JovFilePlayer/lists/columns/ListTableLook.h"

#include <QHeaderView>
#include <QTableView>

void SetUpListTable(QTableView& view) {
  // Starting from the view's own palette keeps the roles not set here, such as the highlight
  // colours.
  QPalette colours = view.palette();
  colours.setColor(QPalette::Base, kListBackground);
  colours.setColor(QPalette::Window, kListBackground);
  colours.setColor(QPalette::Text, kListText);
  view.setPalette(colours);
  view.setSelectionBehavior(QAbstractItemView::SelectRows);
  view.setSelectionMode(QAbstractItemView::ExtendedSelection);
  view.setEditTriggers(QAbstractItemView::NoEditTriggers);
  view.setShowGrid(false);
  view.setWordWrap(false);
  view.setCornerButtonEnabled(false);
  view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view.verticalHeader()->hide();
  // Rows cannot be dragged taller; their height comes from the default section size the list sets.
  view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  QHeaderView* header = view.horizontalHeader();
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setSortIndicatorShown(true);
  // A right click then emits customContextMenuRequested, which the list connects to its column
  // chooser.
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  // QTableView itself connects this signal to fit the column to its contents. The null slot
  // removes every connection of the signal to the view, so one of the list's own would have to be
  // made afterwards.
  QObject::disconnect(header, &QHeaderView::sectionHandleDoubleClicked, &view, nullptr);
}
