/*
 * Checks CommandActions against a target that records what it is asked. Triggering an action leads
 * to OnCommand, while OnUpdateCommand supplies the enabled and checked state, either for one menu
 * as it is about to show or for all actions through UpdateAll. The tests script the target through
 * states and read back ran, updates and the actions themselves.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <map>
#include <vector>

#include "platform/ui/Commands.h"

using platform::ui::CommandActions;
using platform::ui::CommandState;

namespace {

// Handles the commands it has states for and records what it ran.
class Target final : public platform::ui::CommandTarget {
 public:
  bool OnCommand(UINT id) override {
    ran.push_back(id);
    return true;
  }
  // Counts the question even when there is no rule for it, so a test can tell a command that was
  // not asked about from one that got no answer. Without a rule, state is left untouched.
  bool OnUpdateCommand(UINT id, CommandState& state) override {
    ++updates[id];
    const auto rule = states.find(id);
    if (rule == states.end()) return false;
    state = rule->second;
    return true;
  }

  std::map<UINT, CommandState> states;
  std::map<UINT, int> updates;
  std::vector<UINT> ran;
};

constexpr UINT kStatusBar = 59393;
constexpr UINT kPresets = 32773;
constexpr UINT kHelp = 57670;

class Commands : public ::testing::Test {
 protected:
  QWidget window_;
  Target target_;
  // Declared last because it is built from the two members above, and so it is also destroyed
  // before them.
  CommandActions actions_{target_, window_};
};

TEST_F(Commands, TriggeringAnActionRunsItsCommand) {
  QAction* action = actions_.Add(kPresets, QStringLiteral("&Presets panel"));
  // Adding a known id gives back the first action and makes no second one.
  EXPECT_EQ(actions_.Add(kPresets, QStringLiteral("again")), action);
  EXPECT_EQ(actions_.Find(kPresets), action);
  EXPECT_EQ(actions_.Find(kHelp), nullptr);
  EXPECT_EQ(action->data().toUInt(), kPresets);

  action->trigger();
  EXPECT_EQ(target_.ran, std::vector<UINT>{kPresets});
}

TEST_F(Commands, AMenuUpdatesItsOwnCommandsBeforeItShows) {
  QAction* statusBar = actions_.Add(kStatusBar, QStringLiteral("&Status bar"));
  QAction* help = actions_.Add(kHelp, QStringLiteral("&Help..."));
  QMenu view;
  view.addAction(statusBar);
  // The states are filled in after this call, so the check mark seen below must come from the
  // update at aboutToShow.
  actions_.UpdateBeforeShowing(view);
  target_.states[kStatusBar] = CommandState{true, true};
  target_.states[kHelp] = CommandState{false, false};

  emit view.aboutToShow();

  EXPECT_TRUE(statusBar->isChecked());
  EXPECT_TRUE(help->isEnabled()) << "a command outside the menu waits for its own update";
  // Uses count because updates[kHelp] would itself create the entry.
  EXPECT_EQ(target_.updates.count(kHelp), 0U);

  actions_.UpdateAll();
  EXPECT_FALSE(help->isEnabled());
}

TEST_F(Commands, ACommandWithoutAnUpdateRuleKeepsItsState) {
  QAction* presets = actions_.Add(kPresets, QStringLiteral("&Presets panel"));
  // A new action starts enabled, so it takes a disabled one to show that the update left it alone.
  presets->setEnabled(false);
  actions_.UpdateAll();
  EXPECT_FALSE(presets->isEnabled());

  target_.states[kPresets] = CommandState{true, false};
  actions_.UpdateAll();
  EXPECT_TRUE(presets->isEnabled());
  EXPECT_FALSE(presets->isChecked());
}

}  // namespace
