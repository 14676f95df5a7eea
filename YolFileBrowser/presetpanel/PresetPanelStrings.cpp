/*
 * Supplies the panel's fixed English texts from a switch over the ids and builds the volume
 * question around a preset name.
 */
#include "YolFileBrowser/presetpanel/PresetPanelStrings.h"

// The labels carry their own trailing spaces because callers append the value directly, and line
// breaks are left to the caller.
std::wstring PresetPanelString(UINT id) {
  switch (id) {
    case kStringNoCondition:
      return L"None";
    case kStringTipPreset:
      return L"Preset :  ";
    case kStringTipImporter:
      return L"Loading preset :  ";
    case kStringTipSubFolders:
      return L"    (Subfolders are also included in the search)";
    case kStringTipFolder:
      return L"Search folder :  ";
    case kStringTipFreeSpace:
      return L"Free space :  ";
    default:
      return {};
  }
}

std::wstring ForeignVolumeQuestionText(const std::wstring& presetName) {
  return L"The drive \"" + presetName +
         L"\" is not the volume this preset was made for. Its importer and password settings would be used "
         L"for it.\n\nUse the preset for this drive?";
}
