#pragma once
// The options page that orders the encode presets and shows or hides them
// in the export dialog. It lists the preset folder as it is when the page
// is first shown, the user's saved order first; OK writes the whole list
// into "presetList". Runs on the UI thread.

#include <memory>
#include <vector>

#include "JovProductPlayerSetting.h"
#include "common/exporters/CExSetting.h"
#include "common/log/JovLog.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class CPresetListCtrl;
class QPushButton;

class CPropPreset final : public CPropPage {
 public:
  CPropPreset(IJovProductPlayerSetting* product, std::shared_ptr<CExSetting> settings, IJovLogWriter* log,
              QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  void OnUp();
  void OnDown();
  void OnShowHide();
  void MoveSelected(int offset);
  void UpdateButtons();

  const platform::ComPtr<IJovProductPlayerSetting> product_;
  const std::shared_ptr<CExSetting> settings_;
  const CJovLog log_;
  std::vector<ExPresetRow> rows_;
  // Whether the folder could be read: without it the stored list is kept.
  bool enumerated_ = false;
  CPresetListCtrl* list_;
  QPushButton* up_;
  QPushButton* down_;
  QPushButton* showHide_;
};
