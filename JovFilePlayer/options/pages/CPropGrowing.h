#pragma once
// The page of files that are still being recorded: how the recording is
// shown, whether a file opens near its end (the time from the end shown in
// whole minutes, stored in seconds), and whether playback follows the
// recording when it reaches the end.

#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QCheckBox;
class QSpinBox;

class CPropGrowing final : public CPropPage {
 public:
  CPropGrowing(IJovPlayerSetting* settings, IJovLogWriter* log, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovLogWriter> log_;
  QCheckBox* previewOsdCheck_;
  QCheckBox* timeCodeBackgroundCheck_;
  QCheckBox* clipColorCheck_;
  QCheckBox* seekNearEndCheck_;
  QWidget* minutesLabel_;
  QSpinBox* minutesEdit_;
  QCheckBox* autoRefreshCheck_;
};
