#pragma once
// Keyboard shortcuts that the user may reassign: a fixed list of defaults,
// the current list and the shortcut file that keeps it. The player and the
// still viewer each hold one object over their own defaults and file; the
// player's options sheet edits both through this interface. UI thread only;
// the object has no lock.

#include <memory>
#include <string>
#include <vector>

#include "platform/com/Unknown.h"

class QMenu;

// The accelerator flag byte: FVIRTKEY | FNOINVERT always, plus the modifiers.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

// One accelerator entry: flag byte, virtual-key code and command id.
struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};

// One shortcut. Key 0 means unassigned.
struct _JOV_KB_ACCEL_SETTING {
  INT id = -1;
  ACCEL accel{FVIRTKEY | FNOINVERT, 0, 0};
  // The key alone ("Left", "C"), without modifiers.
  std::wstring keyName;
  std::wstring commandName;
  std::wstring commandDescription;
  INT category = 0;
};
using JOV_KB_ACCEL_SETTING_LIST = std::vector<std::shared_ptr<_JOV_KB_ACCEL_SETTING>>;

// The still viewer's category.
constexpr INT kKBCategoryStillViewer = 256;

struct IJovKBAccelerator : IUnknown {
  // Restores the defaults, then takes the assignments of the file for the
  // ids the defaults know. S_OK whatever the file held.
  [[nodiscard]] virtual HRESULT Load() noexcept = 0;
  [[nodiscard]] virtual HRESULT Save() noexcept = 0;
  virtual HRESULT ResetToDefault() noexcept = 0;
  // The records themselves become the current list (shared, not copied).
  virtual HRESULT SetSettings(const JOV_KB_ACCEL_SETTING_LIST& list) noexcept = 0;
  // The current records themselves; editing them edits the object's list.
  virtual HRESULT GetSettings(JOV_KB_ACCEL_SETTING_LIST& list) noexcept = 0;
  // The entries whose category has a bit in mask, unassigned ones included.
  virtual HRESULT GetAccelerators(UINT categoryMask, std::vector<ACCEL>& accelerators) noexcept = 0;
  // Appends a tab and the shortcut text to each item whose command (the
  // action's data) has a shortcut, replacing what stood after an earlier
  // tab. S_FALSE for null.
  virtual HRESULT UpdateMenuText(QMenu* menu) noexcept = 0;
  // "Ctrl+C"; empty for a command without a shortcut.
  virtual std::wstring GetKeyText(UINT command) noexcept = 0;
  [[nodiscard]] virtual HRESULT Clone(IJovKBAccelerator** copy) noexcept = 0;
  [[nodiscard]] virtual HRESULT CopySettingsTo(IJovKBAccelerator* other) noexcept = 0;

 protected:
  ~IJovKBAccelerator() = default;
};
PLATFORM_INTERFACE_ID(IJovKBAccelerator, "BEB33C21-4792-44AF-AE89-CB9EE8D8DB91");
