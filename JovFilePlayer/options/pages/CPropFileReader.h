#pragma once
// The page of how media files are read: the video decoder the reader engine
// uses (software, or a hardware decoder this machine offers), the player's
// frame buffer, time-based seeking, the advanced analysis mode, and the
// channels that decode on hardware. The channel set is kept by the page
// until OK writes it.

#include <functional>

#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "RovaReader.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QCheckBox;
class QComboBox;
class QPushButton;

// Makes the decoder capability checker over a logger.
using DecoderCheckerMaker = std::function<HRESULT(IRovaDecoderChecker**, IRovaLogger*)>;

class CPropFileReader final : public CPropPage {
 public:
  // makeChecker: the reader engine's checker unless a test hands another maker.
  CPropFileReader(IJovPlayerSetting* settings, IJovLogWriter* log, DecoderCheckerMaker makeChecker = {},
                  QWidget* parent = nullptr);

  // "Advanced settings": the channel dialog over the page's channel set.
  void OnAdvancedSettings();

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  void FillReaderTypes();
  void UpdateAdvancedButton();

  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovLogWriter> log_;
  DecoderCheckerMaker makeChecker_;
  QComboBox* readerBox_;
  QPushButton* advancedButton_;
  QCheckBox* timeBasedSeekCheck_;
  QCheckBox* indexModeCheck_;
  QComboBox* bufferBox_;
  INT hardwareTracks_ = 0;
};
