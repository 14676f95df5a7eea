#pragma once
// The player's mask presets: named sets of rectangles per track, the one
// selected (-1 for none) and the file "MaskPreset.xml" they are kept in.
// Editing, drawing and the file's contents come with the mask editor; until
// then the list stays empty and the file is neither read nor written, so a
// file of a later version is never overwritten.
//
// Threads: the UI thread.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "JovFilePlayer/clipservices/ClipServices.h"
#include "JovLogWriter.h"
#include "JovProductPlayerSetting.h"
#include "common/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Records.h"

struct MASK_PREST {
  std::wstring name;
  std::array<std::vector<RECT>, 4> tracks;
};
using MASK_PRESET_PTR = std::shared_ptr<MASK_PREST>;

class CMaskPresetManager final : public MaskPresetManagerService {
 public:
  CMaskPresetManager(IJovLogWriter* log, IJovProductPlayerSetting* product, std::wstring path);

  // S_FALSE: the file holds no preset.
  HRESULT Load() override;
  // S_FALSE: nothing was written.
  HRESULT Save() override;
  void ResetDocument() override;

  const std::vector<MASK_PRESET_PTR>& Presets() const { return presets_; }
  INT GetSelectedIndex() const { return selected_; }
  void SetSelectedIndex(INT index) { selected_ = index; }
  const std::wstring& Path() const { return path_; }

 private:
  CJovLog log_;
  platform::ComPtr<IJovProductPlayerSetting> product_;
  std::wstring path_;
  std::vector<MASK_PRESET_PTR> presets_;
  INT selected_ = -1;
};
