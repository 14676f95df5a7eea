#pragma once
// The page of the timeline's behaviour: pause or play after opening and
// after a seek, the jump interval, chapter marks, hover thumbnails and, with
// product feature 1, the mixed-rate and information-file rows.

#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QComboBox;
class QFormLayout;

class CPropTimeLine final : public CPropPage {
 public:
  CPropTimeLine(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  bool HasMixedRateRows() const;

  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  QComboBox* openBox_;
  QComboBox* seekBox_;
  QComboBox* jumpBox_;
  QComboBox* chapterBox_;
  QComboBox* thumbnailBox_;
  QComboBox* frameRateBox_;
  QComboBox* coverageBox_;
  QFormLayout* form_;
};

// "%d %s" of a jump interval in seconds: seconds below a minute, minutes
// below an hour, else hours; the unit word has no plural.
QString JumpPeriodText(int seconds);
