#pragma once
// The encode exporter's presets: every accepted preset file directly in the
// "EncodePreset" folder below the product's data folder, ordered by display
// priority (lower first; equal priorities in the folder's name order). The
// folder is read once at creation and the list never changes, so any number
// of threads may read it at once.

#include <vector>

#include "JovProductPlayerSetting.h"
#include "TeskDBEncoderSetting.h"
#include "TeskLogger.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CEncoderSettingEnumerator final : public platform::ComObject<ITeskDBEncoderSettingEnumerator> {
 public:
  // Keeps both references and scans the folder. S_OK with one reference in
  // *out, also when no file was accepted; E_FAIL, after a Warn line when the
  // folder is missing, when the folder holds no preset file at all;
  // E_POINTER for a null argument; E_OUTOFMEMORY. *out is not written on
  // failure.
  [[nodiscard]] static HRESULT CreateInstance(IJovProductPlayerSetting* product, ITeskLogger* logger,
                                              ITeskDBEncoderSettingEnumerator** out);

  INT GetCount() noexcept override { return static_cast<INT>(presets_.size()); }
  HRESULT Get(INT index, ITeskDBEncoderSetting** preset) noexcept override;

  CEncoderSettingEnumerator(IJovProductPlayerSetting* product, ITeskLogger* logger);

 private:
  [[nodiscard]] HRESULT Scan();

  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<ITeskLogger> logger_;
  std::vector<platform::ComPtr<ITeskDBEncoderSetting>> presets_;
};
