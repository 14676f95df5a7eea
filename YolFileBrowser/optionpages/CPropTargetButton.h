#pragma once
// The page that chooses which clip operation buttons the operation panel
// shows. Convert and DVD-Video are never offered; their values go through
// OK unchanged. Live is offered only when the product has it and the live
// player is installed.

#include <array>
#include <functional>
#include <memory>

#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolProductSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QCheckBox;

class CPropTargetButton final : public CPropPage {
 public:
  // liveInstalled answers whether the live player is installed.
  CPropTargetButton(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> setting,
                    std::function<bool()> liveInstalled, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  struct Button {
    UINT id;
    const char* text;
    INT (CBrowserSetting::*get)();
    void (CBrowserSetting::*set)(INT);
  };
  static const std::array<Button, 6> kButtons;

  // Hides the boxes not offered and stacks the others without gaps where
  // the first one stood.
  void ArrangeButtons();

  platform::ComPtr<IYolProductBrowserSetting> product_;
  std::shared_ptr<CBrowserSetting> setting_;
  std::function<bool()> liveInstalled_;
  std::array<QCheckBox*, kButtons.size()> boxes_{};
};
