#pragma once
// What the finder's window tests share: settings of their own on a test
// data folder, with the player settings that decide how ages are reckoned,
// and a clock fixed at 8 May 2024, 10:00.

#include <memory>

#include "SettingsFixture.h"
#include "YolFileBrowser/finder/CFinderItemView.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"

inline constexpr SYSTEMTIME kFinderTestNow{2024, 5, 3, 8, 10, 0, 0, 0};

class FinderFixture : public SettingsFixture {
 protected:
  FinderFixture() {
    player_ = platform::ComPtr<CPlayerSetting>(new CPlayerSetting(log_.Get(), product_.Get()));
    EXPECT_EQ(player_->Load(SourceOf(OneMonitor())), S_OK);
    settings_ = NewSettings();
  }

  std::shared_ptr<CBrowserSetting> NewSettings() {
    auto settings =
        std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), player_.Get(), SourceOf(OneMonitor()));
    settings->Load();
    return settings;
  }

  FinderItemContext Context() {
    return FinderItemContext{settings_, [] { return kFinderTestNow; }, CJovLog(log_.Get())};
  }

  platform::ComPtr<CPlayerSetting> player_;
  std::shared_ptr<CBrowserSetting> settings_;
};
