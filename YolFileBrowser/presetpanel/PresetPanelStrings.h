#pragma once
// The preset panel's texts from the browser's string table, by id, and the
// texts it adds without an id.

#include <string>

#include "platform/win/Types.h"

enum PresetPanelStringId : UINT {
  kStringNoCondition = 169,
  kStringTipPreset = 208,
  kStringTipImporter = 209,
  kStringTipSubFolders = 210,
  kStringTipFolder = 291,
  kStringTipFreeSpace = 292,
};

// Empty for an id the panel does not use.
std::wstring PresetPanelString(UINT id);

// The question when a drive carries the name of a known drive but another
// file system.
std::wstring ForeignVolumeQuestionText(const std::wstring& presetName);
inline constexpr const wchar_t* kForeignVolumeCaption = L"Removable drive";
