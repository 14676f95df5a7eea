/*
 * Builds the menu from one fixed list of ids, less those that choice rules out. The target is
 * asked for each item's state once, while the menu is built, and gets the command when the item is
 * triggered. The items keep the bare target pointer, so the target must outlive the menu.
 */
#include "JovStillViewer/view/StillContextMenu.h"

#include <vector>

#include "JovStillViewer/resources/StillViewerIds.h"
#include "JovStillViewer/resources/StillViewerStrings.h"

namespace {

constexpr UINT kSeparator = 0;

QString MenuText(UINT id) {
  // Full screen has its own menu texts; the string table's first part is the tool tip's title.
  if (id == ID_STILL_FULLSCREEN) return QStringLiteral("&Full screen");
  if (id == ID_CANCEL_STILL_FULLSCREEN) return QStringLiteral("Exit &full screen");
  if (id == ID_EDIT_COPY) return QStringLiteral("&Copy");
  return QString::fromStdWString(LoadStillViewerString(id));
}

}  // namespace

QMenu* BuildStillContextMenu(QWidget* parent, platform::ui::CommandTarget* target, StillMenuChoice choice,
                             IJovKBAccelerator* accelerator) {
  std::vector<UINT> items{ID_EDIT_COPY, kSeparator,           ID_STILL_SAVE_CLIPPING,
                          kSeparator,   ID_STILL_ACTUAL_SIZE, ID_STILL_FIT,
                          kSeparator,   ID_STILL_FULLSCREEN,  ID_CANCEL_STILL_FULLSCREEN};
  // One of the full-screen pair goes in either case, so the menu offers entering or leaving, not
  // both.
  std::erase(items, choice.fullScreen ? ID_STILL_FULLSCREEN : ID_CANCEL_STILL_FULLSCREEN);
  if (!choice.offerClipping) std::erase(items, ID_STILL_SAVE_CLIPPING);

  auto* menu = new QMenu(parent);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // A separator is only noted and then added before the next real item. With save selection
  // removed, the two separators around it become one, and one at the end would not appear.
  bool separatorWaiting = false;
  for (const UINT id : items) {
    if (id == kSeparator) {
      separatorWaiting = !menu->actions().isEmpty();
      continue;
    }
    if (separatorWaiting) menu->addSeparator();
    separatorWaiting = false;
    QAction* action = menu->addAction(MenuText(id));
    action->setData(id);
    // An item the target has no rule for stays enabled.
    platform::ui::CommandState state{true, false};
    if (target && target->OnUpdateCommand(id, state)) action->setEnabled(state.enabled);
    QObject::connect(action, &QAction::triggered, menu, [target, id] {
      if (target) (void)target->OnCommand(id);  // a command no one handles does nothing
    });
  }
  // This comes last because the accelerator can only update items already in the menu.
  if (accelerator) accelerator->UpdateMenuText(menu);
  return menu;
}
