#pragma once
// The keyboard shortcut object of the player and the still viewer: the
// defaults it was made with, the current list and the map from command to
// shortcut text. The shortcut file keeps the key and modifiers of each
// shortcut by id; ids the defaults do not know and keys out of range are
// ignored, and a file that is refused is kept as "<name>.bad" before a save
// could replace it.

#include <map>
#include <string>

#include "JovKBAccelerator.h"
#include "JovProductPlayerSetting.h"
#include "common/log/JovLog.h"
#include "platform/com/ComObject.h"

namespace tinyxml2 {
class XMLElement;
}

// Makes the object over the defaults (their records are shared), with the
// file fileName in the product's data folder, and resets the current list to
// the defaults. The file is not read. E_POINTER without out or product.
[[nodiscard]] HRESULT CreateKBAccelerator(IJovKBAccelerator** out, IJovProductPlayerSetting* product,
                                          IJovLogWriter* log, const std::wstring& fileName,
                                          const JOV_KB_ACCEL_SETTING_LIST& defaults);

// A record of a default list: the key name from GetKeyName, the command name
// and description from the command's string, which holds both split by its
// first line break ("\r\n" or "\n"); without one both are the whole string.
std::shared_ptr<_JOV_KB_ACCEL_SETTING> MakeDefaultKBAccelSetting(INT id, const ACCEL& accel, INT category,
                                                                 const std::wstring& commandText);

class CKBAccelerator final : public platform::ComObject<IJovKBAccelerator> {
 public:
  CKBAccelerator(IJovProductPlayerSetting* product, IJovLogWriter* log, std::wstring path,
                 JOV_KB_ACCEL_SETTING_LIST defaults);

  HRESULT Load() noexcept override;
  HRESULT Save() noexcept override;
  HRESULT ResetToDefault() noexcept override;
  HRESULT SetSettings(const JOV_KB_ACCEL_SETTING_LIST& list) noexcept override;
  HRESULT GetSettings(JOV_KB_ACCEL_SETTING_LIST& list) noexcept override;
  HRESULT GetAccelerators(UINT categoryMask, std::vector<ACCEL>& accelerators) noexcept override;
  HRESULT UpdateMenuText(QMenu* menu) noexcept override;
  std::wstring GetKeyText(UINT command) noexcept override;
  HRESULT Clone(IJovKBAccelerator** copy) noexcept override;
  HRESULT CopySettingsTo(IJovKBAccelerator* other) noexcept override;

  const std::wstring& Path() const { return path_; }

 private:
  [[nodiscard]] HRESULT LoadXml();
  void ReadItem(const tinyxml2::XMLElement& item);
  void KeepRefusedFile();
  void RefreshKeyNames();
  void RebuildShortcutTextMap();

  platform::ComPtr<IJovProductPlayerSetting> product_;
  CJovLog log_;
  std::wstring path_;
  const JOV_KB_ACCEL_SETTING_LIST defaults_;
  JOV_KB_ACCEL_SETTING_LIST current_;
  std::map<UINT, std::wstring> shortcutTexts_;
  // Set when the file is there but could neither be read nor kept aside: a
  // save would destroy it.
  bool fileLeftAlone_ = false;
};
