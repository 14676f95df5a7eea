/*
 * Takes out of a menu and its sub-menus the separators that divide nothing. The loop runs over a
 * copy of the action list, since Drop changes the live one, and looks for neighbours in the live
 * list, so A | | B | ends as A | B.
 */
#include "JovFilePlayer/frame/mainframe/MenuSeparators.h"

#include <QAction>
#include <QMenu>

namespace {

// Separators the menu made are its own children; others only leave it.
void Drop(QMenu& menu, QAction* separator) {
  menu.removeAction(separator);
  if (separator->parent() == &menu) delete separator;
}

}  // namespace

void RemoveStraySeparators(QMenu& menu) {
  QList<QAction*> items = menu.actions();
  for (qsizetype i = items.size() - 1; i >= 0; --i) {
    QAction* item = items[i];
    if (QMenu* popup = item->menu()) RemoveStraySeparators(*popup);
    if (!item->isSeparator()) continue;
    const QList<QAction*> remaining = menu.actions();
    const qsizetype at = remaining.indexOf(item);
    const bool last = at == remaining.size() - 1;
    const bool beforeSeparator = !last && remaining[at + 1]->isSeparator();
    if (last || beforeSeparator) Drop(menu, item);
  }
  const QList<QAction*> remaining = menu.actions();
  // Runs are down to one separator by now, so a single check is enough.
  if (!remaining.isEmpty() && remaining.front()->isSeparator()) Drop(menu, remaining.front());
}
