#pragma once
// Command ids as QActions. Triggering an action hands its id to the window's
// CommandTarget; an update pass asks the target for each action's enabled and
// checked state, before a watched menu shows and whenever the owner runs one
// on idle. UI thread only.

#include <QString>
#include <map>

#include "platform/win/Types.h"

class QAction;
class QMenu;
class QWidget;

namespace platform::ui {

struct CommandState {
  bool enabled;
  bool checked;
};

class CommandTarget {
 public:
  // True when the command was handled.
  [[nodiscard]] virtual bool OnCommand(UINT id) = 0;
  // True when the target has an update rule for the id and set the state.
  [[nodiscard]] virtual bool OnUpdateCommand(UINT id, CommandState& state) = 0;

 protected:
  ~CommandTarget() = default;
};

class CommandActions {
 public:
  // The actions are children of owner and end with it.
  CommandActions(CommandTarget& target, QWidget& owner);
  CommandActions(const CommandActions&) = delete;
  CommandActions& operator=(const CommandActions&) = delete;

  // The action for the id, made on first use with the text; its data is the id.
  QAction* Add(UINT id, const QString& text);
  // Null when the id has no action.
  QAction* Find(UINT id) const;

  // Runs an update pass over the menu's commands each time before it shows.
  void UpdateBeforeShowing(QMenu& menu);
  // The update pass over every command, run on idle.
  void UpdateAll();

 private:
  void Update(UINT id, QAction& action);

  CommandTarget& target_;
  QWidget& owner_;
  std::map<UINT, QAction*> actions_;
};

}  // namespace platform::ui
