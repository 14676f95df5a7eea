// Which operation buttons the panel shows (browser settings, the product's
// live-player feature and whether the live player was found) and when they
// may be pressed.

#include <gtest/gtest.h>

#include "SettingsFixture.h"
#include "YolFileBrowser/panels/CTargetPanelRules.h"

namespace {

// Feature number given to the fake product when a case has the live player feature on; without it
// the live button stays hidden even if the player was found.
constexpr INT kLiveFeature = 13;

class TargetPanelRulesTest : public SettingsFixture {
 protected:
  // Settings of a data folder of their own, so that each case starts from
  // the defaults.
  std::shared_ptr<CBrowserSetting> Settings(FakeProduct& product) {
    auto settings = std::make_shared<CBrowserSetting>(log_.Get(), &product, nullptr, SourceOf(OneMonitor()));
    settings->Load();
    return settings;
  }
};

}  // namespace

TEST_F(TargetPanelRulesTest, HiddenButtonsFollowTheSettingsTheFeatureAndTheLivePlayer) {
  // Convert and DVD-Video are expected to be hidden in every case, so they are kept apart and each
  // case lists only what it hides in addition.
  const std::set<UINT> never{kTargetButtonConvert, kTargetButtonDvdVideo};
  // A value of -1 leaves a setting at its default, while 0 or 1 sets it. With the live player
  // found and nothing set, only delete joins the two fixed buttons, so delete is off by default
  // while player, copy and live are on.
  const struct {
    const char* name;
    bool feature;
    bool found;
    INT player;
    INT copy;
    INT remove;
    INT live;
    std::set<UINT> extra;
  } cases[] = {
      {"defaults, live player missing", true, false, -1, -1, -1, -1, {kTargetButtonDelete, kTargetButtonLive}},
      {"defaults, live player found", true, true, -1, -1, -1, -1, {kTargetButtonDelete}},
      {"live feature off", false, true, -1, -1, -1, -1, {kTargetButtonDelete, kTargetButtonLive}},
      {"live button switched off", true, true, -1, -1, -1, 0, {kTargetButtonDelete, kTargetButtonLive}},
      {"delete on, player and copy off", true, true, 0, 0, 1, -1, {kTargetButtonPlayer, kTargetButtonCopy}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for every case, so no setting from an earlier case can be loaded. It is
    // declared before the product and the settings and therefore outlives both.
    const TemporaryFolder data;
    const platform::ComPtr<FakeProduct> product = FakeProduct::Create(platform::Utf8ToWide(data.Path().string()));
    if (c.feature) product->browserFeatures.insert(kLiveFeature);
    const std::shared_ptr<CBrowserSetting> settings = Settings(*product);
    if (c.player >= 0) settings->SetCutToolButtonEnable(c.player);
    if (c.copy >= 0) settings->SetCopyButtonEnable(c.copy);
    if (c.remove >= 0) settings->SetDeleteButtonEnable(c.remove);
    if (c.live >= 0) settings->SetLiveButtonEnable(c.live);
    std::set<UINT> expected = never;
    expected.insert(c.extra.begin(), c.extra.end());
    EXPECT_EQ(HiddenTargetButtons(*settings, c.found), expected);
  }
}

TEST(TargetPanelRules, ButtonsAreEnabledByTheSelectionsPermissions) {
  // Delete and live are left out on purpose, so that their cases are decided by the state alone.
  const std::set<UINT> usual{kTargetButtonConvert, kTargetButtonDvdVideo};
  // The flags stand in this order: content window present, focus, may copy, may delete, live
  // player found. They are set by position, so a new or moved field would silently change what
  // these states mean.
  const TargetButtonState none{true, false, false, false, false};
  const TargetButtonState focusedCopyable{true, true, true, false, false};
  const TargetButtonState deletable{true, true, false, true, false};
  // Every flag but the first is true, so when a button is refused here the missing content window
  // is the only possible cause. The live button stays enabled, as it does not depend on that
  // window.
  const TargetButtonState noContent{false, true, true, true, true};
  // The two DVD-Video cases share one state and differ only in the hidden set, which decides the
  // result. Convert is enabled although it is in that set, so being hidden does not disable it.
  // The id 5632 is enabled even with no focus and no permissions.
  const struct {
    const char* name;
    UINT id;
    TargetButtonState state;
    std::set<UINT> hidden;
    bool enabled;
  } cases[] = {
      {"player without focus", kTargetButtonPlayer, none, usual, false},
      {"player with focus", kTargetButtonPlayer, focusedCopyable, usual, true},
      {"player without content window", kTargetButtonPlayer, noContent, usual, false},
      {"copy, copyable", kTargetButtonCopy, focusedCopyable, usual, true},
      {"copy, barred", kTargetButtonCopy, deletable, usual, false},
      {"convert follows copy", kTargetButtonConvert, focusedCopyable, usual, true},
      {"delete, deletable", kTargetButtonDelete, deletable, usual, true},
      {"delete, barred", kTargetButtonDelete, focusedCopyable, usual, false},
      {"delete without content window", kTargetButtonDelete, noContent, usual, false},
      {"DVD-Video while hidden", kTargetButtonDvdVideo, focusedCopyable, usual, false},
      {"DVD-Video when shown", kTargetButtonDvdVideo, focusedCopyable, {}, true},
      {"live without content window", kTargetButtonLive, noContent, usual, true},
      {"live with the player missing", kTargetButtonLive, focusedCopyable, usual, false},
      {"user-defined button", 5632, none, usual, true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTargetButtonEnabled(c.id, c.state, c.hidden), c.enabled) << c.name;
}
