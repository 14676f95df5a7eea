#pragma once
// The page of what the server keeps of the user's editing: still image marks
// (and whether missing stills are made again when they are restored) and
// IN/OUT ranges.

#include "JovPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QCheckBox;

class CPropServerSave final : public CPropPage {
 public:
  explicit CPropServerSave(IJovPlayerSetting* settings, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  platform::ComPtr<IJovPlayerSetting> settings_;
  QCheckBox* userMarkCheck_;
  QCheckBox* recreateCheck_;
  QCheckBox* inOutCheck_;
};
