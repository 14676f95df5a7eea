#include "platform/ui/Commands.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace platform::ui {

CommandActions::CommandActions(CommandTarget& target, QWidget& owner) : target_(target), owner_(owner) {}

QAction* CommandActions::Add(UINT id, const QString& text) {
  if (QAction* known = Find(id)) return known;
  auto* action = new QAction(text, &owner_);
  // Menus read an item's command from its data (shortcut texts, for one).
  action->setData(id);
  // A command the target does not handle does nothing.
  QObject::connect(action, &QAction::triggered, &owner_, [this, id] { (void)target_.OnCommand(id); });
  actions_.emplace(id, action);
  return action;
}

QAction* CommandActions::Find(UINT id) const {
  const auto found = actions_.find(id);
  return found == actions_.end() ? nullptr : found->second;
}

void CommandActions::UpdateBeforeShowing(QMenu& menu) {
  QObject::connect(&menu, &QMenu::aboutToShow, &owner_, [this, &menu] {
    for (const auto& [id, action] : actions_) {
      if (menu.actions().contains(action)) Update(id, *action);
    }
  });
}

void CommandActions::UpdateAll() {
  for (const auto& [id, action] : actions_) Update(id, *action);
}

void CommandActions::Update(UINT id, QAction& action) {
  // Starting from the present state keeps whatever field the target leaves alone.
  CommandState state{action.isEnabled(), action.isChecked()};
  if (!target_.OnUpdateCommand(id, state)) return;
  action.setEnabled(state.enabled);
  if (state.checked != action.isChecked()) {
    // An action that is not checkable ignores setChecked, so this comes first.
    action.setCheckable(true);
    action.setChecked(state.checked);
  }
}

}  // namespace platform::ui
